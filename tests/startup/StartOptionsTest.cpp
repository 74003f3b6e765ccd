/*
 * Checks how the command-line arguments map to a start mode and to the argument reported as
 * unknown, and that the help text names the program, each option and the exit codes.
 */
#include "startup/StartOptions.h"

#include <gtest/gtest.h>

using startup::StartMode;

TEST(StartOptions, EachWayOfAskingGivesItsMode) {
    struct Case {
        std::vector<std::string> arguments;
        StartMode mode;
        std::string unknown;
    };
    // Help and Version outrank the unattended flag in either order, and help with version gives
    // Help. A misspelled flag, an extra word after a valid flag or an empty argument gives Invalid
    // and puts that argument in unknown.
    const Case cases[] = {
        {{}, StartMode::Windows, ""},
        {{"--automatico"}, StartMode::Unattended, ""},
        {{"/automatico"}, StartMode::Unattended, ""},
        {{"/AUTOMATICO"}, StartMode::Unattended, ""},
        {{"--help"}, StartMode::Help, ""},
        {{"/?"}, StartMode::Help, ""},
        {{"--version"}, StartMode::Version, ""},
        {{"--automatico", "--help"}, StartMode::Help, ""},
        {{"--version", "--automatico"}, StartMode::Version, ""},
        {{"--help", "--version"}, StartMode::Help, ""},
        {{"--automatic"}, StartMode::Invalid, "--automatic"},
        {{"--automatico", "x"}, StartMode::Invalid, "x"},
        {{""}, StartMode::Invalid, ""},
    };
    for (const Case& c : cases) {
        const startup::StartOptions options = startup::parseStartOptions(c.arguments);
        // There is no trace scope here, so each failure prints its arguments to show which case
        // broke.
        EXPECT_EQ(options.mode, c.mode) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(options.unknown, c.unknown) << ::testing::PrintToString(c.arguments);
    }
}

TEST(StartOptions, HelpNamesTheProgramEveryOptionAndTheExitCodes) {
    const std::string help = startup::helpText("DaltraUpdate.exe");
    // Each exit code is looked for as a digit followed by two spaces, so a bare digit elsewhere in
    // the text does not count as one.
    for (const char* part : {"Uso: DaltraUpdate.exe", "--automatico", "/automatico", "--version",
                             "--help", "0  ", "1  ", "2  ", "3  "}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}
