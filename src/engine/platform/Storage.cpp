/*
 * Locates the data directory and reads, replaces and snapshots files with POSIX calls. Writes go
 * to a temporary file that is renamed over the target, so a reader opening the path sees the old
 * or the new content, not a half-written mix. SnapshotFile relies on that: replacing a name leaves
 * the old inode intact for its other links. Failures come back as a return value with an optional
 * reason, and a descriptor opened here is closed on each path out.
 */
#include "engine/platform/Storage.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

// Empty means that no override is set.
std::string& DataDirOverride() {
    static std::string dir;
    return dir;
}

// The size test keeps the root itself: "/data//" becomes "/data", but "/" stays "/".
std::string StripTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string PlatformDataDir() {
    // Computed once per process, so the fallback message is also printed at most once.
    static const std::string dir = [] {
        if (char* pref = SDL_GetPrefPath("Roadscoop", "Roadscoop")) {
            std::string d = StripTrailingSlash(pref);
            SDL_free(pref);
            return d;
        }
        std::fprintf(stderr, "storage: no per-user data directory (%s); using the working directory\n",
                     SDL_GetError());
        return std::string(".");
    }();
    return dir;
}

// Reads errno when called, so callers build the message before a close or unlink can overwrite it.
std::string Errno(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // A write may take fewer bytes than asked, so the loop advances by what was accepted; one
        // interrupted by a signal is retried.
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// "prefs.json" gives ".", "/prefs.json" gives "/" and "/data/prefs.json" gives "/data".
std::string ParentDir(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

void SetDataDirOverride(const std::string& dir) {
    DataDirOverride() = StripTrailingSlash(dir);
}

std::string DataDir() {
    std::string dir = DataDirOverride().empty() ? PlatformDataDir() : DataDirOverride();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Said once per directory: every later file access would repeat it.
    static std::string reported;
    if (ec && reported != dir) {
        reported = dir;
        LogWarn("storage: cannot create data directory " + dir + ": " + ec.message());
    }
    return dir;
}

bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    static std::atomic<unsigned> counter{0};
    // The process id and counter keep simultaneous writers off each other's temporary file. It
    // sits beside the target because a rename cannot cross filesystems.
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    auto fail = [&](std::string why, bool removeTmp) {
        if (removeTmp) ::unlink(tmp.c_str());
        if (error) *error = std::move(why);
        return false;
    };

    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(Errno("cannot create", tmp), false);
    if (!WriteAll(fd, bytes.data(), bytes.size())) {
        std::string why = Errno("cannot write", tmp);
        ::close(fd);
        return fail(why, true);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on incomplete content.
    if (::fsync(fd) != 0) {
        std::string why = Errno("cannot flush", tmp);
        ::close(fd);
        return fail(why, true);
    }
    if (::close(fd) != 0) return fail(Errno("cannot close", tmp), true);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(Errno("cannot rename over", path), true);

    // The rename itself is durable only once the directory is flushed.
    const std::string dir = ParentDir(path);
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // From here on the temporary name is gone and the path already holds the new content, so a
    // failure returns false with nothing to remove.
    if (dirFd < 0) return fail(Errno("cannot open directory", dir), false);
    int rc = ::fsync(dirFd);
    std::string why = rc != 0 ? Errno("cannot flush directory", dir) : std::string();
    ::close(dirFd);
    if (rc != 0) return fail(why, false);
    return true;
}

FileStamp StampOf(const std::string& path) {
    struct stat st {};
    FileStamp s;
    // A path that cannot be examined gives the default stamp, so two such results compare equal.
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.device = uint64_t(st.st_dev);
    s.inode = uint64_t(st.st_ino);
    s.size = uint64_t(st.st_size);
    // Seconds and nanoseconds join into one count: 5 s and 20 ns give 5000000020.
    s.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    return s;
}

bool SnapshotFile(const std::string& from, const std::string& to, std::string* error) {
    const std::string tmp = to + ".tmp-" + std::to_string(::getpid()) + "-link";
    ::unlink(tmp.c_str());
    // Linking fails if the target name exists, so the link is made under a temporary name and
    // renamed over the old snapshot. If either step fails, the content is copied instead.
    if (::link(from.c_str(), tmp.c_str()) == 0) {
        if (::rename(tmp.c_str(), to.c_str()) == 0) return true;
        ::unlink(tmp.c_str());
    }
    std::optional<std::vector<uint8_t>> bytes = ReadFile(from);
    if (!bytes) {
        if (error) *error = Errno("cannot read", from);
        return false;
    }
    return WriteFileAtomic(to, *bytes, error);
}

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, size_t maxBytes, std::string* error) {
    if (error) error->clear();
    auto fail = [&](std::string why) -> std::optional<std::vector<uint8_t>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // A path through something that is not a folder names no file either.
    if (fd < 0)
        return fail(errno == ENOENT || errno == ENOTDIR ? std::string() : std::string(std::strerror(errno)));
    struct stat st {};
    // The open descriptor is examined rather than the path, so the checks hold for the very file
    // that is read.
    if (::fstat(fd, &st) != 0) {
        std::string why = std::strerror(errno);
        ::close(fd);
        return fail(why);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    auto tooLarge = [&] {
        ::close(fd);
        return fail("larger than " + std::to_string(maxBytes) + " bytes");
    };
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return tooLarge();
    std::vector<uint8_t> bytes;
    // The size is only a hint for the allocation; the loop reads until the end of the file.
    bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string why = std::strerror(errno);
            ::close(fd);
            return fail(why);
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (static_cast<size_t>(n) > maxBytes - bytes.size()) return tooLarge();
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return bytes;
}

std::string AppVersion() {
    return ROADSCOOP_VERSION;
}

}  // namespace engine
