// Writing the archive file (layout in ArchiveFile.h): saves, backups and copies.
//
// A save never writes over the file it replaces: the new file is written beside it under a
// temporary name, every write checked, flushed and synced; only then does the old file get its
// backup name as a second name (when asked), and the new one is renamed over it, so the
// archive's name always holds one of the two whole. Any failure leaves the previous file whole
// and no temporary file behind; a success clears the backups beyond the number kept and what
// killed saves left (SaveFiles.h).
#include "ArchiveFile.h"
#include "clsArchivio.h"
#include "clsRowSet.h"
#include "clsUser.h"

#include "OutputFile.h"
#include "ReplacingFile.h"
#include "SaveFiles.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using quilbase::clsFile;

namespace ortanis {

using namespace archivefile;

namespace {

mode_t NewFileMode()
{
    // Read the umask once, before any thread can start.
    static const mode_t mask = [] {
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return 0666 & ~mask;
}

const mode_t gNewFileMode = NewFileMode();

bool PathExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The file a save replaces (a symbolic link is followed, so the link stays); empty when the
// path names something other than a regular file.
std::string SaveTarget(const clsString& path)
{
    const std::string target = quilbase::ReplacedPath(path.c_str());
    struct stat st;
    // Nothing there yet, or a link that leads nowhere: the new file takes the name.
    if (::lstat(target.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return target;
    return S_ISREG(st.st_mode) ? target : std::string();
}

bool SameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    struct stat first;
    struct stat second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The new file under its temporary name beside its target (SaveFiles.h), created exclusively and
// held locked until it is renamed into place or removed.
class NewArchiveFile {
public:
    explicit NewArchiveFile(const std::string& target)
    {
        fd_ = savefiles::CreateTemporary(target, temp_);
        if (fd_ < 0) {
            temp_.clear();
            return;
        }
        struct stat st;
        const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : gNewFileMode;
        if (::fchmod(fd_, mode) != 0 || !file_.Open(clsString(temp_.c_str()), "r+b")) Discard();
    }
    ~NewArchiveFile() { Discard(); }
    NewArchiveFile(const NewArchiveFile&) = delete;
    NewArchiveFile& operator=(const NewArchiveFile&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    clsFile& File() { return file_; }

    // Flushes and closes the stream and syncs the file to the disk; the lock stays.
    bool Finish()
    {
        bool ok = file_.IsGood();
        if (!file_.Close()) ok = false;
        if (fd_ < 0 || ::fsync(fd_) != 0) ok = false;
        return ok;
    }

    bool RenameTo(const std::string& target)
    {
        if (temp_.empty() || ::rename(temp_.c_str(), target.c_str()) != 0) return false;
        temp_.clear();
        Discard();
        return true;
    }

private:
    void Discard()
    {
        file_.Close();
        // The name goes before the lock, so no cleaner ever finds it unheld.
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::string temp_;
    int fd_ = -1;
    clsFile file_;
};

// So that the rename itself survives a crash; a folder that cannot be synced costs nothing more.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The names of a table list cut at ",", blanks around them trimmed.
std::vector<clsString> TableNames(const clsString& list)
{
    std::vector<clsString> names;
    int pos = 0;
    while (pos >= 0 && pos < list.Length()) {
        clsString name = clsString::NextToken(list, ',', pos);
        name.Trim(' ');
        names.push_back(name);
    }
    return names;
}

bool Listed(const std::vector<clsString>& names, const clsString& name)
{
    for (const clsString& listed : names)
        if (listed.CompareNoCase(name) == 0) return true;
    return false;
}

} // namespace

int clsArchivio::WriteArchiveTo(clsFile& file, bool exportMode, bool updateMode, const clsString& tables)
{
    bool ok = true;
    auto number = [&](uint32_t value) { ok = file.WriteVarInt(value) > 0 && ok; };

    number(kFileMagic);
    number(static_cast<uint32_t>(ortanisRelease_));
    number(static_cast<uint32_t>(userRelease_));
    number(static_cast<uint32_t>(updateMode ? incrementalRelease_ : incrementalRelease_ + 1));
    number(archiveId_);
    const int deleted = deletedObjects_->Count();
    number(static_cast<uint32_t>(deleted));
    for (int i = 0; i < deleted; ++i) {
        const uint32_t* id = deletedObjects_->ItemAt(i);
        number(id ? *id : 0xFFFFFFFFu);
    }
    if (ortanisRelease_ < 10) number(0);

    if (!mainUser_) return 0;
    const clsUser::TableIndex& index = mainUser_->GetTables();
    number(static_cast<uint32_t>(index.Count()));
    number(keyed_ ? 1u : 0u);
    const int32_t key = keyed_ ? key_ : 0;
    const std::vector<clsString> listed = TableNames(tables);

    for (int i = 0; i < index.Count() && ok; ++i) {
        clsRowSet* table = index.GetValue(i);
        if (!table || table->GetKind() != clsRowSet::kTable) continue;
        const clsString name = table->GetName();
        bool skip = false;
        bool structureOnly = false;
        if (exportMode) {
            const int folder = table->GetTableInfo().Folder;
            skip = folder == 2 || folder == 5;
            structureOnly = !(folder == 0 || folder == 1 || folder == 4) && !skip;
        } else {
            skip = table->IsBad() || name.IsEmpty() || (!listed.empty() && !Listed(listed, name));
        }
        if (skip) {
            number(kTableSkipped);
            continue;
        }
        // A table without a name writes nothing at all; any other refusal left a partial block.
        if (!table->WriteTable(file, key, structureOnly, updateMode) && !name.IsEmpty()) {
            ok = false;
            if (file.IsGood()) saveFailure_ = table->UnstorableContent();
        }
    }
    number(kFileEnd);
    return ok && file.IsGood() ? 1 : 0;
}

bool clsArchivio::WriteArchiveFile(const clsString& target, bool exportMode, bool updateMode, const clsString& tables,
                                   bool backup)
{
    // The cause a failed step leaves, for the message that names it.
    auto failed = [this](int cause) {
        saveError_ = !saveFailure_.IsEmpty() ? EINVAL : cause != 0 ? cause : EIO;
        return false;
    };
    saveFailure_.Clear();
    const std::string path = SaveTarget(target);
    if (path.empty()) return failed(EISDIR);
    // A damaged file that no copy keeps is the only record of what the load could not read.
    if (SameFile(path, unkeptFile_)) return failed(ENOTRECOVERABLE);

    errno = 0;
    NewArchiveFile out(path);
    if (!out.IsOpen()) return failed(errno);
    errno = 0;
    if (!WriteArchiveTo(out.File(), exportMode, updateMode, tables)) return failed(errno);
    errno = 0;
    if (!out.Finish()) return failed(errno);

    replaceTesting_.At(savefiles::kNewFileWritten);
    // The old file keeps its name until the new one takes it: the backup is a second name of it.
    std::string kept;
    if (backup && PathExists(path)) {
        const std::string candidate = savefiles::NextBackupName(path, incrementalRelease_);
        if (const int cause = savefiles::KeepAs(path, candidate, replaceTesting_); cause != 0) return failed(cause);
        kept = candidate;
    }
    errno = 0;
    if (!out.RenameTo(path)) {
        const int cause = errno;
        // The old file is still in place: this save made no backup of it.
        if (!kept.empty()) ::unlink(kept.c_str());
        return failed(cause);
    }
    replaceTesting_.At(savefiles::kReplaced);
    SyncFolder(FolderOf(path));
    // The file may hold every row made so far: their deleted-row records are kept from now on.
    fileIdLimit_ = objectIdCounter_;
    // Old backups and a killed save's leftovers go only now that the new file is in place.
    if (backup) savefiles::RemoveOldBackups(path, backupsKept_, ownerFiles_);
    savefiles::RemoveLeftovers(path);
    return true;
}

void clsArchivio::SettleDeletedRows()
{
    if (!mainUser_) return;
    const clsUser::TableIndex& index = mainUser_->GetTables();
    for (int i = 0; i < index.Count(); ++i) {
        clsRowSet* table = index.GetValue(i);
        if (table && table->GetKind() == clsRowSet::kTable && !table->IsBad()) table->SettleDeletedRows();
    }
}

bool clsArchivio::IsOwnFile(const clsString& path) const
{
    if (fileName_.IsEmpty() || path.IsEmpty()) return false;
    if (std::string(path.c_str()) == fileName_.c_str()) return true;
    struct stat own;
    struct stat other;
    return ::stat(fileName_.c_str(), &own) == 0 && ::stat(path.c_str(), &other) == 0 && own.st_dev == other.st_dev &&
           own.st_ino == other.st_ino;
}

int clsArchivio::WriteArchive(bool exportMode, bool updateMode, const clsString& tables)
{
    // A delta holds only the changed rows: over the archive's own file it would replace it whole.
    if (updateMode || fileName_.IsEmpty()) return 0;
    try {
        if (!WriteArchiveFile(fileName_, exportMode, false, tables, false)) return 0;
        if (!exportMode && tables.IsEmpty()) SettleDeletedRows();
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

bool clsArchivio::SaveAs(const clsString& path, int userRelease, int key, bool backup, bool exportMode,
                         bool updateMode, const clsString& tables)
{
    saveError_ = 0;
    saveFailure_.Clear();
    if (updateMode && IsOwnFile(path.IsEmpty() ? fileName_ : path)) {
        saveError_ = EINVAL;
        return false;
    }
    // Only a full save over the file the archive already has starts what later deltas apply to.
    const bool ownFile = IsOwnFile(path.IsEmpty() ? fileName_ : path);
    ortanisRelease_ = kOrtanisRelease;
    key_ = key;
    keyed_ = key != 0 ? 1 : 0;
    // A file that was not written does not become the archive's own.
    const clsString previousName = fileName_;
    const int previousRelease = userRelease_;
    if (!path.IsEmpty()) {
        fileName_ = path;
        userRelease_ = userRelease;
    }
    if (fileName_.IsEmpty()) {
        saveError_ = ENOENT;
        return false;
    }
    bool saved = false;
    try {
        saved = WriteArchiveFile(fileName_, exportMode, updateMode, tables, backup);
    } catch (const std::exception&) {
        saved = false;
        if (saveError_ == 0) saveError_ = ENOMEM;
    }
    if (!saved) {
        fileName_ = previousName;
        userRelease_ = previousRelease;
    } else if (!SameFile(SaveTarget(fileName_), unkeptFile_)) {
        unkeptFile_.clear();
    }
    // The changes are in the delta only once it is written.
    if (saved && updateMode) modified_ = false;
    if (saved && ownFile && !updateMode && !exportMode && tables.IsEmpty()) SettleDeletedRows();
    return saved;
}

bool clsArchivio::SaveAsOutputFile(const clsString& path, int userRelease, int key, bool backup, bool* cut)
{
    saveError_ = 0;
    saveFailure_.Clear();
    if (cut) *cut = false;
    if (IsOwnFile(path)) {
        saveError_ = EINVAL;
        return false;
    }
    auto failed = [this](int cause) {
        saveError_ = !saveFailure_.IsEmpty() ? EINVAL : cause != 0 ? cause : EIO;
        return false;
    };
    // The copy carries these; the archive's own file keeps what it had.
    const int release = ortanisRelease_, ownKey = key_, ownKeyed = keyed_, ownUserRelease = userRelease_;
    ortanisRelease_ = kOrtanisRelease;
    key_ = key;
    keyed_ = key != 0 ? 1 : 0;
    userRelease_ = userRelease;
    bool written = false;
    int cause = 0;
    std::string keptBackup;
    try {
        quilbase::OutputFile out(path.c_str());
        if (!out.IsOpen()) {
            cause = out.Error();
        } else {
            clsFile file;
            errno = 0;
            written = file.Open(clsString(out.TemporaryName().c_str()), "r+b");
            if (written) written = WriteArchiveTo(file, false, false, clsString()) != 0;
            cause = errno;
            if (!file.Close() && written) {
                written = false;
                cause = errno;
            }
            // The file as it was keeps a second name, as an archive's save keeps it; a folder that
            // takes no new file has no room for one.
            const std::string target = SaveTarget(path);
            std::string kept;
            if (written && backup && !out.InPlace() && PathExists(target)) {
                kept = savefiles::NextBackupName(target, incrementalRelease_);
                cause = savefiles::KeepAs(target, kept);
                written = cause == 0;
                if (!written) kept.clear();
            }
            if (written) {
                written = out.Commit();
                if (!written) cause = out.Error();
                if (cut) *cut = out.TargetCut();
            }
            if (!written && !kept.empty()) ::unlink(kept.c_str());
            if (written) keptBackup = !kept.empty() ? target : std::string();
        }
    } catch (const std::exception&) {
        written = false;
        if (cause == 0) cause = ENOMEM;
    }
    ortanisRelease_ = release;
    key_ = ownKey;
    keyed_ = ownKeyed;
    userRelease_ = ownUserRelease;
    if (!written) return failed(cause);
    // Old backups go only once the file is in place; the file is written whatever this does.
    try {
        if (!keptBackup.empty()) savefiles::RemoveOldBackups(keptBackup, backupsKept_);
    } catch (const std::exception&) {
    }
    return true;
}

bool clsArchivio::New(const clsString& path, const clsString& blobFolder, int key, bool backup)
{
    Clear();
    key_ = key;
    keyed_ = 1;
    blobFolder_ = blobFolder;
    CreateSystemTables();
    return SaveAs(path, kOrtanisRelease, key, backup, false, false, clsString());
}

bool clsArchivio::CopyToQls(const clsString& path, bool updateMode)
{
    const clsString fileName = fileName_;
    const bool modified = modified_;
    const std::string unkept = unkeptFile_;
    bool saved = false;
    try {
        saved = SaveAs(path, userRelease_, key_, true, false, updateMode, clsString());
    } catch (const std::exception&) {
        saved = false;
    }
    fileName_ = fileName;
    modified_ = modified;
    unkeptFile_ = unkept;
    return saved;
}

bool clsArchivio::SaveToCurrentFile(bool backup, bool updateMode)
{
    if (fileName_.IsEmpty()) return false;
    return SaveAs(fileName_, userRelease_, key_, backup, false, updateMode, clsString());
}

} // namespace ortanis
