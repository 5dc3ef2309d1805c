/*
 * Checks VxXmReader against modules written by writeXm in both packed and unpacked form, and
 * against damaged, truncated and real files. The parameterised cases compare the syncs found (W
 * and E8x effects) with the expected pattern, row, channel and value, then confirm each recorded
 * effect-type offset and each findRow span. A cell visitor test checks that every cell, empty or
 * not, reaches the visitor with its fields as written. Header offsets below follow the XM layout:
 * a 60-byte preamble, then a 276-byte header before the first pattern.
 */
#include "VxMusicTestSupport.h"
#include "support/VxTestSupport.h"
#include "VxTestSong.h"
#include "platform/audio/VxXmReader.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <utility>

namespace {

// A sync the reader must report; value is the W parameter, or the low nibble of an E8x parameter.
struct ExpectedSync {
    unsigned pattern, row, channel, value;
};

// One song and the syncs it must yield, in the order the reader lists them.
struct ReaderCase {
    const char* name;
    XmSong song;
    std::vector<ExpectedSync> syncs;
};

// Failures name the case, not its bytes.
void PrintTo(const ReaderCase& c, std::ostream* out)
{
    *out << c.name;
}

// Plays each pattern once in turn, with order list 0, 1, 2, ...; the default of 4 channels is
// wider than the XmSong default of 2.
XmSong songOf(std::vector<XmPattern> patterns, unsigned channels = 4)
{
    XmSong song;
    song.channels = channels;
    song.patterns = std::move(patterns);
    song.orders.clear();
    for (size_t i = 0; i < song.patterns.size(); ++i) {
        song.orders.push_back(static_cast<uint8_t>(i));
    }
    return song;
}

std::vector<ReaderCase> readerCases()
{
    std::vector<ReaderCase> cases;
    {
        XmPattern p(XM_TEST_ROWS);
        p.effect(0, 0, XM_EFFECT_W, 0x7F);
        p.effect(3, 2, 0x0E, 0x85);
        p.effect(3, 1, XM_EFFECT_W, 0x01);
        p.effect(15, 3, XM_EFFECT_W, 0xFF);
        // The expected order is row first, then channel, not insertion order: row 3 channel 1
        // comes before row 3 channel 2, and E85 yields 5.
        cases.push_back({"W and E8x in any channel, in channel order", songOf({p}),
            {{0, 0, 0, 0x7F}, {0, 3, 1, 1}, {0, 3, 2, 5}, {0, 15, 3, 0xFF}}});
    }
    {
        XmPattern p(XM_TEST_ROWS);
        p.effect(1, 0, 0x0E, 0x75);   // tremolo control
        p.effect(2, 0, 0x0E, 0x95);   // retrigger
        p.effect(3, 0, 0x21, 0x10);   // X, the effect after W
        p.effect(4, 0, 0x1F, 0x10);
        p.effect(5, 0, 0x08, 0x20);   // panning, with the W value as parameter
        p.at(6, 0).param = 0x20;      // parameter without effect: arpeggio
        // Every one of these sits next to a sync effect by number or parameter, and none of them
        // may be reported.
        cases.push_back({"neighbouring effects are no syncs", songOf({p}), {}});
    }
    {
        XmPattern p(XM_TEST_ROWS);
        p.effect(2, 1, XM_EFFECT_W, 0x00);
        p.effect(4, 1, XM_EFFECT_W, 0x33);
        p.at(4, 1).hasParam = false;   // packed with the type byte only: value 0
        p.effect(5, 0, 0x0E, 0x80);
        // W00, E80 and a W whose parameter byte is left out must all yield value 0.
        cases.push_back({"a missing parameter byte is value 0", songOf({p}),
            {{0, 2, 1, 0}, {0, 4, 1, 0}, {0, 5, 0, 0}}});
    }
    {
        // Patterns of 4, 200 and 1 rows; the sync's pattern field is the pattern index, which here
        // equals the order.
        XmPattern a(4), b(200), c(1);
        a.effect(3, 0, XM_EFFECT_W, 3);
        b.effect(199, 3, XM_EFFECT_W, 199);
        c.effect(0, 2, XM_EFFECT_W, 9);
        cases.push_back({"patterns of other lengths", songOf({a, b, c}),
            {{0, 3, 0, 3}, {1, 199, 3, 199}, {2, 0, 2, 9}}});
    }
    {
        XmPattern p(XM_TEST_ROWS);
        p.note(0, 0, XM_TEST_KEY);
        p.at(0, 0).volume = 0x40;
        p.effect(0, 0, XM_EFFECT_W, 4);
        p.note(1, 31, XM_TEST_KEY);
        p.effect(1, 31, 0x0E, 0x8F);
        // A note and a volume in the same cell must not hide the effect; channel 31 is the last of
        // 32, and E8F yields 15.
        cases.push_back({"notes, instruments and volumes before the effect; 32 channels",
            songOf({p}, 32), {{0, 0, 0, 4}, {0, 1, 31, 15}}});
    }
    return cases;
}

// Each case runs once per packing.
class VxXmReaderCases : public ::testing::TestWithParam<std::tuple<ReaderCase, XmPacking>> {};

TEST_P(VxXmReaderCases, FindsEverySyncWhereItIs)
{
    const ReaderCase& c = std::get<0>(GetParam());
    const XmPacking packing = std::get<1>(GetParam());
    const std::vector<uint8_t> bytes = writeXm(c.song, packing);
    VxXmReader reader;
    ASSERT_TRUE(reader.read(bytes.data(), bytes.size())) << reader.getError();
    EXPECT_FALSE(reader.isTruncated());
    EXPECT_EQ(reader.getChannelCount(), c.song.channels);
    EXPECT_EQ(reader.getPatternCount(), c.song.patterns.size());
    ASSERT_EQ(reader.getSyncs().size(), c.syncs.size());
    for (size_t i = 0; i < c.syncs.size(); ++i) {
        SCOPED_TRACE("sync " + std::to_string(i));
        const VxXmSync& got = reader.getSyncs()[i];
        EXPECT_EQ(got.pattern, c.syncs[i].pattern);
        EXPECT_EQ(got.row, c.syncs[i].row);
        EXPECT_EQ(got.channel, c.syncs[i].channel);
        EXPECT_EQ(got.value, c.syncs[i].value);
        // The recorded cell is the effect byte of that cell in the file.
        const VxXmSyncCell& cell = reader.getSyncCells()[i];
        // typeOffset is signed; it must name a byte inside the file, and that byte must hold 0x20
        // or 0x0E.
        ASSERT_GE(cell.typeOffset, 0);
        ASSERT_LT(static_cast<size_t>(cell.typeOffset), bytes.size());
        const uint8_t type = bytes[static_cast<size_t>(cell.typeOffset)];
        EXPECT_TRUE(type == XM_EFFECT_W || type == 0x0E);
        unsigned count = 0;
        // findRow returns the first sync of the row and passes the number of syncs in it through
        // count; the sync at hand must lie inside that span, so the syncs of one row are stored
        // together.
        const VxXmSync* row = reader.findRow(got.pattern, got.row, &count);
        ASSERT_NE(row, nullptr);
        EXPECT_LE(row, &got);
        EXPECT_LT(&got, row + count);
    }
}

// gtest test names allow only letters, digits and underscores, so every other character of the
// case name becomes '_', and the packing is appended as a suffix.
std::string readerCaseName(const ::testing::TestParamInfo<std::tuple<ReaderCase, XmPacking>>& info)
{
    std::string name = std::get<0>(info.param).name;
    for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name + (std::get<1>(info.param) == XM_PACKED ? "_packed" : "_unpacked");
}

INSTANTIATE_TEST_SUITE_P(Songs, VxXmReaderCases,
    ::testing::Combine(::testing::ValuesIn(readerCases()), ::testing::Values(XM_PACKED, XM_UNPACKED)),
    readerCaseName);

// Records what the reader shows a visitor.
class CellRecorder : public IVxXmCellVisitor {
public:
    // A non-empty cell as delivered, together with where it lies.
    struct Seen {
        unsigned pattern, row, channel;
        VxXmCell cell;
    };
    void visitCell(unsigned pattern, unsigned row, unsigned channel, const VxXmCell& cell) override
    {
        ++visited;
        // Empty cells are counted but not kept, so seen holds only cells with some field set.
        if (cell.note || cell.instrument || cell.volume || cell.effect || cell.param) {
            seen.push_back({pattern, row, channel, cell});
        }
    }
    // bytesLeft is how many bytes of the pattern's data remained after its last row.
    void visitPatternEnd(unsigned pattern, size_t bytesLeft) override { ends.push_back({pattern, bytesLeft}); }

