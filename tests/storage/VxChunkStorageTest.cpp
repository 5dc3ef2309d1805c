/*
 * Tests a chunk archive held in memory. Most tests attach a VxChunkStorage to an aggregate stream
 * over a VxDynamicBlockStream, then edit or read entries by backslash paths. They close the
 * storage so it writes the archive back into that same block stream, and compare the bytes.
 * Table-driven suites check that untouched archives round-trip exactly, that damaged ones are
 * refused without touching their bytes, how paths resolve, and that lookups among equal name
 * hashes find the right entry. Further tests cover deep and wide trees, failed writes, and
 * archives on disk opened through VxRootStorage.
 */
#include "VxStorageTestHelpers.h"
#include "support/VxTestSupport.h"

#include "engine/kernel/IVxError.h"
#include "engine/kernel/VxEngine.h"
#include "engine/storage/VxAggregateStream.h"
#include "engine/storage/VxChunkStorage.h"
#include "engine/storage/VxRootStorage.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The worked example: root > directory d > stream s holding x y z.
const std::string workedExample(
    "\x00\x00\x00\x00\x08\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x09\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00"
    "d\x00"
    "\x03\x00\x00\x00\x0a\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00"
    "s\x00"
    "xyz",
    55);

// Serves as the expected output of an archive with no entries, and as the source the ShortHeader
// and NameWithoutNul damaged cases are cut from.
const std::string emptyArchive("\x00\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16);

// Walks the list from first through next, so names come out in list order. A null item text
// becomes "<null>" rather than building a std::string from a null pointer.
std::vector<std::string> namesOf(const VxList<VxStringItem>& list)
{
    std::vector<std::string> names;
    for (VxStringItem* item = list.first; item; item = item->next) {
        names.push_back(item->getData() ? item->getData() : "<null>");
    }
    return names;
}

// Sizes the buffer from getSize, rewinds to the start and reads once. The emptiness check avoids
// taking &bytes[0] of an empty string.
std::string readAll(IVxStream* stream)
{
    std::string bytes(stream->getSize(), '\0');
    stream->seek(0);
    if (!bytes.empty()) {
        stream->read(&bytes[0], static_cast<uint32_t>(bytes.size()));
    }
    return bytes;
}

// An archive held in memory: the storage writes back into `file`.
class VxChunkStorageTest : public testing::Test {
protected:
    // Refills the in-memory file with bytes and attaches through an aggregate stream over it, so
    // the storage reads and later writes back through a wrapper of file. An empty string attaches
    // as a new, empty archive.
    bool attach(const std::string& bytes)
    {
        fillStream(file, bytes);
        return storage.attach(createAggregateStream(&file));
    }
    // close is what writes the archive back, so the file is read only after it. EXPECT rather than
    // ASSERT lets the caller still compare the bytes when close fails.
    std::string closed()
    {
        EXPECT_TRUE(storage.close());
        return contentsOf(file);
    }
    std::string contentsAt(const char* path)
    {
        IVxStream* stream = storage.openStream(path);
        if (!stream) {
            return "<none>";
        }
        std::string bytes = readAll(stream);
        delete stream;
        return bytes;
    }
    // Succeeds only if the stream is created and accepts every byte. The stream is deleted before
    // returning, so no test keeps one open past this call.
    bool putStream(const char* path, const std::string& bytes)
    {
        IVxStream* stream = storage.createStream(path);
        if (!stream) {
            return false;
        }
        const bool ok = stream->write(bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
        delete stream;
        return ok;
    }

    // Starts with no bytes. attach refills it and closed reads it back, so it holds the archive
    // both before the storage loads it and after the storage writes it.
    VxDynamicBlockStream file{0};
    VxChunkStorage storage;
};

// Creating directory d, then stream d\s holding xyz, then closing must give exactly the 55 bytes
// of workedExample.
TEST_F(VxChunkStorageTest, BuildsTheWorkedExampleByteForByte)
{
    ASSERT_TRUE(attach(""));
    ASSERT_TRUE(storage.createDirectory("d"));
    ASSERT_TRUE(putStream("d\\s", "xyz"));
    EXPECT_EQ(closed(), workedExample);
}

// An archive attached with no bytes and closed unchanged is written out as the 16-byte
// emptyArchive, not left empty.
TEST_F(VxChunkStorageTest, EmptyArchiveIsSixteenBytes)
{
    ASSERT_TRUE(attach(""));
    EXPECT_EQ(closed(), emptyArchive);
}

// Lookup ignores case, so TOP finds top. Each listing adds its items at the front of the list, so
// the file listed second comes before the directory listed first.
TEST_F(VxChunkStorageTest, TopLevelEntriesGoIntoAnEmptyArchive)
{
    ASSERT_TRUE(attach(""));
    ASSERT_TRUE(putStream("top", "T"));
    ASSERT_TRUE(storage.createDirectory("dir"));
    EXPECT_EQ(contentsAt("TOP"), "T");
    VxList<VxStringItem> list;
    ASSERT_TRUE(storage.listDirectories("", list));
    ASSERT_TRUE(storage.listFiles("", list));
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"top", "dir"}));
}

