/*
 * Exercises the run log through its free functions, each test against a fresh temporary folder.
 * The log is opened on a folder, written at three levels, closed and sometimes reopened. TearDown
 * always calls close before removing the folder, so a log left open by a failed assertion cannot
 * carry into the next test. The checks cover the line shape, rotation by size, masking of
 * registered secrets, and that writes after a close or a failed open are dropped.
 */
#include "runlog/RunLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
    // Binary mode, so the CR LF pairs the log writes reach the test as stored.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct LogFolder : ::testing::Test {
    fs::path folder =
        fs::temp_directory_path() /
        ("dau-log-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override {
        runlog::close();
        // The error_code form of remove_all keeps a failed removal from throwing inside teardown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

} // namespace

TEST_F(LogFolder, LinesCarryIsoTimesAndLevelsAndAppendAcrossRuns) {
    ASSERT_TRUE(runlog::open(folder.string()));
    runlog::info("Início: versão 1.0.0");
    runlog::error("Falha ao baixar NFe/x.xml:\r\nlinha dois");
    runlog::close();
    ASSERT_TRUE(runlog::open(folder.string()));
    runlog::warning("segunda execução");
    runlog::close();
    // Written after close: the expected list below holds only three lines, so this one must be
    // dropped.
    runlog::info("depois de fechado: descartada");

    std::istringstream lines(readAll(folder / runlog::kLogFileName));
    const std::regex shape(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d (info|error|warning) +(.*))");
    std::vector<std::string> texts;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back(); // Windows lines end with CR LF, for the shops' Notepad
        }
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        texts.push_back(m[1].str() + "|" + m[2].str());
    }
    // The CR LF inside the error text comes out as two spaces, so one entry stays on one line.
    EXPECT_EQ(texts, (std::vector<std::string>{"info|Início: versão 1.0.0",
                                               "error|Falha ao baixar NFe/x.xml:  linha dois",
                                               "warning|segunda execução"}));
}

TEST_F(LogFolder, RotatesAtTheLimitKeepingAFewOlderFiles) {
    // A 10 KiB limit keeping two older files: 200 lines of more than 400 bytes each add up to over
    // 80 KiB, so the log rotates many times and the oldest lines fall off.
    ASSERT_TRUE(runlog::open(folder.string(), 10 * 1024, 2));
    const std::string text(400, 'x');
    for (int i = 0; i < 200; ++i) {
        runlog::info(std::to_string(i) + " " + text);
    }
    runlog::close();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
        // Every file, rotated or current, stays within the limit.
        EXPECT_LE(entry.file_size(), 10u * 1024u) << names.back();
    }
    std::sort(names.begin(), names.end());
    // Only the current file and two older ones remain; nothing numbered beyond 2.
    EXPECT_EQ(names, (std::vector<std::string>{"DaltraUpdate.1.log", "DaltraUpdate.2.log",
                                               "DaltraUpdate.log"}));
    // The newest lines are in the current file, the oldest gone.
    EXPECT_NE(readAll(folder / "DaltraUpdate.log").find("199 x"), std::string::npos);
    EXPECT_EQ(readAll(folder / "DaltraUpdate.2.log").find("\n0 x"), std::string::npos);
}

TEST_F(LogFolder, SecretsNeverReachTheFile) {
    ASSERT_TRUE(runlog::open(folder.string()));
    runlog::addSecret("s3nh@Forte");
    runlog::addSecret("8RJ=?U"); // a stored, scrambled form
    // An empty secret must not upset the masking; the expected line below is masked only where the
    // other two secrets stood.
    runlog::addSecret("");
    runlog::info("login user/s3nh@Forte@host; arquivo 8RJ=?U8RJ=?U; fim");
    runlog::close();
    const std::string text = readAll(folder / runlog::kLogFileName);
    EXPECT_EQ(text.find("s3nh@"), std::string::npos);
    EXPECT_EQ(text.find("8RJ"), std::string::npos);
    // Each occurrence becomes three asterisks whatever the secret's length, so two back-to-back
    // copies give six.
    EXPECT_NE(text.find("login user/***@host; arquivo ******; fim"), std::string::npos) << text;
}

TEST_F(LogFolder, ALogThatCannotBeWrittenDoesNotStopTheRun) {
    // A plain file named arquivo: using it as the log folder, or a folder under it, has to fail.
    std::ofstream(folder / "arquivo") << "x";
    for (const fs::path& bad : {folder / "arquivo", folder / "arquivo" / "pasta"}) {
        EXPECT_FALSE(runlog::open(bad.string())) << bad;
        EXPECT_FALSE(runlog::isOpen());
        // A line logged while no log is open is dropped without throwing.
        runlog::info("nada"); // dropped, no throw
    }
}
