// The system tables every archive carries, the folder tree in ZSYSFOLDERS, table removal with
// its trash folder, the options, constants, variables and substitutions of the users, and the
// query log.
#include "clsArchivio.h"
#include "clsRowSet.h"
#include "clsUser.h"
#include "clsVariabili.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ortanis {

namespace {

// types holds one letter for each name in fields, in the same order, so a new field needs its
// letter at the same place. The two lower-case letters of ZSYST_SHEETS belong to the array fields
// ColumnWidths and RowHeights. keys and order are lists of names from fields.
struct SystemTable {
    const char* name;
    const char* fields;
    const char* types;
    const char* keys;
    const char* order;
    int folder;
    int autoInc;
    const char* linked;
};

// Each entry pairs a stored number with the text for it. The numbers of Align must stay in step
// with the cases in SqlGetSheetFontStyles, where 1 is left, 2 is centre and 3 is right.
const char* const kStylesLinks =
    "Align=|'0':'predefined'|'1':'left'|'2':'center'|'3':'right',Bold=|'0':'normal'|'1':'bold',"
    "Italic=|'0':'normal'|'1':'italic',Strikethrough=|'0':'normal'|'1':'strikethrough',"
    "Underline=|'0':'normal'|'1':'underline'";
const char* const kCellsLinks =
    "idSheet=ZSYST_SHEETS.idSheet:Name,idStyle=ZSYST_STYLES.idStyle:Name,"
    "Protection=|'0':'locked'|'1':'unlocked'|'2':'hidden',"
    "Type=|'0':'text'|'1':'currency'|'2':'date'|'3':'decimal'|'4':'integer'";
const char* const kModuleLinks = "idModulo=Moduli.idModulo:Nome";

// Tables are created in the order of this list. The folder numbers are the codes that
// FillSystemTable gives out: 4 is System and 3 is Application. CountContent and CreateSystemTable
// look names up here too, so a table added to the list is at once left out of the content count
// and can be created by name.
const SystemTable kSystemTables[] = {
    {"ZSYSOPTIONS", "Name,Value", "TT", "Name", "Name", 4, -1, nullptr},
    {"ZSYSFOLDERS", "Code,Name,Parent,Type", "LTLL", "Parent,Code", "Parent,Code", 4, 0, nullptr},
    {"ZSYSKOLVENU", "Table,Fields,KeyField,DescField", "TTTT", "Table", "Table", 4, -1, nullptr},
    {"ZSYSSUBSTS", "Order,Macro,Value", "LTT", "Macro", "Order,Macro", 4, -1, nullptr},
    {"ZSYSRULES", "idRule,Name,Entry,Text", "LTTT", "idRule", "Name,Entry", 4, 0, nullptr},
    {"ZSYSPARS", "idPar,Key,Order,Name,Values,Note", "LTLTTT", "idPar", "Key,Order,Name", 4, 0, nullptr},
    {"ZSYSVARS", "Name,Value", "TT", "Name", "Name", 4, 0, nullptr},
    {"ZSYSUPDATES", "Batch,Table,Expression,ExpField,CopyField", "TTTTT", "Batch,Table", "Batch,Table", 4, -1,
     nullptr},
    {"ZSYSODBC", "idODBC,Name,Driver,Server,Options,DSN,User,Password,Database,Status", "LTTTTTTTTL", "idODBC",
     "Name", 4, 0, nullptr},
    {"ZSYSBLOBS", "idBlob,Type,FileName,CryptCode,BlobID", "LLTLU", "idBlob", "idBlob", 4, 0, nullptr},
    {"ZSYSMAILS", "idMail,idUser,Type,Date,To,CC,CCN,Subject,Text,Extra", "LLLDTTTTTT", "idMail", "idMail", 4, 0,
     nullptr},
    {"ZSYSMAILATT", "idMailAtt,idMail,idBlob", "LLL", "idMailAtt", "idMailAtt", 4, 0, nullptr},
    {"ZSYST_STYLES",
     "idStyle,Name,Font,Size,Color,BackColor,Bold,Italic,Strikethrough,Underline,Margins,Align,DrawFormula",
     "LTTFLLLLLLLLT", "idStyle", "Name", 4, 0, kStylesLinks},
    {"ZSYST_SHEETS", "idSheet,idStyle,Name,Code,Order,ColumnWidths,RowHeights", "LLTTLll", "idSheet", "Order,Name", 4,
     0, "idStyle=ZSYST_STYLES.idStyle:Name"},
    {"ZSYST_CELLS",
     "idCell,idSheet,Row,Column,Protection,Type,Format,idStyle,Formula,Value,Validation,Reference,Error,Width,Height",
     "LLLLLLLTTTTTTLL", "idCell", "idSheet,Row,Column", 4, 0, kCellsLinks},
    {"ZSYSMODULI", "idModulo,idSubKey,Nome,Note,Configurazione,Sistema,Sql,Rotture,Titolo", "LLTTTLTTT", "idModulo",
     "Nome", 3, 0, nullptr},
    {"ZSYSCELLEMODULO", "idCellaModulo,idModulo,X,Y,W,H,Stile,Ordine,Testo,Caratteri,Sfondo,Pagina,Flags",
     "LLLLLLTLTLTLL", "idCellaModulo", "idModulo,Ordine,Y,X,idCellaModulo", 4, 0, kModuleLinks},
    {"ZSYSPAGINEMODULO", "idPaginaModulo,idModulo,Pagina,W,H,DX,DY,Rotazione", "LLLLLLLF", "idPaginaModulo",
     "idModulo,Pagina", 4, 0, kModuleLinks},
    {"ZSYSFILES", "idFile,Key,Name,Source,Data,Size,UserId,Note", "LTTTTLLT", "idFile", "Key,Name", 4, 0, nullptr},
};

// A name in apostrophes for an SQL text, an apostrophe inside doubled.
clsString Quoted(const clsString& text)
{
    // The name L'Aquila becomes 'L''Aquila'. With a single apostrophe inside, the SQL text would
    // end after the L.
    clsString quoted = text;
    quoted.Replace("'", "''");
    return clsString("'") + quoted + "'";
}

// Longer than any sane folder tree: a damaged tree whose parents form a cycle still ends.
constexpr int kFolderDepthLimit = 1000;

} // namespace

