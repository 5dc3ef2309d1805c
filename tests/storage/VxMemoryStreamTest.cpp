/*
 * Tests VxDynamicBlockStream, the aggregate stream wrapper, and the NUL-terminated string helpers.
 * The main table runs a list of steps on a fresh block stream and checks each step's return value.
 * It then checks the final size, capacity and position, and that isEnd agrees with position
 * against size. Further tests check the bytes themselves, the lock count, and two aggregate
 * streams sharing one target.
 */
#include "VxStorageTestHelpers.h"

#include "engine/storage/VxAggregateStream.h"
#include "engine/storage/VxDynamicBlockStream.h"
#include "engine/storage/VxString.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <vector>

namespace {

// One value for each block stream call that runStep can make.
enum Op { READ, WRITE, SEEK, SKIP, TRUNCATE, ALLOCATE, RESIZE, RELEASE };

struct Step {
    Op op;
    uint32_t argument;
    uint32_t result;   // bytes for READ/WRITE/SKIP, 1 for true; ignored for the void block calls
};

// initialSize goes to the constructor; size, capacity and position are what the stream must report
// after every step has run.
struct BlockCase {
    const char* name;
    uint32_t initialSize;
    std::vector<Step> steps;
    uint32_t size;
    uint32_t capacity;
    uint32_t position;
};

// Test lists and failures name the case, not its bytes.
void PrintTo(const BlockCase& c, std::ostream* out)
{
    *out << c.name;
}

// READ and WRITE get a buffer of argument bytes filled with 'w'. Calls returning bool map to 1 or
// 0, and the void calls echo the expected result, so their check always passes.
uint32_t runStep(VxDynamicBlockStream& stream, const Step& step)
{
    std::vector<char> buffer(step.op == READ || step.op == WRITE ? step.argument : 0, 'w');
    switch (step.op) {
    case READ: return stream.read(buffer.data(), step.argument);
    case WRITE: return stream.write(buffer.data(), step.argument);
    case SEEK: return stream.seek(step.argument) ? 1 : 0;
    case SKIP: return stream.skip(step.argument);
    case TRUNCATE: return stream.truncate() ? 1 : 0;
    case ALLOCATE: stream.allocate(step.argument); return step.result;
    case RESIZE: stream.resize(step.argument); return step.result;
    case RELEASE: stream.release(); return step.result;
    }
    // Reached only for a value outside Op.
    return 0;
}

class VxDynamicBlockStreamSteps : public testing::TestWithParam<BlockCase> {};

TEST_P(VxDynamicBlockStreamSteps, EndsWithSizeCapacityAndPosition)
{
    const BlockCase& c = GetParam();
    VxDynamicBlockStream stream(c.initialSize);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        EXPECT_EQ(runStep(stream, c.steps[i]), c.steps[i].result);
    }
    EXPECT_EQ(stream.getSize(), c.size);
    EXPECT_EQ(stream.getCapacity(), c.capacity);
    EXPECT_EQ(stream.getPosition(), c.position);
    // isEnd is compared with position at or past the size. ReadPastEndAfterSeekReadsNothing ends
    // at position 9 in a 4-byte stream.
    EXPECT_EQ(stream.isEnd(), c.position >= c.size);
    EXPECT_LE(stream.getSize(), stream.getCapacity());
}

