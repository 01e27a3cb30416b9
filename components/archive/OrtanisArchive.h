// TOrtanisArchive: the one door through which the application, the datasets, the controls and
// the remote archive reach an engine archive. It owns one clsArchivio and offers its services as
// the ordered virtual operations of OrtanisArchiveOperations.h, cursors by integer handle
// included. While it is not connected every operation answers a fixed value of its own and
// leaves the engine alone; the save operations need only the engine object. Save and SaveAs onto
// the archive's own file write only a change (HasUnsavedChanges), or a file gone: an unchanged
// archive is not written and turns no backup over.
//
// Its notifier tells the datasets registered with it when it connects or disconnects, and it
// drops a dataset that sends nmUnlink as it goes.
#pragma once

#include "Classes.h"
#include "OrtanisArchiveOperations.h"
#include "OrtanisLogClient.h"
#include "clsArchivio.h"
#include "clsCStrings.h"
#include "clsComponentNotify.h"
#include "clsCurrency.h"
#include "clsDateTime.h"
#include "clsMaster.h"
#include "clsPCollection.h"
#include "clsString.h"
#include "clsStrings.h"
#include "clsTableInfo.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

enum TOrtanisArchiveOption {
    moLogExecute,
    moLogUpdate,
    moLogInsert,
    moLogDelete,
    moLogAlter,
    moLogSelect,
    moNotifyBadArchive,
};
// Bit n is member n of the set.
using TOrtanisArchiveOptions = std::bitset<7>;

// The type written to a stored mail; the component only stores it.
enum archivio_mailtypes : int32_t { mtInitial = 0 };

// How the archive counts its changes: how many there have been, and whether it counts as changed.
struct TOrtanisChangeState {
    uint64_t changes = 0;
    bool modified = false;
};

class TOrtanisArchive : public TComponent, public clsNotifyReceiver {
public:
    using clsString = quilbase::clsString;
    using clsStrings = quilbase::clsStrings;
    using clsCStrings = quilbase::clsCStrings;
    using clsCInts = quilbase::clsCInts;
    using clsCurrency = quilbase::clsCurrency;
    using clsDateTime = quilbase::clsDateTime;
    using tagStringCompare = quilbase::tagStringCompare;
    using clsRecords = quilbase::clsPCollection<quilbase::clsStrings>;
    using clsRowSet = ortanis::clsRowSet;
    using clsTableInfo = ortanis::clsTableInfo;
    using clsMaster = ortanis::clsMaster;
    // The notice mail after a failed save: to, copy, hidden copy, subject, body.
    using MailHandOff = std::function<bool(const clsString&, const clsString&, const clsString&, const clsString&,
                                           const clsString&)>;

    static constexpr const char* kBadArchiveName = "BadArchive.qls";

    explicit TOrtanisArchive(TComponent* owner);
    ~TOrtanisArchive() override;
    MIBO_CLASS_NAME(TOrtanisArchive, TComponent)

#define TORTANIS_DECLARE_OPERATION(name, result, params, args, qualifier) virtual result name params qualifier;
    TORTANIS_ARCHIVE_OPERATIONS(TORTANIS_DECLARE_OPERATION)
#undef TORTANIS_DECLARE_OPERATION

    // The operations' names by command code; code 0 is not an operation.
    static int OperationCount();
    static std::string_view OperationName(int code);

