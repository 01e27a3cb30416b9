#include "SaveFiles.h"

#include "ArchiveFile.h"
#include "HeldFiles.h"
#include "clsFile.h"
#include "clsString.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ortanis::savefiles {

namespace {

constexpr const char* kTemporaryMarker = ".~save-";
constexpr size_t kTemporaryRandomLength = 6; // mkstemp's XXXXXX

// Folder and file name of a path with "/" separators.
std::pair<std::string, std::string> Split(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The archive's path without its extension, as the backup names are built on it.
std::string BackupStem(const std::string& target)
{
    quilbase::clsString stem(target.c_str());
    stem.SetExtension(quilbase::clsString());
    return std::string(stem.c_str(), static_cast<size_t>(stem.Length()));
}

// "<release>_<n>" in full, the release possibly negative and n from 1; false for anything else.
bool ParseBackupSuffix(const std::string& text, long long& release, long long& number)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const auto [afterRelease, releaseError] = std::from_chars(begin, end, release);
    if (releaseError != std::errc() || afterRelease == end || *afterRelease != '_') return false;
    const char* const digits = afterRelease + 1;
    if (digits == end || *digits < '0' || *digits > '9') return false;
    const auto [afterNumber, numberError] = std::from_chars(digits, end, number);
    return numberError == std::errc() && afterNumber == end && number >= 1;
}

bool IsTemporaryOf(const std::string& name, const std::string& archiveName)
{
    const std::string prefix = archiveName + kTemporaryMarker;
    if (name.size() != prefix.size() + kTemporaryRandomLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// True when the file's first bytes are the archive file's magic, as its first varint.
bool StartsAsArchive(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    unsigned char bytes[5] = {};
    ssize_t got = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    uint64_t value = 0;
    for (ssize_t i = 0; i < got; ++i) {
        value |= static_cast<uint64_t>(bytes[i] & 0x7F) << (7 * i);
        if ((bytes[i] & 0x80) == 0) return value == archivefile::kFileMagic;
    }
    return false;
}

// True when path names the same file as one of files.
bool SameFileAsAny(const std::string& path, const std::vector<std::string>& files)
{
    struct stat found;
    if (::stat(path.c_str(), &found) != 0) return false;
    return std::any_of(files.begin(), files.end(), [&](const std::string& file) {
        struct stat other;
        return !file.empty() && ::stat(file.c_str(), &other) == 0 && other.st_dev == found.st_dev &&
               other.st_ino == found.st_ino;
    });
}

// True when another archive lies in the folder under a name with the stem the backups of target
// are named by: its backups then share their names with target's. Files whose extension starts
// with "~" (backups and the temporary files of saves) and the owner's files are no archive of
// their own.
bool StemShared(const std::string& target, const std::vector<std::string>& ownerFiles)
{
    const auto [folder, ownName] = Split(target);
    const std::string stemName = Split(BackupStem(target)).second;
    for (const std::string& name : NamesIn(folder)) {
        if (name == ownName || name.compare(0, stemName.size(), stemName) != 0) continue;
        const std::string rest = name.substr(stemName.size());
        // Nothing after the stem, or one extension of its own.
        if (!rest.empty() && (rest[0] != '.' || rest.find('.', 1) != std::string::npos)) continue;
        if (rest.size() > 1 && rest[1] == '~') continue;
        const std::string path = Join(folder, name);
        if (StartsAsArchive(path) && !SameFileAsAny(path, ownerFiles)) return true;
    }
    return false;
}

// A temporary file beside target, locked while it lives and gone with it unless Release()d.
class Temporary {
public:
    explicit Temporary(const std::string& target) : fd_(CreateTemporary(target, name_)) {}
    ~Temporary()
    {
        // The name goes before the lock, so no cleaner ever finds it unheld.
        if (!name_.empty()) ::unlink(name_.c_str());
        if (fd_ >= 0) ::close(fd_);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int Fd() const { return fd_; }
    const std::string& Name() const { return name_; }
    // The file has another name now: only the lock is left to let go.
    void Release() { name_.clear(); }

private:
    std::string name_;
    int fd_;
};

// Writes source's bytes, every one checked, with its mode, and syncs them; 0 or the errno.
int CopyInto(const std::string& source, const Temporary& temp)
{
    if (temp.Fd() < 0) return errno != 0 ? errno : EIO;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st;
    int error = ::fstat(in, &st) == 0 && ::fchmod(temp.Fd(), st.st_mode & 07777) == 0 ? 0 : errno;
    char buffer[65536];
    while (error == 0) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        for (ssize_t done = 0; done < got && error == 0;) {
            const ssize_t put = ::write(temp.Fd(), buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) error = put < 0 ? errno : EIO;
            else done += put;
        }
    }
    ::close(in);
    if (error == 0 && ::fsync(temp.Fd()) != 0) error = errno;
    return error;
}

// Renames the temporary file to name unless something is there; 0 or the errno (EEXIST then).
int RenameNoReplace(Temporary& temp, const std::string& name)
{
    errno = 0;
    if (!quilbase::clsFile::Rename(quilbase::clsString(temp.Name().c_str()), quilbase::clsString(name.c_str())))
        return errno != 0 ? errno : EIO;
    temp.Release();
    return 0;
}

} // namespace

std::vector<Backup> FindBackups(const std::string& target)
{
    const auto [folder, stemName] = Split(BackupStem(target));
    const std::string prefix = stemName + ".~";
    std::vector<Backup> backups;
    for (const std::string& name : NamesIn(folder)) {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        Backup backup;
        if (!ParseBackupSuffix(name.substr(prefix.size()), backup.release, backup.number)) continue;
        backup.path = Join(folder, name);
        backups.push_back(std::move(backup));
    }
    std::sort(backups.begin(), backups.end(), [](const Backup& a, const Backup& b) {
        return a.release != b.release ? a.release > b.release : a.number > b.number;
    });
    return backups;
}

std::string NextBackupName(const std::string& target, int release)
{
    long long highest = 0;
    for (const Backup& backup : FindBackups(target))
        if (backup.release == release) highest = std::max(highest, backup.number);
    const long long next = highest < LLONG_MAX ? highest + 1 : highest;
    return BackupStem(target) + ".~" + std::to_string(release) + "_" + std::to_string(next);
}

void RemoveOldBackups(const std::string& target, int kept, const std::vector<std::string>& ownerFiles)
{
    // Which archive an old backup belongs to is not certain then: none is removed.
    if (kept <= 0 || StemShared(target, ownerFiles)) return;
    const std::vector<Backup> backups = FindBackups(target);
    for (size_t i = static_cast<size_t>(kept); i < backups.size(); ++i) ::unlink(backups[i].path.c_str());
}

int CreateTemporary(const std::string& target, std::string& name)
{
    return quilbase::CreateHeldFile(target + kTemporaryMarker + std::string(kTemporaryRandomLength, 'X'), name);
}

void RemoveLeftovers(const std::string& target)
{
    const auto [folder, archiveName] = Split(target);
    const std::string& stem = archiveName;  // clang 14 cannot capture a structured binding
    quilbase::RemoveUnheldFiles(folder, [&stem](const std::string& name) { return IsTemporaryOf(name, stem); });
}

int KeepAs(const std::string& target, const std::string& kept, const ReplaceTesting& testing)
{
    if (!testing.CopyOnly) {
        if (::link(target.c_str(), kept.c_str()) == 0) {
            testing.At(kKept);
            return 0;
        }
        // A name taken meanwhile is never replaced; any other refusal may be the file system's.
        if (errno == EEXIST || errno == ENOENT) return errno;
    }
    errno = 0;
    Temporary temp(target);
    if (const int error = CopyInto(target, temp); error != 0) return error;
    testing.At(kKeptCopyWritten);
    if (const int error = RenameNoReplace(temp, kept); error != 0) return error;
    testing.At(kKept);
    return 0;
}

std::string KeepDamaged(const std::string& target, int& error)
{
    errno = 0;
    Temporary temp(target);
    error = CopyInto(target, temp);
    for (long long n = 1; error == 0; ++n) {
        const std::string name = target + "." + std::to_string(n) + ".bad";
        struct stat st;
        if (::lstat(name.c_str(), &st) == 0) continue;
        error = RenameNoReplace(temp, name);
        if (error == 0) return name;
        // Taken since it was looked at: the next number.
        if (error == EEXIST) error = 0;
    }
    return std::string();
}

int ReplaceWithCopy(const std::string& source, const std::string& target, const ReplaceTesting& testing)
{
    errno = 0;
    Temporary temp(target);
    if (const int error = CopyInto(source, temp); error != 0) return error;
    testing.At(kNewFileWritten);
    if (::rename(temp.Name().c_str(), target.c_str()) != 0) return errno;
    temp.Release();
    testing.At(kReplaced);
    return 0;
}

} // namespace ortanis::savefiles