// ---- system tables ----

namespace {

bool MakeSystemTable(clsArchivio& archive, const SystemTable& t)
{
    // A table that exists is left as it is, and false tells the caller not to fill it. This lets
    // CreateSystemTables run on an archive that has some of the tables and add just the missing
    // ones.
    if (archive.FindRowSet(t.name)) return false;
    const clsTableInfo info(nullptr, t.name, t.fields, t.types, t.keys, t.order, clsString(), 0, nullptr, t.folder,
                            t.autoInc, 0, 0, nullptr, clsString(), 0, nullptr, t.linked);
    return archive.CreateTable(info);
}

// Only the options and the folders start with rows. Both callers come here just for a table they
// have made, so the default rows are not added a second time.
void FillSystemTable(clsArchivio& archive, const SystemTable& t)
{
    const clsString name(t.name);
    if (name.CompareNoCase("ZSYSOPTIONS") == 0) {
        archive.AddRecord(name, "Name,Value", "'BACKUP_ON_SAVING', 'true'");
    } else if (name.CompareNoCase("ZSYSFOLDERS") == 0) {
        // A parent is given by its code, so the tree is Tables (1) with User, Application and
        // System below it, and ZSYSCOPY and ZSYSTRASH below System. Codes 4 and 6 are also written
        // as plain numbers in kSystemTables, RemoveTable and RenumberTrashFolder, so they cannot
        // be changed here alone.
        archive.AddFolder("Tables", 1, 0);
        archive.AddFolder("User", 2, 1);
        archive.AddFolder("Application", 3, 1);
        archive.AddFolder("System", 4, 1);
        archive.AddFolder("ZSYSCOPY", 5, 4);
        archive.AddFolder("ZSYSTRASH", 6, 4);
    }
}

} // namespace

