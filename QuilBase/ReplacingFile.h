// A file written under a temporary name beside its target and renamed over the target only
// when every write, the flush, the sync and the close succeeded, so a failed save leaves the
// previous file whole. The temporary file is created exclusively.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace quilbase {

class ReplacingFile {
public:
    // The temporary file goes beside ReplacedPath(target), which the commit replaces.
    explicit ReplacingFile(const char* target);
    ~ReplacingFile(); // removes the temporary file unless committed

    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    std::FILE* Stream() { return file_; }
    bool Write(const void* data, std::size_t n);
    // Flushes, syncs, closes and renames over the target; false leaves the target untouched.
    bool Commit();

private:
    std::string target_;
    std::string temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// The file that writing to path replaces: a symbolic link is followed to its final target, so
// the link stays and its target takes the new contents. A path that is no link, or a link that
// leads nowhere, names itself.
std::string ReplacedPath(const char* path);

// The mode a new file gets: 0666 less the process's umask at start.
unsigned NewFileMode();

// Writes n bytes to path: in place of the file through a ReplacingFile when overwrite is set,
// else appended. True only when everything was written and the file closed cleanly.
bool WriteFileBytes(const char* path, const void* data, std::size_t n, bool overwrite);

} // namespace quilbase
