// One SQL script applied by the script runner to a Firebird database, the way the script update
// applies it: the runner on the local connection (dialect 1), its events kept as a window keeps
// them, one commit after the run.
//
//   script_bench DATABASE SCRIPT
//
// Prints one line: seconds=<run and commit> ok=<1 when the run ended without errors>
// statements=<echo lines> maxrss_kb=<peak resident size of this process>.
// The whole process is what bench/script_run.sh times against isql-fb.
#include "db/DbError.h"
#include "db/FirebirdConnection.h"
#include "db/ScriptRunner.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// What the script-update window keeps of the events: the last line, the last prompt, the error.
class WindowLikeEvents : public db::ScriptRunnerEvents {
  public:
    void consoleOutput(const std::string& line, db::ConsoleKind kind) override {
        lastLine = line;
        if (kind == db::ConsoleKind::Echo)
            ++statements;
    }
    std::string consoleInput(const std::string& prompt) override {
        lastPrompt = prompt;
        return {};
    }
    void error(const std::string& message, const std::string& fullText) override {
        errorText = message + " " + fullText;
    }
    void keepResponsive() override {}

    std::string lastLine;
    std::string lastPrompt;
    std::string errorText;
    long statements = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: script_bench DATABASE SCRIPT\n");
        return 2;
    }
    try {
        db::FirebirdConnection connection({std::string("Database=") + argv[1], "DriverID=IB",
                                           "User_Name=root", "Password=847305", "SQLDialect=1",
                                           "PageSize=4096"});
        db::ScriptRunner runner(connection);
        std::ifstream in(argv[2], std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            runner.script().push_back(std::move(line));
        }

        auto start = std::chrono::steady_clock::now();
        connection.open();
        WindowLikeEvents events;
        bool ok = runner.run(events);
        connection.commit();
        connection.close();
        std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("seconds=%.3f ok=%d statements=%ld maxrss_kb=%ld\n", seconds.count(),
                    ok ? 1 : 0, events.statements, usage.ru_maxrss);
        if (!ok)
            std::fprintf(stderr, "%s\n", events.errorText.c_str());
        return ok ? 0 : 1;
    } catch (const db::DbError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
