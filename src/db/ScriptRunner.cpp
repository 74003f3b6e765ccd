#include "db/ScriptRunner.h"

#include "db/DbError.h"
#include "db/DropTarget.h"
#include "db/FirebirdConnection.h"
#include "db/ScriptSplitter.h"
#include "platform/BackgroundJob.h"
#include "runlog/RunLog.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>

namespace db {

namespace {

// The first line of a statement that holds text, for the run log.
std::string firstLineOf(const std::string& statement) {
    const std::size_t start = statement.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return {};
    const std::size_t end = statement.find_first_of("\r\n", start);
    return statement.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

using Clock = std::chrono::steady_clock;

// How often the calling thread hands the collected console lines over and lets its window paint.
constexpr auto kResponsiveInterval = std::chrono::milliseconds(40);

constexpr std::size_t kEchoLength = 50;

// Errors that mean the connection is gone, not that one statement failed.
bool isConnectionLost(const DbError& error) {
    for (long code :
         {isc_network_error, isc_net_read_err, isc_net_write_err, isc_net_connect_err,
          isc_lost_db_connection, isc_conn_lost, isc_shutdown, isc_att_shutdown, isc_bad_db_handle})
        if (error.hasCode(code))
            return true;
    return false;
}

// The engine's "does not exist" / "not found" errors of a DROP statement.
bool hasMissingObjectCode(const DbError& error) {
    for (long code :
         {isc_dsql_table_not_found, isc_dsql_view_not_found, isc_dyn_table_not_found,
          isc_dyn_view_not_found, isc_dyn_proc_not_found, isc_dyn_trig_not_found,
          isc_dyn_index_not_found, isc_dyn_domain_not_found, isc_dsql_domain_not_found,
          isc_dyn_exception_not_found, isc_dyn_func_not_found, isc_dyn_gen_not_found, isc_gennotdef,
          isc_dyn_role_not_found, isc_dyn_role_does_not_exist, isc_dyn_package_not_found,
          isc_dyn_filter_not_found, isc_dyn_collation_not_found, isc_collation_not_found})
        if (error.hasCode(code))
            return true;
    return false;
}

// Firebird 2.5's whole answer to a DROP of a missing procedure, trigger, generator, index,
// domain, exception, function or role: "unsuccessful metadata update" and a free text, the same
// two codes as for other failures of those DROPs.
bool isBareMetadataFailure(const DbError& error) {
    if (!error.hasCode(isc_no_meta_update))
        return false;
    for (long code : error.codes())
        if (code != isc_no_meta_update && code != isc_random)
            return false;
    return true;
}

// Whether the DROP `statement` failed with `error` because its object is not there: told by the
// engine's codes, or, where the engine gives none of its own, by the system tables. Any doubt
// (a kind the tables cannot be asked about, a question that fails) leaves it a failure.
bool isMissingObject(FirebirdConnection& connection, const std::string& statement,
                     const DbError& error) {
    if (hasMissingObjectCode(error))
        return true;
    if (!isBareMetadataFailure(error))
        return false;
    std::optional<DropTarget> target = dropTarget(statement);
    if (!target)
        return false;
    try {
        return connection.query(target->existenceQuery).value(0, "N") == "0";
    } catch (const DbError&) {
        return false;
    }
}

std::string feedback(const FirebirdConnection::StatementOutcome& outcome) {
    switch (outcome.type) {
    case isc_info_sql_stmt_ddl:
        return "Definition committed";
    case isc_info_sql_stmt_commit:
        return "Work committed";
    case isc_info_sql_stmt_rollback:
        return "Work rolled back";
    default:
        break;
    }
    if (outcome.rows < 0)
        return "Statement executed";
    bool read = outcome.type == isc_info_sql_stmt_select ||
                outcome.type == isc_info_sql_stmt_select_for_upd;
    return std::to_string(outcome.rows) + (outcome.rows == 1 ? " row " : " rows ") +
           (read ? "read" : "affected");
}

// What the worker thread hands to the calling thread, in order.
struct Event {
    enum class Kind { Output, Input, Error } kind;
    std::string text;
    std::string detail;
    ConsoleKind consoleKind = ConsoleKind::Info;
};

// Runs the script's items on a worker thread and carries its events to the calling thread.
class Run {
  public:
    Run(FirebirdConnection& connection, std::vector<ScriptItem> items)
        : connection_(connection), items_(std::move(items)) {}

    // Returns the number of errors; throws what the worker could not report.
    int perform(ScriptRunnerEvents& events) {
        platform::BackgroundJob worker([this] { work(); });
        std::exception_ptr callerFailure;
        try {
            deliverUntilDone(events);
        } catch (...) {
            callerFailure = std::current_exception();
            std::lock_guard lock(mutex_);
            stopped_ = true;
            answered_ = true; // a pending prompt gets the empty answer
            answerReady_.notify_all();
        }
        worker.wait();
        if (callerFailure)
            std::rethrow_exception(callerFailure);
        if (workerFailure_)
            std::rethrow_exception(workerFailure_);
        return errors_;
    }

  private:
    void deliverUntilDone(ScriptRunnerEvents& events) {
        std::vector<Event> batch;
        auto nextPaint = Clock::now() + kResponsiveInterval;
        while (true) {
            bool finished = false;
            {
                std::unique_lock lock(mutex_);
                // Woken early only for a prompt or the end, so thousands of short statements
                // cost one hand-over per interval, not one per line.
                eventReady_.wait_until(lock, nextPaint,
                                       [this] { return finished_ || waitingForAnswer_; });
                batch.swap(pending_);
                finished = finished_;
            }
            for (Event& event : batch)
                deliver(event, events);
            batch.clear();
            if (finished)
                return;
            if (Clock::now() >= nextPaint) {
                events.keepResponsive();
                nextPaint = Clock::now() + kResponsiveInterval;
            }
        }
    }

    void deliver(Event& event, ScriptRunnerEvents& events) {
        switch (event.kind) {
        case Event::Kind::Output:
            events.consoleOutput(event.text, event.consoleKind);
            break;
        case Event::Kind::Error:
            events.error(event.text, event.detail);
            break;
        case Event::Kind::Input: {
            std::string answer = events.consoleInput(event.text);
            std::lock_guard lock(mutex_);
            answer_ = std::move(answer);
            answered_ = true;
            waitingForAnswer_ = false;
            answerReady_.notify_all();
            break;
        }
        }
    }

    // Worker side.
    void post(Event event) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(event));
    }
    void output(std::string line, ConsoleKind kind) {
        post({Event::Kind::Output, std::move(line), {}, kind});
    }
    std::string ask(const std::string& prompt) {
        std::unique_lock lock(mutex_);
        if (stopped_)
            return {};
        pending_.push_back({Event::Kind::Input, prompt, {}, ConsoleKind::Info});
        answered_ = false;
        waitingForAnswer_ = true;
        eventReady_.notify_all();
        answerReady_.wait(lock, [this] { return answered_ || stopped_; });
        return answer_;
    }
    void fail(const std::string& message, const std::string& fullText) {
        ++errors_;
        post({Event::Kind::Error, message, fullText, ConsoleKind::Info});
    }
    bool stopped() {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

    void work() {
        try {
            for (const ScriptItem& item : items_) {
                if (stopped())
                    break;
                output(item.text.substr(0, kEchoLength), ConsoleKind::Echo);
                if (!runItem(item))
                    break;
            }
        } catch (...) {
            workerFailure_ = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        finished_ = true;
        eventReady_.notify_all();
    }

    // Runs one item; false when the run must stop.
    bool runItem(const ScriptItem& item) {
        switch (item.kind) {
        case ScriptItemKind::SetTerminator:
            // Already applied while the script was read.
            output("Terminator set to " + item.detail, ConsoleKind::Feedback);
            return true;
        case ScriptItemKind::ClientCommand:
            output("Client command accepted, nothing sent", ConsoleKind::Feedback);
            return true;
        case ScriptItemKind::Prompt:
            ask(item.detail);
            output("Answered", ConsoleKind::Feedback);
            return true;
        case ScriptItemKind::Unsupported:
            fail(item.detail, item.detail);
            return false;
        case ScriptItemKind::Sql:
            break;
        }
        if (!connection_.isOpen())
            throw DbError("the Firebird connection is not open");
        try {
            output(feedback(connection_.runScriptStatement(item.text)), ConsoleKind::Feedback);
            return true;
        } catch (const DbError& error) {
            if (!connection_.isOpen() || isConnectionLost(error))
                throw;
            if (isLockConflict(error))
                throw LockConflict(error);
            if (isDropStatement(item.text) && isMissingObject(connection_, item.text, error)) {
                output("Nothing to drop: " +
                           (error.lines().empty() ? error.what() : error.lines().back()),
                       ConsoleKind::Feedback);
                return true;
            }
            // Support reads which statement it was; the report holds the whole script.
            runlog::error("Comando que falhou: " + firstLineOf(item.text) + " - " +
                          error.firstLine());
            fail(error.firstLine(), error.fullText("\r\n"));
            return false;
        }
    }

    FirebirdConnection& connection_;
    const std::vector<ScriptItem> items_;

    std::mutex mutex_;
    std::condition_variable eventReady_;  // worker → caller: an answer is wanted, or the end
    std::condition_variable answerReady_; // caller → worker: the answer to a prompt
    std::vector<Event> pending_;
    bool finished_ = false;
    bool stopped_ = false;
    bool waitingForAnswer_ = false;
    bool answered_ = false;
    std::string answer_;

    // Written by the worker only, read after it ended.
    int errors_ = 0;
    std::exception_ptr workerFailure_;
};

} // namespace

bool isLockConflict(const DbError& error) {
    for (long code : {isc_lock_conflict, isc_deadlock, isc_update_conflict, isc_lock_timeout})
        if (error.hasCode(code))
            return true;
    return false;
}

ScriptRunner::ScriptRunner(FirebirdConnection& connection) : connection_(connection) {}

ScriptRunner::~ScriptRunner() = default;

bool ScriptRunner::run(ScriptRunnerEvents& events) {
    errorCount_ = 0;
    if (!connection_.isOpen())
        throw DbError("the Firebird connection is not open");
    Run run(connection_, splitScript(lines_));
    errorCount_ = run.perform(events);
    return errorCount_ == 0;
}

} // namespace db
