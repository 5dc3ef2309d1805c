/*
 * Checks VxString and the free helpers hashName and formatString against tables of named cases, so
 * a failure shows which case broke. The hash cases run as a parameterised suite that compares the
 * free function with VxString::hash, and a brute-force test covers every one- and two-byte text.
 * The string-operation table applies a sequence of calls to a fresh string and compares the
 * resulting buffer, capacity and leading bytes. Further tables cover assign's return value,
 * equals, nextToken's token-by-token walk, and how formatString cuts and terminates.
 */
#include "engine/storage/VxString.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct HashCase {
    const char* name;
    const char* text;
    // 0 hashes the whole text; otherwise only that many leading bytes are hashed, or the whole
    // text when it is shorter.
    uint32_t limit;
    uint32_t expected;
};

// Test lists and failures name the case, not its bytes.
void PrintTo(const HashCase& c, std::ostream* out)
{
    *out << c.name;
}

// Longer expected values were worked out by hand with the shift-4 and
// fold-high-nibble rule, outside this code.
const HashCase kHashCases[] = {
    {"lower case", "abc", 0, 26499},
    {"upper case hashes like lower", "ABC", 0, 26499},
    {"limit 1 hashes the first letter", "abc", 1, 97},
    {"limit 2 hashes two letters", "abc", 2, 1650},
    {"limit beyond the text hashes it all", "abc", 10, 26499},
    {"empty text is 1", "", 0, 1},
    {"empty text with a limit is 1", "", 5, 1},
    {"a-umlaut is negative", "\xE4", 0, 0x0FFFFF14},
    {"capital A-umlaut keeps its case", "\xC4", 0, 0x0FFFFF34},
    {"a sum of 0 becomes 1", "\x01\xF0", 0, 1},
    {"@ is below A and unchanged", "@", 0, 64},
    {"[ is above Z and unchanged", "[", 0, 91},
    {"` is below a and unchanged", "`", 0, 96},
    {"{ is above z and unchanged", "{", 0, 123},
    {"path", "data\\music.xm", 0, 102053581},
    {"path in capitals", "DATA\\MUSIC.XM", 0, 102053581},
    {"long text folds the top nibble", "abcdefghijklmnop", 0, 196715280},
    {"limit 8 of the long text", "abcdefghijklmnop", 8, 144358056},
};

class HashNameTest : public ::testing::TestWithParam<HashCase> {};

// The small rows fit the rule: "a" gives 97, two letters give 97*16+98 = 1650, and three give
// 1650*16+99 = 26499.
TEST_P(HashNameTest, GivesTheWorkedValue)
{
    const HashCase& row = GetParam();
    // The free function and the method must agree on every row.
    EXPECT_EQ(hashName(row.text, row.limit), row.expected);
    VxString string(row.text);
    EXPECT_EQ(string.hash(row.limit), row.expected);
}

std::string caseName(const ::testing::TestParamInfo<HashCase>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p) {
        // Test names allow only letters, digits and underscores, so "a-umlaut is negative" becomes
        // "a_umlaut_is_negative". The cast keeps high bytes from reaching isalnum as negative
        // values.
        name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Values, HashNameTest, ::testing::ValuesIn(kHashCases), caseName);

TEST(HashName, NoSingleOrPairOfBytesHashesToZero)
{
    // text[2] stays NUL, so every text is one or two bytes long. Zero bytes are skipped because
    // they would end the text. That makes 255 single-byte texts and 65025 pairs.
    char text[3] = {};
    for (int a = 1; a < 256; ++a) {
        text[0] = static_cast<char>(a);
        // Clears the second byte so the first check sees a one-byte text.
        text[1] = '\0';
        ASSERT_NE(hashName(text, 0), 0u) << "byte " << a;
        for (int b = 1; b < 256; ++b) {
            text[1] = static_cast<char>(b);
            ASSERT_NE(hashName(text, 0), 0u) << "bytes " << a << " " << b;
        }
    }
}

// What a string holds: null buffer, or its capacity and the bytes asked for.
struct StringState {
    bool hasBuffer;
    uint32_t capacity;
    std::string bytes;   // compared over its own length
};

struct StringCase {
    const char* name;
    std::function<void(VxString&)> steps;
    StringState expected;
};

