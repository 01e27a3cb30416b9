#include "OrtaBramel.h"

#include "SaveFiles.h"
#include "SysUtils.h"
#include "Utilitiescomuni.h"
#include "clsArchivio.h"
#include "clsCredentials.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using quilbase::clsString;
using quilbase::clsStrings;
namespace fs = std::filesystem;

namespace {

std::string Key(const clsString& text) { return std::string(text.c_str(), static_cast<size_t>(text.Length())); }

clsString Decimal(int value)
{
    clsString text;
    text.SetInt(value);
    return text;
}

// As a standard string-to-integer conversion: blanks skipped, a sign, the digits up to the first
// other character; no digits give 0, and a value out of range the nearest 32-bit one.
int32_t ToInt(const clsString& text)
{
    const std::string value = Key(text);
    size_t at = 0;
    while (at < value.size() && std::isspace(static_cast<unsigned char>(value[at]))) ++at;
    bool negative = false;
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) negative = value[at++] == '-';
    int64_t result = 0;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
        result = result * 10 + (value[at] - '0');
        if (result > INT32_MAX + int64_t{1}) result = INT32_MAX + int64_t{1};
    }
    if (negative) result = -result;
    return static_cast<int32_t>(std::clamp<int64_t>(result, INT32_MIN, INT32_MAX));
}

// The value of the first setting of that name, null when there is none.
const clsString* Setting(const clsStrings& section, const char* name)
{
    for (int i = 0; i < section.Count(); ++i) {
        const clsString* key = section.GetKey(i);
        if (key && key->Length() == static_cast<int>(std::char_traits<char>::length(name)) &&
            key->CompareNoCase(name) == 0)
            return section.GetValue(i);
    }
    return nullptr;
}

clsString Text(const clsStrings& section, const char* name)
{
    const clsString* value = Setting(section, name);
    return value ? *value : clsString();
}

int Number(const clsStrings& section, const char* name, int fallback)
{
    const clsString* value = Setting(section, name);
    return value && !value->IsEmpty() ? ToInt(*value) : fallback;
}

bool Exists(const clsString& path)
{
    std::error_code error;
    return !path.IsEmpty() && fs::exists(path.c_str(), error);
}

// The errno value of a failed rename, 0 when it was done.
int Rename(const clsString& from, const clsString& to)
{
    std::error_code error;
    fs::rename(from.c_str(), to.c_str(), error);
    return error ? (error.value() != 0 ? error.value() : EIO) : 0;
}

void Remove(const clsString& path)
{
    std::error_code error;
    fs::remove(path.c_str(), error);
}

// A written copy of an archive: there, and not empty.
bool Written(const clsString& path)
{
    std::error_code error;
    return fs::is_regular_file(path.c_str(), error) && fs::file_size(path.c_str(), error) > 0 && !error;
}

// The system's text for an errno value.
clsString Cause(int error)
{
    if (error == 0) return "unknown cause";
    char buffer[256] = {};
    return clsString(::strerror_r(error, buffer, sizeof(buffer)));
}

// True when the credentials file holds at least one user (a name, a tab, a hash).
bool HoldsCredentials(const clsString& path)
{
    std::error_code error;
    if (!fs::is_regular_file(path.c_str(), error)) return false;
    std::ifstream in(path.c_str(), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && tab > 0 && tab + 1 < line.size()) return true;
    }
    return false;
}

// Holds the component's lock for a scope.
class Locked {
public:
    explicit Locked(TQuilTcpBase& component) : component_(component) { component_.Lock(); }
    ~Locked() { component_.UnLock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    TQuilTcpBase& component_;
};

} // namespace

TOrtaBramel::TOrtaBramel(TComponent* owner) : TOrtanisServer(owner)
{
    settingsFile_ = ProgramFolder() + kSettingsFileName;
}

TOrtaBramel::~TOrtaBramel()
{
    Destroying();
    TOrtanisServer::SetConnected(false);
    CloseSocketServer();
}

void TOrtaBramel::SetSwapFile(const AnsiString& file)
{
    if (file != swapFile_) swapFile_ = file;
}

