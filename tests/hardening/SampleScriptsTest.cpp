// The sample scripts as the build packs them: deployed from the packed files beside the
// executable and run item by item as the tool runs them, "sh Main.bat N%".

#include "ScratchDir.h"

#include "hardening/ScriptDeployment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The step counts of the sample system.ini.
std::vector<int> SampleSteps()
{
    const auto ini = TScratchDir::Read(std::string(XH_SOURCE_DIR) + "/publication/scripts/system.ini");
    EXPECT_TRUE(ini);
    std::istringstream lines(ini.value_or(""));
    std::vector<int> steps;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Steps=", 0) != 0)
            continue;
        std::istringstream list(line.substr(6));
        for (std::string entry; std::getline(list, entry, ',');)
            steps.push_back(std::stoi(entry));
    }
    return steps;
}

// Output (standard output and error together) of the command.
std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
            output.append(buf, n);
        ::pclose(pipe);
    }
    return output;
}

// Lines ended by CR LF; -1 when the output holds a line end of another kind or ends unterminated.
int CrLfLines(const std::string& output)
{
    int lines = 0;
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] == '\n') {
            if (i == 0 || output[i - 1] != '\r')
                return -1;
            ++lines;
        } else if (output[i] == '\r' && (i + 1 == output.size() || output[i + 1] != '\n')) {
            return -1;
        }
    }
    if (!output.empty() && output.back() != '\n')
        return -1;
    return lines;
}

std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SampleScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeployScripts(std::string(XH_BINARY_DIR) + "/", FScripts.Path());
        // Open to everyone, so that a run as an ordinary user could leave files here.
        ::chmod(FScripts.Path().c_str(), 0777);
    }
    // "sh Main.bat N%" in the script directory, with HOME and TMPDIR there too.
    std::string RunItem(const std::string& argument, const std::string& asUser = {})
    {
        const std::string dir = FScripts.Path();
        return RunCommand("cd " + dir + " && HOME=" + dir + " TMPDIR=" + dir + " " + asUser + " /bin/sh " + dir +
                   "Main.bat " + argument);
    }
    TScratchDir FScripts;
};

} // namespace

TEST_F(SampleScripts, EveryItemWritesExactlyItsStepCountOfCrLfLines)
{
    const auto steps = SampleSteps();
    ASSERT_EQ(steps.size(), 6u);
    const auto before = Entries(FScripts.Path());
    for (int item = 1; item <= 6; ++item) {
        const std::string output = RunItem(std::to_string(item) + "%");
        EXPECT_EQ(CrLfLines(output), steps[item - 1]) << "item " << item << ":\n" << output;
    }
    EXPECT_EQ(Entries(FScripts.Path()), before);
}

TEST_F(SampleScripts, AnOrdinaryUserGetsTheSameLineCountsAndWritesNothing)
{
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run the items as another user";
    const auto steps = SampleSteps();
    ASSERT_EQ(steps.size(), 6u);
    const auto before = Entries(FScripts.Path());
    for (int item = 1; item <= 6; ++item) {
        const std::string output =
            RunItem(std::to_string(item) + "%", "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups");
        EXPECT_EQ(CrLfLines(output), steps[item - 1]) << "item " << item << ":\n" << output;
    }
    EXPECT_EQ(Entries(FScripts.Path()), before);
}

TEST_F(SampleScripts, OtherArgumentsGiveOneUsageLine)
{
    for (const char* argument : {"7%", "0%", "%", "abc", "12%", "\"\""}) {
        const std::string output = RunItem(argument);
        EXPECT_EQ(CrLfLines(output), 1) << argument << ":\n" << output;
        EXPECT_NE(output.find("用法"), std::string::npos) << argument;
    }
}

TEST_F(SampleScripts, BatchStillWritesOneLinePerMeasureWithoutItsHelper)
{
    ::unlink(FScripts.File("XCACLS.vbs").c_str());
    const auto steps = SampleSteps();
    ASSERT_EQ(steps.size(), 6u);
    for (int item : {1, 2}) {
        const std::string output = RunItem(std::to_string(item) + "%");
        EXPECT_EQ(CrLfLines(output), steps[item - 1]) << "item " << item << ":\n" << output;
        EXPECT_NE(output.find("XCACLS.vbs"), std::string::npos);
    }
}
