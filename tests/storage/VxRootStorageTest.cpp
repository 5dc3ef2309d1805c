/*
 * Tests VxRootStorage, the storage over the real file system, through the IVxStream streams it
 * hands out. The tests cover reading, writing, seeking, skipping and truncating files, the sharing
 * rules between readers and writers, the 4 GiB size bound, and folder listings. They also cover
 * archives opened from files, the global storage made by createStorage, and the file chooser
 * behind promptFileName. Paths are passed joined with backslashes to the fixture's temporary
 * folder, and results are checked against the native files with readFileBytes. Two derived
 * fixtures add clean-up of gStorage and a PATH holding only a scripted zenity.
 */
#include "VxStorageTestHelpers.h"
#include "support/VxTestSupport.h"

#include "engine/kernel/VxEngine.h"
#include "engine/storage/IVxStream.h"
#include "engine/storage/VxFileStream.h"
#include "engine/storage/VxRootStorage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Collects the list's strings from first to last. A null string shows as "<null>" so it can still
// be compared.
std::vector<std::string> namesOf(const VxList<VxStringItem>& list)
{
    std::vector<std::string> names;
    for (VxStringItem* item = list.first; item; item = item->next) {
        names.push_back(item->getData() ? item->getData() : "<null>");
    }
    return names;
}

class VxRootStorageTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = vxMakeTempFolder("vx_root_");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        // Read-only files left by a test must not stop the clean-up.
        std::error_code ignored;
        // The error_code overloads keep a missing or unreadable entry from throwing during
        // clean-up. Adding owner_all restores write and search permission, so vxRemoveTree can
        // delete inside folders a test made read-only.
        for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        vxRemoveTree(folder);
    }
    // The path with backslashes, as the program writes them.
    std::string windowsPath(const std::string& relative) const
    {
        // Only the join uses a backslash; the storage turns backslashes into separators, as
        // BackslashesSeparateComponents shows.
        std::string path = folder + "\\" + relative;
        return path;
    }
    std::string nativePath(const std::string& relative) const { return folder + "/" + relative; }

    std::string folder;
    // One storage per test, built with the fixture and destroyed after TearDown.
    VxRootStorage storage;
};

TEST_F(VxRootStorageTest, OpenMissingFails)
{
    // Opening a missing file gives null rather than creating it.
    EXPECT_EQ(storage.openStream(windowsPath("missing").c_str()), nullptr);
}

TEST_F(VxRootStorageTest, CreateEmptiesAnExistingFile)
{
    ASSERT_TRUE(writeFileBytes(nativePath("f"), "old contents"));
    // createStream truncates: the stream starts at size 0 and at its end, and the file on disk is
    // empty once the stream is deleted.
    IVxStream* stream = storage.createStream(windowsPath("f").c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getSize(), 0u);
    EXPECT_TRUE(stream->isEnd());
    delete stream;
    EXPECT_EQ(readFileBytes(nativePath("f")), "");
}

