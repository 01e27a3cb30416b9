#include "HeldFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quilbase {

int CreateHeldFile(const std::string& pattern, std::string& name)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string temp = pattern;
        const int fd = ::mkstemp(temp.data());
        if (fd < 0) return -1;
        // Where locks are not supported no cleaner can take the file either.
        if (::flock(fd, LOCK_EX) != 0) {
            name = temp;
            return fd;
        }
        // A cleaner may have taken the file before the lock did: it is gone then.
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            name = temp;
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

void RemoveUnheldFiles(const std::string& folder, const std::function<bool(const std::string& name)>& matches)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    for (const std::string& name : names) {
        if (!matches(name)) continue;
        const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held;
        struct stat named;
        // Only a regular file that no one holds, and still the one opened.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

} // namespace quilbase