    // ---- properties ----
    const clsString& GetArchive() const { return archive_; }
    // Saves to the old file when AutoSave asks, disconnects, then takes the name; never connects.
    void SetArchive(const clsString& name);
    bool GetModified() const;
    void SetModified(bool modified);
    // Zero while not connected.
    TOrtanisChangeState GetChangeState() const;
    // Whether the archive changed since it was read from its file or last written to one; one
    // read from a damaged file counts as changed until it is written.
    bool HasUnsavedChanges() const;
    // For a caller that has undone every change made since it read the state.
    void RestoreChangeState(const TOrtanisChangeState& state);
    bool GetAutoSave() const { return autoSave_; }
    void SetAutoSave(bool on) { autoSave_ = on; }
    bool GetBackupOnSaving() const { return backupOnSaving_; }
    void SetBackupOnSaving(bool on) { backupOnSaving_ = on; }
    // How many backups of a file a save leaves, the newest; 0 keeps all.
    int GetBackupsKept() const { return engine_ ? engine_->GetBackupsKept() : 0; }
    // Why the last save failed (an errno value), 0 when it did not or nobody knows.
    int GetSaveError() const { return engine_ ? engine_->GetSaveError() : 0; }
    // What of the content the last save could not write (see clsArchivio::GetSaveFailure).
    clsString GetSaveFailure() const { return engine_ ? engine_->GetSaveFailure() : clsString(); }
    void SetBackupsKept(int kept)
    {
        if (engine_) engine_->SetBackupsKept(kept);
    }
    // See clsArchivio::SetOwnerFiles.
    void SetOwnerFiles(std::vector<std::string> files)
    {
        if (engine_) engine_->SetOwnerFiles(std::move(files));
    }
    // The row text form as the windows export and import it, on the local archive only (see
    // clsArchivio::SqlSaveTextLines, SqlMergeTextLines and clsRowSet::LinkOffers): -1, false, when
    // not connected.
    clsString GetArraySeparator() const;
    bool SqlSaveTextLines(int handle, clsCStrings& lines, bool trim, bool header);
    int SqlMergeTextLines(int handle, const clsCStrings& lines, bool trim, bool keepQuotedTabs, clsCInts& ids);
    bool SqlGetLinkTarget(int handle, const clsString& field, clsString& table, clsString& keyField) const;
    bool SqlLinkOffers(int handle, const clsString& field, int row, const clsString& key);
    int GetUserRelease() const;
    void SetUserRelease(int release);
    int GetOrtanisRelease() const;
    const TOrtanisArchiveOptions& GetOptions() const { return options_; }
    void SetOptions(const TOrtanisArchiveOptions& options) { options_ = options; }
    int GetUserId() const { return userId_; }
    void SetUserId(int id);
    bool GetRecover() const { return recover_; }
    void SetRecover(bool on) { recover_ = on; }
    int GetIncrementalRelease() const;
    void SetIncrementalRelease(int release);
    // Not owned.
    TOrtanisLogClient* GetTcpLog() const { return tcpLog_; }
    void SetTcpLog(TOrtanisLogClient* client) { tcpLog_ = client; }
    bool GetConnected() const { return connected_; }
    void SetConnected(bool connected);
    const clsString& GetBlobFolder() const { return blobFolder_; }
    void SetBlobFolder(const clsString& folder) { blobFolder_ = folder; }
    bool GetUseSysTrash() const { return useSysTrash_; }
    void SetUseSysTrash(bool on) { useSysTrash_ = on; }
    const clsString& GetNotifyMail() const { return notifyMail_; }
    void SetNotifyMail(const clsString& text) { notifyMail_ = text; }
    const clsString& GetNotifySubject() const { return notifySubject_; }
    void SetNotifySubject(const clsString& text) { notifySubject_ = text; }
    const clsString& GetNotifyCC() const { return notifyCC_; }
    void SetNotifyCC(const clsString& text) { notifyCC_ = text; }
    const clsString& GetNotifyHiddenCC() const { return notifyHiddenCC_; }
    void SetNotifyHiddenCC(const clsString& text) { notifyHiddenCC_ = text; }
    const clsString& GetNotifyBody() const { return notifyBody_; }
    void SetNotifyBody(const clsString& text) { notifyBody_ = text; }
    int32_t GetKey() const { return key_; }
    void SetKey(int32_t key) { key_ = key; }

    // ---- not virtual ----
    // Writes the archive to its own file even when the file holds it as it is (Save and SaveAs
    // then write nothing): the archive server proves at start that it can write there.
    bool SaveUnchanged();
    // Login for a caller that checked the user and password itself (the archive server checks
    // them before it takes its lock): a session opens only when they were accepted.
    int LoginChecked(const clsString& peer, bool accepted);
    // The session of a peer, -1 when the peer is unknown.
    int GetPeerUserID(const clsString& peer) const;
    bool IsLogged(const clsString& peer, int id) const;
    bool LoadArchive();
    bool NotifyMe(const clsNotifyMessage* message);
    void Log2Tcp(const clsString& text) const;
    // Where the last Solve stopped reading a number or a literal short of its token, an index in
    // the formula; -1 when it read everything or this archive has no session of its own.
    int ReadingStop() const;

    clsComponentNotify* Notifier() const { return notify_.get(); }
    // Null only when the engine object could not be made.
    ortanis::clsArchivio* Engine() const { return engine_.get(); }
    // SendMailViaHelper unless replaced.
    void SetMailHandOff(MailHandOff handOff) { mailHandOff_ = std::move(handOff); }
    // Runs before every write of the archive to a file, so the windows take away first what
    // must never be written.
    void SetBeforeSave(std::function<void()> work) { beforeSave_ = std::move(work); }

    // ---- clsNotifyReceiver ----
    void ReceiveNotification(const clsNotifyMessage& message) override;
    bool IsReceiverDestroying() const override { return IsDestroying(); }
    clsString ReceiverName() const override;

private:
    // Engine object there and connected: the frame every data operation starts with.
    bool Ready() const { return engine_ && connected_; }
    // Ready, and the engine has a current session to evaluate with.
    ortanis::clsUser* Session() const;
    bool EngineSaveAs(const clsString& path, bool exportMode, bool updateMode, const clsString& tables);
    // SaveAs, writing even an unchanged archive over its own file when always is set.
    bool SaveTo(const clsString& path, bool exportMode, bool updateMode, bool always);
    // The file at path is the archive's own and holds the archive as it is now.
    bool FileHoldsArchive(const clsString& path) const;
    void NotifyFailedSave(const clsString& path);

    clsString archive_;
    bool autoSave_ = false;
    bool backupOnSaving_ = false;
    TOrtanisArchiveOptions options_;
    int userId_ = 0;
    bool recover_ = false;
    TOrtanisLogClient* tcpLog_ = nullptr;
    bool connected_ = false;
    clsString blobFolder_;
    bool useSysTrash_ = false;
    clsString notifyMail_;
    clsString notifySubject_;
    clsString notifyCC_;
    clsString notifyHiddenCC_;
    clsString notifyBody_;
    int32_t key_ = ortanis::clsArchivio::kDefaultKey;
    // Peer name -> session id.
    std::map<std::string, int> peerUsers_;
    MailHandOff mailHandOff_;
    std::function<void()> beforeSave_;
    std::unique_ptr<ortanis::clsArchivio> engine_;
    // The engine's change count when the file last held the archive.
    uint64_t fileChanges_ = 0;
    bool fileDamaged_ = false;
    // The file now holds the archive as it is.
    void NoteFileWritten();
    std::unique_ptr<clsComponentNotify> notify_;
};