TEST_F(VxRootStorageTest, WritesReadsSeeksAndTruncates)
{
    IVxStream* stream = storage.createStream(windowsPath("f").c_str());
    ASSERT_NE(stream, nullptr);
    // Traced: writing ten bytes leaves position 10, and seek(3) with a 4-byte read gives "3456"
    // and position 7. truncate then cuts the file at the position, giving size 7, so a further
    // read yields nothing.
    EXPECT_EQ(stream->write("0123456789", 10), 10u);
    EXPECT_EQ(stream->getPosition(), 10u);
    ASSERT_TRUE(stream->seek(3));
    char buffer[8] = {};
    EXPECT_EQ(stream->read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    ASSERT_TRUE(stream->truncate());
    EXPECT_EQ(stream->getSize(), 7u);
    EXPECT_EQ(stream->read(buffer, 4), 0u);
    delete stream;
    EXPECT_EQ(readFileBytes(nativePath("f")), "0123456");
}

TEST_F(VxRootStorageTest, EmptyFileIsAtItsEnd)
{
    ASSERT_TRUE(writeFileBytes(nativePath("empty"), ""));
    IVxStream* stream = storage.openStream(windowsPath("empty").c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->isEnd());
    delete stream;
}

TEST_F(VxRootStorageTest, SkipStopsAtTheEnd)
{
    struct Row {
        uint32_t start;
        uint32_t count;
        uint32_t skipped;
        uint32_t position;
    };
    // Each row is start, count, bytes skipped and final position on a 10-byte file. From 7, asking
    // for 5 skips only the 3 left and stops at 10. From 12, the seek past the end succeeds but
    // skip moves nothing. A count of 0 changes nothing.
    const Row rows[] = {{0, 4, 4, 4}, {7, 5, 3, 10}, {10, 1, 0, 10}, {12, 1, 0, 12}, {0, 0, 0, 0}};
    ASSERT_TRUE(writeFileBytes(nativePath("ten"), "0123456789"));
    IVxStream* stream = storage.openStream(windowsPath("ten").c_str());
    ASSERT_NE(stream, nullptr);
    // All rows share one stream; each seeks first, so no row depends on the one before.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "skip " << row.count << " from " << row.start);
        ASSERT_TRUE(stream->seek(row.start));
        EXPECT_EQ(stream->skip(row.count), row.skipped);
        EXPECT_EQ(stream->getPosition(), row.position);
    }
    delete stream;
}

TEST_F(VxRootStorageTest, ReadStringOnAFileStopsPastTheNul)
{
    // Seven bytes: a NUL, "abc", a NUL and "xy". The first read gives an empty string, and the
    // second stops past the second NUL at 5. The third fails because "xy" ends the file without a
    // NUL.
    ASSERT_TRUE(writeFileBytes(nativePath("names"), std::string("\0abc\0xy", 7)));
    IVxStream* stream = storage.openStream(windowsPath("names").c_str());
    ASSERT_NE(stream, nullptr);
    VxString text;
    ASSERT_TRUE(stream->readString(text));
    EXPECT_STREQ(text.getData(), "");
    ASSERT_TRUE(stream->readString(text));
    EXPECT_STREQ(text.getData(), "abc");
    EXPECT_EQ(stream->getPosition(), 5u);
    EXPECT_FALSE(stream->readString(text));
    delete stream;
}

TEST_F(VxRootStorageTest, AFileHeldOpenCannotBeOpenedAgain)
{
    ASSERT_TRUE(writeFileBytes(nativePath("held"), "keep"));
    // holder opens a writable file, so it is a writer and holds it alone; both a second open and a
    // create are refused.
    IVxStream* holder = storage.openStream(windowsPath("held").c_str());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(storage.openStream(windowsPath("held").c_str()), nullptr);
    // A refused create must not empty the file it could not have.
    EXPECT_EQ(storage.createStream(windowsPath("held").c_str()), nullptr);
    EXPECT_EQ(readFileBytes(nativePath("held")), "keep");
    delete holder;
    // Once the holder is deleted the file opens again, so deleting a stream releases its hold.
    IVxStream* again = storage.openStream(windowsPath("held").c_str());
    EXPECT_NE(again, nullptr);
    delete again;
}

