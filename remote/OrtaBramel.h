// TOrtaBramel: a ready-made archive server. It hosts its own archive component, reads its
// settings from a text file, logs what it does and keeps the archive safe on ticks of its host:
// a save in place every SaveInterval ticks when something changed (no backup rotates), a backup
// every BackupTimer ticks, and every SwapTimer ticks a check that parks the archive in the swap
// file when its file has gone and brings it back once the file's place is there again. What a
// peer was told is done is on disk within SaveInterval seconds; 0 saves only at Stop.
//
// It serves only an archive it can write: Start saves it in place (without backups, changed or
// not; every later save writes only a change), and stops
// when that fails or when the archive is missing while copies of it lie about. A save that
// fails later is said on standard error and in the log, and peers may then only read until a
// save succeeds. A peer's Save and the save at Stop keep the newest SaveBackups backups.
//
// Settings file: lines cut at LF (CR LF counts as one end), empty lines skipped; ":" opens a
// section named by the rest of the line; any other line is key=value (the value ends at the
// next "="), nothing trimmed, names compared ignoring case, the first of a name counts.
//
// Its host calls Start, then SetConnected(true), Tick about once a second and PopNewClients,
// and Stop at the end. Every operation runs under the component's lock, so none overlaps a
// request; disconnecting happens outside it, so that a request waiting for the lock can finish
// and its connection close in bounded time.
#pragma once

#include "OrtanisServer.h"
#include "SaveFiles.h"
#include "clsCollection.h"
#include "clsStrings.h"

#include <string>
#include <utility>
#include <vector>

class TOrtaBramel : public TOrtanisServer {
public:
    static constexpr int kDefaultPort = 8000;
    static constexpr int kDefaultBackupGenerations = 5;
    static constexpr int kDefaultSaveInterval = 60;
    static constexpr int kDefaultSaveBackups = 10;
    static constexpr const char* kSettingsFileName = "bramel.ini";
    static constexpr const char* kRegistryKey = "Software\\Quil\\Bramel\\Server\\";
    static constexpr const char* kConnectionLost = "Connection lost! Please, close this program and retry.";
    // The kind of the notice sent to the clients when the archive is parked.
    static constexpr int kNoticeConnectionLost = 1;

    explicit TOrtaBramel(TComponent* owner);
    ~TOrtaBramel() override;
    MIBO_CLASS_NAME(TOrtaBramel, TOrtanisServer)

    virtual void Tick();

    bool Init();
    bool Start();
    void Stop();
    bool Backup();
    bool Save();
    bool GetSetting();
    void SaveSetting();
    bool GetSwapOk();

