/*
 * Creates folders and files that must be new, replaces the contents of files and tests for write
 * permission, mostly through POSIX calls. Failures come back as an empty path or false, and a new
 * file that could not be written completely is removed again.
 */
#include "Files.h"

#include "ReplacingFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using quilbase::clsString;

clsString CreatePrivateFolder(const clsString& parent, const clsString& name)
{
    if (parent.IsEmpty() || name.IsEmpty() || name.IndexOf('/') >= 0) return {};
    clsString base = parent;
    if (base.LastChar() != '/') base.AppendChar('/');
    for (int attempt = 0; attempt < 100; ++attempt) {
        clsString path = base + name;
        // The first try uses the bare name, the later ones the name with 1 to 99 after it. Only
        // EEXIST leads to another try, since a missing parent or a denied permission would fail
        // the same way again.
        if (attempt) path = path + attempt;
        if (::mkdir(path.c_str(), 0700) == 0) return path;
        if (errno != EEXIST) return {};
    }
    return {};
}

bool WriteNewFile(const clsString& path, const void* data, std::size_t size)
{
    if (path.IsEmpty()) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* bytes = static_cast<const char*>(data);
    bool good = true;
    while (good && size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        good = n > 0;
        if (good) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
    }
    // close stands first so that it runs even after a failed write, and its own failure counts
    // because a delayed write error can surface there.
    good = ::close(fd) == 0 && good;
    if (!good) ::unlink(path.c_str());
    return good;
}

bool ReplaceFileBytes(const clsString& path, const void* data, std::size_t size)
{
    errno = 0;
    if (path.IsEmpty()) {
        errno = ENOENT;
        return false;
    }
    return quilbase::WriteFileBytes(path.c_str(), data, size, true);
}

bool IsReadOnlyFile(const clsString& path)
{
    struct stat st;
    if (path.IsEmpty() || ::stat(path.c_str(), &st) != 0) return false;
    // The permission bits count even for a user the kernel would let write anyway.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}
