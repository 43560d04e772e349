// The comma list of six integers: splitting, conversion, and what a failure leaves behind.

#include "common/RowName.h"
#include "config/ParseCountList.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <array>

using namespace config;

namespace {

enum class TError { None, Index, Convert };

struct TListCase {
    const char* Name;
    std::string Text;
    std::array<std::int32_t, 6> Expected; // targets start as 99 each
    TError Error = TError::None;
    std::string Message = {};
};

void PrintTo(const TListCase& c, std::ostream* os) { *os << c.Name; }

constexpr std::int32_t K = 99; // a target the call did not store

// clang-format off
const TListCase Cases[] = {
    {"commas", "10,20,30,40,50,60", {10, 20, 30, 40, 50, 60}},
    {"blank after each comma", "10, 20, 30, 40, 50, 60", {10, 20, 30, 40, 50, 60}},
    {"blanks alone", "10 20 30 40 50 60", {10, 20, 30, 40, 50, 60}},
    {"blanks around commas and ends", "  10 ,20 , 30,40,50,60  ", {10, 20, 30, 40, 50, 60}},
    {"control characters separate", "10\t20\r\n30\x01" "40,\x1f" "50,60", {10, 20, 30, 40, 50, 60}},
    {"seventh entry ignored", "1,2,3,4,5,6,7", {1, 2, 3, 4, 5, 6}},
    {"bad seventh entry ignored", "1,2,3,4,5,6,x", {1, 2, 3, 4, 5, 6}},
    {"signs and leading zeros", "+1,-2,0,007,-0,+0", {1, -2, 0, 7, 0, 0}},
    {"32-bit limits", "2147483647,-2147483648,0,0,0,0", {2147483647, -2147483648, 0, 0, 0, 0}},
    {"quoted entries", "\"1\",\"2\",3,4,5,6", {1, 2, 3, 4, 5, 6}},
    {"quoted entry with a comma inside", "\"1,2\",3,4,5,6,7", {K, K, K, K, K, K}, TError::Convert, "'1,2' is not a valid integer value"},
    {"doubled quote inside quotes", "\"1\"\"\",2,3,4,5,6", {K, K, K, K, K, K}, TError::Convert, "'1\"' is not a valid integer value"},
    {"text after a closing quote is the next entry", "\"1\"2,3,4,5,6", {1, 2, 3, 4, 5, 6}},
    {"quote left open runs to the end", "1,\"2,3", {1, K, K, K, K, K}, TError::Convert, "'2,3' is not a valid integer value"},
    {"three entries", "1,2,3", {1, 2, 3, K, K, K}, TError::Index, "List index out of bounds (3)"},
    {"empty entry", "10,,20,30,40,50", {10, K, K, K, K, K}, TError::Convert, "'' is not a valid integer value"},
    {"leading comma gives an empty first entry", ",1,2,3,4,5", {K, K, K, K, K, K}, TError::Convert, "'' is not a valid integer value"},
    {"trailing comma gives an empty last entry", "1,2,3,4,5,", {1, 2, 3, 4, 5, K}, TError::Convert, "'' is not a valid integer value"},
    {"trailing comma and blank give no entry", "1,2,3,4,5, ", {1, 2, 3, 4, 5, K}, TError::Index, "List index out of bounds (5)"},
    {"empty text", "", {K, K, K, K, K, K}, TError::Index, "List index out of bounds (0)"},
    {"blanks only", "  \t ", {K, K, K, K, K, K}, TError::Index, "List index out of bounds (0)"},
    {"above 32 bits", "2147483648,0,0,0,0,0", {K, K, K, K, K, K}, TError::Convert, "'2147483648' is not a valid integer value"},
    {"below 32 bits", "0,-2147483649,0,0,0,0", {0, K, K, K, K, K}, TError::Convert, "'-2147483649' is not a valid integer value"},
    {"many digits", "0,0,99999999999999999999999,0,0,0", {0, 0, K, K, K, K}, TError::Convert, "'99999999999999999999999' is not a valid integer value"},
    {"hexadecimal", "0x10,0,0,0,0,0", {K, K, K, K, K, K}, TError::Convert, "'0x10' is not a valid integer value"},
    {"hex with a dollar", "$10,0,0,0,0,0", {K, K, K, K, K, K}, TError::Convert, "'$10' is not a valid integer value"},
    {"a fraction", "1.5,0,0,0,0,0", {K, K, K, K, K, K}, TError::Convert, "'1.5' is not a valid integer value"},
    {"a sign alone", "- 1,0,0,0,0,0", {K, K, K, K, K, K}, TError::Convert, "'-' is not a valid integer value"},
    {"two signs", "+-1,0,0,0,0,0", {K, K, K, K, K, K}, TError::Convert, "'+-1' is not a valid integer value"},
    {"the first failure wins", "1,a,b", {1, K, K, K, K, K}, TError::Convert, "'a' is not a valid integer value"},
    {"a quoted blank entry", "1,\" 2\",3,4,5,6", {1, K, K, K, K, K}, TError::Convert, "' 2' is not a valid integer value"},
    {"a NUL ends the text", std::string("1,2,3\0,4,5,6", 12), {1, 2, 3, K, K, K}, TError::Index, "List index out of bounds (3)"},
};
// clang-format on

class ParseCountListTable : public testing::TestWithParam<TListCase> {};

TEST_P(ParseCountListTable, StoresAndFails)
{
    const TListCase& c = GetParam();
    std::int32_t target[6] = {K, K, K, K, K, K};
    TError error = TError::None;
    std::string message;
    try {
        ParseCountList(c.Text, target);
    } catch (const platform::EStringListError& e) {
        error = TError::Index;
        message = e.Message();
    } catch (const platform::EConvertError& e) {
        error = TError::Convert;
        message = e.Message();
    }
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(message, c.Message);
    EXPECT_EQ(std::to_array(target), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(ParseCountList, ParseCountListTable, testing::ValuesIn(Cases), [](const auto& info) {
    return RowName(info.param.Name);
});

TEST(SplitCountList, SourceKeepsQuotesAndClosesAnOpenOne)
{
    const std::vector<TCountListEntry> entries = SplitCountList(" \"a\"\"b\" ,c,\"d e");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Text, "a\"b");
    EXPECT_EQ(entries[0].Source, "\"a\"\"b\"");
    EXPECT_EQ(entries[1].Source, "c");
    EXPECT_EQ(entries[2].Text, "d e");
    EXPECT_EQ(entries[2].Source, "\"d e\"");
}

} // namespace
