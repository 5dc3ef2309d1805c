/*
 * Checks that VxDisplay turns PNG data into the bound OpenGL texture and refuses bad data with
 * exactly one dialog. Each test builds or reads PNG bytes and loads them through a fixture
 * display, either from a byte stream or through a storage set in gStorage. It then compares the
 * texture level against two things: what the file's IHDR says, read by hand, and what libpng alone
 * decodes. Files that must be refused are expected to raise one dialog whose text gives the reason
 * and to leave the texture without a level. The last test runs the decoder in a forked child with
 * a capped data segment to bound its memory use.
 */
#include "VxDisplayTestSupport.h"

#include "engine/display/VxDisplay.h"
#include "engine/display/VxPngImage.h"
#include "engine/storage/IVxStream.h"
#include "support/VxNullStorage.h"

#include <GL/gl.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace {

// What the file's own header says, read without libpng.
struct Header {
    bool signature = false;
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = -1;
};

// Joins four bytes, most significant first, into one number, as PNG stores its lengths and sizes;
// for example 00 00 01 00 gives 256.
uint32_t bigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Works even on short or damaged data, because every field is only filled when enough bytes are
// present. The signature needs eight bytes. The IHDR fields need 29 bytes: eight of signature, a
// four-byte length, the four-byte type at offset 12, then width at 16, height at 20, depth at 24
// and colour type at 25. When the data is shorter, the defaults stay: colourType -1, which
// expectationFor refuses.
Header readHeader(const std::vector<uint8_t>& bytes)
{
    static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    Header header;
    header.signature = bytes.size() >= 8 && std::equal(signature, signature + 8, bytes.begin());
    if (bytes.size() >= 29 && memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
        header.width = bigEndian32(bytes.data() + 16);
        header.height = bigEndian32(bytes.data() + 20);
        header.bitDepth = bytes[24];
        header.colourType = bytes[25];
    }
    return header;
}

// The image's rows as PNG stores them (16-bit samples most significant byte
// first), decoded by libpng alone. Returns false on any libpng error.
struct Reference {
    std::vector<uint8_t> bytes;
    size_t position = 0;
    std::vector<uint8_t> rows;
};

// libpng's read callback, serving bytes from ref.bytes in order. A request past the end raises
// png_error, which longjmps back to decodeReference's setjmp instead of returning short data.
void referenceRead(png_structp png, png_bytep data, png_size_t length)
{
    Reference* ref = static_cast<Reference*>(png_get_io_ptr(png));
    if (ref->position + length > ref->bytes.size()) {
        png_error(png, "short");
    }
    memcpy(data, ref->bytes.data() + ref->position, length);
    ref->position += length;
}

// Decodes with PNG_TRANSFORM_IDENTITY, so no conversion is applied: 16-bit samples stay as two
// bytes, most significant first, and rows stay top first. The rows are copied into one buffer of
// rowBytes times height with no padding, which is the layout glGetTexImage gives when
// GL_PACK_ALIGNMENT is 1.
bool decodeReference(Reference& ref)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any png_error, including the short-read one above, lands here. The read structs are then
    // freed and false is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &ref, referenceRead);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    png_bytepp rows = png_get_rows(png, info);
    ref.rows.resize(rowBytes * height);
    for (png_uint_32 y = 0; y < height; ++y) {
        memcpy(ref.rows.data() + y * rowBytes, rows[y], rowBytes);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// A PNG made in memory: every sample is (x * 7 + y * 13 + channel) mod 256.
void writeToVector(png_structp png, png_bytep data, png_size_t length)
{
    std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// Writes an 8-bit, non-interlaced greyscale or RGB image row by row, reusing the caller's row
// buffer, which must hold width times channels bytes.
bool writeGreyOrRgb(std::vector<uint8_t>& out, std::vector<uint8_t>& row, uint32_t width, uint32_t height,
    int channels)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, writeToVector, flushNothing);
    png_set_IHDR(png, info, width, height, 8, channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width * channels; ++x) {
            // x walks bytes, not pixels: pixel x / channels, channel x % channels. With three
            // channels, byte 5 of row 2 is pixel 1, channel 2, so 7 + 26 + 2 = 35. The cast to
            // uint8_t gives the mod 256.
            row[x] = static_cast<uint8_t>((x / channels) * 7 + y * 13 + x % channels);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A failed write is reported through EXPECT_TRUE, and whatever bytes were written so far are still
// returned.
std::vector<uint8_t> makePng(uint32_t width, uint32_t height, int channels)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> row(width * channels);
    EXPECT_TRUE(writeGreyOrRgb(out, row, width, height, channels));
    return out;
}

struct Expected {
    GLint components;
    GLenum format;
    GLenum type;
};

// Maps the PNG colour types the engine is expected to load to the components, format and type used
// to read the texture back. Grey is 0, grey with alpha is 4, RGB is 2 and RGBA is 6. Any other
// colour type, palette included, and any depth other than 8 or 16 gives false, meaning the load
// must be refused. For example, type 2 at depth 16 gives 3 components, GL_RGB and
// GL_UNSIGNED_SHORT.
bool expectationFor(const Header& header, Expected& expected)
{
    GLenum format = 0;
    GLint components = 0;
    switch (header.colourType) {
    case 0: components = 1; format = GL_LUMINANCE; break;
    case 4: components = 2; format = GL_LUMINANCE_ALPHA; break;
    case 2: components = 3; format = GL_RGB; break;
    case 6: components = 4; format = GL_RGBA; break;
    default: return false;
    }
    if (header.bitDepth != 8 && header.bitDepth != 16) {
        return false;
    }
    expected = Expected{components, format, GLenum(header.bitDepth == 8 ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT)};
    return true;
}

// Components a texture level holds, read from its channel sizes.
GLint storedComponents()
{
    // Reads level 0 of the texture currently bound. A luminance channel decides first: 1
    // component, or 2 with alpha. Otherwise all three colour channels are needed for 3, or 4 with
    // alpha, and anything else counts as 0.
    GLint luminance = 0, alpha = 0, red = 0, green = 0, blue = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_LUMINANCE_SIZE, &luminance);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &red);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_GREEN_SIZE, &green);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_BLUE_SIZE, &blue);
    if (luminance > 0) {
        return alpha > 0 ? 2 : 1;
    }
    return (red > 0 && green > 0 && blue > 0) ? (alpha > 0 ? 4 : 3) : 0;
}

