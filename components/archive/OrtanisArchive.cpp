// The archive component: construction, the operations' table, properties, connection, the life
// cycle of the archive file, peers and notifications.
#include "OrtanisArchive.h"

#include "Utilitiescomuni.h"
#include "clsCredentials.h"
#include "clsUser.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>

using quilbase::clsCStrings;
using quilbase::clsString;

namespace {

// The macro turns one entry of the operations' list into its quoted name and a comma, so the table
// below follows the list's own order.
#define TORTANIS_OPERATION_NAME(name, result, params, args, qualifier) #name,
// The empty name at index 0 makes codes start at 1: the first operation listed has code 1. Moving
// an entry in the list therefore changes the codes of those after it.
constexpr std::array kOperationNames{"", TORTANIS_ARCHIVE_OPERATIONS(TORTANIS_OPERATION_NAME)};
#undef TORTANIS_OPERATION_NAME

std::string Key(const clsString& text) { return std::string(text.c_str(), static_cast<size_t>(text.Length())); }

} // namespace

int TOrtanisArchive::OperationCount() { return static_cast<int>(kOperationNames.size()) - 1; }

// A code outside 1 to OperationCount() gives an empty view, and so code 0 never reaches the
// placeholder.
std::string_view TOrtanisArchive::OperationName(int code)
{
    if (code < 1 || code > OperationCount()) return {};
    return kOperationNames[static_cast<size_t>(code)];
}

// ---- construction ----

TOrtanisArchive::TOrtanisArchive(TComponent* owner) : TComponent(owner), mailHandOff_(SendMailViaHelper)
{
    try {
        engine_ = std::make_unique<ortanis::clsArchivio>();
        engine_->SetBlobFolder(blobFolder_);
    } catch (...) {
        // Every operation then answers its not-connected value.
        engine_.reset();
    }
    notify_ = std::make_unique<clsComponentNotify>(this);
}

TOrtanisArchive::~TOrtanisArchive()
{
    // Marked as being destroyed first, so that SetConnected(false) below changes the state without
    // broadcasting to linked components. Nothing is saved on this path: pending changes must be
    // written before the destructor runs.
    Destroying();
    try {
        SetConnected(false);
    } catch (...) {
    }
    try {
        notify_.reset();
    } catch (...) {
    }
    engine_.reset();
}

clsString TOrtanisArchive::ReceiverName() const { return ToClsString(Name()); }

// ---- properties ----

void TOrtanisArchive::SetArchive(const clsString& name)
{
    // TestForSave writes to archive_ and needs connected_ still true, so it comes before the name
    // is cleared and the connection dropped. The new file is not read here; that waits for the
    // next SetConnected(true).
    TestForSave();
    archive_ = clsString();
    SetConnected(false);
    archive_ = name;
}

bool TOrtanisArchive::GetModified() const { return Ready() && engine_->GetModified(); }

void TOrtanisArchive::SetModified(bool modified)
{
    // This can only raise the mark: false is ignored, and an archive already modified is left as
    // it is. RestoreChangeState is the way to put an earlier mark back.
    if (modified && Ready() && !engine_->GetModified()) engine_->SetModified();
}

TOrtanisChangeState TOrtanisArchive::GetChangeState() const
{
    if (!Ready()) return {};
    return {engine_->GetChangeCount(), engine_->GetModified()};
}

void TOrtanisArchive::RestoreChangeState(const TOrtanisChangeState& state)
{
    // HasUnsavedChanges compares this count with the one noted at the last load or full save. With
    // 12 noted and a state taken at 12, work that raises the count to 15 and is then undone reads
    // as unchanged once 12 is restored.
    if (Ready()) engine_->RestoreChangeCount(state.changes, state.modified);
}

int TOrtanisArchive::GetUserRelease() const
{
    clsString stamp;
    return Ready() ? engine_->GetUserRelease(stamp) : -1;
}

void TOrtanisArchive::SetUserRelease(int release)
{
    if (Ready()) engine_->SetUserRelease(release);
}

int TOrtanisArchive::GetOrtanisRelease() const { return Ready() ? engine_->GetOrtanisRelease() : -1; }

void TOrtanisArchive::SetUserId(int id)
{
    // The id is kept even without an engine, while the engine, when there is one, is told as well,
    // so both name the same user.
    userId_ = id;
    if (engine_) engine_->SetUserId(id);
}

