// A file the user names for output (a print to a file, a PDF), written as a direct write of it
// would be: a target the user may not write is refused with the cause and left as it is. The
// whole document is made first under a temporary name beside the target and renamed over it, so
// a failure leaves an older file whole; where the target's folder takes no new file, it is made
// in the session's temporary folder and then written into the target in place.
//
// Every temporary file of a job is named ".mibo-stampa-" and six letters or digits, which only
// this program makes, and is held under an exclusive flock for as long as it lives: a file of
// that name that nobody holds was left by a job that never ended (killed, crashed), and the next
// job in that folder removes it. Nothing else is ever removed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace quilbase {

// A job's temporary file in a folder, created exclusively and locked; removed with the object
// unless Release()d.
class JobTemporary {
public:
    explicit JobTemporary(const std::string& folder);
    ~JobTemporary();
    JobTemporary(const JobTemporary&) = delete;
    JobTemporary& operator=(const JobTemporary&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // The errno of a failed creation; 0 otherwise.
    int Error() const { return error_; }
    const std::string& Name() const { return name_; }
    int Fd() const { return fd_; }
    // The file has another name now: only the lock is left to let go.
    void Release() { name_.clear(); }

private:
    std::string name_;
    int fd_ = -1;
    int error_ = 0;
};

// Removes from folder the temporary files of jobs that never ended: regular files with the
// marker that no running job holds.
void RemoveJobLeftovers(const std::string& folder);

class OutputFile {
public:
    // Clears the leftovers of the target's folder, checks that the target may be written and
    // opens the temporary file; IsOpen() false and Error() say why not.
    explicit OutputFile(const char* target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool IsOpen() const;
    // The errno of the last failure; 0 when nothing failed.
    int Error() const { return error_; }
    // The target's folder takes no new file: Commit writes into the target itself.
    bool InPlace() const { return inPlace_; }
    // True when a failed write in place may have left the target cut.
    bool TargetCut() const { return cut_; }
    // Where the document goes before Commit, for a writer that opens the file by its name.
    const std::string& TemporaryName() const;
    bool Write(const void* data, std::size_t n);
    // The document, written through Write or by name, becomes the target's content; false with
    // Error() set, the target then as it was unless TargetCut().
    bool Commit();

private:
    bool CommitInPlace();

    std::string target_;
    std::unique_ptr<JobTemporary> temp_;
    bool inPlace_ = false;
    bool failed_ = false;
    int error_ = 0;
    bool cut_ = false;
};

// The n bytes as the whole content of target, written through an OutputFile: false with errno
// set when not, and *cut (when given) true if a failed write in place may have cut the target.
bool WriteOutputBytes(const char* target, const void* data, std::size_t n, bool* cut = nullptr);

} // namespace quilbase