int clsArchivio::CreateSystemTables()
{
    SetModified();
    // Every table first and the default rows after, whose cursors and rows take object ids too:
    // the tables take consecutive ids.
    std::vector<const SystemTable*> made;
    for (const SystemTable& t : kSystemTables)
        if (MakeSystemTable(*this, t)) made.push_back(&t);
    for (const SystemTable* t : made) FillSystemTable(*this, *t);
    // Tables that were there before do not count, so 0 means that nothing was missing.
    return static_cast<int>(made.size());
}

// Counts what users have stored, leaving out the system tables. Both numbers are set before the
// first return, so an archive without a main user reports 0 and 0.
void clsArchivio::CountContent(int& tables, int64_t& rows) const
{
    tables = 0;
    rows = 0;
    if (!mainUser_) return;
    const clsUser::TableIndex& index = mainUser_->GetTables();
    for (int i = 0; i < index.Count(); ++i) {
        const clsRowSet* table = index.GetValue(i);
        if (!table || table->GetKind() != clsRowSet::kTable) continue;
        const clsString name = table->GetName();
        // The comparison is by whole name. A system table that RemoveTable moved to the trash has
        // a new name, so it counts as an ordinary table.
        if (std::any_of(std::begin(kSystemTables), std::end(kSystemTables),
                        [&](const SystemTable& t) { return name.CompareNoCase(t.name) == 0; }))
            continue;
        ++tables;
        rows += table->GetRowCount();
    }
}

// False stands for two cases: the name is not in kSystemTables, or the table exists already.
bool clsArchivio::CreateSystemTable(const clsString& name)
{
    SetModified();
    for (const SystemTable& t : kSystemTables) {
        if (name.CompareNoCase(t.name) != 0) continue;
        if (!MakeSystemTable(*this, t)) return false;
        FillSystemTable(*this, t);
        return true;
    }
    return false;
}

// ---- folders ----

int clsArchivio::GetFolderId(const clsString& name)
{
    // Callers take a result of 0 or less as an unknown folder, so real folders need codes from 1
    // on.
    return QueryInt(clsString("select Code from ZSYSFOLDERS where Name=") + Quoted(name), 0, false);
}

namespace {

// The code AddFolder gives for the code asked.
int64_t GivenFolderCode(clsArchivio& archive, int code)
{
    if (code >= 0) return code;
    // A negative code asks for the next free one, found by reading the highest code first: after
    // the six default folders that is 7. The sum is made in 64 bits, because adding 1 to the
    // largest int would overflow.
    return int64_t{archive.QueryInt("select Code from ZSYSFOLDERS order by Code desc", 0, false)} + 1;
}

} // namespace

// Lets a caller ask beforehand what AddFolder would decide, using the same calculation and the
// same limit.
bool clsArchivio::FolderCodeFits(int code) { return GivenFolderCode(*this, code) < INT32_MAX; }

int clsArchivio::AddFolder(const clsString& name, int code, int parent)
{
    const int64_t given = GivenFolderCode(*this, code);
    // The check comes before SetModified, so a refused folder leaves the archive unmarked.
    // INT32_MAX itself is refused as well.
    if (given >= INT32_MAX) return -1;
    SetModified();
    code = static_cast<int>(given);
    // The values must follow the field list given to AddRecord below: Name, Code, Parent. Only the
    // name is text and needs quoting.
    clsString values = Quoted(name);
    values += ",";
    values = values + code;
    values += ",";
    values = values + parent;
    return AddRecord("ZSYSFOLDERS", "Name,Code,Parent", values) ? code : -1;
}

// Climbs from b through its parents until it meets a. Folder 6 lies within folder 1 because the
// climb goes 6, 4, 1. A folder also lies within itself.
bool clsArchivio::IsFolderWithin(int a, int b)
{
    for (int steps = 0; b != 0 && steps < kFolderDepthLimit; ++steps) {
        if (a == b) return true;
        b = QueryInt(clsString("select Parent from ZSYSFOLDERS where Code=") + b, 0, false);
    }
    // Reached when b has become 0, above the top folders, or when the step limit ran out. In the
    // first case the answer is true only if a is 0 as well.
    return a == b;
}