// Capacity grows by exactly what writes need: writes of 3 and then 5 bytes end at capacity 8.
// Seeking past the end is allowed and a write there fills the gap, so seeking to 3 and writing 2
// bytes gives size 5. truncate cuts or extends the size to the position, and resize leaves the
// position alone.
const BlockCase blockCases[] = {
    {"ReadingAllThenNothing", 10, {{READ, 10, 10}, {READ, 1, 0}}, 10, 10, 10},
    {"ReadNearEndGetsLastByte", 10, {{SEEK, 9, 1}, {READ, 4, 1}}, 10, 10, 10},
    {"SkipStopsAtEnd", 10, {{SEEK, 3, 1}, {SKIP, 100, 7}}, 10, 10, 10},
    {"SkipAtEndSkipsNothing", 10, {{SEEK, 10, 1}, {SKIP, 1, 0}}, 10, 10, 10},
    {"ReadPastEndAfterSeekReadsNothing", 4, {{SEEK, 9, 1}, {READ, 1, 0}, {SKIP, 1, 0}}, 4, 4, 9},
    {"FirstWriteSizesExactly", 0, {{WRITE, 16, 16}}, 16, 16, 16},
    {"WritesGrowOnePieceAtATime", 0, {{WRITE, 3, 3}, {WRITE, 5, 5}}, 8, 8, 8},
    {"TruncateThenWriteKeepsCapacity", 16, {{SEEK, 4, 1}, {TRUNCATE, 0, 1}, {WRITE, 2, 2}}, 6, 16, 6},
    {"WritePastEndFillsTheGap", 0, {{SEEK, 3, 1}, {WRITE, 2, 2}}, 5, 5, 5},
    {"WritePassing4GiBIsRefused", 0, {{SEEK, 0xFFFFFFFFu, 1}, {WRITE, 2, 0}}, 0, 0, 0xFFFFFFFFu},
    {"TruncatePastCapacityGrowsTheBuffer", 4, {{SEEK, 10, 1}, {TRUNCATE, 0, 1}}, 10, 10, 10},
    {"TruncateBetweenSizeAndCapacity", 8, {{SEEK, 2, 1}, {TRUNCATE, 0, 1}, {SEEK, 6, 1}, {TRUNCATE, 0, 1}}, 6, 8, 6},
    {"AllocateRewinds", 3, {{SEEK, 2, 1}, {ALLOCATE, 8, 0}}, 8, 8, 0},
    {"AllocateZeroLeavesNoBuffer", 3, {{ALLOCATE, 0, 0}}, 0, 0, 0},
    {"ResizeShrinksThenGrowsCapacityOnly", 8, {{RESIZE, 4, 0}, {RESIZE, 12, 0}}, 4, 12, 0},
    {"ResizeNeverBringsBackTruncatedBytes", 8, {{SEEK, 4, 1}, {TRUNCATE, 0, 1}, {RESIZE, 6, 0}}, 4, 6, 4},
    {"ResizeKeepsPosition", 8, {{SEEK, 7, 1}, {RESIZE, 2, 0}}, 2, 2, 7},
    {"ReleaseDropsEverything", 8, {{SEEK, 5, 1}, {RELEASE, 0, 0}}, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, VxDynamicBlockStreamSteps, testing::ValuesIn(blockCases),
                         [](const testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

// Six bytes, then a seek to 8 and a 2-byte write, leave two zero bytes between them. Seeking to 12
// and truncating extends the size with zeros up to 12.
TEST(VxDynamicBlockStream, WrittenBytesReadBackAndGapsAreZero)
{
    VxDynamicBlockStream stream(0);
    ASSERT_EQ(stream.write("abcdef", 6), 6u);
    ASSERT_TRUE(stream.seek(8));
    ASSERT_EQ(stream.write("gh", 2), 2u);
    ASSERT_TRUE(stream.seek(12));
    ASSERT_TRUE(stream.truncate());
    EXPECT_EQ(contentsOf(stream), std::string("abcdef\0\0gh\0\0", 12));

    ASSERT_TRUE(stream.seek(2));
    char buffer[4] = {};
    ASSERT_EQ(stream.read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
}

// Shrinking keeps the leading bytes. Resizing to zero leaves no buffer, so lock returns null.
TEST(VxDynamicBlockStream, ResizeKeepsLeadingBytes)
{
    VxDynamicBlockStream stream(0);
    ASSERT_EQ(stream.write("abcdef", 6), 6u);
    stream.resize(3);
    EXPECT_EQ(contentsOf(stream), "abc");
    stream.resize(0);
    EXPECT_EQ(stream.lock(), nullptr);
    stream.unlock();
}

// Each lock adds one and each unlock takes one away, stopping at zero: one lock and three unlocks
// give 0.
TEST(VxDynamicBlockStream, LockCountNeverGoesBelowZero)
{
    struct Row {
        int locks;
        int unlocks;
        uint32_t count;
    };
    const Row rows[] = {{0, 1, 0}, {2, 1, 1}, {1, 3, 0}, {3, 0, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.locks << " locks, " << row.unlocks << " unlocks");
        VxDynamicBlockStream stream(4);
        for (int i = 0; i < row.locks; ++i) {
            EXPECT_NE(stream.lock(), nullptr);
        }
        for (int i = 0; i < row.unlocks; ++i) {
            stream.unlock();
        }
        EXPECT_EQ(stream.getLockCount(), row.count);
    }
}

// Both wrappers forward to target and so share its position. Reading 4 bytes through first puts
// second at 4, and a skip from there stops at the 10-byte end after 6. Writing AB at 2 and then
// truncating leaves 01AB, and target is still usable after both wrappers are deleted.
TEST(VxAggregateStream, ForwardsToTargetWithoutOwningIt)
{
    VxDynamicBlockStream target(0);
    fillStream(target, "0123456789");
    IVxStream* first = createAggregateStream(&target);
    IVxStream* second = createAggregateStream(&target);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    char buffer[4];
    ASSERT_EQ(first->read(buffer, 4), 4u);
    EXPECT_EQ(second->getPosition(), 4u);
    EXPECT_EQ(second->skip(100), 6u);
    EXPECT_TRUE(first->isEnd());
    ASSERT_TRUE(static_cast<IVxOutputStream*>(first)->seek(2));
    EXPECT_EQ(static_cast<IVxOutputStream*>(second)->getPosition(), 2u);
    ASSERT_EQ(second->write("AB", 2), 2u);
    ASSERT_TRUE(first->truncate());
    EXPECT_EQ(static_cast<IVxOutputStream*>(first)->getSize(), 4u);

    delete first;
    delete second;
    EXPECT_EQ(contentsOf(target), "01AB");
    EXPECT_EQ(target.getPosition(), 4u);
}

// position is checked only when ok is true.
struct StringCase {
    const char* name;
    std::string bytes;
    uint32_t start;
    bool ok;
    const char* text;
    uint32_t position;
};

// Test lists and failures name the case, not its bytes.
void PrintTo(const StringCase& c, std::ostream* out)
{
    *out << c.name;
}

class VxReadString : public testing::TestWithParam<StringCase> {};

// text starts out holding other content, so a successful read must replace it. On failure only the
// result is checked.
TEST_P(VxReadString, ReadsUpToAndPastTheNul)
{
    const StringCase& c = GetParam();
    VxDynamicBlockStream stream(0);
    fillStream(stream, c.bytes);
    ASSERT_TRUE(stream.seek(c.start));
    VxString text("previous text");
    const bool ok = stream.readString(text);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
        EXPECT_STREQ(text.getData(), c.text);
        EXPECT_EQ(stream.getPosition(), c.position);
    }
}

// A string must end with a NUL inside the stream. On success the position lands just past that
// NUL, as in TextAndRest, which ends at 4.
const StringCase stringCases[] = {
    {"EmptyText", std::string("\0", 1), 0, true, "", 1},
    {"TextAndRest", std::string("abc\0rest", 8), 0, true, "abc", 4},
    {"SecondText", std::string("ab\0cd\0", 6), 3, true, "cd", 6},
    {"LongerThanOldBuffer", std::string(40, 'x') + std::string("\0", 1), 0, true,
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 41},
    {"MissingNul", "abc", 0, false, nullptr, 0},
    {"AtTheEnd", "abc", 3, false, nullptr, 0},
    {"EmptyStream", "", 0, false, nullptr, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, VxReadString, testing::ValuesIn(stringCases),
                         [](const testing::TestParamInfo<StringCase>& info) { return info.param.name; });

// The written bytes must be the text followed by a single NUL, for the empty text as well.
TEST(VxWriteString, WritesTheTextWithItsNul)
{
    const char* const texts[] = {"", "a", "name with spaces"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        VxDynamicBlockStream stream(0);
        EXPECT_TRUE(stream.writeString(text));
        EXPECT_EQ(contentsOf(stream), std::string(text, strlen(text) + 1));
    }
}

} // namespace