// Width of level 0 of the bound texture. A texture object with no image uploaded reports 0, and
// the tests use that to check that a refused load left nothing behind.
GLint levelWidth()
{
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width;
}

class VxTextureTest : public VxEngineTest {
protected:
    void SetUp() override
    {
        VxEngineTest::SetUp();
        dialogs.answerButton(7);   // No: a window
        display.reset(VxDisplay::create(640, 480));
        ASSERT_TRUE(display);
        // Drops any dialogs raised while the display was being created, so each test counts only
        // its own.
        dialogs.shown.clear();
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    void TearDown() override
    {
        glDeleteTextures(1, &texture);
        display.reset();
        VxEngineTest::TearDown();
    }
    // A fresh texture object, bound.
    void rebind()
    {
        glDeleteTextures(1, &texture);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    // Passes no file name, so any dialog raised comes from the data alone.
    bool load(const std::vector<uint8_t>& bytes, bool mipmap)
    {
        VxTestBytesStream stream(bytes);
        return display->loadTexture(stream, mipmap);
    }

    std::unique_ptr<VxDisplay> display;
    GLuint texture = 0;
};

TEST_F(VxTextureTest, PngSuite)
{
    const std::string folder = vxTestDataPath("pngsuite");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") {
            files.push_back(entry.path().string());
        }
    }
    // Sorted so the order of cases, and therefore the order of failures, does not depend on the
    // directory listing.
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 150u) << folder;

    int accepted = 0, refused = 0, corrupt = 0;
    for (const std::string& path : files) {
        const std::string name = std::filesystem::path(path).filename().string();
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = vxReadBytes(path);
        const Header header = readHeader(bytes);
        rebind();
        dialogs.shown.clear();
        const bool loaded = load(bytes, false);

        // Files whose names begin with 'x' are treated as damaged. They must fail and raise one
        // dialog. When even the signature is wrong, the text must say "not a PNG".
        if (name[0] == 'x') {
            corrupt++;
            EXPECT_FALSE(loaded);
            // Damage is reported once: libpng's word past a good signature, else "not a PNG".
            ASSERT_EQ(dialogs.shown.size(), 1u);
            if (!header.signature) {
                EXPECT_NE(dialogs.shown[0].text.find("not a PNG"), std::string::npos) << dialogs.shown[0].text;
            }
            EXPECT_EQ(levelWidth(), 0);
            continue;
        }
        Expected expected{};
        if (!expectationFor(header, expected)) {
            refused++;
            EXPECT_FALSE(loaded) << "colour type " << header.colourType << ", depth " << header.bitDepth;
            // A format the engine cannot load is said, once, with the reason.
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_NE(dialogs.shown[0].text.find("cannot be loaded"), std::string::npos) << dialogs.shown[0].text;
            EXPECT_EQ(levelWidth(), 0) << "the bound texture must stay as it was";
            continue;
        }
        accepted++;
        EXPECT_TRUE(dialogs.shown.empty()) << (dialogs.shown.empty() ? "" : dialogs.shown[0].text);
        ASSERT_TRUE(loaded);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(uint32_t(width), header.width);
        EXPECT_EQ(uint32_t(height), header.height);
        EXPECT_EQ(storedComponents(), expected.components);

        // Gives an independent decode of the same bytes to compare the texture against, sample by
        // sample.
        Reference ref;
        ref.bytes = bytes;
        ASSERT_TRUE(decodeReference(ref));
        // For example, a 32 by 32 RGBA image at depth 16 needs 32 * 32 * 4 * 2 = 8192 bytes. The
        // libpng rows must be exactly this size, with no row padding.
        const size_t sampleBytes = expected.type == GL_UNSIGNED_SHORT ? 2 : 1;
        const size_t size = size_t(header.width) * header.height * expected.components * sampleBytes;
        ASSERT_EQ(ref.rows.size(), size);
        std::vector<uint8_t> texels(size);
        // With alignment 1, glGetTexImage packs rows with no padding, so texels lines up byte for
        // byte with ref.rows.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, expected.format, expected.type, texels.data());
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        size_t mismatches = 0;
        if (sampleBytes == 1) {
            for (size_t i = 0; i < size; ++i) {
                mismatches += texels[i] != ref.rows[i];
            }
        } else {
            // PNG's big-endian sample must come back as the same number.
            for (size_t i = 0; i < size; i += 2) {
                // memcpy gives the sample in host order, while ref.rows holds it most significant
                // byte first. So the bytes 0x12, 0x34 must read back as 0x1234.
                uint16_t value = 0;
                memcpy(&value, texels.data() + i, 2);
                mismatches += value != ((ref.rows[i] << 8) | ref.rows[i + 1]);
            }
        }
        EXPECT_EQ(mismatches, 0u) << "the texture's row 0 must be the image's top row";
    }
    // Each of the three branches must have run at least once, so a folder holding only one kind of
    // file cannot pass.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
    EXPECT_GT(corrupt, 0);
}