bool clsArchivio::FoldersContains(const clsString& folders, const clsString& table)
{
    clsRowSet* rowSet = FindRowSet(table);
    if (!rowSet) return false;
    const quilbase::clsCStrings names(folders, ',');
    for (int i = 0; i < names.Count(); ++i) {
        const clsString* name = names.Get(i);
        if (!name) continue;
        // The list holds folder names, while tables store codes, so each name is looked up. A
        // folder includes the ones below it, as IsInFolder climbs from the table's own folder.
        const int code = GetFolderId(*name);
        if (code > 0) return rowSet->IsInFolder(code);
    }
    return false;
}

bool clsArchivio::MoveTable(const clsString& table, const clsString& folder)
{
    const int code = GetFolderId(folder);
    clsRowSet* rowSet = FindRowSet(table);
    if (code <= 0 || !rowSet) return false;
    // The description is copied, changed and applied as a whole, so everything but the folder
    // stays as it was.
    clsTableInfo info(rowSet->GetTableInfo());
    info.Folder = code;
    rowSet->ApplyTableInfo(info);
    return true;
}

int clsArchivio::MoveTables(const clsString& from, const clsString& to)
{
    const int source = GetFolderId(from);
    const int target = GetFolderId(to);
    // An unknown name would leave tables in a folder that does not exist.
    if (!mainUser_ || source <= 0 || target <= 0) return 0;
    int moved = 0;
    auto& tables = mainUser_->GetTables();
    for (int i = 0; i < tables.Count(); ++i) {
        clsRowSet* rowSet = tables.GetValue(i);
        // Only tables directly in the source folder move; those in folders below it stay where
        // they are.
        if (!rowSet || rowSet->GetFolder() != source) continue;
        clsTableInfo info(rowSet->GetTableInfo());
        info.Folder = target;
        rowSet->ApplyTableInfo(info);
        ++moved;
    }
    return moved;
}

clsString clsArchivio::GetTableFolderPath(const clsString& table)
{
    clsString path;
    clsRowSet* rowSet = FindRowSet(table);
    if (!rowSet) return path;
    int b = rowSet->GetFolder();
    // One cursor serves all levels: it is read from the start again for each parent, and closed
    // once after the loop.
    const int h = SqlQuery("select * from ZSYSFOLDERS", omQuery, clsString());
    if (h < 0) return path;
    for (int steps = 0; b > 0 && steps < kFolderDepthLimit; ++steps) {
        int found = -1;
        for (int r = SqlFirst(h); r >= 0; r = SqlNext(h)) {
            if (SqlGetIntFieldByName(h, "Code", 0) == b) {
                found = r;
                break;
            }
        }
        // A code without a folder row ends the climb, and the part of the path found so far is
        // returned.
        if (found < 0) break;
        const clsString name = SqlGetTextFieldByName(h, "Name", 0);
        // The climb goes from the inside out, so each name is put in front. A table in folder 4
        // gives "System" first and then "Tables.System".
        path = path.IsEmpty() ? name : name + "." + path;
        // This reads the row on which the inner loop stopped, so it has to happen before SqlFirst
        // moves the cursor for the next level.
        b = SqlGetIntFieldByName(h, "Parent", 0);
    }
    SqlClose(h);
    return path;
}

