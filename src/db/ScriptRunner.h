// Runs an SQL script on an open Firebird connection, statement by statement, as the engine's own
// command-line tool reads scripts: statements span lines, the terminator in force (";" at first,
// changed by SET CMDSEP / SET TERM) ends a statement only outside quoted text and comments, and
// the tool's client-side commands are accepted without reaching the engine.
//
// Statements execute off the calling thread; every event below is delivered on the calling thread,
// and keepResponsive() is called there regularly while a statement runs, so a window can paint.
// The connection belongs to the run until run() returns: no event handler may use it.
//
// Reading the script (ScriptSplitter.h): text after the last terminator runs as the last
// statement, so a version mark appended with ";" still runs when a script leaves another
// terminator in force (the engine accepts the ";" at its end). The tool's commands that only show,
// set display or session options, or leave (SET SQL DIALECT, SET NAMES, SET AUTODDL, SHOW, OUTPUT,
// EXIT, QUIT ...) are echoed and skipped; the connection's dialect 1 and the runner's own rules
// stay in force. INPUT, SHELL, CONNECT, CREATE/DROP DATABASE fail as a statement would. PAUSE
// [text] is the one command that prompts (consoleInput); the engine's statements never do.
// A DROP whose object does not exist is no error: told by the engine's error codes, or by the
// system tables where the engine (2.5) names no code of its own for it.
#pragma once

#include <string>
#include <vector>

namespace db {

class DbError;
class FirebirdConnection;

// Whether `error` says that another connection holds what a statement needed: the engine's lock,
// deadlock, update-conflict and lock time-out errors.
bool isLockConflict(const DbError& error);

enum class ConsoleKind {
    Echo,     // the statement about to run, cut to its first 50 characters
    Feedback, // what a statement did, written after it ran
    Info,     // anything else the runner writes
};

class ScriptRunnerEvents {
  public:
    virtual ~ScriptRunnerEvents() = default;
    virtual void consoleOutput(const std::string& line, ConsoleKind kind) = 0;
    // A prompt for input; the answer is what the script receives.
    virtual std::string consoleInput(const std::string& prompt) = 0;
    // A failing statement: the engine's first message, and its full text (the first message then
    // each nested message, separated by CR LF).
    virtual void error(const std::string& message, const std::string& fullText) = 0;
    // Called on the calling thread while a statement runs, at most every few tens of milliseconds.
    virtual void keepResponsive() = 0;
};

class ScriptRunner {
  public:
    explicit ScriptRunner(FirebirdConnection& connection);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // The script's lines; callers fill and rewrite them before run().
    std::vector<std::string>& script() { return lines_; }
    const std::vector<std::string>& script() const { return lines_; }

    // Runs every statement in order and stops at the first failing one (reported through
    // events.error). Returns true when the run ended without errors. Work stays in the
    // connection's transaction except where a statement commits it (COMMIT, ROLLBACK, and each
    // data-definition statement, which the engine needs committed before later statements can use
    // what it defined). Throws db::DbError when the run cannot go on at all (connection not open
    // or lost), and db::LockConflict when a statement meets a row or object another connection
    // holds: that says nothing about the script, so it is no error of the run.
    bool run(ScriptRunnerEvents& events);

    // Errors of the last run.
    int errorCount() const { return errorCount_; }

  private:
    FirebirdConnection& connection_;
    std::vector<std::string> lines_;
    int errorCount_ = 0;
};

} // namespace db