TEST_F(VxTextureTest, DataThatIsNoPngIsRefusedWithItsReason)
{
    // Covers no bytes at all, data that starts like another image format, and seven of the eight
    // signature bytes.
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0},
        {137, 80, 78, 71, 13, 10, 26},
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        dialogs.shown.clear();
        EXPECT_FALSE(load(bytes, false));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_NE(dialogs.shown[0].text.find("not a PNG"), std::string::npos) << dialogs.shown[0].text;
        EXPECT_EQ(levelWidth(), 0);
    }
}

TEST_F(VxTextureTest, TruncatedPngIsReportedOnce)
{
    const std::vector<uint8_t> whole = vxReadBytes(vxTestDataPath("pngsuite/basn6a08.png"));
    ASSERT_GT(whole.size(), 100u);
    // Cuts range from inside the IHDR to close to the end of the file. However far decoding gets,
    // the failure must be reported only once.
    for (const size_t keep : {size_t(20), size_t(40), whole.size() / 2, whole.size() - 13}) {
        SCOPED_TRACE(keep);
        dialogs.shown.clear();
        EXPECT_FALSE(load(std::vector<uint8_t>(whole.begin(), whole.begin() + keep), false));
        EXPECT_EQ(dialogs.shown.size(), 1u);
    }
}

TEST_F(VxTextureTest, OddRowsArePackedAndTheAlignmentIsGivenBack)
{
    // Rows of 3 RGB pixels are 9 bytes, which is not a multiple of 8. The load therefore has to
    // change the unpack alignment itself, and it must put back the caller's 8 afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    const std::vector<uint8_t> png = makePng(3, 5, 3);
    ASSERT_TRUE(load(png, false));
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);
    uint8_t texels[5][3][3] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 3; ++x) {
            for (int c = 0; c < 3; ++c) {
                // Follows makePng's formula: for example x 2, y 4, channel 1 gives 14 + 52 + 1 =
                // 67. Row 0 must also be the image's top row.
                EXPECT_EQ(texels[y][x][c], uint8_t(x * 7 + y * 13 + c)) << x << "," << y << "," << c;
            }
        }
    }
}

