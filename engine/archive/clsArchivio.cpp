/*
 * Sets up and tears down an in-memory archive and keeps its users, tables and open row sets
 * consistent. A new table goes through CreateTable to AddNamedRowSet, which enters it in a user's
 * name index and in the open row-set list, where its position becomes its handle. FindRowSet then
 * resolves names through the current user, so nothing is found until a login or SetUserId has made
 * one current. A row set that dies early passes through ForgetRowSet, which clears the references
 * that indexes, handle lists and parser scopes still hold.
 */
#include "clsArchivio.h"

#include "clsRandom.h"
#include "clsRowSet.h"
#include "clsUser.h"
#include "clsVariabili.h"

namespace ortanis {

clsArchivio::clsArchivio()
    : rowSets_(1), deletedObjects_(std::make_unique<quilbase::clsTArray<uint32_t>>(kDeletedPageSize)), users_(1),
      arraySeparator_("\n")
{
    quilbase::SharedRandom.Seed(0);
    // Two 15-bit draws, so bits 15 and 31 of the id are always clear.
    const auto first = static_cast<uint32_t>(quilbase::SharedRandom.Range(0, 0x8000));
    const auto second = static_cast<uint32_t>(quilbase::SharedRandom.Range(0, 0x8000));
    // The halves do not overlap: draws of 0x0012 and 0x3456 give the id 0x00123456, kept as eight
    // hexadecimal digits in the text.
    archiveId_ = (first << 16) ^ second;
    archiveIdText_.SetHex(archiveId_, false, 8);
    objectIdCounter_ = 1;
    // Users come first because AddNamedRowSet refuses a table while there is no user to index it.
    InitUsers();
    CreateSystemTables();
}

clsArchivio::~clsArchivio()
{
    // Set before anything is deleted, so that ForgetRowSet returns at once instead of walking
    // collections that are being emptied.
    destroying_ = true;
    holm_.Close();
    CleanDeletedObjectsList();
    // Users close their cursors while every row set is still there.
    currentUser_ = nullptr;
    mainUser_ = nullptr;
    users_.Clear(true, false);
    rowSets_.Clear(true, false);
}

// ---- users ----

int clsArchivio::Clear()
{
    // Unlike the constructor, this neither draws a new archive id, resets the object id counter
    // nor calls CreateSystemTables.
    currentUser_ = nullptr;
    mainUser_ = nullptr;
    users_.Clear(true, false);
    rowSets_.Clear(true, false);
    InitUsers();
    return 1;
}

int clsArchivio::InitUsers()
{
    currentUser_ = nullptr;
    mainUser_ = nullptr;
    users_.Clear(true, false);
    corrupted_ = false;
    modified_ = false;
    // The list is empty here, so the first login takes index 0 and becomes the main user; the
    // second takes index 1 and stays current.
    mainUser_ = GetUser(Login());
    Login();
    return 1;
}

int clsArchivio::Login()
{
    const int index = users_.Count();
    auto* user = new clsUser(this, index);
    if (users_.Add(user) < 0) {
        delete user;
        return -1;
    }
    // LoadVariables works on the current user, so the new one must be current first.
    currentUser_ = user;
    LoadVariables();
    return index;
}

bool clsArchivio::SetUserId(int index)
{
    currentUser_ = GetUser(index);
    return currentUser_ != nullptr;
}

bool clsArchivio::RemoveUser(int index)
{
    if (index == -2) {
        // The current user is dropped even when it is the main one; callers need SetUserId or
        // Login before looking up tables again.
        currentUser_ = nullptr;
        for (int i = 0; i < users_.Count(); ++i) {
            clsUser* user = users_.Get(i);
            if (user && user != mainUser_) users_.RemoveAt(i, false);
        }
        return true;
    }
    clsUser* user = GetUser(index);
    // The main user holds the archive tables' index: it is never removed.
    if (!user || user == mainUser_) return false;
    if (user == currentUser_) currentUser_ = nullptr;
    // The slot stays empty, so user indexes are never given out again.
    users_.RemoveAt(index, false);
    return true;
}

clsUser* clsArchivio::GetUser(int index) const { return users_.Get(index); }

int clsArchivio::GetUserCount() const { return users_.Count(); }

// ---- tables ----

clsRowSet* clsArchivio::FindRowSet(const clsString& name) const
{
    if (name.IsEmpty() || !currentUser_) return nullptr;
    if (clsRowSet* own = currentUser_->GetTables().GetValueOf(&name)) return own;
    if (!mainUser_ || mainUser_ == currentUser_) return nullptr;
    return mainUser_->GetTables().GetValueOf(&name);
}

int clsArchivio::NewAutoincValue(const clsString& table)
{
    clsRowSet* rowSet = FindRowSet(table);
    return rowSet ? rowSet->NewAutoincValue() : -1;
}

bool clsArchivio::AddRow(const clsString& table, const char* data, int extent)
{
    SetModified();
    clsRowSet* rowSet = FindRowSet(table);
    return rowSet ? rowSet->AddRowFromBuffer(data, extent) : false;
}

// On -1 the caller still owns the row set; after success the open row-set list does.
int clsArchivio::AddNamedRowSet(const clsString& name, clsRowSet* rowSet)
{
    if (!rowSet) return -1;
    clsUser* user = rowSet->GetKind() == clsRowSet::kPrivate ? currentUser_ : mainUser_;
    if (!user) return -1;
    if (user->GetTables().AddPair(&name, rowSet) < 0) return -1;
    const int handle = rowSets_.Add(rowSet);
    if (handle < 0) {
        // Undoes the index entry, so no name leads to a row set without a handle.
        user->GetTables().RemoveValue(rowSet, true);
        return -1;
    }
    rowSet->SetHandle(handle);
    return handle;
}

bool clsArchivio::CreateTable(const clsTableInfo& info)
{
    SetModified();
    if (!info.IsStorable() || FindRowSet(info.Name)) return false;
    auto* rowSet = new clsRowSet(this, clsRowSet::kTable);
    if (AddNamedRowSet(info.Name, rowSet) < 0) {
        delete rowSet;
        return false;
    }
    return rowSet->ApplyTableInfo(info) != 0;
}

// ---- open row-set list ----

clsRowSet* clsArchivio::GetRowSet(int handle) const { return rowSets_.Get(handle); }

int clsArchivio::GetRowSetCount() const { return rowSets_.Count(); }

clsRowSet* clsArchivio::FindOpenRowSetById(int id) const
{
    if (id == 0) return nullptr;
    for (int i = 0; i < rowSets_.Count(); ++i) {
        clsRowSet* rowSet = rowSets_.Get(i);
        if (rowSet && rowSet->ObjectId == id) return rowSet;
    }
    return nullptr;
}

void clsArchivio::ForgetRowSet(clsRowSet* rowSet)
{
    if (destroying_ || !rowSet) return;
    const int handle = rowSet->GetHandle();
    for (int i = 0; i < users_.Count(); ++i) {
        clsUser* user = users_.Get(i);
        if (!user) continue;
        // One row set may stand under several names, so removal repeats until none is left.
        while (user->GetTables().RemoveValue(rowSet, true) >= 0) {
        }
        if (handle >= 0) user->RemoveHandle(handle);
        quilbase::clsPCollection<clsVariabili> scopes(0);
        user->ListVariables(scopes);
        for (int s = 0; s < scopes.Count(); ++s) {
            clsVariabili* scope = scopes.Get(s);
            if (scope && scope->GetRowSet() == static_cast<clsParserRowSet*>(rowSet)) scope->SetRowSet(nullptr, -1);
        }
    }
    const int slot = rowSets_.IndexOf(rowSet);
    if (slot >= 0) {
        // The row set is already being destroyed, so it is only taken out of the list; other slots
        // must keep their positions, which are live handles.
        rowSets_.Extract(slot, false);
        rowSets_.TrimTail();
    }
}

// ---- object ids, header values ----

bool clsArchivio::RaiseObjectId(uint32_t id)
{
    // With the counter at 1, an id of 500 read from a file makes NewObjectId give 501 next; a
    // lower or equal id changes nothing.
    if (id <= objectIdCounter_) return false;
    objectIdCounter_ = id;
    return true;
}

bool clsArchivio::RunsAlone() const
{
    // A count of 0 also fails: the caller must hold its own RunningStatement.
    if (statements_ != 1) return false;
    for (int i = 0; i < users_.Count(); ++i)
        if (const clsUser* user = users_.Get(i); user && (user->IsEvaluating() || user->GetRemoteEvaluation()))
            return false;
    return true;
}

void clsArchivio::CleanDeletedObjectsList()
{
    // The old list is destroyed, so references obtained from GetDeletedObjects before this call
    // are no longer valid.
    deletedObjects_ = std::make_unique<quilbase::clsTArray<uint32_t>>(kDeletedPageSize);
}

int clsArchivio::GetUserRelease(clsString& stamp) const
{
    // Both macros are fixed when this source is compiled, so rebuilding other sources alone leaves
    // the stamp unchanged.
    stamp = __DATE__ " " __TIME__;
    return userRelease_;
}

// ---- the evaluator's view ----


} // namespace ortanis
