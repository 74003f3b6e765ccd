// DaltraUpdate as a scheduled task starts it: each reason not to start ends it with exit code 3,
// a line in DaltraUpdate.log and nothing touched; a start that cannot find its installation ends
// with errors; --help and --version answer on the console without a log.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
}

struct Started {
    int code = -1;
    std::string output;
};

// The program started in `folder` with `argument`; its exit code and what it wrote.
Started start(const fs::path& folder, const std::string& argument) {
    const fs::path output = folder.parent_path() / (folder.filename().string() + ".out");
    const std::string command = "cd '" + folder.string() + "' && '" + DAU_PROGRAM + "' " +
                                argument + " >'" + output.string() + "' 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    Started run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = readAll(output);
    fs::remove(output);
    return run;
}

// A process started from `program` with `arguments`, ended (and reaped) when it goes.
class Child {
  public:
    Child(const std::string& program, const std::vector<std::string>& arguments) {
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

  private:
    pid_t pid_ = -1;
};

bool eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 100; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

struct StartFolder : ::testing::Test {
    fs::path folder = fs::temp_directory_path() /
                      ("dau-unattended-" +
                       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::path log = folder / "DaltraUpdate.log";

    // A small installation: Sys_info.INI naming its DLL folder, which holds the script server's
    // client library that a run copies to a private name.
    void SetUp() override {
        fs::create_directories(folder / "Arquivos_Dlls");
        write(folder / "Sys_info.INI", "ALIAS_BANCO = NAO_EXISTE\r\n\r\n\r\n" +
                                           (folder / "Arquivos_Dlls").string() + "/\r\n");
        write(folder / "Arquivos_Dlls" / "libmysql.so", "client");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

} // namespace

TEST_F(StartFolder, EachReasonNotToStartEndsWithCode3AndTouchesNothing) {
    enum class Reason { SavedReport, SuiteProgramRunning, AnotherCopyRunning };
    struct Case {
        Reason reason;
        const char* argument;
        const char* logged;
    };
    const Case cases[] = {
        {Reason::SavedReport, "--automatico", "SCRIPT_ERRO_DT_01-02-2026_HR_10-00-00.TXT"},
        {Reason::SavedReport, "/AUTOMATICO", "SCRIPT_ERRO_DT_01-02-2026_HR_10-00-00.TXT"},
        {Reason::SuiteProgramRunning, "--automatico", "O programa DaltraPDV.exe está aberto"},
        {Reason::AnotherCopyRunning, "/automatico", "Outra cópia do DaltraUpdate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        fs::remove(log);
        std::unique_ptr<Child> child;
        switch (c.reason) {
        case Reason::SavedReport:
            write(folder / "SCRIPT_ERRO_DT_01-02-2026_HR_10-00-00.TXT", "script");
            break;
        case Reason::SuiteProgramRunning:
            fs::copy_file(DAU_TEST_SLEEPER, folder / "DaltraPDV.exe");
            child = std::make_unique<Child>((folder / "DaltraPDV.exe").string(),
                                            std::vector<std::string>{"60"});
            break;
        case Reason::AnotherCopyRunning: {
            const fs::path marker = folder.parent_path() / (folder.filename().string() + ".lock");
            child = std::make_unique<Child>(
                DAU_LOCK_HOLDER, std::vector<std::string>{folder.string(), marker.string()});
            ASSERT_TRUE(eventually([&] { return fs::exists(marker); }));
            EXPECT_EQ(readAll(marker), "held");
            fs::remove(marker);
            break;
        }
        }
        const std::set<std::string> before = namesIn(folder);

        const Started run = start(folder, c.argument);

        EXPECT_EQ(run.code, 3);
        const std::string text = readAll(log);
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        EXPECT_NE(text.find("modo automático"), std::string::npos) << text;
        EXPECT_NE(text.find("código de saída 3"), std::string::npos) << text;
        // Not even the private copy of the client library was made.
        std::set<std::string> after = namesIn(folder);
        after.erase("DaltraUpdate.log");
        std::set<std::string> expected = before;
        expected.erase("DaltraUpdate.log");
        EXPECT_EQ(after, expected);

        child.reset();
        fs::remove(folder / "SCRIPT_ERRO_DT_01-02-2026_HR_10-00-00.TXT");
        fs::remove(folder / "DaltraPDV.exe");
    }
}

// An installation whose alias is nowhere: discovery's outcome and the errors reach the log, the
// run ends with errors, and the private client copy is gone again.
TEST_F(StartFolder, ARunThatCannotFindItsDatabaseEndsWithErrorsAndSaysWhy) {
    const fs::path aliases = folder.parent_path() / (folder.filename().string() + ".ini");
    write(aliases, "[OUTRO]\nSERVER NAME=/nada.fdb\n");
    ASSERT_EQ(setenv("DALTRA_ALIAS_FILE", aliases.string().c_str(), 1), 0);

    const Started run = start(folder, "--automatico");
    unsetenv("DALTRA_ALIAS_FILE");
    fs::remove(aliases);

    EXPECT_EQ(run.code, 1) << run.output;
    const std::string text = readAll(log);
    EXPECT_NE(text.find("Início: DaltraUpdate " DAU_EXPECTED_VERSION), std::string::npos) << text;
    EXPECT_NE(text.find("Descoberta da instalação:"), std::string::npos) << text;
    EXPECT_NE(text.find("NAO_EXISTE"), std::string::npos) << text;
    EXPECT_NE(text.find("código de saída 1"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(folder / "Arquivos_Dlls" / "libmysql2.so"));
}

TEST_F(StartFolder, HelpAndVersionAnswerOnTheConsoleAndLogNothing) {
    const Started version = start(folder, "--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.output, "DaltraUpdate " DAU_EXPECTED_VERSION "\n");

    for (const char* argument : {"--help", "'/?'"}) {
        const Started help = start(folder, argument);
        EXPECT_EQ(help.code, 0);
        EXPECT_NE(help.output.find("--automatico, /automatico"), std::string::npos) << help.output;
        EXPECT_NE(help.output.find("3  não iniciada"), std::string::npos) << help.output;
    }
    EXPECT_FALSE(fs::exists(log));
}

// Without Sys_info.INI there is nothing to update: the log says why, in the words of the
// window's status bar, since it is the only record of the run.
TEST_F(StartFolder, NothingToUpdateLogsTheReason) {
    fs::remove(folder / "Sys_info.INI");

    const Started run = start(folder, "--automatico");

    EXPECT_EQ(run.code, 1) << run.output;
    const std::string text = readAll(log);
    EXPECT_NE(text.find("Descoberta da instalação: nada a atualizar (Arquivo Sys_info.INI não "
                        "encontrado.)"),
              std::string::npos)
        << text;
}
