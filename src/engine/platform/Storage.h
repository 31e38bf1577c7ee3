#pragma once
// Files in the app's persistent data directory.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Makes DataDir() return `dir` (the app's --data-dir); an empty string restores the platform default.
void SetDataDirOverride(const std::string& dir);

// The persistent data directory, without a trailing slash: the override if set, else the platform's
// per-user app directory. Created if missing.
std::string DataDir();

// Replaces `path` with `bytes` so that a crash at any moment leaves either the old or the new file:
// writes a temporary file beside it, flushes it to disk, renames it over `path` and flushes the
// directory. On failure returns false with the reason in `*error`; `path` then holds its old or new content.
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// Which file stands at a path now: a file replaced, rewritten or removed since shows another stamp.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// Makes `to` hold the current content of `from`, a file that is only ever replaced through
// WriteFileAtomic: a second hard link where the filesystem has them (no data is copied, and later
// replacements of `from` leave it alone), else an atomic copy. The hard link becomes durable with
// the next WriteFileAtomic in the same directory.
bool SnapshotFile(const std::string& from, const std::string& to, std::string* error);

// Upper bound of a read when the caller names none: more than any file the game reads.
inline constexpr size_t kReadLimit = size_t(64) << 20;

// The whole content of a regular file of at most `maxBytes` bytes, or nothing (with the reason in
// `*error`) when it is missing, is not a regular file (a FIFO or device would block or never end),
// is larger, or cannot be read. A file that does not exist (nor a folder on its path) leaves `*error`
// empty.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, size_t maxBytes = kReadLimit,
                                             std::string* error = nullptr);

// The running build's version string.
std::string AppVersion();

}  // namespace engine