    unsigned visited = 0;
    std::vector<Seen> seen;
    std::vector<std::pair<unsigned, size_t>> ends;
};

class VxXmReaderCells : public ::testing::TestWithParam<XmPacking> {};

TEST_P(VxXmReaderCells, VisitorSeesEveryCellAsWritten)
{
    // XmSong defaults to 2 channels, so the two patterns hold 3 × 2 and 2 × 2 cells.
    XmPattern a(3), b(2);
    a.note(0, 1, 97, 0);               // key off, no instrument
    // All fields are set: note 60, instrument 1, volume 0x30, effect 0x0C, parameter 0x20, and
    // hasParam.
    a.at(1, 0) = {60, 1, 0x30, 0x0C, 0x20, true};
    a.effect(2, 1, XM_EFFECT_W, 0x33);
    a.at(2, 1).hasParam = false;       // packed with the type byte only
    b.at(1, 1).volume = 0x10;
    b.at(0, 0).param = 0x47;           // parameter without effect
    XmSong song;
    song.speed = 5;
    song.bpm = 131;
    song.patterns = {a, b};
    // The order list plays pattern 1 twice, yet the visitor is expected to see each pattern's
    // cells once, in pattern order.
    song.orders = {1, 0, 1};
    const std::vector<uint8_t> bytes = writeXm(song, GetParam());

    CellRecorder recorder;
    VxXmReader reader;
    ASSERT_TRUE(reader.read(bytes.data(), bytes.size(), &recorder)) << reader.getError();
    EXPECT_EQ(reader.getSpeed(), 5u);
    EXPECT_EQ(reader.getTempo(), 131u);
    // The one instrument is the square from the XmSong constructor.
    EXPECT_EQ(reader.getInstrumentCount(), 1u);
    EXPECT_EQ(recorder.visited, (3u + 2u) * 2u) << "every cell, empty ones included";
    struct Expected {
        unsigned pattern, row, channel;
        uint8_t note, instrument, volume, effect, param;
    };
    // Listed in pattern, row, channel order; the W written without its parameter byte is seen with
    // param 0.
    const Expected expected[] = {
        {0, 0, 1, 97, 0, 0, 0, 0},
        {0, 1, 0, 60, 1, 0x30, 0x0C, 0x20},
        {0, 2, 1, 0, 0, 0, XM_EFFECT_W, 0},
        {1, 0, 0, 0, 0, 0, 0, 0x47},
        {1, 1, 1, 0, 0, 0x10, 0, 0},
    };
    ASSERT_EQ(recorder.seen.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        const CellRecorder::Seen& got = recorder.seen[i];
        const Expected& want = expected[i];
        EXPECT_EQ(got.pattern, want.pattern);
        EXPECT_EQ(got.row, want.row);
        EXPECT_EQ(got.channel, want.channel);
        EXPECT_EQ(got.cell.note, want.note);
        EXPECT_EQ(got.cell.instrument, want.instrument);
        EXPECT_EQ(got.cell.volume, want.volume);
        EXPECT_EQ(got.cell.effect, want.effect);
        EXPECT_EQ(got.cell.param, want.param);
    }
    // Each pattern ends with no bytes left over.
    EXPECT_EQ(recorder.ends, (std::vector<std::pair<unsigned, size_t>>{{0, 0}, {1, 0}}));
}

INSTANTIATE_TEST_SUITE_P(Packings, VxXmReaderCells, ::testing::Values(XM_PACKED, XM_UNPACKED),
    [](const ::testing::TestParamInfo<XmPacking>& info) {
        return std::string(info.param == XM_PACKED ? "packed" : "unpacked");
    });

// Packed data longer than its rows: the bytes after the last cell are told.
TEST(VxXmReader, VisitorIsToldOfBytesAfterThePattern)
{
    // Appends three empty packed cells (0x80 each) after the data of a 16-row, 2-channel pattern
    // and grows its packed size to match.
    XmPattern p(XM_TEST_ROWS);
    p.effect(1, 0, XM_EFFECT_W, 1);
    std::vector<uint8_t> bytes = writeXm(songOf({p}, 2));
    // The first pattern header starts at 60 + 276; its packed data size is little-endian at +7,
    // and the data begins at +9.
    const size_t pattern = 60 + 276;
    const size_t packedSize = bytes[pattern + 7] | (bytes[pattern + 8] << 8);
    bytes.insert(bytes.begin() + static_cast<long>(pattern + 9 + packedSize), {0x80, 0x80, 0x80});
    bytes[pattern + 7] = static_cast<uint8_t>(packedSize + 3);
    bytes[pattern + 8] = static_cast<uint8_t>((packedSize + 3) >> 8);

    CellRecorder recorder;
    VxXmReader reader;
    ASSERT_TRUE(reader.read(bytes.data(), bytes.size(), &recorder)) << reader.getError();
    // The surplus bytes are not visited as cells, so the count is still 16 rows of 2.
    EXPECT_EQ(recorder.visited, XM_TEST_ROWS * 2);
    EXPECT_EQ(recorder.ends, (std::vector<std::pair<unsigned, size_t>>{{0, 3}}));
    EXPECT_EQ(reader.getSyncs().size(), 1u);
}

TEST(VxXmReader, FindRowAnswersNothingOutsideTheSong)
{
    XmPattern p(XM_TEST_ROWS);
    p.effect(2, 0, XM_EFFECT_W, 1);
    const std::vector<uint8_t> bytes = writeXm(songOf({p}));
    VxXmReader reader;
    ASSERT_TRUE(reader.read(bytes.data(), bytes.size()));
    struct Probe {
        unsigned pattern, row, count;
    };
    // Only pattern 0 row 2 holds a sync; rows without one, rows past the 16, the absent pattern 1
    // and huge numbers must all give count 0 and null.
    const Probe probes[] = {{0, 2, 1}, {0, 1, 0}, {0, 3, 0}, {0, 9999, 0}, {1, 2, 0}, {255, 0, 0}, {70000, 2, 0}};
    for (const Probe& probe : probes) {
        SCOPED_TRACE("pattern " + std::to_string(probe.pattern) + " row " + std::to_string(probe.row));
        // Starting at 99 shows that findRow writes 0 rather than leaving count untouched.
        unsigned count = 99;
        const VxXmSync* row = reader.findRow(probe.pattern, probe.row, &count);
        EXPECT_EQ(count, probe.count);
        EXPECT_EQ(row != nullptr, probe.count > 0);
    }
    EXPECT_EQ(reader.getOrder(0), 0u);
    // Past the single order, getOrder answers 0xFFFF.
    EXPECT_EQ(reader.getOrder(1), 0xFFFFu);
}

// Headers that lie about what follows them.
TEST(VxXmReader, RefusesOrSurvivesBrokenHeaders)
{
    XmPattern p(XM_TEST_ROWS);
    p.effect(1, 0, XM_EFFECT_W, 1);
    p.effect(9, 1, XM_EFFECT_W, 2);
    // Two copies of a pattern with two syncs each, so 4 syncs when the file is whole.
    const std::vector<uint8_t> good = writeXm(songOf({p, p}));
    const size_t firstPattern = 60 + 276;

    struct Damage {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
        bool accepted;
        size_t syncs;     // when accepted
    };
    // Offsets follow the XM header: 0 is the signature, 58 the version, 60 the header size, 64 the
    // order count, 68 the channel count and 70 the pattern count; values are little-endian, so
    // {0xE8, 0x03} is 1000.
    const std::vector<Damage> damages = {
        {"no signature", 0, {'X'}, false, 0},
        {"version 1.03", 58, {0x03, 0x01}, false, 0},
        {"no channels", 68, {0, 0}, false, 0},
        {"1000 channels", 68, {0xE8, 0x03}, false, 0},
        {"300 patterns", 70, {0x2C, 0x01}, false, 0},
        {"header size beyond the file", 60, {0xFF, 0xFF, 0xFF, 0x7F}, true, 0},
        {"order count beyond the table", 64, {0xFF, 0xFF}, true, 4},
        {"packed size beyond the file", firstPattern + 7, {0xFF, 0xFF}, true, 4},
        {"pattern header length beyond the file", firstPattern, {0xFF, 0xFF, 0xFF, 0xFF}, true, 0},
        {"more rows than the data holds", firstPattern + 5, {0x00, 0x01}, true, 4},
        {"127 channels over 2 channels of data", 68, {127, 0}, true, 4},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        std::vector<uint8_t> bytes = good;
        std::copy(damage.bytes.begin(), damage.bytes.end(), bytes.begin() + static_cast<long>(damage.offset));
        VxXmReader reader;
        const bool accepted = reader.read(bytes.data(), bytes.size());
        EXPECT_EQ(accepted, damage.accepted) << reader.getError();
        if (accepted) {
            // An accepted damaged file may yield fewer syncs than the whole one but never more,
            // and the order count stays within MAX_ORDERS even when the header claims 0xFFFF.
            EXPECT_LE(reader.getSyncs().size(), damage.syncs);
            EXPECT_LE(reader.getOrderCount(), VxXmReader::MAX_ORDERS);
        } else {
            // A refusal always sets a message.
            EXPECT_STRNE(reader.getError(), "");
        }
    }
}

// Every cut of a module reads without a fault, and finds no sync that the
// whole module does not have.
TEST(VxXmReader, EveryTruncationReadsInsideTheBytes)
{
    XmPattern p(XM_TEST_ROWS);
    p.note(0, 0, XM_TEST_KEY);
    p.effect(0, 0, XM_EFFECT_W, 1);
    p.effect(5, 1, 0x0E, 0x82);
    p.effect(15, 1, XM_EFFECT_W, 3);
    // Two patterns, each with W01, E82 and W03, make six syncs in all.
    const std::vector<uint8_t> whole = writeXm(songOf({p, p}, 2));
    VxXmReader full;
    ASSERT_TRUE(full.read(whole.data(), whole.size()));
    ASSERT_EQ(full.getSyncs().size(), 6u);
    size_t previous = 0;
    // Every prefix from 0 bytes up to the whole file is tried.
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE("first " + std::to_string(length) + " bytes");
        // A copy of exactly that size, so that the sanitizer sees any read past it.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        VxXmReader reader;
        if (!reader.read(cut.data(), cut.size())) {
            // Only a prefix shorter than 80 bytes may be refused outright; every longer prefix
            // must read.
            EXPECT_LT(length, 80u);
            continue;
        }
        // Extra bytes can only add syncs, so the count never drops as the prefix grows.
        EXPECT_GE(reader.getSyncs().size(), previous);
        EXPECT_LE(reader.getSyncs().size(), full.getSyncs().size());
        previous = reader.getSyncs().size();
        // Whole patterns with anything missing after them: the instrument or its sample.
        if (!reader.isTruncated()) {
            // With all patterns read, sample data counts as cut exactly when any byte of the file
            // is missing.
            EXPECT_EQ(reader.isSampleDataCut(), length < whole.size());
        }
    }
    EXPECT_EQ(previous, full.getSyncs().size());
    EXPECT_FALSE(full.isSampleDataCut());
}

TEST(VxXmReader, ReadsEveryRealModule)
{
    const std::vector<std::string> names = listTestModules();
    // At least eight real modules must be found, so the loop cannot pass while checking nothing.
    ASSERT_GE(names.size(), 8u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = readTestFile(vxTestDataPath("xm/" + name));
        ASSERT_FALSE(bytes.empty());
        VxXmReader reader;
        ASSERT_TRUE(reader.read(bytes.data(), bytes.size())) << reader.getError();
        EXPECT_FALSE(reader.isTruncated());
        EXPECT_FALSE(reader.isSampleDataCut());
        EXPECT_GT(reader.getOrderCount(), 0u);
        // None of them carries a sync effect.
        EXPECT_TRUE(reader.getSyncs().empty());
    }
}

} // namespace