// A removal has two stages: the first moves the table to the trash folder under a new name, and
// removing it again from there deletes it. With the system trash switched off it is deleted at
// once. The result is 1 on every path, also when no such table exists.
int clsArchivio::RemoveTable(const clsString& table, bool currentUserOnly)
{
    SetModified();
    if (!currentUser_) return 1;
    // The current user's own tables come first, so one of them hides a main user's table of the
    // same name. With currentUserOnly the main user's tables are not looked at.
    clsRowSet* rowSet = currentUser_->GetTables().GetValueOf(&table);
    if (!rowSet && !currentUserOnly && mainUser_ && mainUser_ != currentUser_)
        rowSet = mainUser_->GetTables().GetValueOf(&table);
    if (!rowSet) return 1;
    // This is a reference into the row set. It must not be used after the delete below, which is
    // why the object id is recorded before that.
    const clsTableInfo& info = rowSet->GetTableInfo();
    if (!info.UserTable) deletedObjects_->Append(static_cast<uint32_t>(rowSet->ObjectId));
    if (info.Folder == 6 || !useSystemTrash_) {
        // Its destructor takes it out of the open list and of every table index.
        const int slot = rowSets_.IndexOf(rowSet);
        if (slot >= 0) rowSets_.Extract(slot, false);
        delete rowSet;
        rowSets_.TrimTail();
        return 1;
    }
    // A copy is needed, as the description inside the row set cannot be changed through the const
    // reference.
    clsTableInfo moved(info);
    moved.Folder = 6;
    rowSet->ApplyTableInfo(moved);
    // A new object id ends the name, as in Orders_DELETED_512, so several removed tables that had
    // the same name can lie in the trash together. The old name becomes free for a new table.
    clsString newName = rowSet->GetName() + "_DELETED_";
    newName = newName + static_cast<int>(NewObjectId());
    RenameTable(rowSet->GetName(), newName);
    return 1;
}

bool clsArchivio::RemoveTableById(int id)
{
    if (!mainUser_) return false;
    auto& tables = mainUser_->GetTables();
    for (int i = 0; i < tables.Count(); ++i) {
        clsRowSet* rowSet = tables.GetValue(i);
        if (rowSet && rowSet->ObjectId == id) {
            // The removal may change the index this loop walks through, so the method returns
            // right after it.
            RemoveTable(rowSet->GetName(), false);
            return true;
        }
    }
    return false;
}

// Gives the trash a code above every folder that holds a table: if the highest is 9, tables in
// folder 6 move to 10, and the folder's row follows. False means that there was no table to take a
// code from.
bool clsArchivio::RenumberTrashFolder()
{
    int m = 0;
    bool any = false;
    for (int i = 0; i < rowSets_.Count(); ++i) {
        clsRowSet* rowSet = rowSets_.Get(i);
        if (!rowSet) continue;
        // The first row set always sets m, whatever its folder is; later ones only raise it.
        if (!any || rowSet->GetFolder() > m) m = rowSet->GetFolder();
        any = true;
    }
    if (!any) return false;
    ++m;
    for (int i = 0; i < rowSets_.Count(); ++i) {
        clsRowSet* rowSet = rowSets_.Get(i);
        if (!rowSet || rowSet->GetFolder() != 6) continue;
        clsTableInfo info(rowSet->GetTableInfo());
        info.Folder = m;
        rowSet->ApplyTableInfo(info);
    }
    const int h = SqlQuery("select * from ZSYSFOLDERS", omQuery, clsString());
    if (h >= 0) {
        for (int r = SqlFirst(h); r >= 0; r = SqlNext(h)) {
            if (SqlGetIntFieldByName(h, "Code", 0) == 6) SqlSetIntFieldByName(h, "Code", m, 0);
            // Folders below the trash are attached by its code, so their Parent has to change
            // along with it, or they would lose their place in the tree.
            if (SqlGetIntFieldByName(h, "Parent", 0) == 6) SqlSetIntFieldByName(h, "Parent", m, 0);
        }
        SqlClose(h);
    }
    return true;
}

// ---- options ----

clsString clsArchivio::GetOption(const clsString& name)
{
    if (!mainUser_ || !currentUser_) return clsString();
    // The search goes from the nearest place to the furthest: the current user's list, the main
    // user's list, then the table. An option set by one user therefore overrides the shared one.
    // An empty result stands for a missing option as well as for an empty one.
    if (const clsString* value = currentUser_->OptionList().GetValueOf(&name)) return *value;
    if (const clsString* value = mainUser_->OptionList().GetValueOf(&name)) return *value;
    clsRowSet* table = FindRowSet("ZSYSOPTIONS");
    if (!table) return clsString();
    const int row = FindOptionRow(name);
    if (row < 0) return clsString();
    table->SetCurrentRow(row);
    return table->GetTextFieldByName("Value", row, 0);
}