// Data installed read-only (every file and the folder without write
// permission) plays: opening to read needs only read permission. The
// permission bits are checked by the file layer itself, so this holds for
// the superuser too, whom the system would let write.
TEST_F(VxRootStorageTest, ReadOnlyDataOpensToBeReadOnly)
{
    // The folder is made through the storage, then both it and the file lose every write bit; the
    // folder keeps its search bits so the file can still be reached.
    ASSERT_TRUE(storage.createDirectory(windowsPath("data").c_str()));
    ASSERT_TRUE(writeFileBytes(nativePath("data/music.xm"), "tune"));
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(nativePath("data/music.xm"), readOnly);
    fs::permissions(nativePath("data"), readOnly | fs::perms::owner_exec | fs::perms::group_exec |
        fs::perms::others_exec);
    const std::string path = windowsPath("data\\music.xm");

    IVxStream* reader = storage.openStream(path.c_str());
    ASSERT_NE(reader, nullptr) << "read-only data must open";
    EXPECT_EQ(reader->getSize(), 4u);
    char text[5] = {};
    EXPECT_EQ(reader->read(text, 4), 4u);
    EXPECT_STREQ(text, "tune");
    // Readers share the file.
    IVxStream* second = storage.openStream(path.c_str());
    EXPECT_NE(second, nullptr) << "a second reader is let in";
    delete second;

    // Whatever would write refuses, and the file stays as it was.
    struct Attempt {
        const char* name;
        // refused returns true when the attempt failed as it should; each one gets the shared
        // reader, the storage and the path.
        bool (*refused)(IVxStream& stream, IVxStorage& storage, const char* path);
    };
    const Attempt attempts[] = {
        {"write", [](IVxStream& s, IVxStorage&, const char*) { return s.seek(0) && s.write("XXXX", 4) == 0; }},
        {"truncate", [](IVxStream& s, IVxStorage&, const char*) { return s.seek(1) && !s.truncate(); }},
        {"replace", [](IVxStream& s, IVxStorage&, const char*) {
             // replaceContents exists only on VxFileStream; the cast relies on this storage's
             // openStream handing back a VxFileStream.
             return !static_cast<VxFileStream&>(s).replaceContents("new!", 4);
         }},
        {"create over it", [](IVxStream&, IVxStorage& st, const char* p) { return st.createStream(p) == nullptr; }},
    };
    // After each attempt the file itself is read back, so a refusal that still changed the bytes
    // is caught.
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        EXPECT_TRUE(attempt.refused(*reader, storage, path.c_str()));
        EXPECT_EQ(readFileBytes(nativePath("data/music.xm")), "tune");
    }
    delete reader;
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(nativePath("data"))) {
        left.insert(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::set<std::string>{"music.xm"}) << "no temporary file is left beside it";
}

// A writer holds its file alone; readers share theirs but keep writers out.
TEST_F(VxRootStorageTest, WritersExcludeReadersAndReadersWriters)
{
    // writable keeps its write bit and opens as a writer; readonly has only owner_read and opens
    // as a reader.
    ASSERT_TRUE(writeFileBytes(nativePath("writable"), "w"));
    ASSERT_TRUE(writeFileBytes(nativePath("readonly"), "r"));
    fs::permissions(nativePath("readonly"), fs::perms::owner_read);
    IVxStream* writer = storage.openStream(windowsPath("writable").c_str());
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->write("W", 1), 1u) << "a writable file opens for writing";
    // While the writer is held, a second open is refused even though the file is writable.
    EXPECT_EQ(storage.openStream(windowsPath("writable").c_str()), nullptr);
    delete writer;
    IVxStream* reader = storage.openStream(windowsPath("readonly").c_str());
    ASSERT_NE(reader, nullptr);
    // Made writable while a reader holds it: a writer must still wait.
    fs::permissions(nativePath("readonly"), fs::perms::owner_write, fs::perm_options::add);
    // Both the open and the create are refused, and the refused create leaves the contents
    // untouched.
    EXPECT_EQ(storage.openStream(windowsPath("readonly").c_str()), nullptr);
    EXPECT_EQ(storage.createStream(windowsPath("readonly").c_str()), nullptr);
    EXPECT_EQ(readFileBytes(nativePath("readonly")), "r");
    delete reader;
}

// A folder is no file, whatever the mode.
TEST_F(VxRootStorageTest, AFolderCannotBeOpenedAsAFile)
{
    ASSERT_TRUE(storage.createDirectory(windowsPath("dir").c_str()));
    EXPECT_EQ(storage.openStream(windowsPath("dir").c_str()), nullptr);
    EXPECT_EQ(storage.createStream(windowsPath("dir").c_str()), nullptr);
}

