#include "scripts/FailureReport.h"

#include "platform/DurableFile.h"
#include "platform/Platform.h"
#include "scripts/ScriptText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace scripts {

std::string TROCA_CARACTER(std::string_view text, char find, std::string_view replacement) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c == find) {
            result += replacement;
        } else {
            result += c;
        }
    }
    return result;
}

namespace {

// The entry is an alias or a database path; a path's separators, drive colon and the like would
// point the name into folders that do not exist.
std::string fileNamePart(std::string_view entry) {
    std::string name(entry);
    for (char& c : name) {
        if (std::strchr("\\/:*?\"<>|", c) != nullptr || static_cast<unsigned char>(c) < ' ') {
            c = '_';
        }
    }
    return name;
}

// The reason of a failed file operation as the user reads it.
std::string reason(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "acesso negado";
    case ENOENT:
    case ENOTDIR:
        return "pasta não encontrada";
    case ENOSPC:
        return "disco cheio";
    case EFBIG:
        return "arquivo grande demais";
    case EROFS:
        return "disco somente para leitura";
    case ENAMETOOLONG:
        return "nome longo demais";
    default:
        return "erro " + std::to_string(error);
    }
}

void replaceAll(std::string& line, std::string_view from, std::string_view to) {
    for (std::size_t at = line.find(from); at != std::string::npos;
         at = line.find(from, at + to.size())) {
        line.replace(at, from.size(), to);
    }
}

} // namespace

std::string reportFileName(const std::string& pathInicio, const std::string& shortDate,
                           const std::string& longTime, const std::string& entry) {
    const std::string head = "SCRIPT_ERRO_DT_" + TROCA_CARACTER(shortDate, '/', "-") + "_HR_" +
                             TROCA_CARACTER(longTime, ':', "-") + " ";
    const std::string tail = ".TXT";
    std::string part = fileNamePart(entry);
    std::size_t limit = kMaxFileNameBytes;
#ifdef _WIN32
    const std::size_t folder = pathInicio.size() + 1; // and the separator
    limit = std::min(limit, kMaxPathBytes > folder ? kMaxPathBytes - folder : 0);
#endif
    const std::size_t room =
        limit > head.size() + tail.size() ? limit - head.size() - tail.size() : 0;
    if (part.size() > room) {
        // A long path entry would make a name no file system holds, and no report at all.
        std::size_t cut = room;
        // Not inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        part.resize(cut);
    }
    return pathInicio + platform::separator() + head + part + tail;
}

std::vector<std::string> reportLines(const std::string& message,
                                     const std::vector<std::string>& script) {
    std::vector<std::string> lines{"/* ERRO: ", " ", message, " ", ".....  */", " "};
    lines.insert(lines.end(), script.begin(), script.end());
    for (std::string& line : lines) {
        // Only the runner's own capitals go back; a lower-case "set cmdsep" the script itself
        // held stays as it was.
        if (upperAZ(trimBlanks(line)).find("SET CMDSEP") != std::string::npos) {
            replaceAll(line, "SET CMDSEP", "SET TERM");
        }
    }
    return lines;
}

ReportWrite writeReport(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    ReportWrite result;
    // Written beside it under a short name (the report's own may already be as long as a name
    // can be; not one the start looks for as a report) and moved into place only once on the disk:
    // a power cut never leaves an empty report, nor the failed version marked without its report.
    const std::filesystem::path target = platform::systemPath(path);
    const std::filesystem::path folder = target.parent_path();
    const std::filesystem::path temporary =
        folder / (std::string("relatorio-erro") + platform::kTemporarySuffix);
#ifdef _WIN32
    std::FILE* file = _wfopen(temporary.c_str(), L"wb");
#else
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
#endif
    if (!file) {
        result.problem = "não foi possível criar o arquivo: " + reason(errno);
        return result;
    }
    // Unbuffered, in one piece: on a full disk the system keeps as much as fits, from the start,
    // where the error text is.
    std::setvbuf(file, nullptr, _IONBF, 0);
    int writeErrno = 0;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        writeErrno = errno != 0 ? errno : EIO;
    }
    // What was written goes to the disk in any case: part of a report is still worth keeping.
    errno = 0;
    const bool flushed = platform::flushOpenFile(file);
    const int flushErrno = errno != 0 ? errno : EIO;
    if (std::fclose(file) != 0 && writeErrno == 0) {
        writeErrno = errno != 0 ? errno : EIO;
    }
    std::string moveError;
    if (!flushed || !platform::replaceFile(temporary, target, &moveError)) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        result.problem =
            "não foi possível criar o arquivo: " + (flushed ? moveError : reason(flushErrno));
        return result;
    }
    result.onDisk = true;
    if (writeErrno != 0) {
        result.problem = "o arquivo foi gravado só em parte: " + reason(writeErrno);
    }
    return result;
}

} // namespace scripts