// Archives as another writer may have made them: each is loaded and written
// back byte for byte.
struct RoundTripCase {
    const char* name;
    std::string bytes;
};

// Test lists and failures name the case, not its bytes.
void PrintTo(const RoundTripCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each table row gets its own fixture, with a fresh in-memory file and storage.
class VxChunkRoundTrip : public VxChunkStorageTest, public testing::WithParamInterface<RoundTripCase> {};

// Attach and close with no change between must reproduce the input exactly, including unknown
// kinds, data on directories and unnamed entries.
TEST_P(VxChunkRoundTrip, ClosingUnchangedRewritesTheSameBytes)
{
    ASSERT_TRUE(attach(GetParam().bytes));
    EXPECT_EQ(closed(), GetParam().bytes);
}

// Trees are laid out depth first: each chunk is followed by as many chunks as its last argument
// announces, and those by theirs. In UnknownKindsWithDataAndChildren the root announces three
// children, and the first of them, of kind 3, carries the kind-77 chunk as its own child.
const RoundTripCase roundTripCases[] = {
    {"Empty", emptyArchive},
    {"WorkedExample", workedExample},
    {"NamedRootWithContents", chunkBytes(8, "root", "root data", 0)},
    {"UnknownKindsWithDataAndChildren",
     chunkBytes(8, nullptr, "", 3) + chunkBytes(3, "three", "abc", 1) + chunkBytes(77, nullptr, "deep", 0)
         + chunkBytes(0, "zero", "", 0) + chunkBytes(0xFFFFFFFF, "", std::string("\0\1\2", 3), 0)},
    {"DirectoriesWithContents", chunkBytes(8, nullptr, "", 1) + chunkBytes(9, "d", "dir bytes", 1)
                                    + chunkBytes(10, "s", "", 0)},
    {"EmptyAndHighBitNames", chunkBytes(8, nullptr, "", 2) + chunkBytes(10, "", "e", 0)
                                 + chunkBytes(10, "\xE4\xC4", "u", 0)},
};

// The generator makes each case's name its test name, so names must stay unique and consist only
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, VxChunkRoundTrip, testing::ValuesIn(roundTripCases),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// Attach reads only the root's tree, so trailing bytes are ignored when loading and are gone once
// close writes the archive back.
TEST_F(VxChunkStorageTest, BytesAfterTheRootAreDropped)
{
    ASSERT_TRUE(attach(workedExample + "trailing garbage"));
    EXPECT_EQ(contentsAt("d\\s"), "xyz");
    EXPECT_EQ(closed(), workedExample);
}

// Damaged or foreign archives: attach fails and the bytes stay as they were.
struct DamagedCase {
    const char* name;
    std::string bytes;
};

// Test lists and failures name the case, not its bytes.
void PrintTo(const DamagedCase& c, std::ostream* out)
{
    *out << c.name;
}

class VxChunkDamaged : public VxChunkStorageTest, public testing::WithParamInterface<DamagedCase> {};

// Remembers the largest read asked of it: the reader allocates exactly what
// it then reads, so this shows what a header made it allocate.
class VxRecordingStream : public VxDynamicBlockStream {
public:
    VxRecordingStream() : VxDynamicBlockStream(0) {}
    // Records the length before forwarding, so a read that returns less still counts what was
    // asked for.
    uint32_t read(void* buffer, uint32_t length) override
    {
        largestRead = std::max(largestRead, length);
        return VxDynamicBlockStream::read(buffer, length);
    }
    uint32_t largestRead = 0;
};

// Reads each damaged case straight into a VxChunkNode without a storage. The read must fail or
// give something other than a root, and the node must end with no children. ShortHeader holds 10
// bytes, yet its bound is the header size, because the header is asked for whole.
TEST_P(VxChunkDamaged, ReaderAsksForNoMoreThanTheStreamHolds)
{
    VxRecordingStream in;
    fillStream(in, GetParam().bytes);
    VxChunkNode node(nullptr);
    EXPECT_FALSE(node.read(in) && node.kind == CHUNK_ROOT);
    // A header is always asked for whole; it is read into a fixed buffer.
    EXPECT_LE(in.largestRead, std::max<size_t>(GetParam().bytes.size(), VX_CHUNK_HEADER_SIZE));
    EXPECT_EQ(node.children.first, nullptr);
}

// Unlike attaching an empty file, where close writes the 16-byte empty archive, a refused attach
// leaves close writing nothing over the original bytes.
TEST_P(VxChunkDamaged, AttachFailsAndLeavesTheBytes)
{
    EXPECT_FALSE(attach(GetParam().bytes));
    EXPECT_NE(storage.getLoadFailure(), nullptr);
    EXPECT_EQ(contentsOf(file), GetParam().bytes);
    // The storage stays usable and empty.
    EXPECT_EQ(storage.openStream("d\\s"), nullptr);
    EXPECT_TRUE(storage.close());
    EXPECT_EQ(contentsOf(file), GetParam().bytes);
}

// ContentsShorterThanAnnounced drops the final byte of workedExample. GrandchildTruncated has d
// announce two children with only a present. In TopLevelChildMissingAfterASubtree, a takes b and c
// as its children, which leaves the root's second child absent.
const DamagedCase damagedCases[] = {
    {"ShortHeader", emptyArchive.substr(0, 10)},
    {"RootOfKindDirectory", chunkBytes(9, nullptr, "", 0)},
    {"RootOfKindZero", chunkBytes(0, nullptr, "", 0)},
    {"NameWithoutNul", emptyArchive.substr(0, 12) + std::string("\1\0\0\0abc", 7)},
    {"ContentsShorterThanAnnounced", workedExample.substr(0, 54)},
    {"ChildMissing", chunkBytes(8, nullptr, "", 1)},
    {"ChildCountBeyondTheBytes", chunkBytes(8, nullptr, "", 0xFFFFFFFF) + chunkBytes(10, "s", "", 0)},
    {"DataSizeNear4GiB", std::string("\xF0\xFF\xFF\xFF\x08\0\0\0\0\0\0\0\0\0\0\0", 16) + "abc"},
    {"GrandchildTruncated", chunkBytes(8, nullptr, "", 1) + chunkBytes(9, "d", "", 2) + chunkBytes(10, "a", "", 0)},
    {"TopLevelChildMissingAfterASubtree",
     chunkBytes(8, nullptr, "", 2) + chunkBytes(9, "a", "", 2) + chunkBytes(9, "b", "", 0)
         + chunkBytes(9, "c", "", 0)},
};

INSTANTIATE_TEST_SUITE_P(Table, VxChunkDamaged, testing::ValuesIn(damagedCases),
                         [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// A root with one child, then 200000 directories named a, each announcing one child except the
// last. Attaching, editing three levels down and closing must all succeed and give back the input
// unchanged.
TEST_F(VxChunkStorageTest, DeepNestingLoadsAndWritesBackWithoutRecursion)
{
    // Far deeper than a recursive reader, writer or destructor survives.
    const int depth = 200000;
    std::string bytes = chunkBytes(8, nullptr, "", 1);
    // Room is reserved up front so the 200000 appends do not reallocate the string over and over.
    bytes.reserve(static_cast<size_t>(depth) * 18 + 32);
    for (int level = 0; level < depth; ++level) {
        bytes += chunkBytes(9, "a", "", level + 1 < depth ? 1 : 0);
    }
    ASSERT_TRUE(attach(bytes));
    // The directory is created and removed again, so the write-back must still match the loaded
    // bytes exactly.
    EXPECT_TRUE(storage.createDirectory("a\\a\\a\\new"));
    EXPECT_TRUE(storage.removeDirectory("a\\a\\a\\new"));
    EXPECT_EQ(closed(), bytes);
}

// 50000 streams named by their index sit under one root. Looking up 49999 reaches the far end of
// this large folder, and close must rewrite all of them in order.
TEST_F(VxChunkStorageTest, ManySiblingsLoad)
{
    const uint32_t count = 50000;
    std::string bytes = chunkBytes(8, nullptr, "", count);
    for (uint32_t i = 0; i < count; ++i) {
        bytes += chunkBytes(10, std::to_string(i).c_str(), "x", 0);
    }
    ASSERT_TRUE(attach(bytes));
    EXPECT_EQ(contentsAt("49999"), "x");
    EXPECT_EQ(closed(), bytes);
}

// Path rules over one fixed tree.
struct PathCase {
    const char* path;
    const char* contents;   // "<none>" when no stream is found
};

class VxChunkPaths : public VxChunkStorageTest, public testing::WithParamInterface<PathCase> {
protected:
    // An ASSERT failing inside SetUp ends the test before its body runs, so no path case is
    // checked against a tree that did not load.
    void SetUp() override
    {
        // top (stream), a (dir: s, "" ), odd (kind 42 holding dir x holding y)
        const std::string tree = chunkBytes(8, nullptr, "", 3) + chunkBytes(10, "top", "T", 0)
            + chunkBytes(9, "a", "", 2) + chunkBytes(10, "s", "S", 0) + chunkBytes(10, "", "E", 0)
            + chunkBytes(42, "odd", "O", 1) + chunkBytes(9, "x", "", 1) + chunkBytes(10, "y", "Y", 0);
        ASSERT_TRUE(attach(tree));
    }
};

TEST_P(VxChunkPaths, OpenStreamFinds)
{
    EXPECT_EQ(contentsAt(GetParam().path), GetParam().contents);
}

// Every expectation follows from the tree built in SetUp. Case is ignored, . and .. are ordinary
// names that match nothing here, and a stream is found only through directories of the kind the
// storage uses.
const PathCase pathCases[] = {
    {"top", "T"},
    {"TOP", "T"},
    {"a\\s", "S"},
    {"A\\S", "S"},
    {"a\\\\s", "S"},
    {"a\\", "E"},                 // trailing backslash: the empty name inside a
    {"\\a", "E"},                 // leading backslash: a is a directory
    {".\\top", "<none>"},
    {"..\\top", "<none>"},
    {"a\\.\\s", "<none>"},
    {"a\\..\\top", "<none>"},
    {"a/s", "<none>"},            // a slash is an ordinary character
    {"a", "<none>"},              // a directory is no stream
    {"top\\x", "<none>"},         // through a stream
    {"odd", "<none>"},            // a kind the storage does not use
    {"odd\\x\\y", "<none>"},
    {"missing\\s", "<none>"},
    {"\\", "<none>"},             // the empty name at the top: none there
    {"", "<none>"},
};

INSTANTIATE_TEST_SUITE_P(Table, VxChunkPaths, testing::ValuesIn(pathCases));

// The equal hash is asserted first, so the rest of the test really covers colliding names. Each
// stream must keep its own contents, a directory may not take a stream's name, and deleting one
// stream leaves the other.
TEST_F(VxChunkStorageTest, NamesWithEqualHashesStayApart)
{
    ASSERT_EQ(hashName("aq", 0), hashName("ba", 0));
    ASSERT_TRUE(attach(""));
    ASSERT_TRUE(putStream("aq", "first"));
    ASSERT_TRUE(putStream("ba", "second"));
    EXPECT_EQ(contentsAt("aq"), "first");
    EXPECT_EQ(contentsAt("BA"), "second");
    ASSERT_TRUE(storage.createDirectory("AQ2"));
    EXPECT_FALSE(storage.createDirectory("aq"));   // a stream of that name exists
    EXPECT_TRUE(storage.deleteStream("ba"));
    EXPECT_EQ(contentsAt("aq"), "first");
}

// Lookups in a small folder walk it; in a large one they go through the
// name index, which every creation, deletion and re-creation must keep right.
class VxChunkLookups : public VxChunkStorageTest, public testing::WithParamInterface<uint32_t> {};

// Runs with 0, 3, 40 and 1000 fillers, so the same steps cover small and large folders. Loaded
// entries ba and BA are the same name once case is ignored; lookup returns the earlier one, and
// deleting it exposes the later one.
TEST_P(VxChunkLookups, FindTheirOwnEntryAmongEqualHashes)
{
    const uint32_t fillers = GetParam();
    std::string bytes = chunkBytes(8, nullptr, "", fillers + 2) + chunkBytes(10, "ba", "loaded ba", 0)
        + chunkBytes(10, "BA", "shadowed", 0);
    for (uint32_t i = 0; i < fillers; ++i) {
        bytes += chunkBytes(10, ("f" + std::to_string(i)).c_str(), "", 0);
    }
    ASSERT_TRUE(attach(bytes));
    EXPECT_EQ(contentsAt("Ba"), "loaded ba");       // the first of two equal names
    ASSERT_TRUE(putStream("aq", "new aq"));         // equal hash to "ba"
    EXPECT_EQ(contentsAt("AQ"), "new aq");
    EXPECT_EQ(contentsAt("ba"), "loaded ba");
    EXPECT_TRUE(storage.deleteStream("ba"));
    EXPECT_EQ(contentsAt("ba"), "shadowed");       // the second one shows now
    EXPECT_TRUE(storage.deleteStream("ba"));
    EXPECT_EQ(contentsAt("ba"), "<none>");
    ASSERT_TRUE(putStream("Ba", "again"));          // appended after the fillers
    EXPECT_EQ(contentsAt("bA"), "again");
    EXPECT_EQ(contentsAt("aq"), "new aq");
    ASSERT_TRUE(putStream("last", "tail"));
    // With fillers present, the last filler is also deleted and must then no longer be found.
    if (fillers > 0) {
        const std::string filler = "f" + std::to_string(fillers - 1);
        EXPECT_TRUE(storage.deleteStream(filler.c_str()));
        EXPECT_EQ(contentsAt(filler.c_str()), "<none>");
    }
    // Appends after deleting the last entry still go to the end, in order.
    EXPECT_TRUE(storage.deleteStream("last"));
    ASSERT_TRUE(putStream("after", "z"));
    VxList<VxStringItem> names;
    ASSERT_TRUE(storage.listFiles("", names));
    // listFiles adds at the front, so after, Ba and aq come first, as the three latest appends in
    // reverse order. The last filler and last were deleted before after was added.
    ASSERT_GE(names.count, 3u);
    EXPECT_EQ(namesOf(names)[0], "after");
    EXPECT_EQ(namesOf(names)[1], "Ba");
    EXPECT_EQ(namesOf(names)[2], "aq");
}

INSTANTIATE_TEST_SUITE_P(Table, VxChunkLookups, testing::Values(0u, 3u, 40u, 1000u));

// Re-creating S2 returns an empty stream but keeps the entry's place. The reversed listing still
// has it between s3 and s1, now under the name S2 as given last, and the other streams keep their
// contents.
TEST_F(VxChunkStorageTest, CreatingAnExistingStreamEmptiesItInPlace)
{
    ASSERT_TRUE(attach(""));
    for (const char* name : {"s1", "s2", "s3"}) {
        ASSERT_TRUE(putStream(name, name));
    }
    IVxStream* again = storage.createStream("S2");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getSize(), 0u);
    delete again;
    VxList<VxStringItem> list;
    ASSERT_TRUE(storage.listFiles("", list));
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"s3", "S2", "s1"}));
    EXPECT_EQ(contentsAt("s3"), "s3");
}