TEST_F(VxRootStorageTest, FilesOf4GiBAreRefused)
{
    struct Row {
        const char* name;
        uintmax_t size;
        bool opens;
    };
    // 0xFFFFFFFF bytes is the largest size 32 bits can hold, and that file opens; one byte more,
    // 0x100000000, does not fit and must be refused.
    const Row rows[] = {{"largest", 0xFFFFFFFFull, true}, {"four_gib", 0x100000000ull, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(writeFileBytes(nativePath(row.name), ""));
        fs::resize_file(nativePath(row.name), row.size);   // sparse: no disk space used
        IVxStream* stream = storage.openStream(windowsPath(row.name).c_str());
        EXPECT_EQ(stream != nullptr, row.opens);
        if (stream) {
            EXPECT_EQ(stream->getSize(), 0xFFFFFFFFu);
            // From 0xFFFFFFFE only one byte is left, so skipping 5 moves just 1 and leaves the
            // position at the end.
            ASSERT_TRUE(stream->seek(0xFFFFFFFEu));
            EXPECT_EQ(stream->skip(5), 1u);
            EXPECT_EQ(stream->write("x", 1), 0u);   // would pass 4 GiB - 1
            delete stream;
        }
        fs::remove(nativePath(row.name));
    }
}

TEST_F(VxRootStorageTest, BackslashesSeparateComponents)
{
    ASSERT_TRUE(storage.createDirectory(windowsPath("data").c_str()));
    // Each backslash-separated component becomes a real nested folder, as the native path check
    // below shows.
    ASSERT_TRUE(storage.createDirectory(windowsPath("data\\sub").c_str()));
    IVxStream* stream = storage.createStream(windowsPath("data\\sub\\music.xm").c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->write("xm", 2), 2u);
    delete stream;
    EXPECT_EQ(readFileBytes(nativePath("data/sub/music.xm")), "xm");
    EXPECT_FALSE(storage.removeDirectory(windowsPath("data\\sub").c_str()));   // not empty
    EXPECT_TRUE(storage.deleteStream(windowsPath("data\\sub\\music.xm").c_str()));
    // Deleting a file that is already gone reports failure.
    EXPECT_FALSE(storage.deleteStream(windowsPath("data\\sub\\music.xm").c_str()));
    // Once its file is deleted the folder is empty and can be removed.
    EXPECT_TRUE(storage.removeDirectory(windowsPath("data\\sub").c_str()));
    EXPECT_FALSE(fs::exists(nativePath("data/sub")));
}

TEST_F(VxRootStorageTest, ListingsPutNewItemsBeforeEarlierOnes)
{
    ASSERT_TRUE(writeFileBytes(nativePath("f1"), "1"));
    ASSERT_TRUE(writeFileBytes(nativePath("f2"), "2"));
    ASSERT_TRUE(storage.createDirectory(windowsPath("sub").c_str()));

    VxList<VxStringItem> files;
    // A pre-existing item must end up last: listing neither clears the list nor appends behind it.
    files.addFirst(new VxStringItem("earlier"));
    ASSERT_TRUE(storage.listFiles(folder.c_str(), files));
    std::vector<std::string> names = namesOf(files);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names.back(), "earlier");
    // The order among the new names follows the directory, so they are compared as a set.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end() - 1), (std::set<std::string>{"f1", "f2"}));

    VxList<VxStringItem> directories;
    directories.addFirst(new VxStringItem("earlier"));
    ASSERT_TRUE(storage.listDirectories(folder.c_str(), directories));
    names = namesOf(directories);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names.back(), "earlier");
    // Directory listings include "." and ".." and leave out f1 and f2, just as the file listing
    // left out sub.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end() - 1), (std::set<std::string>{".", "..", "sub"}));
}

