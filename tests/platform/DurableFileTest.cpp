// The durable replace, copy and queue, on the real file system (under wine32 on Windows' calls:
// MoveFileExW with MOVEFILE_WRITE_THROUGH, FlushFileBuffers, CopyFile). Neither a test program
// nor wine can cut the power: these check what each call leaves under each name, and that a step
// that fails leaves the old file; the power cuts themselves are made by LazyFS in
// tests/powercut.
#include "ScratchFolder.h"

#include "platform/DurableFile.h"
#include "platform/FileTimes.h"
#include "platform/ReplaceQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The names in a folder, so that a test sees no temporary file was left.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DurableFile, ReplaceAndWriteLeaveTheNewFileAloneOrTheOldOneUntouched) {
    ScratchFolder folder;
    const std::string target = folder.write("alvo.exe", "velho");
    const std::string from = folder.write("alvo.exe.dau-tmp", "novo e mais longo");
    ASSERT_TRUE(platform::flushFile(from));
    std::string error;
    ASSERT_TRUE(platform::replaceFile(from, target, &error)) << error;
    EXPECT_EQ(folder.read("alvo.exe"), "novo e mais longo");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"alvo.exe"});

    ASSERT_TRUE(platform::writeFileDurably(target, "escrito de uma vez", &error)) << error;
    EXPECT_EQ(folder.read("alvo.exe"), "escrito de uma vez");
    EXPECT_EQ(platform::fileSize(target), 18);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"alvo.exe"});

    // A folder standing under the target's name: the move fails with the system's reason and
    // the source stays.
    fs::create_directory(folder.file("pasta"));
    folder.write("pasta/dentro", "x");
    const std::string other = folder.write("outro", "outro");
    error.clear();
    EXPECT_FALSE(platform::replaceFile(other, folder.file("pasta"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(folder.read("outro"), "outro");
    EXPECT_EQ(folder.read("pasta/dentro"), "x");
    EXPECT_FALSE(platform::writeFileDurably(folder.file("pasta"), "y", &error));
    EXPECT_EQ(folder.read("pasta/dentro"), "x");
    EXPECT_EQ(platform::fileSize(folder.file("sem.exe")), -1);
}

TEST(DurableFile, ACopyIsWholeAndDatedAsItsOriginalOrNotMadeAtAll) {
    ScratchFolder folder;
    const std::string original = folder.write("TarvEmpr.exe", std::string(200000, 'p'));
    const double time = 45000.5; // 15/03/2023 12:00
    ASSERT_TRUE(platform::setFileModifiedTime(original, time));
    const std::string copia = folder.write("TarvEmpr.old", "copia anterior");

    ASSERT_TRUE(platform::copyFileDurably(original, copia));
    EXPECT_EQ(folder.read("TarvEmpr.old"), std::string(200000, 'p'));
    EXPECT_NEAR(*platform::fileModifiedTime(copia), time, 1.0 / 86400);
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"TarvEmpr.exe", "TarvEmpr.old"}));

    // Nothing to copy, or nowhere to put it: the copy there stays as it was.
    EXPECT_FALSE(platform::copyFileDurably(folder.file("falta.exe"), copia));
    EXPECT_FALSE(platform::copyFileDurably(original, folder.file("sem/pasta/TarvEmpr.old")));
    EXPECT_EQ(platform::fileSize(copia), 200000);
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"TarvEmpr.exe", "TarvEmpr.old"}));
}

// Many files handed over together: each ends up in place under its name, none is left under a
// temporary name, and one that cannot be moved is told with its target while the others go on.
TEST(DurableFile, TheQueuePutsEveryFileInPlaceAndTellsWhichFailed) {
    ScratchFolder folder;
    fs::create_directory(folder.file("ocupado"));
    folder.write("ocupado/dentro", "x");
    const std::string base = fs::absolute(folder.path()).string();
    std::vector<std::string> expected;
    {
        platform::ReplaceQueue queue;
        for (int i = 0; i < 200; ++i) {
            const std::string name = "arq" + std::to_string(1000 + i) + ".dll";
            folder.write(name, "velho");
            folder.write(name + ".dau-tmp", "novo " + std::to_string(i));
            queue.add(fs::path(base) / (name + ".dau-tmp"), fs::path(base) / name);
            expected.push_back(name);
            if (i == 100) {
                folder.write("ocupado.dau-tmp", "sem lugar");
                queue.add(fs::path(base) / "ocupado.dau-tmp", fs::path(base) / "ocupado");
            }
        }
        const std::vector<platform::ReplaceQueue::Failure> failures = queue.finish();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].target, fs::path(base) / "ocupado");
        EXPECT_FALSE(failures[0].text.empty());
        // The next finish tells only what failed since.
        EXPECT_TRUE(queue.finish().empty());
    }
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(folder.read(expected[static_cast<std::size_t>(i)]), "novo " + std::to_string(i));
    expected.push_back("ocupado");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder.path()), expected);
    EXPECT_EQ(folder.read("ocupado/dentro"), "x");
}

} // namespace
