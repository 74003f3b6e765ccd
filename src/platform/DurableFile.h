// Files that survive a power cut: a file takes the place of another, or is relied on, only once
// its bytes are on the disk, so that a cut leaves under each name either its old or its new
// version, whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// A file being written beside its target is named after the target followed by this; the update
// run never fetches a name that ends so, and removes such files it finds.
inline constexpr const char* kTemporarySuffix = ".dau-tmp";

// Sends the bytes written through `file` to the disk (fflush, then fdatasync on POSIX,
// FlushFileBuffers on Windows). The file stays open.
bool flushOpenFile(std::FILE* file);

// Starts writing to the disk what was written through `file` so far, without waiting for it
// (sync_file_range on a thread of its own on Linux; nothing elsewhere): a large download then
// finds little left to do at its flush.
void startFlush(std::FILE* file);

// Sends the bytes of the closed file at `path` to the disk (the same calls, on a handle opened
// for the purpose).
bool flushFile(const std::filesystem::path& path);

// flushFile, and the file's attributes too (its mode on POSIX: fsync instead of fdatasync, which
// need not carry a change of mode).
bool flushFileAndAttributes(const std::filesystem::path& path);

// Gives `to` the permissions of `from` (the executable bit of a POSIX program) so that they
// survive a power cut as the file's bytes do. False when a step failed.
bool copyPermissionsDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// flushFile for several closed files at once, so that they share the disk's journal commits:
// on Linux the write-back of every file is started first (sync_file_range), then each is
// fdatasync'ed; on Windows each gets FlushFileBuffers. One answer per path, in order.
std::vector<bool> flushFiles(const std::vector<std::filesystem::path>& paths);

// Makes the entries of `folder` (names made, renamed or removed there) durable: fsync of the
// folder on POSIX. Windows has no such call and needs none: its moves are written through.
bool flushFolder(const std::filesystem::path& folder);

// Moves `from` over `to`, replacing it: MoveFileExW with MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH on Windows, which is durable when it returns; rename on POSIX, durable
// only after a flushFolder of the folder of `to` (one for many moves).
bool moveOver(const std::filesystem::path& from, const std::filesystem::path& to,
              std::string* error = nullptr);

// Moves `from` over `to` (replacing it) so that the move itself survives a cut: rename then a
// flush of the folder on POSIX, MoveFileExW with MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH on Windows. The data of `from` must be on the disk already. False, with
// the system's reason in `error`, when the move failed; the old `to` is then untouched.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                 std::string* error = nullptr);

// Makes `to` a whole, durable copy of `from` without ever leaving a partial file under the name
// `to`: copied beside it under a temporary name, flushed, checked for the size of `from`, and
// only then moved over it. The copy keeps the modification time. False when any step failed
// (the old `to` is then untouched and the temporary file removed).
bool copyFileDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes `bytes` as the whole content of `path` the same way: temporary file, flush, replace.
bool writeFileDurably(const std::filesystem::path& path, const std::string& bytes,
                      std::string* error = nullptr);

// The path of an 8-bit path text of the program (the ANSI code page on Windows, UTF-8 on POSIX),
// for the calls above.
std::filesystem::path systemPath(const std::string& text);

// The size of the file at `path` in bytes; -1 when there is no such file.
std::int64_t fileSize(const std::filesystem::path& path);

} // namespace platform