// The rows run in order on one shared storage, so later rows see earlier effects: removing
// dir\empty succeeds once, then fails. Nested archives are refused both ways.
TEST_F(VxChunkStorageTest, OperationsByKind)
{
    ASSERT_TRUE(attach(""));
    ASSERT_TRUE(storage.createDirectory("dir"));
    ASSERT_TRUE(storage.createDirectory("dir\\full"));
    ASSERT_TRUE(putStream("dir\\full\\s", "s"));
    ASSERT_TRUE(storage.createDirectory("dir\\empty"));
    ASSERT_TRUE(putStream("stream", "x"));

    struct Row {
        const char* what;
        bool result;
        bool (*run)(VxChunkStorage&);
    };
    const Row rows[] = {
        {"createDirectory of an existing directory", true,
         [](VxChunkStorage& s) { return s.createDirectory("DIR"); }},
        {"createDirectory over a stream", false, [](VxChunkStorage& s) { return s.createDirectory("stream"); }},
        {"createDirectory under a missing directory", false,
         [](VxChunkStorage& s) { return s.createDirectory("missing\\d"); }},
        {"createStream over a directory", false,
         [](VxChunkStorage& s) {
             // Only the pointer value is compared after the delete, and deleting a null pointer
             // does nothing.
             IVxStream* stream = s.createStream("dir");
             delete stream;
             return stream != nullptr;
         }},
        {"removeDirectory of a full directory", false,
         [](VxChunkStorage& s) { return s.removeDirectory("dir\\full"); }},
        {"removeDirectory of a stream", false, [](VxChunkStorage& s) { return s.removeDirectory("stream"); }},
        {"removeDirectory of an empty directory", true,
         [](VxChunkStorage& s) { return s.removeDirectory("dir\\empty"); }},
        {"removeDirectory of a removed directory", false,
         [](VxChunkStorage& s) { return s.removeDirectory("dir\\empty"); }},
        {"deleteStream of a directory", false, [](VxChunkStorage& s) { return s.deleteStream("dir"); }},
        {"deleteStream of a stream", true, [](VxChunkStorage& s) { return s.deleteStream("dir\\full\\s"); }},
        {"listFiles of a stream", false,
         [](VxChunkStorage& s) {
             VxList<VxStringItem> list;
             return s.listFiles("stream", list);
         }},
        {"createArchive", false, [](VxChunkStorage& s) { return s.createArchive("x") != nullptr; }},
        {"openArchive", false, [](VxChunkStorage& s) { return s.openArchive("x") != nullptr; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.run(storage), row.result);
    }
    // After the rows, dir holds only full. empty was removed; full stays even though its stream s
    // was deleted by the rows.
    VxList<VxStringItem> list;
    ASSERT_TRUE(storage.listDirectories("dir", list));
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"full"}));
}