int TOrtanisArchive::GetIncrementalRelease() const { return Ready() ? engine_->GetIncrementalRelease() : 0; }

void TOrtanisArchive::SetIncrementalRelease(int release)
{
    if (Ready()) engine_->SetIncrementalRelease(release);
}

ortanis::clsUser* TOrtanisArchive::Session() const { return Ready() ? engine_->GetCurrentUser() : nullptr; }

// ---- connection ----

void TOrtanisArchive::SetConnected(bool connected)
{
    // Asking for the present state does nothing, so a connected archive is not read again this
    // way; Reload is for that.
    if (connected == connected_) return;
    try {
        // Reload(false) leaves connected_ and the broadcast to this method, so a change is
        // announced once. A failed load ends in an nmDisconnected broadcast, although the archive
        // was not connected before.
        connected_ = connected ? Reload(false) : false;
        if (!IsDestroying() && notify_) notify_->BroadcastKind(connected_ ? nmConnected : nmDisconnected);
    } catch (...) {
    }
}

bool TOrtanisArchive::LoadArchive()
{
    if (!engine_) return true;
    ortanis::clsArchivio::clsLoadArchive options;
    options.BlobFolder = blobFolder_;
    options.Key = key_;
    options.Recover = recover_;
    options.CreateSystemTables = true;
    options.UseSystemTrash = useSysTrash_;
    options.KeepDamaged = true;
    // The engine rebuilds its sessions: ids handed to peers before mean nothing now, and would
    // name other peers' sessions once given out again.
    peerUsers_.clear();
    const bool loaded = engine_->LoadArchive(archive_, options) == 1;
    // What the load made (system tables) is no change of the file's; a file read only in part
    // no longer holds what was read.
    fileChanges_ = engine_->GetChangeCount();
    fileDamaged_ = engine_->IsCorrupted();
    return loaded;
}

bool TOrtanisArchive::HasUnsavedChanges() const
{
    // Any difference counts, not just a higher number, because RestoreChangeState can also set the
    // count back. A damaged file counts as unsaved even with equal counts, so that SaveTo does not
    // skip writing it.
    return Ready() && (fileDamaged_ || engine_->GetChangeCount() != fileChanges_);
}

void TOrtanisArchive::NoteFileWritten()
{
    // The present count becomes the new reference. Call it only after a full save to the archive's
    // own file, with the engine there; after a partial one, real changes would pass for saved.
    fileChanges_ = engine_->GetChangeCount();
    fileDamaged_ = false;
}

bool TOrtanisArchive::Reload(bool setConnected)
{
    if (!engine_ || IsDestroying()) return false;
    try {
        // Changes are saved before the load replaces what is in memory; with autosave off they are
        // lost. When SetConnected(true) is the caller, connected_ is still false and TestForSave
        // writes nothing.
        TestForSave();
        const bool loaded = LoadArchive();
        // As SetConnected(loaded), without reading the file a second time.
        if (setConnected && loaded != connected_) {
            connected_ = loaded;
            if (notify_) notify_->BroadcastKind(connected_ ? nmConnected : nmDisconnected);
        }
        return loaded;
    } catch (...) {
        // If SetConnected(true) called this method, connected_ is still false and this call
        // returns at once, so the two do not chase each other.
        SetConnected(false);
        return false;
    }
}

int TOrtanisArchive::DiscardChanges()
{
    if (!Ready()) return -1;
    // Unlike Reload, no TestForSave comes first: autosave would write the very changes to be
    // dropped. The connection state stays as it was and nothing is broadcast. The result is 1 when
    // read, 0 when the load failed and -1 when not ready.
    return LoadArchive() ? 1 : 0;
}

bool TOrtanisArchive::IsCorrupted() const { return Ready() ? engine_->IsCorrupted() : true; }

// ---- saving ----

bool TOrtanisArchive::EngineSaveAs(const clsString& path, bool exportMode, bool updateMode, const clsString& tables)
{
    // A delta never goes over the archive's own file, whatever name the engine holds after an export.
    if (updateMode && !archive_.IsEmpty() && Key(path) == Key(archive_)) return false;
    // The engine's own release: the property reads -1 while disconnected, and a save then must
    // not stamp -1 into the file.
    clsString stamp;
    const int release = engine_->GetUserRelease(stamp);
    return engine_->SaveAs(path, release, key_, backupOnSaving_, exportMode, updateMode, tables);
}