    const AnsiString& GetIniSection() const { return iniSection_; }
    void SetIniSection(const AnsiString& section) { iniSection_ = section; }
    const AnsiString& GetBackupFile() const { return backupFile_; }
    void SetBackupFile(const AnsiString& file) { backupFile_ = file; }
    int GetBackupTimer() const { return backupTimer_; }
    void SetBackupTimer(int ticks) { backupTimer_ = ticks; }
    // Ticks between the saves of a changed archive; 0: only Stop saves.
    int GetSaveInterval() const { return saveInterval_; }
    void SetSaveInterval(int ticks) { saveInterval_ = ticks; }
    // The archive file named by the settings was not there at Start: a new, empty one is served.
    bool MadeNewArchive() const { return madeNewArchive_; }
    // The backups a peer's Save and the save at Stop keep, the newest; 0 keeps all.
    int GetSaveBackups() const { return saveBackups_; }
    void SetSaveBackups(int count) { saveBackups_ = count; }
    int GetSwapTimer() const { return swapTimer_; }
    void SetSwapTimer(int ticks) { swapTimer_ = ticks; }
    AnsiString GetSwapFile() const { return swapFile_; }
    void SetSwapFile(const AnsiString& file);
    // How many backups are kept: BackupFile, then BackupFile.1 ... the oldest.
    int GetBackupGenerations() const { return backupGenerations_; }
    void SetBackupGenerations(int count) { backupGenerations_ = count; }
    // The settings file; by default "bramel.ini" beside the program.
    const quilbase::clsString& GetSettingsFile() const { return settingsFile_; }
    void SetSettingsFile(const quilbase::clsString& file) { settingsFile_ = file; }
    int TickCount() const { return tickCount_; }
    // Besides the archive and the logs, the backups, the swap file and the settings file.
    std::vector<quilbase::clsString> OwnFiles() const override;
    void SetSwapInTesting(const ortanis::savefiles::ReplaceTesting& testing) { swapInTesting_ = testing; }

protected:
    bool SaveForPeer(bool updateMode) override;

private:
    enum class SaveKind {
        AtStart,  // proves the archive can be written: no backup, and a failure stops the start
        Interval, // rotates no backup
        Rotating, // a peer's, and the one at Stop
    };
    bool InitLocked();
    bool GetSettingLocked();
    bool ReadSettingsFile();
    // The settings of the section named IniSection, null when there is none.
    const quilbase::clsStrings* Section() const;
    void ApplySettings(const quilbase::clsStrings& section);
    bool BackupLocked();
    // Saves the archive in place; a failure is said on standard error and in the log, and
    // (but at start) refuses peers' writes until a save succeeds.
    bool SaveLocked(SaveKind kind);
    // After a load: says what a damaged archive holds and where the file as found is kept;
    // false (said too) when no copy of it could be made.
    bool KeptIfDamaged(const quilbase::clsString& file);
    // Every file the settings name, the backup's generations and its temporary copy among them:
    // none is another archive whose backups the engine must spare.
    std::vector<std::string> OwnerFiles() const;
    // The files beside a missing archive that may be its last content.
    std::vector<quilbase::clsString> CopiesOfMissingArchive() const;
    // The log's "#error" or "#warning" line of its parts, and the same on standard error.
    void Report(bool error, const quilbase::clsString& what, const quilbase::clsString& file,
                const quilbase::clsString& detail = quilbase::clsString());
    // A plain line of the log, and the same on standard error.
    void Notice(const quilbase::clsString& what, const quilbase::clsString& file);

    // A failure that repeats at every tick is said when it starts, and its end when it ends.
    class Trouble {
    public:
        // True for the first failure since it last worked.
        bool Failed() { return !std::exchange(failing_, true); }
        // True when it works after failing.
        bool Worked() { return std::exchange(failing_, false); }

    private:
        bool failing_ = false;
    };
    // Counts the error and says it when it starts; false.
    bool Failed(Trouble& trouble, const char* what, const quilbase::clsString& file, const quilbase::clsString& cause);
    // Says that it works again after failing; true.
    bool Worked(Trouble& trouble, const char* what, const quilbase::clsString& file);
    int BackupGenerations() const;
    // BackupFile, then BackupFile.1 ...
    quilbase::clsString BackupGeneration(int n) const;
    // Why the archive's last save or copy failed: what of its content, or the system's cause.
    quilbase::clsString SaveCause() const;
    void SwapCheck();
    void SwapIn(const quilbase::clsString& archiveFile);
    void SwapOut();
    void LogText(const quilbase::clsString& text) { Log(ToAnsiString(text)); }

    AnsiString iniSection_;
    AnsiString backupFile_;
    int backupTimer_ = 0;
    int saveInterval_ = kDefaultSaveInterval;
    int saveBackups_ = kDefaultSaveBackups;
    bool madeNewArchive_ = false;
    int swapTimer_ = 0;
    int tickCount_ = 0;
    AnsiString swapFile_;
    quilbase::clsCollection<quilbase::clsStrings, quilbase::clsString> sections_{true};
    int backupGenerations_ = kDefaultBackupGenerations;
    Trouble backupTrouble_;
    Trouble swapOutTrouble_;
    Trouble swapInTrouble_;
    quilbase::clsString settingsFile_;
    ortanis::savefiles::ReplaceTesting swapInTesting_;
};