// d announces six children: two streams, a directory, a kind-5 entry and two unnamed entries.
// Listings add to the front without clearing what is there, and they skip the other kind and the
// unnamed entries. A failed listing of a missing folder adds nothing.
TEST_F(VxChunkStorageTest, ListingsKeepEarlierItemsAndSkipOtherKinds)
{
    const std::string tree = chunkBytes(8, nullptr, "", 1) + chunkBytes(9, "d", "", 6) + chunkBytes(10, "s1", "", 0)
        + chunkBytes(10, "s2", "", 0) + chunkBytes(9, "sub", "", 0) + chunkBytes(5, "other", "", 0)
        + chunkBytes(10, nullptr, "unnamed", 0) + chunkBytes(9, nullptr, "", 0);
    ASSERT_TRUE(attach(tree));
    VxList<VxStringItem> files;
    files.addFirst(new VxStringItem("earlier"));
    ASSERT_TRUE(storage.listFiles("d", files));
    EXPECT_EQ(namesOf(files), (std::vector<std::string>{"s2", "s1", "earlier"}));
    VxList<VxStringItem> directories;
    ASSERT_TRUE(storage.listDirectories("d", directories));
    EXPECT_EQ(namesOf(directories), (std::vector<std::string>{"sub"}));
    EXPECT_FALSE(storage.listFiles("missing", directories));
    EXPECT_EQ(directories.count, 1u);
}

