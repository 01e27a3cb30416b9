/*
 * Writes a document to a temporary file and puts it in the target's place only on Commit. The
 * OutputFile constructor resolves the target, tests that it can be written, clears leftovers and
 * opens a JobTemporary, whose lifetime governs both the lock and the temporary name. Write fills
 * that file; Commit syncs it, then renames it over the target or, in the fallback, copies it into
 * the target. A failed step is remembered, so a later Commit refuses the document.
 * WriteOutputBytes runs the whole sequence for one buffer.
 */
#include "OutputFile.h"

#include "HeldFiles.h"
#include "ReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilbase {

namespace {

constexpr const char* kMarker = ".mibo-stampa-";
constexpr std::size_t kRandomLength = 6; // mkstemp's XXXXXX

bool IsJobTemporary(const std::string& name)
{
    // The length must match exactly: 13 bytes of marker and 6 random ones, 19 in all, so
    // ".mibo-stampa-a1B2c3" passes and the same name with ".pdf" added does not.
    const std::string marker = kMarker;
    if (name.size() != marker.size() + kRandomLength || name.compare(0, marker.size(), marker) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(marker.size()), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::string FolderOf(const std::string& path)
{
    // "a.pdf" gives ".", "/a.pdf" gives "/" and "/x/a.pdf" gives "/x".
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The session's temporary folder.
std::string TemporaryFolder()
{
    const char* named = std::getenv("TMPDIR");
    return named && *named ? named : "/tmp";
}

// Every byte written, or the errno.
int WriteAll(int fd, const char* data, std::size_t n)
{
    while (n > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. A
        // result of 0 is reported as EIO, as it sets no errno and retrying could loop forever.
        const ssize_t put = ::write(fd, data, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? errno : EIO;
        data += put;
        n -= static_cast<std::size_t>(put);
    }
    return 0;
}

} // namespace

JobTemporary::JobTemporary(const std::string& folder)
{
    errno = 0;
    // For "/" the folder part is dropped, so that the path begins with one slash.
    fd_ = CreateHeldFile((folder == "/" ? std::string() : folder) + "/" + kMarker + std::string(kRandomLength, 'X'),
                         name_);
    if (fd_ < 0) {
        error_ = errno != 0 ? errno : EIO;
        name_.clear();
    }
}

JobTemporary::~JobTemporary()
{
    // The name goes before the lock, so no cleaner ever finds it unheld.
    if (!name_.empty()) ::unlink(name_.c_str());
    // Closing the descriptor also lets the lock go.
    if (fd_ >= 0) ::close(fd_);
}

void RemoveJobLeftovers(const std::string& folder) { RemoveUnheldFiles(folder, IsJobTemporary); }

OutputFile::OutputFile(const char* target) : target_(ReplacedPath(target))
{
    if (target_.empty()) {
        error_ = ENOENT;
        return;
    }
    // What a direct write of the target would refuse, this one refuses too.
    struct stat st;
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        error_ = EISDIR;
        return;
    }
    if (exists) {
        // Opening without O_TRUNC tests the permission and leaves the content alone. O_NONBLOCK
        // keeps the open from waiting on a FIFO that has no reader.
        const int probe = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (probe < 0) {
            error_ = errno;
            return;
        }
        ::close(probe);
    }
    const std::string folder = FolderOf(target_);
    RemoveJobLeftovers(folder);
    temp_ = std::make_unique<JobTemporary>(folder);
    if (temp_->IsOpen()) {
        // mkstemp creates the file with mode 0600, so it is given the old target's permissions, or
        // those of a new file, before the rename. A failure here makes Write and Commit refuse.
        if (::fchmod(temp_->Fd(), exists ? (st.st_mode & 07777) : NewFileMode()) != 0) failed_ = true;
        return;
    }
    const int refused = temp_->Error();
    // A folder that takes no new file still lets a file the user may write be written in place.
    if (exists && (refused == EACCES || refused == EPERM)) {
        const std::string elsewhere = TemporaryFolder();
        RemoveJobLeftovers(elsewhere);
        temp_ = std::make_unique<JobTemporary>(elsewhere);
        // The mode stays as created here, since the target keeps its own file and permissions when
        // written in place.
        inPlace_ = temp_->IsOpen();
        if (inPlace_) return;
    }
    // The error comes from the last folder tried, which is the temporary one if the fallback ran.
    error_ = temp_->Error();
    temp_.reset();
}

OutputFile::~OutputFile() = default;

bool OutputFile::IsOpen() const { return temp_ != nullptr; }

const std::string& OutputFile::TemporaryName() const
{
    static const std::string none;
    return temp_ ? temp_->Name() : none;
}

bool OutputFile::Write(const void* data, std::size_t n)
{
    // After one failure later writes are refused, so a document with a gap can't be committed.
    if (!temp_ || failed_) return false;
    if (const int error = WriteAll(temp_->Fd(), static_cast<const char*>(data), n); error != 0) {
        error_ = error;
        failed_ = true;
    }
    return !failed_;
}

bool OutputFile::Commit()
{
    if (!temp_) return false;
    if (failed_) {
        if (error_ == 0) error_ = EIO;
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (::fsync(temp_->Fd()) != 0) {
        error_ = errno;
        return false;
    }
    if (inPlace_) return CommitInPlace();
    if (::rename(temp_->Name().c_str(), target_.c_str()) != 0) {
        error_ = errno;
        return false;
    }
    // The temporary name no longer belongs to this job after the rename; without Release the
    // destructor would still try to unlink it.
    temp_->Release();
    temp_.reset();
    return true;
}

bool OutputFile::CommitInPlace()
{
    // There is no O_CREAT: the target existed when the constructor chose this way, and the open
    // fails if it has gone since.
    const int out = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (out < 0) {
        error_ = errno;
        return false;
    }
    // From here on the target holds less than either document until the last byte is in.
    cut_ = true;
    int error = 0;
    char buffer[65536];
    for (off_t at = 0; error == 0;) {
        // pread takes its own offset, so reading starts at 0 although Write left the descriptor's
        // position at the end.
        const ssize_t got = ::pread(temp_->Fd(), buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        error = WriteAll(out, buffer, static_cast<std::size_t>(got));
        at += got;
    }
    if (error == 0 && ::fsync(out) != 0) error = errno;
    // A close error counts too, but does not hide an earlier one.
    if (::close(out) != 0 && error == 0) error = errno;
    if (error != 0) {
        error_ = error;
        return false;
    }
    cut_ = false;
    temp_.reset();
    return true;
}

// With n 0 the target becomes an empty file. The cause is copied to errno from the OutputFile,
// with EIO standing in when none was recorded.
bool WriteOutputBytes(const char* target, const void* data, std::size_t n, bool* cut)
{
    if (cut) *cut = false;
    OutputFile out(target);
    if (out.IsOpen() && out.Write(data, n) && out.Commit()) return true;
    if (cut) *cut = out.TargetCut();
    errno = out.Error() != 0 ? out.Error() : EIO;
    return false;
}

} // namespace quilbase