bool TOrtanisArchive::TestForSave()
{
    // False means either that there was nothing to save or that the save failed. This makes a
    // single attempt without a notice, and exceptions pass to the caller, unlike SaveTo.
    if (!engine_ || !engine_->GetModified() || !autoSave_ || !connected_ || !HasUnsavedChanges()) return false;
    if (beforeSave_) beforeSave_();
    const bool saved = EngineSaveAs(archive_, false, false, clsString());
    if (saved) NoteFileWritten();
    return saved;
}

bool TOrtanisArchive::Save(bool updateMode)
{
    if (!engine_) return true;
    try {
        Log2Tcp("save");
        return SaveAs(archive_, false, updateMode);
    } catch (...) {
        return false;
    }
}

void TOrtanisArchive::NotifyFailedSave(const clsString& path)
{
    // The engine's save leaves the file whole under its own name, so the notice names that file.
    if (!options_.test(moNotifyBadArchive) || notifyMail_.IsEmpty() || !mailHandOff_) return;
    // The body is a template: every #ARCHIVE# in it gives way to the path that could not be
    // written.
    const clsString body = notifyBody_.Replaced("#ARCHIVE#", path);
    mailHandOff_(notifyMail_, notifyCC_, notifyHiddenCC_, notifySubject_, body);
}

bool TOrtanisArchive::FileHoldsArchive(const clsString& path) const
{
    if (!Ready() || HasUnsavedChanges() || archive_.IsEmpty()) return false;
    // A file gone is written again.
    struct stat own {};
    struct stat other {};
    if (::stat(archive_.c_str(), &own) != 0) return false;
    // The same name is enough; otherwise device and inode decide, so "./casa.dat" or a symbolic
    // link to "casa.dat" is recognised as the same file. A path that does not exist yet fails the
    // second stat and gets written.
    return Key(path) == Key(archive_) ||
           (::stat(path.c_str(), &other) == 0 && other.st_dev == own.st_dev && other.st_ino == own.st_ino);
}

bool TOrtanisArchive::SaveAs(const clsString& path, bool exportMode, bool updateMode)
{
    return SaveTo(path, exportMode, updateMode, false);
}

bool TOrtanisArchive::SaveUnchanged() { return SaveTo(archive_, false, false, true); }

bool TOrtanisArchive::SaveTo(const clsString& path, bool exportMode, bool updateMode, bool always)
{
    if (!engine_) return true;
    try {
        Log2Tcp("save as " + path);
        // The callback runs before the check for changes, so that whatever it alters in the
        // archive is counted and written.
        if (beforeSave_) beforeSave_();
        // Only a change is written: the same archive again would only push out a backup.
        if (!always && !exportMode && !updateMode && FileHoldsArchive(path)) return true;
        bool saved = false;
        // Up to three attempts, ending at the first success; an exception ends them at once and
        // gives false.
        for (int attempt = 0; attempt < 3 && !saved; ++attempt) {
            saved = EngineSaveAs(path, exportMode, updateMode, clsString());
            if (!saved) NotifyFailedSave(path);
        }
        if (saved) archive_ = path;
        // An export or a delta does not bring the archive's file up to date, so the changes go on
        // counting as unsaved after it.
        if (saved && !exportMode && !updateMode) NoteFileWritten();
        return saved;
    } catch (...) {
        return false;
    }
}

bool TOrtanisArchive::New(const clsString& path, const clsString& blobFolder)
{
    if (!engine_) return false;
    try {
        // Disconnecting does not save: changes pending in the old archive must be saved by the
        // caller beforehand. If creating the file fails, the component stays disconnected under
        // kBadArchiveName.
        SetConnected(false);
        blobFolder_ = blobFolder;
        // While the new file is not there, no save may overwrite a file under the old name.
        archive_ = kBadArchiveName;
        peerUsers_.clear();
        if (!engine_->New(path, blobFolder_, key_, backupOnSaving_)) return false;
        archive_ = path;
        // Connecting reads the new file back through Reload, so the result tells whether it can
        // really be opened, not just whether it was created.
        SetConnected(true);
        return connected_;
    } catch (...) {
        return false;
    }
}