// Both streams opened on d\s read through one shared position, so reading two bytes with first
// moves second to 2.
TEST_F(VxChunkStorageTest, StreamsOfOneEntryShareAPosition)
{
    ASSERT_TRUE(attach(workedExample));
    IVxStream* first = storage.openStream("d\\s");
    IVxStream* second = storage.openStream("d\\s");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getPosition(), 0u);
    char buffer[4];
    EXPECT_EQ(first->read(buffer, 2), 2u);
    EXPECT_EQ(second->getPosition(), 2u);
    delete first;
    delete second;
}

// Choosing a file name is refused inside an archive, and the string passed in must be left as it
// was.
TEST_F(VxChunkStorageTest, NoFileChooserInAnArchive)
{
    ASSERT_TRUE(attach(""));
    VxString result("untouched");
    EXPECT_FALSE(storage.promptFileName(result, true));
    EXPECT_STREQ(result.getData(), "untouched");
}

// A stream that takes every write but the one after `allowed` bytes.
class VxFailingStream : public VxDynamicBlockStream {
public:
    explicit VxFailingStream(uint32_t allowed_) : VxDynamicBlockStream(0), allowed(allowed_) {}
    uint32_t write(const void* buffer, uint32_t length) override
    {
        // Any single write longer than allowed returns 0 and writes nothing; shorter writes go
        // through unchanged.
        return length > allowed ? 0 : VxDynamicBlockStream::write(buffer, length);
    }
    uint32_t allowed;
};