bool TOrtaBramel::Init()
{
    SetConnected(false);
    Locked locked(*this);
    return InitLocked();
}

bool TOrtaBramel::InitLocked()
{
    try {
        if (!GetOrtanisArchive()) {
            auto* archive = new TOrtanisArchive(this);
            SetOrtanisArchive(archive);
            archive->Notifier()->SetEnabled(true);
            archive->SetBackupOnSaving(true);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool TOrtaBramel::Start()
{
    SetConnected(false);
    Locked locked(*this);
    try {
        if (!InitLocked() || !GetOrtanisArchive()) {
            Report(true, "no archive component", settingsFile_);
            return Connected();
        }
        const bool read = GetSettingLocked();
        LogText("START");
        TOrtanisArchive* archive = GetOrtanisArchive();
        // Without its settings there is no archive to serve: an empty name would serve an empty
        // archive that nothing ever saves.
        if (!read || archive->GetArchive().IsEmpty()) {
            Report(true,
                   Exists(settingsFile_) ? clsString("no archive named in the section ") + ToClsString(iniSection_) +
                                               " of the settings file"
                                         : clsString("can't read the settings file"),
                   settingsFile_);
            return Connected();
        }
        if (swapTimer_ != 0 && swapFile_.isEmpty()) {
            // Parking the archive needs a place to park it.
            Report(true, "swap timer without a swap file in the settings file", settingsFile_);
            return Connected();
        }
        archive->SetConnected(false);
        const clsString file = archive->GetArchive();
        const bool existed = Exists(file);
        if (!existed) {
            // A new, empty archive must not take the place of one that a failed save or a crash
            // left under another name: someone has to choose what is served.
            const std::vector<clsString> copies = CopiesOfMissingArchive();
            if (!copies.empty()) {
                clsString names;
                for (const clsString& copy : copies) {
                    if (!names.IsEmpty()) names += ", ";
                    names += copy;
                }
                Report(true, "the archive is missing, but copies of it lie beside it (rename the one to serve)", file,
                       names);
                return Connected();
            }
        }
        archive->SetConnected(true);
        if (!archive->GetConnected()) {
            Report(true, "can't load the archive", file);
            return Connected();
        }
        if (!KeptIfDamaged(file)) {
            archive->SetConnected(false);
            return Connected();
        }
        madeNewArchive_ = !existed;
        // An archive that cannot be written is not served: what peers do would be lost. The save
        // also gives a new archive its file.
        if (!SaveLocked(SaveKind::AtStart)) {
            archive->SetConnected(false);
            return Connected();
        }
        LogText(clsString("socket\t") + ToClsString(Host()) + ":" + Decimal(Port()));
        LogText(clsString("archive\t<---\tloaded\t") + file);
        // A mistyped name serves an empty archive that the next save writes there.
        if (madeNewArchive_) LogText(clsString("#warning\tno such file: a new, empty archive was made\t") + file);
        LogText(clsString("timers\tswap=") + Decimal(swapTimer_) + "\tbackup=" + Decimal(backupTimer_) + " seconds");
        LogText(saveInterval_ > 0
                    ? clsString("save\tevery ") + Decimal(saveInterval_) +
                          " seconds: a crash loses at most the changes of the last " + Decimal(saveInterval_) +
                          " seconds"
                    : clsString("save\tat stop only: a crash loses every change since the start"));
        if (!HoldsCredentials(clsCredentials::DefaultPath()))
            Report(false, "no credentials stored, every login is refused (add users with mibo --set-password)",
                   clsCredentials::DefaultPath());
    } catch (const Exception& error) {
        Report(true, "can't start", ToClsString(error.Message()));
    } catch (const std::exception& error) {
        Report(true, "can't start", error.what());
    } catch (...) {
        Report(true, "can't start", clsString());
    }
    return Connected();
}

bool TOrtaBramel::KeptIfDamaged(const clsString& file)
{
    const ortanis::clsArchivio* engine = GetOrtanisArchive()->Engine();
    if (!engine || !engine->IsCorrupted()) return true;
    int tables = 0;
    int64_t rows = 0;
    engine->CountContent(tables, rows);
    clsString rowCount;
    rowCount.SetNumber64(rows);
    const clsString held = clsString("the archive was damaged and now holds ") + Decimal(tables) +
                           (tables == 1 ? " table and " : " tables and ") + rowCount + (rows == 1 ? " row" : " rows");
    // Serving it would save over the only record of what could not be read.
    if (engine->GetDamagedCopyError() != 0) {
        Report(true, held + "; no copy of the file as found can be made, so it is not served", file,
               Cause(engine->GetDamagedCopyError()));
        return false;
    }
    Report(false, held + "; the file as found is kept in", engine->GetDamagedCopy());
    return true;
}

void TOrtaBramel::Stop()
{
    LogText("STOP");
    if (!GetOrtanisArchive() || !Connected()) return;
    try {
        SetConnected(false);
        Locked locked(*this);
        // The save writes only a change.
        Save();
        if (TOrtanisArchive* archive = GetOrtanisArchive()) archive->SetConnected(false);
    } catch (...) {
    }
}

void TOrtaBramel::Tick()
{
    Locked locked(*this);
    if (!Connected()) return;
    try {
        ++tickCount_;
        if (saveInterval_ > 0 && tickCount_ % saveInterval_ == 0) SaveLocked(SaveKind::Interval);
        if (backupTimer_ != 0 && tickCount_ % backupTimer_ == 0) Backup();
        if (swapTimer_ != 0 && tickCount_ % swapTimer_ == 0) SwapCheck();
    } catch (...) {
        CountError();
    }
}

void TOrtaBramel::SwapCheck()
{
    TOrtanisArchive* archive = GetOrtanisArchive();
    if (!archive) return;
    if (GetSwapOk()) {
        if (!archive->GetConnected() && Exists(ToClsString(swapFile_))) SwapIn(archive->GetArchive());
    } else if (archive->GetConnected()) {
        SwapOut();
    }
}

void TOrtaBramel::SwapOut()
{
    TOrtanisArchive* archive = GetOrtanisArchive();
    const clsString swap = ToClsString(swapFile_);
    LogText(clsString("swap\t--->\t") + swap);
    // Unloading before the copy is there would lose the archive: it keeps serving instead.
    if (archive->CopyToQls(swap, false) != 1 || !Written(swap)) {
        Failed(swapOutTrouble_, "swap copy failed", swap, SaveCause());
        return;
    }
    Worked(swapOutTrouble_, "swap copy works again", swap);
    NotifyClients(kNoticeConnectionLost, kConnectionLost);
    archive->SetConnected(false);
}

void TOrtaBramel::SwapIn(const clsString& archiveFile)
{
    const clsString swap = ToClsString(swapFile_);
    LogText(clsString("swap\t<---\t") + swap);
    // Whatever file was put back at the archive's place is kept under another name, and keeps
    // the archive's name too until the parked archive replaces it whole.
    const std::string target = Key(archiveFile);
    clsString aside;
    int error = EEXIST;
    for (int n = 1; error == EEXIST; ++n) {
        aside = archiveFile + "." + Decimal(n) + ".old";
        error = Exists(aside) ? EEXIST : ortanis::savefiles::KeepAs(target, Key(aside), swapInTesting_);
    }
    if (error != 0) {
        Failed(swapInTrouble_, "can't move aside", archiveFile, Cause(error));
        return;
    }
    error = ortanis::savefiles::ReplaceWithCopy(Key(swap), target, swapInTesting_);
    if (error != 0) {
        // The found file is still in place, so the next check tries again.
        Remove(aside);
        Failed(swapInTrouble_, "swap copy failed", swap, Cause(error));
        return;
    }
    Worked(swapInTrouble_, "swap-in works again", swap);
    Remove(swap);
    GetOrtanisArchive()->SetConnected(true);
    Backup();
}

bool TOrtaBramel::Backup()
{
    Locked locked(*this);
    try {
        // A parked archive is not copied: its engine holds nothing.
        if (GetOrtanisArchive() && GetSwapOk() && GetOrtanisArchive()->GetConnected()) return BackupLocked();
        return true;
    } catch (...) {
        return false;
    }
}

int TOrtaBramel::BackupGenerations() const { return backupGenerations_ < 1 ? 1 : backupGenerations_; }

clsString TOrtaBramel::BackupGeneration(int n) const
{
    const clsString target = ToClsString(backupFile_);
    return n == 0 ? target : target + "." + Decimal(n);
}

bool TOrtaBramel::BackupLocked()
{
    const clsString target = ToClsString(backupFile_);
    if (target.IsEmpty()) return true;
    LogText(clsString("backup\t--->\t") + target);
    // The new copy is whole before any older one moves.
    const clsString temporary = target + ".tmp";
    Remove(temporary);
    if (GetOrtanisArchive()->CopyToQls(temporary, false) != 1 || !Written(temporary)) {
        const clsString cause = SaveCause();
        Remove(temporary);
        return Failed(backupTrouble_, "backup failed", target, cause);
    }
    // Each generation moves up one; the oldest only aside, so that a move that fails can put
    // every one back where it was.
    const clsString dropped = target + ".old.tmp";
    std::vector<std::pair<clsString, clsString>> moved;
    int cause = 0;
    for (int n = BackupGenerations() - 1; n >= 0 && cause == 0; --n) {
        const clsString from = BackupGeneration(n);
        const clsString to = n == BackupGenerations() - 1 ? dropped : BackupGeneration(n + 1);
        if (!Exists(from)) continue;
        cause = Rename(from, to);
        if (cause == 0) moved.emplace_back(from, to);
    }
    if (cause == 0) cause = Rename(temporary, target);
    if (cause != 0) {
        for (auto step = moved.rbegin(); step != moved.rend(); ++step) Rename(step->second, step->first);
        Remove(temporary);
        return Failed(backupTrouble_, "backup failed", target, Cause(cause));
    }
    Remove(dropped);
    return Worked(backupTrouble_, "backup works again", target);
}

bool TOrtaBramel::Failed(Trouble& trouble, const char* what, const clsString& file, const clsString& cause)
{
    CountError();
    if (trouble.Failed()) Report(true, what, file, cause);
    return false;
}

bool TOrtaBramel::Worked(Trouble& trouble, const char* what, const clsString& file)
{
    if (trouble.Worked()) Notice(what, file);
    return true;
}

bool TOrtaBramel::Save()
{
    Locked locked(*this);
    try {
        SaveLocked(SaveKind::Rotating);
    } catch (...) {
    }
    return true;
}

bool TOrtaBramel::SaveForPeer(bool updateMode)
{
    // A delta is never written over the archive's own file: the component refuses it as before.
    if (updateMode) return TOrtanisServer::SaveForPeer(updateMode);
    return SaveLocked(SaveKind::Rotating);
}

std::vector<clsString> TOrtaBramel::OwnFiles() const
{
    std::vector<clsString> files = TOrtanisServer::OwnFiles();
    files.insert(files.end(), {ToClsString(backupFile_), ToClsString(swapFile_), settingsFile_});
    return files;
}

std::vector<std::string> TOrtaBramel::OwnerFiles() const
{
    std::vector<std::string> files;
    for (const clsString& file : OwnFiles()) files.push_back(Key(file));
    if (!backupFile_.isEmpty()) {
        const clsString backup = ToClsString(backupFile_);
        files.insert(files.end(), {Key(backup + ".tmp"), Key(backup + ".old.tmp")});
        for (int n = 1; n < BackupGenerations(); ++n) files.push_back(Key(BackupGeneration(n)));
    }
    return files;
}

bool TOrtaBramel::SaveLocked(SaveKind kind)
{
    TOrtanisArchive* archive = GetOrtanisArchive();
    // A parked archive is not saved over whatever file is at its place; at start the file may
    // only be missing because the archive is new.
    if (!archive || !archive->GetConnected() || (kind != SaveKind::AtStart && !GetSwapOk())) return false;
    const clsString file = archive->GetArchive();
    // Only the start writes an archive its file holds as it is.
    if (kind != SaveKind::AtStart && archive->HasUnsavedChanges()) LogText(clsString("save\t->\t") + file);
    const bool backups = archive->GetBackupOnSaving();
    archive->SetBackupOnSaving(backups && kind == SaveKind::Rotating);
    archive->SetBackupsKept(saveBackups_);
    archive->SetOwnerFiles(OwnerFiles());
    const bool saved = kind == SaveKind::AtStart ? archive->SaveUnchanged() : archive->Save(false);
    archive->SetBackupOnSaving(backups);
    if (!saved)
        Report(true, kind == SaveKind::AtStart ? "can't write the archive, so it is not served" : "save failed", file,
               SaveCause());
    if (kind != SaveKind::AtStart) SetSaveFailed(!saved);
    return saved;
}

std::vector<clsString> TOrtaBramel::CopiesOfMissingArchive() const
{
    std::vector<clsString> copies;
    const TOrtanisArchive* archive = GetOrtanisArchive();
    if (!archive) return copies;
    const std::string file = Key(archive->GetArchive());
    for (const ortanis::savefiles::Backup& backup : ortanis::savefiles::FindBackups(file))
        copies.emplace_back(backup.path.c_str());
    // What a failed save or a swap moved aside: "<name>.<n>.bad", "<name>.<n>.old".
    const fs::path path(file);
    const std::string name = path.filename().string();
    std::error_code error;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string other = it->path().filename().string();
        if (other.size() <= name.size() + 5 || !other.starts_with(name + ".")) continue;
        const std::string tail = other.substr(name.size() + 1);
        const size_t dot = tail.find('.');
        if (dot == 0 || dot == std::string::npos || (tail.substr(dot) != ".bad" && tail.substr(dot) != ".old") ||
            !std::all_of(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(dot),
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        copies.emplace_back((folder / other).string().c_str());
    }
    // The server's own backups and the swap file.
    if (!backupFile_.isEmpty())
        for (int n = 0; n < BackupGenerations(); ++n)
            if (Exists(BackupGeneration(n))) copies.push_back(BackupGeneration(n));
    if (Exists(ToClsString(swapFile_))) copies.push_back(ToClsString(swapFile_));
    std::sort(copies.begin(), copies.end(), [](const clsString& a, const clsString& b) { return Key(a) < Key(b); });
    return copies;
}

void TOrtaBramel::Report(bool error, const clsString& what, const clsString& file, const clsString& detail)
{
    clsString line = clsString(error ? "#error\t" : "#warning\t") + what + "\t" + file;
    if (!detail.IsEmpty()) line += clsString("\t") + detail;
    LogText(line);
    // The log may be off, or read too late: whoever runs the server hears it at once.
    std::fprintf(stderr, "bramel: %s%s: %s%s%s\n", error ? "" : "warning: ", what.c_str(), file.c_str(),
                 detail.IsEmpty() ? "" : ": ", detail.c_str());
    std::fflush(stderr);
}

void TOrtaBramel::Notice(const clsString& what, const clsString& file)
{
    LogText(what + "\t" + file);
    std::fprintf(stderr, "bramel: %s: %s\n", what.c_str(), file.c_str());
    std::fflush(stderr);
}

clsString TOrtaBramel::SaveCause() const
{
    const TOrtanisArchive* archive = GetOrtanisArchive();
    if (!archive) return Cause(0);
    const clsString content = archive->GetSaveFailure();
    return content.IsEmpty() ? Cause(archive->GetSaveError()) : content;
}

bool TOrtaBramel::GetSwapOk()
{
    try {
        TOrtanisArchive* archive = GetOrtanisArchive();
        return archive && (swapTimer_ == 0 || Exists(archive->GetArchive()));
    } catch (...) {
        return false;
    }
}

// ---- settings ----

bool TOrtaBramel::GetSetting()
{
    Locked locked(*this);
    return GetSettingLocked();
}

bool TOrtaBramel::GetSettingLocked()
{
    try {
        if (!GetOrtanisArchive() || !ReadSettingsFile()) return false;
        const clsStrings* section = Section();
        if (!section) return false;
        ApplySettings(*section);
        LogText(clsString("settings\t<---\t") + settingsFile_);
        struct stat status {};
        // The file names the archive's key: nobody else should read it.
        if (::stat(settingsFile_.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            LogText(clsString("#warning\tsettings file readable by others\t") + settingsFile_);
        return true;
    } catch (...) {
        return false;
    }
}

bool TOrtaBramel::ReadSettingsFile()
{
    clsStrings lines;
    if (!lines.LoadFromFile(settingsFile_)) return false;
    // Each read starts afresh: a section removed from the file is gone.
    sections_.Clear(true);
    clsStrings* current = nullptr;
    for (int i = 0; i < lines.Count(); ++i) {
        const clsString line = lines.ValueAt(i);
        if (line.IsEmpty()) continue;
        if (line.c_str()[0] == ':') {
            const clsString name = line.Mid(1);
            current = new clsStrings();
            sections_.AddKeyValue(&name, current);
            continue;
        }
        // A setting before the first section has nowhere to go.
        if (!current) continue;
        const std::string text = Key(line);
        const size_t equals = text.find('=');
        const std::string key = text.substr(0, equals);
        std::string value;
        if (equals != std::string::npos) value = text.substr(equals + 1, text.find('=', equals + 1) - equals - 1);
        current->Put(clsString(key.c_str()), clsString(value.c_str()), false, true);
    }
    return true;
}

const clsStrings* TOrtaBramel::Section() const
{
    const clsString wanted = ToClsString(iniSection_);
    for (int i = 0; i < sections_.Count(); ++i) {
        const clsString name = sections_.KeyAt(i);
        if (name.Length() == wanted.Length() && name.CompareNoCase(wanted) == 0) return sections_.GetValue(i);
    }
    return nullptr;
}

void TOrtaBramel::ApplySettings(const clsStrings& section)
{
    TOrtanisArchive* archive = GetOrtanisArchive();
    SetHost(ToAnsiString(Text(section, "IP")));
    SetPort(Number(section, "Port", kDefaultPort));
    archive->SetArchive(Text(section, "Archive"));
    archive->SetKey(Number(section, "Code", ortanis::clsArchivio::kDefaultKey));
    backupTimer_ = Number(section, "BackupTimer", 0);
    saveInterval_ = Number(section, "SaveInterval", kDefaultSaveInterval);
    backupFile_ = ToAnsiString(Text(section, "BackupFile"));
    swapTimer_ = Number(section, "SwapTimer", 0);
    SetSwapFile(ToAnsiString(Text(section, "SwapFile")));
    SetLogFile(ToAnsiString(Text(section, "LogFile")));
    backupGenerations_ = Number(section, "BackupGenerations", kDefaultBackupGenerations);
    saveBackups_ = Number(section, "SaveBackups", kDefaultSaveBackups);
    SetAllowOdbc(Number(section, "AllowODBC", 0) != 0);
    SetPreLoginSeconds(Number(section, "PreLoginSeconds", kDefaultPreLoginSeconds));
    SetConnectionsPerAddress(Number(section, "ConnectionsPerAddress", kDefaultConnectionsPerAddress));
    SetRequestSeconds(Number(section, "RequestSeconds", kDefaultRequestSeconds));
}

void TOrtaBramel::SaveSetting()
{
    Locked locked(*this);
    TOrtanisArchive* archive = GetOrtanisArchive();
    if (!archive) return;
    try {
        const clsString key = clsString(kRegistryKey) + ToClsString(iniSection_);
        // The archive's key stays out of the registry.
        WriteRegistryString(key, "Archive", archive->GetArchive());
        WriteRegistryString(key, "IP", ToClsString(Host()));
        WriteRegistryString(key, "Port", Decimal(Port()));
        WriteRegistryString(key, "BackupFile", ToClsString(backupFile_));
        WriteRegistryString(key, "BackupTimer", Decimal(backupTimer_));
        WriteRegistryString(key, "SwapFile", ToClsString(swapFile_));
        WriteRegistryString(key, "LogFile", ToClsString(GetLogFile()));
        WriteRegistryString(key, "SwapTimer", Decimal(swapTimer_));
    } catch (...) {
    }
}