int TOrtanisArchive::CopyToQls(const clsString& path, bool updateMode)
{
    if (!engine_) return -1;
    try {
        Log2Tcp("copy to " + path);
        if (beforeSave_) beforeSave_();
        return engine_->CopyToQls(path, updateMode) ? 1 : 0;
    } catch (...) {
        return -1;
    }
}

bool TOrtanisArchive::ExportArchive(const clsString& path, const clsString& tables)
{
    if (!engine_) return true;
    try {
        Log2Tcp("export");
        if (beforeSave_) beforeSave_();
        // Going straight to the engine's save leaves archive_ and the noted change count alone, so
        // the component stays on its own file. There is no retry and no failure notice here.
        return EngineSaveAs(path, false, false, tables);
    } catch (...) {
        return false;
    }
}

int TOrtanisArchive::MergeArchive(const clsString& path, const clsString&, bool isVirtual)
{
    if (!engine_) return 0;
    // This exception and those of the engine reach the caller, unlike in the saving methods. The
    // second parameter is ignored.
    if (isVirtual) throw std::runtime_error("TOrtanisArchive::MergeArchive called with bVirtual=true!");
    return engine_->MergeArchive(path, clsString());
}

int TOrtanisArchive::ImportArchive(TOrtanisArchive* source, const clsCStrings& lines)
{
    if (!Ready() || !source) return 0;
    // id field, tab, old id -> the id the row has here.
    std::map<std::string, int> newIds;
    std::vector<clsString> idFields;
    const auto mapKey = [](const clsString& field, int id) { return Key(field) + "\t" + std::to_string(id); };

    for (int line = 0; line < lines.Count(); ++line) {
        // Each line reads table, id field and optionally a key field. Tables referred to must come
        // before those that refer to them, since an old id can be translated only once its row has
        // been handled.
        const clsCStrings parts(lines.ValueAt(line), ',', false, '\'', true);
        const clsString table = parts.ValueAt(0);
        const clsString idField = parts.ValueAt(1);
        const clsString keyField = parts.Count() > 2 ? parts.ValueAt(2) : clsString();
        idFields.push_back(idField);

        const int here = SqlQuery("select * from " + table, clsString());
        clsTableInfo info;
        SqlGetTableInfo(here, info);
        const clsString fields = info.GetFieldsText();
        // The source is asked for this archive's fields by name. If it does not return the same
        // list, the table is skipped, and the method still returns 1 at the end.
        const int there = source->SqlQuery("select " + fields + " from " + table, clsString());
        clsTableInfo sourceInfo;
        source->SqlGetTableInfo(there, sourceInfo);

        if (here >= 0 && there >= 0 && fields.CompareNoCase(sourceInfo.GetFieldsText()) == 0) {
            while (!source->SqlEof(there)) {
                const int oldId = source->SqlGetIntFieldByName(there, idField, -1);
                int newId = 0;
                if (!keyField.IsEmpty()) {
                    const clsString key = source->SqlGetTextFieldByName(there, keyField, -1);
                    const clsString quoted = "'" + key.Replaced("'", "''", false, true) + "'";
                    // A row already here with the same key is reused: its values stay as they are
                    // and just its id is noted. Quotes in the key are doubled, so l'area is
                    // searched as 'l''area'.
                    newId = QueryInt("select " + idField + " from " + table + " where " + keyField + "=" + quoted, 0,
                                     false);
                }
                if (newId < 1 && SqlNewDataRow(here, false) >= 0) {
                    // The new row's own id is read before the copying, because the loop below
                    // overwrites the id field with the source's value; it is put back afterwards.
                    newId = SqlGetIntFieldByName(here, idField, -1);
                    for (int f = 0; f < info.GetFieldCount(); ++f) {
                        const clsString name = info.GetFieldName(f);
                        SqlSetTextFieldByName(here, name, source->SqlGetTextFieldByName(there, name, -1), -1);
                    }
                    SqlSetIntFieldByName(here, idField, newId, -1);
                    for (const clsString& other : idFields) {
                        if (other.CompareNoCase(idField) == 0) continue;
                        // The copied row still holds the source's ids in its references, matched
                        // by field name. If group 3 became 12 under IdGruppo, a later row with
                        // IdGruppo 3 is set to 12; an id not in the map stays as copied.
                        const auto found = newIds.find(mapKey(other, SqlGetIntFieldByName(here, other, -1)));
                        if (found != newIds.end()) SqlSetIntFieldByName(here, other, found->second, -1);
                    }
                }
                newIds[mapKey(idField, oldId)] = newId;
                source->SqlNext(there);
            }
        }
        SqlClose(here);
        source->SqlClose(there);
    }
    return 1;
}