// The storage is attached to target directly, not through an aggregate stream. With writes over
// 100 bytes refused, the write-back of an archive holding a 200-byte stream is expected to fail,
// and close must report it.
TEST(VxChunkStorageWriteBack, AFailedWriteIsReported)
{
    VxFailingStream* target = new VxFailingStream(100);
    VxChunkStorage storage;
    ASSERT_TRUE(storage.attach(target));
    IVxStream* big = storage.createStream("big");
    ASSERT_NE(big, nullptr);
    const std::string bytes(200, 'b');
    big->write(bytes.data(), 200);
    delete big;
    EXPECT_FALSE(storage.close());
}

// Keeps the text of every logged line.
class VxLogRecorder : public IVxError {
public:
    // Formats into 512 bytes, so longer messages are cut. Each line is the module, a colon and a
    // space, then the text, in the form ALostWriteBackIsLoggedWithPathAndCause compares against.
    void logError(const char* module, const char* format, ...) override
    {
        char text[512];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        lines.push_back(std::string(module) + ": " + text);
    }
    void reportError(const char*, const char*, ...) override { lines.push_back("<report>"); }
    void tellError(const char*, const char*, ...) override { lines.push_back("<tell>"); }
    bool askContinue(const char*, const char*, ...) override { return false; }
    std::vector<std::string> lines;
};