TEST_F(VxRootStorageTest, ListingsOfEmptyAndMissingFolders)
{
    ASSERT_TRUE(storage.createDirectory(windowsPath("empty").c_str()));
    struct Row {
        const char* path;
        bool directories;
        bool ok;
        std::set<std::string> names;
    };
    // An empty folder still lists "." and ".." as directories and no files. A missing folder fails
    // and adds nothing, leaving only "kept".
    const Row rows[] = {
        {"empty", true, true, {".", ".."}},
        {"empty", false, true, {}},
        {"missing", true, false, {}},
        {"missing", false, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.path << (row.directories ? " directories" : " files"));
        VxList<VxStringItem> list;
        list.addFirst(new VxStringItem("kept"));
        const std::string path = windowsPath(row.path);
        const bool ok = row.directories ? storage.listDirectories(path.c_str(), list)
                                        : storage.listFiles(path.c_str(), list);
        EXPECT_EQ(ok, row.ok);
        std::vector<std::string> names = namesOf(list);
        // The list is never empty here, because "kept" was in it before the call.
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), "kept");
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end() - 1), row.names);
    }
}

TEST_F(VxRootStorageTest, ArchivesInFiles)
{
    IVxStorage* archive = storage.createArchive(windowsPath("new.vxp").c_str());
    ASSERT_NE(archive, nullptr);
    IVxStream* entry = archive->createStream("entry");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->write("abc", 3), 3u);
    // The entry is deleted before the archive that made it; reopening afterwards shows the written
    // bytes reached the file.
    delete entry;
    delete archive;

    IVxStorage* reopened = storage.openArchive(windowsPath("new.vxp").c_str());
    ASSERT_NE(reopened, nullptr);
    // Looked up as "ENTRY": the entry written as "entry" is found and keeps its three bytes.
    entry = reopened->openStream("ENTRY");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getSize(), 3u);
    delete entry;
    delete reopened;

    ASSERT_TRUE(writeFileBytes(nativePath("damaged.vxp"), "not an archive at all"));
    // A file that is not an archive gives null and stays byte for byte as it was; a missing file
    // gives null too.
    EXPECT_EQ(storage.openArchive(windowsPath("damaged.vxp").c_str()), nullptr);
    EXPECT_EQ(readFileBytes(nativePath("damaged.vxp")), "not an archive at all");
    EXPECT_EQ(storage.openArchive(windowsPath("missing.vxp").c_str()), nullptr);
}

TEST_F(VxRootStorageTest, StreamsInTheListGoWithTheStorage)
{
    VxRootStorage* owner = new VxRootStorage;
    for (const char* name : {"a", "b"}) {
        const std::string path = windowsPath(name);
        // Streams go straight into the storage's public streams list; deleting the storage must
        // delete them.
        owner->streams.addFirst(new VxFileStream(-1, path.c_str()));
    }
    EXPECT_EQ(owner->streams.count, 2u);
    delete owner;   // ASan reports the streams if they leak
}

class VxCreateStorageTest : public VxRootStorageTest {
protected:
    // gStorage is global, so it is deleted and nulled here; otherwise one test's storage would
    // carry into the next and createStorage would keep it.
    void TearDown() override
    {
        delete gStorage;
        gStorage = nullptr;
        VxRootStorageTest::TearDown();
    }
};

TEST_F(VxCreateStorageTest, SecondCallKeepsTheFirstStorage)
{
    // With a null name createStorage makes a VxRootStorage; calling it again succeeds without
    // replacing it.
    ASSERT_TRUE(createStorage(nullptr));
    IVxStorage* first = gStorage;
    ASSERT_NE(dynamic_cast<VxRootStorage*>(first), nullptr);
    EXPECT_TRUE(createStorage(nullptr));
    EXPECT_EQ(gStorage, first);
}