// The first row with the name wins and letter case is ignored. Empty row slots are passed over,
// and -1 means not found.
int clsArchivio::FindOptionRow(const clsString& name)
{
    clsRowSet* table = FindRowSet("ZSYSOPTIONS");
    if (!table) return -1;
    for (int r = 0; r < table->GetRowCount(); ++r) {
        if (!table->GetRow(r)) continue;
        if (table->GetTextFieldByName("Name", r, 0).CompareNoCase(name) == 0) return r;
    }
    return -1;
}

void clsArchivio::SetOption(const clsString& name, const clsString& value, bool cacheOnly)
{
    // The user's list is updated first, and GetOption looks there first, so the new value holds at
    // once. With cacheOnly it goes no further: the table and the modified mark stay as they are.
    if (currentUser_) currentUser_->SetOption(name, value);
    if (cacheOnly) return;
    clsRowSet* table = FindRowSet("ZSYSOPTIONS");
    if (!table) return;
    SetModified();
    int row = FindOptionRow(name);
    // An existing row is reused, so that setting an option again does not add a second row for its
    // name.
    if (row < 0) row = table->NewDataRow(false);
    if (row < 0) return;
    table->SetCurrentRow(row);
    table->SetTextFieldByName("Name", name, row, 0);
    table->SetTextFieldByName("Value", value, row, 0);
}

void clsArchivio::LoadOptions()
{
    if (!mainUser_) return;
    const int h = SqlQuery("select Value,Name from ZSYSOPTIONS", omQuery, clsString());
    if (h >= 0) {
        for (int r = SqlFirst(h); r >= 0; r = SqlNext(h)) {
            const clsString name = SqlGetTextFieldByName(h, "Name", 0);
            // A repeated name keeps its first row, as the table lookup does.
            if (!mainUser_->OptionList().GetValueOf(&name)) mainUser_->SetOption(name, SqlGetTextFieldByName(h, "Value", 0));
        }
        SqlClose(h);
    }
    // Defaults go into the main user's list and not through the archive's SetOption, so no row is
    // written to the table for them.
    if (GetOption("FT_FIELD").IsEmpty()) mainUser_->SetOption("FT_FIELD", "@0");
    if (GetOption("FT_FIELDS").IsEmpty()) mainUser_->SetOption("FT_FIELDS", "Valore,NuovoValore");
    mainUser_->OptionList().Sort();
}

// ---- constants, variables and substitutions ----

int clsArchivio::LoadConstants(clsParser& parser)
{
    parser.AddGlobalVariable("CR", "\r");
    parser.AddGlobalVariable("LF", "\n");
    parser.AddGlobalVariable("CRLF", "\r\n");
    parser.AddGlobalVariable("TAB", "\t");
    parser.AddGlobalVariable("NULL", "");
    // Read straight from the table: no cursor is opened while a parser is still being built.
    clsRowSet* vars = mainUser_ ? mainUser_->GetTables().GetValueOf("ZSYSVARS") : nullptr;
    // If the parser is a user with a ZSYSVARS table of its own, that table replaces the main
    // user's; the two are not merged.
    if (clsUser* user = dynamic_cast<clsUser*>(&parser)) {
        if (clsRowSet* own = user->GetTables().GetValueOf("ZSYSVARS")) vars = own;
    }
    if (!vars) return 1;
    quilbase::clsStrings rows;
    for (int r = 0; r < vars->GetRowCount(); ++r) {
        if (!vars->GetRow(r)) continue;
        // Columns are read by position, name in 0 and value in 1, which ties this code to the
        // field order of ZSYSVARS in kSystemTables. The list takes over the value; if it refuses
        // the pair, the value has no owner and is deleted here.
        auto* value = new clsString(vars->GetTextFieldByColumn(1, r, 0));
        const clsString name = vars->GetTextFieldByColumn(0, r, 0);
        if (rows.AddKeyValue(&name, value) < 0) delete value;
    }
    rows.Sort();
    for (int i = 0; i < rows.Count(); ++i) {
        const clsString* name = rows.GetKey(i);
        const clsString* value = rows.GetValue(i);
        if (name && value) parser.AddGlobalVariable(*name, *value);
    }
    return 1;
}