const std::vector<StringCase>& stringCases()
{
    // Capacity counts the NUL, so "abcdef" needs 7. Shrinking keeps the capacity, growing
    // allocates exactly what is needed, and null or size 0 frees the buffer. resize keeps the
    // leading bytes without adding a NUL, so "abc" is compared over three bytes only.
    static const std::vector<StringCase> cases = {
        {"new string has no buffer", [](VxString&) {}, {false, 0, ""}},
        {"assign copies with the NUL", [](VxString& s) { s.assign("abcdef"); }, {true, 7, std::string("abcdef\0", 7)}},
        {"shorter assignment keeps the capacity",
         [](VxString& s) { s.assign("abcdef"); s.assign("a"); }, {true, 7, std::string("a\0", 2)}},
        {"longer assignment grows exactly",
         [](VxString& s) { s.assign("a"); s.assign("abcdef"); }, {true, 7, std::string("abcdef\0", 7)}},
        {"null assignment releases", [](VxString& s) { s.assign("abc"); s.assign(nullptr); }, {false, 0, ""}},
        {"assignment operator", [](VxString& s) { s = "xy"; }, {true, 3, std::string("xy\0", 3)}},
        {"empty text gets a buffer", [](VxString& s) { s.assign(""); }, {true, 1, std::string("\0", 1)}},
        {"assign with length copies NULs among the bytes",
         [](VxString& s) { s.assign("a\0b", 3); }, {true, 4, std::string("a\0b\0", 4)}},
        {"assign with length takes a prefix",
         [](VxString& s) { s.assign("abcdef", 2); }, {true, 3, std::string("ab\0", 3)}},
        {"reserve 3 cuts six characters to two",
         [](VxString& s) { s.assign("abcdef"); s.reserve(3); }, {true, 7, std::string("ab\0", 3)}},
        {"reserve more keeps the text",
         [](VxString& s) { s.assign("abcdef"); s.reserve(10); }, {true, 10, std::string("abcdef\0", 7)}},
        {"reserve 0 releases", [](VxString& s) { s.assign("abc"); s.reserve(0); }, {false, 0, ""}},
        {"reserve without buffer gives empty text", [](VxString& s) { s.reserve(4); }, {true, 4, std::string("\0", 1)}},
        {"append without buffer assigns", [](VxString& s) { s.append("xyz"); }, {true, 4, std::string("xyz\0", 4)}},
        {"append grows to the sum", [](VxString& s) { s.assign("abc"); s.append("de"); }, {true, 6, std::string("abcde\0", 6)}},
        {"append of its own text survives the growth",
         [](VxString& s) { s.assign("abc"); s.append(s.getData() + 1); }, {true, 6, std::string("abcbc\0", 6)}},
        {"append to a cut text", [](VxString& s) { s.assign("abcdef"); s.reserve(3); s.append("Z"); },
         {true, 7, std::string("abZ\0", 4)}},
        {"reset 0 releases", [](VxString& s) { s.assign("abc"); s.reset(0); }, {false, 0, ""}},
        {"reset within the capacity empties", [](VxString& s) { s.assign("abcdef"); s.reset(5); }, {true, 7, std::string("\0", 1)}},
        {"reset beyond the capacity grows", [](VxString& s) { s.assign("abc"); s.reset(10); }, {true, 10, std::string("\0", 1)}},
        {"resize keeps the leading bytes", [](VxString& s) { s.assign("abcdef"); s.resize(3); }, {true, 3, "abc"}},
        {"resize grows keeping the text", [](VxString& s) { s.assign("ab"); s.resize(8); }, {true, 8, std::string("ab\0", 3)}},
        {"resize 0 releases", [](VxString& s) { s.assign("ab"); s.resize(0); }, {false, 0, ""}},
        {"resize without buffer allocates", [](VxString& s) { s.resize(5); }, {true, 5, ""}},
        {"allocate 0 leaves no buffer", [](VxString& s) { s.assign("ab"); s.allocate(0); }, {false, 0, ""}},
        {"allocate drops the old buffer", [](VxString& s) { s.assign("ab"); s.allocate(16); }, {true, 16, ""}},
        {"release", [](VxString& s) { s.assign("ab"); s.release(); }, {false, 0, ""}},
    };
    return cases;
}

TEST(VxStringOperations, LeaveTheExpectedBufferAndText)
{
    for (const StringCase& row : stringCases()) {
        SCOPED_TRACE(row.name);
        VxString string;
        row.steps(string);
        // Without a buffer the capacity must be 0 too, and there are no bytes to compare.
        if (!row.expected.hasBuffer) {
            EXPECT_EQ(string.getData(), nullptr);
            EXPECT_EQ(string.getCapacity(), 0u);
            continue;
        }
        ASSERT_NE(string.getData(), nullptr);
        EXPECT_EQ(string.getCapacity(), row.expected.capacity);
        // Keeps the comparison below within the buffer the string owns.
        ASSERT_LE(row.expected.bytes.size(), string.getCapacity());
        EXPECT_EQ(std::string(string.getData(), row.expected.bytes.size()), row.expected.bytes);
    }
}

TEST(VxStringOperations, AssignWithLengthReturnsTheEnd)
{
    const char* text = "abcdef";
    VxString string;
    // The returned pointer is just past the bytes taken from the source, 4 on here; a null source
    // returns null and leaves no buffer.
    EXPECT_EQ(string.assign(text, 4), text + 4);
    EXPECT_EQ(string.assign(nullptr, 4), nullptr);
    EXPECT_EQ(string.getData(), nullptr);
}

