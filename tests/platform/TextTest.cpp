// The shared small text helpers: strict decimal numbers, ASCII-only case folding, and sizing a
// string to be written.

#include "platform/AsciiText.h"
#include "platform/Decimal.h"
#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// One text parsed both ways. Signed is what ParseSignedDecimal must give and Digits what
// ParseDigits must give; an empty optional means the text is refused.
struct TNumberCase {
    const char* Name;
    std::string Text;
    std::optional<std::int32_t> Signed; // nothing: refused
    std::optional<std::uint32_t> Digits;
};

// Each range is tested at its edge: 2147483647 fits both parsers, 2147483648 only the unsigned
// one, and 4294967296 neither. Blanks, letters, a 0x prefix or a doubled sign refuse the whole
// text.
const TNumberCase NumberCases[] = {
    {"Plain", "42", 42, 42u},
    {"LeadingZeros", "0000000000007", 7, 7u},
    {"Plus", "+5", 5, std::nullopt},
    {"Minus", "-5", -5, std::nullopt},
    {"SmallestInt32", "-2147483648", INT32_MIN, std::nullopt},
    {"LargestInt32", "2147483647", INT32_MAX, 2147483647u},
    // one past the range of the type
    {"PastInt32", "2147483648", std::nullopt, 2147483648u},
    {"PastUint32", "4294967296", std::nullopt, std::nullopt},
    {"Empty", "", std::nullopt, std::nullopt},
    {"SignAlone", "-", std::nullopt, std::nullopt},
    {"TwoSigns", "+-5", std::nullopt, std::nullopt},
    {"MinusPlus", "-+5", std::nullopt, std::nullopt},
    {"LeadingBlank", " 5", std::nullopt, std::nullopt},
    {"TrailingBlank", "5 ", std::nullopt, std::nullopt},
    {"TrailingLetter", "12x", std::nullopt, std::nullopt},
    {"HexPrefix", "0x10", std::nullopt, std::nullopt},
};

class DecimalTable : public testing::TestWithParam<TNumberCase> {};

TEST_P(DecimalTable, ParsesOrLeavesTheValue)
{
    const TNumberCase& c = GetParam();
    // Both outputs start at 99, so a refused text must leave them untouched and an accepted one
    // must overwrite them.
    std::int32_t s = 99;
    EXPECT_EQ(platform::ParseSignedDecimal(c.Text, s), c.Signed.has_value());
    EXPECT_EQ(s, c.Signed.value_or(99));
    std::uint32_t d = 99;
    EXPECT_EQ(platform::ParseDigits(c.Text, d), c.Digits.has_value());
    EXPECT_EQ(d, c.Digits.value_or(99));
}

INSTANTIATE_TEST_SUITE_P(Decimal, DecimalTable, testing::ValuesIn(NumberCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(AsciiText, OnlyAsciiLettersHaveACase)
{
    using namespace platform::ascii;
    // Only A to Z are folded. The two bytes above 127 pass through unchanged, while the Z after
    // them becomes z.
    EXPECT_EQ(Lower("Main.BAT \xC4\xE3Z"), "main.bat \xC4\xE3z");
    EXPECT_TRUE(SameText("Set-Cookie", "set-cookie"));
    EXPECT_FALSE(SameText("\xC4\xE3", "\xC4\xC3")); // bytes above 127 have no case
    EXPECT_FALSE(SameText("ab", "abc"));
    // EndsWithText compares the ending without regard to case. A text shorter than the ending
    // never matches.
    EXPECT_TRUE(EndsWithText("/tmp/MAIN.Bat", ".bat"));
    EXPECT_FALSE(EndsWithText("bat", ".bat"));
    EXPECT_EQ(Trim(" \t x y\t "), "x y");
    EXPECT_EQ(Trim("\v x \f"), "\v x \f"); // only spaces and tabs
}

} // namespace

// Growing to 20 stays within the 32 reserved bytes, and growing to 5 MiB needs a new buffer. In
// both cases the old text must survive, the new bytes must be writable, and cutting back must
// leave a terminated string.
TEST(ResizeForOverwrite, KeepsWhatWasThereAndTakesWhatIsWritten)
{
    for (const std::size_t grown : {std::size_t(20), std::size_t(5) << 20}) { // within its room, and past it
        std::string text = "received so far";
        text.reserve(32);
        const std::size_t old = text.size();
        platform::ResizeForOverwrite(text, grown);
        ASSERT_EQ(text.size(), grown);
        EXPECT_EQ(text.compare(0, old, "received so far"), 0);
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(old), text.end(), 'b');
        text.resize(old + 3); // cut back to what came
        EXPECT_EQ(text, "received so farbbb");
        EXPECT_EQ(text.c_str()[text.size()], '\0');
    }
}