TEST_F(VxTextureTest, UploadRefusedByOpenGLAsksToContinue)
{
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ASSERT_GT(maxSize, 0);
    // Wider than OpenGL takes: the upload fails, the mipmap builder scales it down.
    const std::vector<uint8_t> wide = makePng(uint32_t(maxSize) * 2, 1, 1);

    struct Case {
        const char* name;
        bool mipmap;
        VxScriptedDialogs::Answer answer;
        bool loads;
        size_t dialogs;
        int quits;
    };
    // With mipmaps the load succeeds with no dialog. Without them one dialog appears: ENTER
    // continues without a quit, while ESCAPE posts one MSG_QUIT to ID_DISPLAY.
    const Case cases[] = {
        {"mipmaps scale it", true, VxScriptedDialogs::ENTER, true, 0, 0},
        {"Continue", false, VxScriptedDialogs::ENTER, false, 1, 0},
        {"Abort", false, VxScriptedDialogs::ESCAPE, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rebind();
        dialogs.shown.clear();
        recorder->received.clear();
        dialogs.answer(c.answer);
        EXPECT_EQ(load(wide, c.mipmap), c.loads);
        EXPECT_EQ(dialogs.shown.size(), c.dialogs);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // The quit is posted, not sent, so it only reaches the recorder after deliverPosts.
        deliverPosts();
        EXPECT_EQ(recorder->count(MSG_QUIT, ID_DISPLAY), c.quits);
        if (c.loads) {
            // The scaled image fills the largest width OpenGL accepts.
            EXPECT_EQ(levelWidth(), maxSize);
        }
        // Drop a scripted answer the case did not use.
        dialogs = VxScriptedDialogs();
    }
}

TEST_F(VxTextureTest, LoadTextureFileWithoutStorageFails)
{
    // With no storage set, the load fails silently, without raising any dialog.
    ASSERT_EQ(gStorage, nullptr);
    EXPECT_FALSE(display->loadTextureFile("data\\picture.png", false));
    EXPECT_TRUE(dialogs.shown.empty());
}

// A read-only stream over bytes that counts its deletion.
class CountedStream : public IVxStream {
public:
    CountedStream(const std::vector<uint8_t>& bytes, int& deleted_) : input(bytes), deleted(deleted_) {}
    ~CountedStream() override { deleted++; }
    uint32_t read(void* buffer, uint32_t length) override { return input.read(buffer, length); }
    uint32_t skip(uint32_t count) override { return input.skip(count); }
    bool isEnd() override { return input.isEnd(); }
    bool seek(uint32_t position) override { return input.seek(position); }
    uint32_t getSize() override { return input.getSize(); }
    uint32_t getPosition() override { return input.getPosition(); }
    uint32_t write(const void*, uint32_t) override { return 0; }
    bool truncate() override { return false; }

private:
    VxTestBytesStream input;
    int& deleted;
};

// A storage holding named files in memory; only openStream does anything.
class MemoryStorage : public VxNullStorage {
public:
    // Records each path asked for, even a missing one. A missing name gives nullptr. A known name
    // gives a new CountedStream, which the caller must delete for deleted to rise.
    IVxStream* openStream(const char* path) override
    {
        opened.push_back(path);
        const auto found = files.find(path);
        return found == files.end() ? nullptr : new CountedStream(found->second, deleted);
    }

    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<std::string> opened;
    int deleted = 0;
};

TEST_F(VxTextureTest, LoadTextureFileOpensThroughTheStorageAndDeletesTheStream)
{
    MemoryStorage* storage = new MemoryStorage;   // the engine deletes it
    gStorage = storage;
    storage->files["data\\picture.png"] = vxReadBytes(vxTestDataPath("pngsuite/basn6a08.png"));
    storage->files["data\\notes.txt"] = {'n', 'o', 't', 'e', 's', '\n', 0, 0, 0, 0};
    struct Case {
        const char* name;
        bool loads;
        int streamsDeleted;
    };
    // The text file is opened and must still be deleted after it is refused. The missing file
    // yields no stream, so nothing is deleted.
    const Case cases[] = {
        {"data\\picture.png", true, 1},
        {"data\\notes.txt", false, 1},
        {"data\\missing.png", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rebind();
        storage->deleted = 0;
        dialogs.shown.clear();
        EXPECT_EQ(display->loadTextureFile(c.name, true), c.loads);
        EXPECT_EQ(storage->opened.back(), c.name);
        EXPECT_EQ(storage->deleted, c.streamsDeleted);
        // 32 is the width of the picture.png image that this test stores.
        EXPECT_EQ(levelWidth(), c.loads ? 32 : 0);
        // A picture that does not load is reported once, naming its file.
        if (c.loads) {
            EXPECT_TRUE(dialogs.shown.empty());
        } else {
            ASSERT_EQ(dialogs.shown.size(), 1u);
            // substr(5) drops the five characters of "data\\", so the dialog must name
            // "picture.png", "notes.txt" or "missing.png" without the folder.
            EXPECT_NE(dialogs.shown[0].text.find(std::string(c.name).substr(5)), std::string::npos) << dialogs.shown[0].text;
        }
    }
}

// A small PNG with one chunk header put in after IHDR, claiming far more data
// than follows it. libpng would allocate the claimed length before reading.
std::vector<uint8_t> withRunawayChunk(const char* type, uint32_t claimed)
{
    std::vector<uint8_t> png = makePng(4, 4, 3);
    // The insertion point is 33 bytes in: 8 of signature, then the IHDR's length and type (8), its
    // 13 data bytes and its 4-byte CRC.
    const size_t afterHeader = 8 + 8 + 13 + 4;
    // A length field written most significant byte first, the four type characters, then only four
    // more bytes. The file therefore ends long before the claimed length.
    const uint8_t chunk[] = {uint8_t(claimed >> 24), uint8_t(claimed >> 16), uint8_t(claimed >> 8), uint8_t(claimed),
        uint8_t(type[0]), uint8_t(type[1]), uint8_t(type[2]), uint8_t(type[3]), 'a', 'b', 0, 8};
    png.insert(png.begin() + afterHeader, std::begin(chunk), std::end(chunk));
    return png;
}

TEST_F(VxTextureTest, ChunkClaimingMoreThanTheFileIsRefusedByName)
{
    MemoryStorage* storage = new MemoryStorage;   // the engine deletes it
    gStorage = storage;
    struct Case {
        const char* type;
        uint32_t claimed;
        const char* named;
    };
    const Case cases[] = {
        {"sPLT", 822083587u, "sPLT"},
        {"iCCP", 0x7fffffffu, "iCCP"},
        {"tEXt", 0xffffffffu, "tEXt"},   // over the largest length PNG allows
        {"IDAT", 100000u, "IDAT"},
        {"\x01\x02\x03\x04", 1000u, "0x01020304"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        storage->files["data\\hostile.png"] = withRunawayChunk(c.type, c.claimed);
        rebind();
        dialogs.shown.clear();
        EXPECT_FALSE(display->loadTextureFile("data\\hostile.png", false));
        EXPECT_EQ(levelWidth(), 0);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        const std::string& text = dialogs.shown[0].text;
        EXPECT_NE(text.find("hostile.png"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("chunk ") + c.named), std::string::npos) << text;
        // The exact claimed number must appear, written in decimal.
        EXPECT_NE(text.find("claims " + std::to_string(c.claimed) + " bytes, past the end"), std::string::npos) << text;
    }
}

// VmData of this process, in bytes.
uint64_t dataSegmentBytes()
{
    // VmData is given in kB, hence the multiplication by 1024. It returns 0 when the line is not
    // found, and the caller asserts against that.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmData:", 0) == 0) {
            return std::stoull(line.substr(7)) * 1024;
        }
    }
    return 0;
}

TEST_F(VxTextureTest, RunawayChunkIsRefusedWithinBoundedMemory)
{
    // The decoder runs in a child whose data segment may grow by at most
    // 128 MB more: an allocation of the claimed 822 MB fails there, and
    // the child exits other than 0 (the sanitizer aborts; plain libpng reports
    // running out of memory instead of the chunk).
    const std::vector<uint8_t> hostile = withRunawayChunk("sPLT", 822083587u);
    const uint64_t data = dataSegmentBytes();
    ASSERT_GT(data, 0u);
    // Flushes stdio first, so output buffered before the fork is not written a second time by the
    // child.
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 128u << 20 is 134217728 bytes. Both the soft and the hard limit are set, so the child
        // cannot raise its own limit again.
        const rlimit limit = {data + (128u << 20), data + (128u << 20)};
        if (setrlimit(RLIMIT_DATA, &limit) != 0) {
            // _exit skips the test framework's exit handlers in the child. Code 3 marks a failed
            // setrlimit, and the parent sees it as a failure.
            _exit(3);
        }
        dialogs.shown.clear();
        VxTestBytesStream stream(hostile);
        VxPngImage image;
        const bool refused = image.decode(stream) == VxPngImage::DAMAGED && dialogs.shown.size() == 1 &&
                             dialogs.shown[0].text.find("chunk sPLT") != std::string::npos;
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A signal here, rather than an exit, means the decoder crashed instead of refusing the data.
    ASSERT_TRUE(WIFEXITED(status)) << "the decoder died by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