TEST_F(VxCreateStorageTest, ArchiveNames)
{
    // good.vxp holds a kind-8 chunk with one child, an entry "s" of three bytes; bad.vxp holds a
    // single kind-9 chunk with no children.
    ASSERT_TRUE(writeFileBytes(nativePath("good.vxp"), chunkBytes(8, nullptr, "", 1) + chunkBytes(10, "s", "xyz", 0)));
    ASSERT_TRUE(writeFileBytes(nativePath("bad.vxp"), chunkBytes(9, nullptr, "", 0)));
    struct Row {
        const char* name;
        bool ok;
    };
    // Order matters: the failing rows leave gStorage null, and good.vxp comes last so its storage
    // is still set for openStream after the loop.
    const Row rows[] = {{"missing.vxp", false}, {"bad.vxp", false}, {"good.vxp", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(createStorage(windowsPath(row.name).c_str()), row.ok);
        EXPECT_EQ(gStorage != nullptr, row.ok);
    }
    IVxStream* stream = gStorage->openStream("s");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getSize(), 3u);
    delete stream;
}

// The file chooser is zenity: a stand-in script on PATH plays its part.
class VxPromptFileNameTest : public VxRootStorageTest {
protected:
    void SetUp() override
    {
        VxRootStorageTest::SetUp();
        // PATH is saved, with null read as empty, and replaced by the temporary folder alone, so
        // the only zenity found is the script installChooser writes there.
        const char* path = getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", folder.c_str(), 1);
    }
    void TearDown() override
    {
        // Restored before the base TearDown removes the folder PATH points at.
        setenv("PATH", savedPath.c_str(), 1);
        VxRootStorageTest::TearDown();
    }
    void installChooser(const std::string& output, int exitCode)
    {
        // The script records its arguments in the file "arguments", prints output with no newline
        // added, and exits with exitCode; owner_all makes it executable.
        const std::string script = "#!/bin/sh\necho \"$@\" > '" + nativePath("arguments") + "'\nprintf '%s' '"
            + output + "'\nexit " + std::to_string(exitCode) + "\n";
        ASSERT_TRUE(writeFileBytes(nativePath("zenity"), script));
        fs::permissions(nativePath("zenity"), fs::perms::owner_all);
    }
    std::string savedPath;
};

TEST_F(VxPromptFileNameTest, AnswersFromTheChooser)
{
    struct Row {
        const char* name;
        bool installed;
        std::string output;
        int exitCode;
        bool forOpening;
        bool ok;
        const char* result;
        const char* arguments;
    };
    // Each row gives whether the script exists, what it prints, its exit code, open or save mode,
    // the expected return value and string, and the recorded arguments to expect, with null
    // skipping that check. A trailing newline is dropped from the answer. A non-zero exit, an
    // empty answer or a missing chooser fails.
    const Row rows[] = {
        {"OpenChosen", true, "/home/u/song.xm\n", 0, true, true, "/home/u/song.xm", "--file-selection\n"},
        {"SaveChosen", true, "/home/u/out.vxp\n", 0, false, true, "/home/u/out.vxp",
         "--file-selection --save --confirm-overwrite\n"},
        {"Cancelled", true, "", 1, true, false, "untouched", "--file-selection\n"},
        {"FailedWithOutput", true, "/half\n", 5, false, false, "untouched", nullptr},
        {"EmptyAnswer", true, "\n", 0, true, false, "untouched", nullptr},
        {"NotInstalled", false, "", 0, true, false, "untouched", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Leftovers from the previous row are removed, so a missing script or a stale arguments
        // file cannot pass for this row's.
        fs::remove(nativePath("zenity"));
        fs::remove(nativePath("arguments"));
        if (row.installed) {
            installChooser(row.output, row.exitCode);
        }
        // Starting from "untouched" shows that a failed prompt leaves the result string as it was.
        VxString result("untouched");
        EXPECT_EQ(storage.promptFileName(result, row.forOpening), row.ok);
        EXPECT_STREQ(result.getData(), row.result);
        if (row.arguments) {
            EXPECT_EQ(readFileBytes(nativePath("arguments")), row.arguments);
        }
    }
}

} // namespace
