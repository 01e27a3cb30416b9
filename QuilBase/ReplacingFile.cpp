/*
 * Replaces a file's content by writing a temporary file beside it and renaming that over it.
 * ReplacingFile resolves links through ReplacedPath, copies the old file's permissions and keeps
 * the temporary name until Commit succeeds, so the destructor removes whatever was not committed.
 * WriteFileBytes uses it for overwriting and a plain append otherwise.
 */
#include "ReplacingFile.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace quilbase {

namespace {

mode_t ModeOfNewFiles()
{
    // Read the umask once, before any thread can start.
    static const mode_t mask = [] {
        // The umask can be read only by setting it, so the second call puts the old value back.
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    // A umask of 027, for example, gives 0640.
    return 0666 & ~mask;
}

const mode_t gModeAtStart = ModeOfNewFiles();

} // namespace

unsigned NewFileMode() { return gModeAtStart; }

std::string ReplacedPath(const char* path)
{
    const std::string name = path ? path : "";
    struct stat st;
    // lstat looks at the link itself, where stat would follow it.
    if (name.empty() || ::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    char* real = ::realpath(name.c_str(), nullptr);
    if (!real) return name;
    const std::string target = real;
    std::free(real);
    return target;
}

ReplacingFile::ReplacingFile(const char* target) : target_(ReplacedPath(target))
{
    if (target_.empty()) return;
    temp_ = target_ + ".XXXXXX";
    const int fd = ::mkstemp(temp_.data());
    if (fd < 0) {
        temp_.clear();
        return;
    }
    struct stat st;
    const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : gModeAtStart;
    // mkstemp gives mode 0600; if the intended mode can't be set, Commit will fail.
    if (::fchmod(fd, mode) != 0) failed_ = true;
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

ReplacingFile::~ReplacingFile()
{
    if (file_) std::fclose(file_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool ReplacingFile::Write(const void* data, std::size_t n)
{
    if (!file_) return false;
    if (n && std::fwrite(data, 1, n, file_) != n) failed_ = true;
    return !failed_;
}

bool ReplacingFile::Commit()
{
    if (!file_) return false;
    bool ok = !failed_ && std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    // The stream is closed whatever happened before, and file_ is cleared so that the destructor
    // does not close it again.
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    if (ok && std::rename(temp_.c_str(), target_.c_str()) == 0) {
        // On failure temp_ keeps its name, which the destructor then unlinks.
        temp_.clear();
        return true;
    }
    return false;
}

bool WriteFileBytes(const char* path, const void* data, std::size_t n, bool overwrite)
{
    if (!path || !*path) return false;
    if (overwrite) {
        // The old file stays whole unless the new one was written completely.
        ReplacingFile out(path);
        if (!out.IsOpen()) return false;
        return (n == 0 || out.Write(data, n)) && out.Commit();
    }
    std::FILE* f = std::fopen(path, "a+b");
    if (!f) return false;
    const bool written = n == 0 || std::fwrite(data, 1, n, f) == n;
    // fclose comes first in the condition so that the file is closed even after a short write.
    return std::fclose(f) == 0 && written;
}

} // namespace quilbase
