// system.ini and the run state: defaults, round trips that keep what is not ours, the
// reporting of bad lists, and done flags that survive a list that does not parse.

#include "common/FakeFace.h"
#include "common/RowName.h"
#include "common/TempDir.h"

#include "config/TConfig.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <array>

using namespace config;

namespace {

struct TReported {
    std::string Kind;
    std::string Message;
};

// Loads, collecting every error reported.
std::vector<TReported> Load(TConfig& config)
{
    std::vector<TReported> reported;
    config.LoadConfig([&](const platform::Exception& e) {
        const char* kind = dynamic_cast<const platform::EStringListError*>(&e) ? "EStringListError"
                           : dynamic_cast<const platform::EConvertError*>(&e) ? "EConvertError"
                                                                                : "other";
        reported.push_back({kind, e.Message()});
    });
    return reported;
}

std::array<std::int32_t, 6> Counts(const TConfig& c) { return std::to_array(c.RunState().ItemStepCounts); }
std::array<std::int32_t, 6> Flags(const TConfig& c) { return std::to_array(c.RunState().ItemDoneFlags); }

std::string ReadBack(const std::string& file, const char* key)
{
    return platform::GetPrivateProfileStringA("Config", key, "<missing>", platform::PROFILE_BUFFER_SIZE, file);
}

TEST(TConfig, MissingFileGivesDefaultsAndSaveCreatesIt)
{
    TTempDir dir;
    TFakeFace face;
    TConfig config(dir.Path(), &face);
    EXPECT_EQ(config.FileName(), dir.Path() + "system.ini");

    EXPECT_TRUE(Load(config).empty());
    EXPECT_EQ(face.Version, "");
    EXPECT_EQ(face.VersionCalls, 1);
    EXPECT_EQ(config.RunState().StoredVersion, "");
    EXPECT_EQ(config.RunState().StepsText, "0,0,0,0,0,0");
    EXPECT_EQ(Counts(config), (std::array<std::int32_t, 6>{}));
    EXPECT_EQ(Flags(config), (std::array<std::int32_t, 6>{}));
    EXPECT_FALSE(TTempDir::Read(config.FileName())) << "loading created the file";

    config.SaveConfig();
    // An empty stored version is still written, as a key with an empty value.
    EXPECT_EQ(TTempDir::Read(config.FileName()),
              "[Config]\r\nClientVersion=\r\nSteps=0,0,0,0,0,0\r\nCommandDone=0,0,0,0,0,0\r\n");
}

TEST(TConfig, RoundTripKeepsForeignSectionsKeysAndLineEnds)
{
    TTempDir dir;
    const std::string file = dir.File("system.ini");
    TTempDir::Write(file,
                    "; written by hand\n"
                    "[Other]\n"
                    "Steps=7,7,7,7,7,7\n"
                    "\n"
                    "[config]\n"
                    "Owner = ops team\n"
                    "clientversion = 2.1\n"
                    "STEPS=10, 20, 30, 40, 50, 60\r\n"
                    "CommandDone=0,1,0,0,0,0\n"
                    "Note=keep me\n"
                    "[Tail]\n"
                    "X=1");
    TFakeFace face;
    TConfig config(dir.Path(), &face);
    EXPECT_TRUE(Load(config).empty());
    EXPECT_EQ(face.Version, "2.1");
    EXPECT_EQ(config.RunState().StepsText, "10, 20, 30, 40, 50, 60");
    EXPECT_EQ(Counts(config), (std::array<std::int32_t, 6>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(Flags(config), (std::array<std::int32_t, 6>{0, 1, 0, 0, 0, 0}));

    config.RunState().ItemDoneFlags[2] = 1; // item 3 has run for the first time
    config.SaveConfig();
    EXPECT_EQ(config.RunState().CommandDoneText, "0,1,1,0,0,0");
    EXPECT_EQ(TTempDir::Read(file),
              "; written by hand\n"
              "[Other]\n"
              "Steps=7,7,7,7,7,7\n"
              "\n"
              "[config]\n"
              "Owner = ops team\n"
              "clientversion = 2.1\n" // holds its value already: left as it was
              "STEPS=10, 20, 30, 40, 50, 60\r\n"
              "CommandDone=0,1,1,0,0,0\n"
              "Note=keep me\n"
              "[Tail]\n"
              "X=1");
}

TEST(TConfig, EmptyListsAreNotParsed)
{
    TTempDir dir;
    TTempDir::Write(dir.File("system.ini"), "[Config]\nClientVersion=\nSteps=\nCommandDone=\n");
    TFakeFace face;
    TConfig config(dir.Path(), &face);
    EXPECT_TRUE(Load(config).empty());
    EXPECT_EQ(config.RunState().StepsText, "");
    EXPECT_EQ(Counts(config), (std::array<std::int32_t, 6>{}));

    config.SaveConfig();
    EXPECT_EQ(TTempDir::Read(dir.File("system.ini")), "[Config]\nClientVersion=\nSteps=\nCommandDone=0,0,0,0,0,0\n");
}

TEST(TConfig, BothListsParsedAndEachFailureReported)
{
    TTempDir dir;
    TTempDir::Write(dir.File("system.ini"), "[Config]\nSteps=1,2,3\nCommandDone=1,x,1,1,1,1\n");
    TConfig config(dir.Path(), nullptr);
    config.RunState().ItemStepCounts[4] = 5;

    const std::vector<TReported> reported = Load(config);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].Kind, "EStringListError");
    EXPECT_EQ(reported[0].Message, "List index out of bounds (3)");
    EXPECT_EQ(reported[1].Kind, "EConvertError");
    EXPECT_EQ(reported[1].Message, "'x' is not a valid integer value");
    EXPECT_EQ(Counts(config), (std::array<std::int32_t, 6>{1, 2, 3, 0, 5, 0}));
    EXPECT_EQ(Flags(config), (std::array<std::int32_t, 6>{1, 0, 0, 0, 0, 0}));
}

TEST(TConfig, WithoutHandlerTheFirstFailureIsRaisedAfterBothLists)
{
    TTempDir dir;
    TTempDir::Write(dir.File("system.ini"), "[Config]\nSteps=1,2\nCommandDone=0,0,1,0,0,0\n");
    TConfig config(dir.Path(), nullptr);
    EXPECT_THROW(config.LoadConfig(), platform::EStringListError);
    EXPECT_EQ(Flags(config), (std::array<std::int32_t, 6>{0, 0, 1, 0, 0, 0}));
}

// CommandDone as the file has it, what the run changes, and what the save writes back.
struct TDoneCase {
    const char* Name;
    std::string FileValue;   // the value as it stands in the file
    int RunItem;             // index of an item whose flag the run sets to 1 when it was 0; -1: none
    std::string Saved;       // CommandDone as read back after the save, and the run state's text
};

void PrintTo(const TDoneCase& c, std::ostream* os) { *os << c.Name; }

// clang-format off
const TDoneCase DoneCases[] = {
    {"plain, unchanged", "0,1,0,0,0,0", -1, "0,1,0,0,0,0"},
    {"plain, item 3 run", "0,0,0,0,0,0", 2, "0,0,1,0,0,0"},
    {"negative flag stays", "-1,0,0,0,0,0", 0, "-1,0,0,0,0,0"},
    {"blank separated list is normalised", "1 0 1 0 1 0", -1, "1,0,1,0,1,0"},
    {"bad entry kept with all after it", "1,x,1,1,1,1", -1, "1,x,1,1,1,1"},
    {"bad entry's item run", "1,x,1,1,1,1", 1, "1,1,1,1,1,1"},
    {"unstored item run", "0,x,0,0,0,0", 3, "0,x,0,1,0,0"},
    {"kept entries of a blank list", "1 1 x 1 1 1", -1, "1,1,x,1,1,1"},
    {"empty entry kept", "1,,1,1,1,1", -1, "1,,1,1,1,1"},
    {"trailing comma kept", "1,1,1,1,1,", -1, "1,1,1,1,1,"},
    {"short list filled with zeros", "1,1", -1, "1,1,0,0,0,0"},
    {"overflowing entry kept", "99999999999,1,1,1,1,1", -1, "99999999999,1,1,1,1,1"},
    {"quoted entry kept with its quotes", "1,\"a b\",1,1,1,1", -1, "1,\"a b\",1,1,1,1"},
    {"open quote closed", "1,1,\"open", -1, "1,1,\"open\",0,0,0"},
    {"quotes at both ends survive the reader", "\"\"q\",1,1,1,1,\"q\"\"", -1, "\"q\",1,1,1,1,\"q\""},
};
// clang-format on

class DoneFlagsTable : public testing::TestWithParam<TDoneCase> {};

TEST_P(DoneFlagsTable, SaveKeepsWhatTheLoadCouldNotStore)
{
    const TDoneCase& c = GetParam();
    TTempDir dir;
    const std::string file = dir.File("system.ini");
    TTempDir::Write(file, "[Config]\r\nClientVersion=1.0\r\nSteps=1,1,1,1,1,1\r\nCommandDone=" + c.FileValue + "\r\n");

    for (int pass = 0; pass < 2; ++pass) { // a second start and stop must change nothing more
        TConfig config(dir.Path(), nullptr);
        Load(config);
        if (pass == 0 && c.RunItem >= 0 && config.RunState().ItemDoneFlags[c.RunItem] == 0)
            config.RunState().ItemDoneFlags[c.RunItem] = 1;
        config.SaveConfig();
        EXPECT_EQ(ReadBack(file, "CommandDone"), c.Saved) << "pass " << pass;
        EXPECT_EQ(config.RunState().CommandDoneText, c.Saved) << "pass " << pass;
    }
}

INSTANTIATE_TEST_SUITE_P(TConfig, DoneFlagsTable, testing::ValuesIn(DoneCases), [](const auto& info) {
    return RowName(info.param.Name);
});

TEST(TConfig, SaveDoneFlagsWritesOnlyCommandDone)
{
    TTempDir dir;
    const std::string file = dir.File("system.ini");
    TTempDir::Write(file, "[Config]\nClientVersion=1.0\nSteps=1,1,1,1,1,1\nCommandDone=0,x,0,0,0,0\n");
    TConfig config(dir.Path(), nullptr);
    Load(config);
    config.RunState().StoredVersion = "2.0";
    config.RunState().StepsText = "9,9,9,9,9,9";
    config.RunState().ItemDoneFlags[0] = 1;

    config.SaveDoneFlags();
    EXPECT_EQ(config.RunState().CommandDoneText, "1,x,0,0,0,0");
    EXPECT_EQ(TTempDir::Read(file), "[Config]\nClientVersion=1.0\nSteps=1,1,1,1,1,1\nCommandDone=1,x,0,0,0,0\n");
}

TEST(TConfig, ValuesReadBackExactlyAsHeld)
{
    // The reader drops blanks around a value and one pair of quotes; the save makes up for it.
    TTempDir dir;
    TConfig config(dir.Path(), nullptr);
    config.RunState().StoredVersion = "'1.0'";
    config.RunState().StepsText = " 1,2,3,4,5,6 ";
    config.SaveConfig();

    TFakeFace face;
    TConfig again(dir.Path(), &face);
    EXPECT_TRUE(Load(again).empty());
    EXPECT_EQ(face.Version, "'1.0'");
    EXPECT_EQ(again.RunState().StepsText, " 1,2,3,4,5,6 ");
    EXPECT_EQ(Counts(again), (std::array<std::int32_t, 6>{1, 2, 3, 4, 5, 6}));
}

TEST(TConfig, FailedWriteRaisesWithTheFullPath)
{
    TTempDir dir;
    TConfig config(dir.File("missing/"), nullptr);
    try {
        config.SaveConfig();
        ADD_FAILURE() << "SaveConfig did not raise";
    } catch (const platform::EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + dir.Path() + "missing/system.ini");
    }
    EXPECT_THROW(config.SaveDoneFlags(), platform::EIniFileException);
}

} // namespace