int clsArchivio::LoadVariables()
{
    if (!currentUser_) return 0;
    LoadConstants(*currentUser_);
    return 1;
}

int clsArchivio::LoadSubstitutions()
{
    if (!currentUser_) return 0;
    // Substitutions are handed to the user in the order given by the Order field, not in the order
    // they were stored.
    const int h = SqlQuery("select * from ZSYSSUBSTS order by Order", omQuery, clsString());
    if (h < 0) return 1;
    for (int r = SqlFirst(h); r >= 0; r = SqlNext(h))
        currentUser_->AddSubstitution(SqlGetTextFieldByName(h, "Macro", 0), SqlGetTextFieldByName(h, "Value", 0));
    SqlClose(h);
    return 1;
}

int clsArchivio::ListVariables(quilbase::clsPCollection<clsVariabili>& list) const
{
    if (!currentUser_) return 0;
    return currentUser_->ListVariables(list);
}

clsString clsArchivio::SolveText(const clsString& formula, bool substitute, bool pushState)
{
    // Without a current user there is no parser, and the result is empty text.
    if (!currentUser_) return clsString();
    return currentUser_->SolveText(formula, substitute, pushState);
}

// ---- query log ----

clsString clsArchivio::GetQueryLogPath()
{
    clsString folder;
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative path is ignored, because the log would then land wherever the program was
    // started. If neither variable gives an absolute path the result is empty, and LogQuery writes
    // no file.
    if (state && state[0] == '/') {
        folder = state;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return clsString();
        folder = clsString(home) + "/.local/state";
    }
    return folder + "/ortanis_log.txt";
}

void clsArchivio::LogQuery(const clsString& text)
{
    // Only while the debug switch is on: the log holds the archive's data in clear.
    if (debugLogLevel_ == 0) return;
    // One entry is dropped before one is added, so the list levels off at 101 entries.
    if (queryLog_.Count() > 100) queryLog_.RemoveAt(0, true);
    queryLog_.AddValue(text);
    const clsString path = GetQueryLogPath();
    if (path.IsEmpty()) return;
    // The state folder may not exist yet; it is the user's own, so 0700.
    const std::string full(path.c_str());
    // The path is absolute, so a slash is always found. Only the last folder is created and the
    // result of mkdir is not checked: if the folder exists that is fine, and if its parents are
    // missing the open below fails and nothing is written.
    const clsString folder(full.substr(0, full.rfind('/')).c_str());
    ::mkdir(folder.c_str(), 0700);
    // The file is emptied and written again from the list on each call, so it holds just the
    // latest entries. O_NOFOLLOW makes the open fail if the file name is a symbolic link, and
    // O_CLOEXEC keeps the descriptor from programs started later.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // A file left from before with wider rights is narrowed.
    ::fchmod(fd, 0600);
    // From here the stream owns the descriptor, and fclose closes both. Only if fdopen fails does
    // the descriptor have to be closed by hand.
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        return;
    }
    for (int i = 0; i < queryLog_.Count(); ++i) {
        // The length is passed along instead of relying on a closing zero, so a text with a zero
        // byte inside is written whole. An empty slot in the list becomes an empty line.
        if (const clsString* line = queryLog_.Get(i))
            std::fwrite(line->c_str(), 1, static_cast<size_t>(line->Length()), file);
        std::fwrite("\r\n", 1, 2, file);
    }
    std::fclose(file);
}

} // namespace ortanis

namespace ortanis {

bool clsRowSet::IsInFolder(int folder) const
{
    clsArchivio* archive = GetArchive();
    // The argument is the outer folder and the table's own folder is the inner one, so a table in
    // a folder below also counts. Without an archive there is no tree to climb, and only the same
    // code matches.
    return archive ? archive->IsFolderWithin(folder, info_.Folder) : folder == info_.Folder;
}

} // namespace ortanis
