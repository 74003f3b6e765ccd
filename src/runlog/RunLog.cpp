#include "runlog/RunLog.h"

#include "platform/DurableFile.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>

namespace runlog {

namespace {

struct State {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    std::string path;
    std::vector<std::string> secrets;
};

State& state() {
    static State s;
    return s;
}

std::string withoutSecrets(std::string_view text, const std::vector<std::string>& secrets) {
    std::string line(text);
    for (const std::string& secret : secrets) {
        for (std::size_t at = line.find(secret); at != std::string::npos;
             at = line.find(secret, at + 3)) {
            line.replace(at, secret.size(), "***");
        }
    }
    // One event, one line: a multi-line engine message is kept readable but cannot fake lines.
    for (char& c : line) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return line;
}

void write(spdlog::level::level_enum level, std::string_view text) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.logger) {
        return;
    }
    s.logger->log(level, "{}", withoutSecrets(text, s.secrets));
}

// The lines reach the system at once; this puts them on the disk, so that a power cut after the
// run (or after any way out of it) keeps its record.
void flushToDisk(State& s) {
    if (!s.logger) {
        return;
    }
    s.logger->flush();
    platform::flushFile(platform::systemPath(s.path));
}

void flushAtExit() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    flushToDisk(s);
}

} // namespace

bool open(const std::string& folder, std::size_t maxBytes, std::size_t keptOldLogs) {
    close();
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
#ifdef _WIN32
        path += '\\';
#else
        path += '/';
#endif
    }
    path += kLogFileName;
    try {
        auto sink =
            std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, maxBytes, keptOldLogs);
        auto logger = std::make_shared<spdlog::logger>("run", std::move(sink));
        // ISO 8601 local time with its offset, so lines from shops in other zones still compare.
        logger->set_pattern("%Y-%m-%dT%H:%M:%S.%e%z %-7l %v");
        logger->set_level(spdlog::level::info);
        logger->flush_on(spdlog::level::info); // a killed run keeps every line it wrote
        logger->set_error_handler([](const std::string&) {}); // a full disk must not stop the run
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.logger = std::move(logger);
        s.path = path;
        // Every way out of the program passes here: the end of main and std::exit alike.
        static const bool registered = std::atexit(flushAtExit) == 0;
        (void)registered;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void close() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    flushToDisk(s);
    s.logger.reset();
}

bool isOpen() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.logger != nullptr;
}

void addSecret(const std::string& secret) {
    if (secret.empty()) {
        return;
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.secrets.push_back(secret);
}

void info(std::string_view text) {
    write(spdlog::level::info, text);
}
void warning(std::string_view text) {
    write(spdlog::level::warn, text);
}
void error(std::string_view text) {
    write(spdlog::level::err, text);
}

} // namespace runlog