// ---- peers ----

int TOrtanisArchive::Login(const clsString& peer, const clsString& user, const clsString& password)
{
    if (!engine_) return -1;
    // The password is checked here and LoginChecked opens the session. LoginChecked takes the
    // verdict as given, so a direct caller must have verified the credentials itself.
    return LoginChecked(peer, clsCredentials::Verify(clsCredentials::DefaultPath(), user, password));
}

int TOrtanisArchive::LoginChecked(const clsString& peer, bool accepted)
{
    if (!engine_) return -1;
    int id = -1;
    if (accepted) id = engine_->Login();
    if (id < 0) {
        // A refused peer leaves the sessions of the others as they are.
        Log2Tcp("can't login " + peer);
        return -1;
    }
    // The peer's formulas run here on its behalf: they must not reach this machine's files.
    if (ortanis::clsUser* session = engine_->GetUser(id)) session->SetRemoteEvaluation(true);
    // This also makes the new session the engine's current user, and sets the userId_ returned
    // below.
    SetUserId(id);
    // A new login from the same peer takes its place.
    peerUsers_[Key(peer)] = id;
    Log2Tcp("login " + peer);
    return userId_;
}

int TOrtanisArchive::GetPeerUserID(const clsString& peer) const
{
    const auto found = peerUsers_.find(Key(peer));
    return found == peerUsers_.end() ? -1 : found->second;
}

// The test on id is needed because an unknown peer yields -1: without it, asking with id -1 would
// report a stranger as logged in.
bool TOrtanisArchive::IsLogged(const clsString& peer, int id) const { return id >= 0 && GetPeerUserID(peer) == id; }

bool TOrtanisArchive::RemovePeerUser(const clsString& peer)
{
    if (peer.CompareNoCase("*") == 0) {
        peerUsers_.clear();
        return RemoveUser(-2);
    }
    // The id is looked up before the entry is erased, since RemoveUser needs it. An unknown peer
    // gives false and touches no session.
    const int id = GetPeerUserID(peer);
    if (id < 0) return false;
    peerUsers_.erase(Key(peer));
    return RemoveUser(id);
}

// ---- notification ----

void TOrtanisArchive::ReceiveNotification(const clsNotifyMessage& message)
{
    // While this component broadcasts, what comes back to it is dropped.
    if (IsDestroying() || !notify_ || !notify_->IsIdle()) return;
    NotifyMe(&message);
}

bool TOrtanisArchive::NotifyMe(const clsNotifyMessage* message)
{
    if (!message) return false;
    try {
        switch (message->Kind) {
        case nmDisconnected:
            SetConnected(false);
            break;
        case nmConnected:
            SetConnected(true);
            // Not passed on below: SetConnected broadcasts the outcome itself, which may be
            // nmDisconnected if the load fails, and an archive already connected sends nothing.
            return true;
        case nmReloaded:
        case nmFieldsChanged:
        case nmReloadRequest:
            Reload(true);
            break;
        case nmDestroyed:
            SetConnected(false);
            // The sender is taken out before the broadcast below, so that the message about its
            // end is not sent through a link to it.
            notify_->RemoveLinked(message->Sender);
            break;
        case nmUnlink:
            notify_->RemoveClient(message->Sender);
            break;
        default:
            break;
        }
        notify_->Broadcast(message);
        return true;
    } catch (...) {
        return false;
    }
}

void TOrtanisArchive::Log2Tcp(const clsString& text) const
{
    if (!tcpLog_) return;
    // Logging must not decide the outcome of an operation: SaveTo logs inside its own try, so an
    // exception from a dropped connection would make it return false before writing anything.
    try {
        if (tcpLog_->Connected()) tcpLog_->SendMessage(text);
    } catch (...) {
    }
}