TEST(VxStringOperations, EqualsComparesBytesAndCase)
{
    struct Row {
        const char* stored;   // null: no buffer
        const char* other;
        bool expected;
    };
    // A string with no buffer equals only the empty text. The comparison is case-sensitive, and a
    // longer text on either side makes the strings unequal.
    const Row rows[] = {
        {"abc", "abc", true},
        {"abc", "ABC", false},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"", "", true},
        {nullptr, "", true},
        {nullptr, "a", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.stored ? row.stored : "(none)") + " vs " + row.other);
        VxString string(row.stored);
        EXPECT_EQ(string.equals(row.other), row.expected);
    }
}

struct TokenCase {
    const char* name;
    const char* text;
    const char* delimiters;
    std::vector<std::string> tokens;
    std::vector<size_t> restOffsets;   // where each call says scanning goes on
};

TEST(VxStringNextToken, YieldsEveryTokenThenNull)
{
    // rest points past the token and the delimiters after it: in "  a  b ", "a" ends at 3 but rest
    // is 5, where "b" starts. Leading, doubled and trailing delimiters never yield empty tokens. A
    // space belongs to the token when only the backslash delimits.
    const TokenCase cases[] = {
        {"default delimiters", "  a  b ", nullptr, {"a", "b"}, {5, 7}},
        {"empty delimiter set is the default", "  a  b ", "", {"a", "b"}, {5, 7}},
        {"tab, CR and LF", "\ta\r\nb", nullptr, {"a", "b"}, {4, 5}},
        {"backslash path", "data\\music.xm", "\\", {"data", "music.xm"}, {5, 13}},
        {"doubled and outer backslashes", "\\\\a\\\\b\\", "\\", {"a", "b"}, {5, 7}},
        {"space is a token byte for backslash", "my dir\\x", "\\", {"my dir", "x"}, {7, 8}},
        {"single token", "word", nullptr, {"word"}, {4}},
        {"empty text", "", nullptr, {}, {}},
        {"only delimiters", " \t ", nullptr, {}, {}},
    };
    for (const TokenCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Starts with other text so each case shows the token replacing it.
        VxString token("previous");
        const char* rest = row.text;
        for (size_t i = 0; i < row.tokens.size(); ++i) {
            rest = token.nextToken(rest, row.delimiters);
            ASSERT_NE(rest, nullptr) << "token " << i;
            EXPECT_EQ(rest - row.text, static_cast<ptrdiff_t>(row.restOffsets[i])) << "token " << i;
            ASSERT_NE(token.getData(), nullptr);
            EXPECT_STREQ(token.getData(), row.tokens[i].c_str());
        }
        // Once no token is left, nextToken returns null and frees the string's buffer.
        EXPECT_EQ(token.nextToken(rest, row.delimiters), nullptr);
        EXPECT_EQ(token.getData(), nullptr);
        EXPECT_EQ(token.getCapacity(), 0u);
    }
}

TEST(VxStringNextToken, TextInTheStringsOwnBuffer)
{
    VxString string("  ab cd");
    // The source is the string's own buffer, which receives the token; rest must still lead to
    // "cd" afterwards.
    const char* rest = string.nextToken(string.getData(), nullptr);
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(string.getData(), "ab");
    EXPECT_STREQ(rest, "cd");
}

struct FormatCase {
    const char* name;
    uint32_t size;
    const char* expected;
    int result;   // -1: any negative value
};

TEST(FormatString, CutsAndAlwaysTerminates)
{
    // "%s%d" with "01234" and 56789 makes 10 characters. Size 11 fits them and returns 10. Size 10
    // holds only 9 plus the NUL and returns a negative value, where snprintf would return 10. Size
    // 1 holds only the NUL.
    const FormatCase cases[] = {
        {"10 characters into 4 bytes", 4, "012", -1},
        {"10 characters into 11 bytes", 11, "0123456789", 10},
        {"10 characters into 10 bytes", 10, "012345678", -1},
        {"into a single byte", 1, "", -1},
    };
    for (const FormatCase& row : cases) {
        SCOPED_TRACE(row.name);
        char buffer[16];
        // Filling the buffer with '#' lets the check below spot any byte written at index size.
        memset(buffer, '#', sizeof buffer);
        const int result = formatString(buffer, row.size, "%s%d", "01234", 56789);
        if (row.result < 0) {
            EXPECT_LT(result, 0);
        } else {
            EXPECT_EQ(result, row.result);
        }
        EXPECT_STREQ(buffer, row.expected);
        EXPECT_EQ(buffer[row.size], '#') << "wrote beyond its size";
    }
}

TEST(FormatString, SizeZeroWritesNothing)
{
    char buffer[2] = {'#', '#'};
    // Size 0 leaves no room even for a NUL, so nothing is written and the result is negative.
    EXPECT_LT(formatString(buffer, 0, "abc"), 0);
    EXPECT_EQ(buffer[0], '#');
}

} // namespace