// Each test gets a fresh temporary folder, which TearDown removes with everything in it. files
// opens archives by their path inside that folder.
class VxChunkFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = vxMakeTempFolder("vx_chunk_");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { vxRemoveTree(folder); }
    std::string folder;
    VxRootStorage files;
};

// Deleting an unchanged archive writes it back. The file must keep its bytes and its permission
// bits, and no other file may be left beside it.
TEST_F(VxChunkFileTest, WriteBackReplacesTheFileAndLeavesNothingElse)
{
    const std::string path = folder + "/archive.vxp";
    ASSERT_TRUE(writeFileBytes(path, workedExample));
    // Sets uncommon permission bits, so the check after the write-back can tell whether they were
    // carried over.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    IVxStorage* archive = files.openArchive(path.c_str());
    ASSERT_NE(archive, nullptr);
    // The archive holds its file while attached.
    EXPECT_EQ(files.openStream(path.c_str()), nullptr);
    delete archive;
    EXPECT_EQ(readFileBytes(path), workedExample);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"archive.vxp"});
}

// Writing back through a symbolic link must update the file it points to and leave the link itself
// as a link. The result is a root holding one empty stream s.
TEST_F(VxChunkFileTest, WriteBackFollowsASymbolicLink)
{
    const std::string target = folder + "/real.vxp";
    const std::string link = folder + "/link.vxp";
    ASSERT_TRUE(writeFileBytes(target, emptyArchive));
    fs::create_symlink(target, link);
    IVxStorage* archive = files.openArchive(link.c_str());
    ASSERT_NE(archive, nullptr);
    IVxStream* stream = archive->createStream("s");
    ASSERT_NE(stream, nullptr);
    delete stream;
    delete archive;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFileBytes(target), chunkBytes(8, nullptr, "", 1) + chunkBytes(10, "s", "", 0));
}

// Swaps the global gError for a recorder and puts the previous one back at the end. The first pass
// expects nothing logged. The second removes the folder before the archive is deleted, so the
// write-back fails and logs exactly one line naming the path and the system's message.
TEST_F(VxChunkFileTest, ALostWriteBackIsLoggedWithPathAndCause)
{
    VxLogRecorder recorder;
    IVxError* const previous = gError;
    gError = &recorder;
    const std::string inner = folder + "/gone";
    const std::string path = inner + "/archive.vxp";
    fs::create_directories(inner);
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "folder removed" : "folder kept");
        recorder.lines.clear();
        ASSERT_TRUE(writeFileBytes(path, emptyArchive));
        IVxStorage* archive = files.openArchive(path.c_str());
        ASSERT_NE(archive, nullptr);
        if (removed) {
            // The write-back then has nowhere to go.
            fs::remove_all(inner);
        }
        delete archive;
        if (removed) {
            ASSERT_EQ(recorder.lines.size(), 1u);
            EXPECT_EQ(recorder.lines[0],
                      "Storage: Unable to write the archive '" + path + "' back: No such file or directory");
            // Recreates the folder the pass removed, so the path exists again.
            fs::create_directories(inner);
        } else {
            EXPECT_TRUE(recorder.lines.empty());
        }
    }
    gError = previous;
}

} // namespace
