// Reading the archive file (layout in ArchiveFile.h): header, table blocks and row updates, the
// recovery scan past damaged blocks, and the steps that bring files of older formats up to the
// current schema. Format differences inside a block are the block reader's (clsRowSetFile.cpp).
#include "ArchiveFile.h"
#include "clsArchivio.h"
#include "clsRow.h"
#include "clsRowSet.h"

#include "Baseutils.h"
#include "ReplacingFile.h"
#include "SaveFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

using quilbase::clsFile;

namespace ortanis {

using namespace archivefile;

namespace {

// Fields of very old files that the schema dropped long ago.
const char* const kLegacyFields[] = {"p_Controllo", "p_Proponi",  "p_Codice",   "p_Quantita",
                                     "p_Anarif",    "p_Prezzo",   "p_Italiano", "p_Inglese",
                                     "p_Francese",  "p_Tedesco",  "upsize_ts",  "HIDE_LEVEL"};
// The check field that files up to format 17 still carried.
constexpr const char* kLegacyCheckField = "p_Verifica";

// Pixels at 96 per inch to tenths of a millimetre, truncated toward zero.
int PixelsToTenthsOfMm(int pixels)
{
    const int64_t tenths = static_cast<int64_t>(pixels) * 254 / 96;
    return static_cast<int>(std::clamp<int64_t>(tenths, INT_MIN, INT_MAX));
}

// The name with each NUL or refused byte made "_", fallback for an empty one, and "_2", "_3" ...
// added for as long as taken says another table or field has it.
template <typename Taken>
clsString CarriedName(const clsString& name, const char* refused, const clsString& fallback, Taken taken)
{
    std::string bytes(name.c_str(), static_cast<size_t>(name.Length()));
    for (char& c : bytes)
        if (c == '\0' || std::strchr(refused, c)) c = '_';
    const clsString base = bytes.empty() ? fallback : clsString(bytes.c_str());
    clsString carried = base;
    for (int n = 2; taken(carried); ++n) carried = base + "_" + clsString().SetInt(n);
    return carried;
}

// A field name the writer refuses (empty, holding NUL or ",") becomes one it takes; true when one did.
bool CarryFieldNames(clsTableInfo& info)
{
    std::vector<clsString> names;
    bool changed = false;
    for (int f = 0; f < info.GetFieldCount(); ++f) names.push_back(info.GetFieldName(f));
    for (size_t f = 0; f < names.size(); ++f) {
        if (clsTableInfo::IsCarriedName(names[f])) continue;
        const auto taken = [&](const clsString& name) {
            for (const clsString& other : names)
                if (other.CompareNoCase(name) == 0) return true;
            return false;
        };
        names[f] = CarriedName(names[f], ",", "Field" + clsString().SetInt(static_cast<int>(f) + 1), taken);
        changed = true;
    }
    if (!changed) return false;
    clsString text;
    for (size_t f = 0; f < names.size(); ++f) text += (f > 0 ? "," : "") + names[f];
    info.SetFieldsText(text);
    return true;
}

} // namespace

int clsArchivio::LoadArchiveFile(const clsString& path) { return LoadArchive(path, clsLoadArchive()); }

int clsArchivio::LoadArchive(const clsString& path, const clsLoadArchive& options)
{
    Clear();
    // An archive that reads no header is new: it is made in the current format.
    ortanisRelease_ = kOrtanisRelease;
    if (path.IsEmpty()) return FinishLoad(path, options);
    blobFolder_ = options.BlobFolder;
    CleanDeletedObjectsList();
    key_ = options.Key;
    useSystemTrash_ = options.UseSystemTrash;
    fileName_.Clear();
    damagedCopy_.Clear();
    damagedCopyError_ = 0;
    unkeptFile_.clear();

    if (!file_.Open(path, "rb")) {
        // A path that names nothing is a new archive; a file that is there but cannot be read is a failure.
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) return 0;
        return FinishLoad(path, options);
    }
    if (file_.ReadVarInt() != kFileMagic) {
        file_.Close();
        return 7;
    }

    int version = 0;
    try {
        version = static_cast<int>(file_.ReadVarInt());
        if (version > kOrtanisRelease) quilbase::ThrowRuntimeError("Needs new Ortanis engine!");
    } catch (const std::exception&) {
        file_.Close();
        corrupted_ = true;
        return 0;
    }
    ortanisRelease_ = version;
    clsFile::LegacyDates = version < 26;

    const bool read = ReadTables(version, options);
    fileIdLimit_ = objectIdCounter_;
    file_.Close();
    if (!read) {
        corrupted_ = true;
        return 0;
    }
    // Reading is no change; what the preparation makes is.
    modified_ = false;
    const bool damaged = corrupted_;
    const int result = FinishLoad(path, options);
    corrupted_ = corrupted_ || damaged;
    if (result == 1 && corrupted_ && options.KeepDamaged) KeepDamagedFile(path);
    // What a killed save left beside the file goes once the file has proved readable.
    if (result == 1) savefiles::RemoveLeftovers(quilbase::ReplacedPath(path.c_str()));
    return result;
}

void clsArchivio::KeepDamagedFile(const clsString& path)
{
    // What the next save would replace is what was read.
    const std::string found = quilbase::ReplacedPath(path.c_str());
    int error = 0;
    const std::string copy = savefiles::KeepDamaged(found, error);
    damagedCopy_ = clsString(copy.c_str());
    if (!copy.empty()) return;
    damagedCopyError_ = error != 0 ? error : EIO;
    unkeptFile_ = found;
}

bool clsArchivio::ReadTables(int version, const clsLoadArchive& options)
{
    bool damaged = false;
    try {
        userRelease_ = static_cast<int>(file_.ReadVarInt());
        incrementalRelease_ = static_cast<int>(file_.ReadVarInt());
        archiveId_ = file_.ReadVarInt();
        archiveIdText_.SetHex(archiveId_, false, 8);
        const uint32_t deleted = file_.ReadVarInt();
        const int64_t left = file_.BytesLeft(deleted);
        if (left >= 0 && static_cast<int64_t>(deleted) > left) quilbase::ThrowRuntimeError("damaged header");
        for (uint32_t i = 0; i < deleted; ++i) {
            const uint32_t id = file_.ReadVarInt();
            if (id != 0xFFFFFFFFu) deletedObjects_->Append(id);
        }
        if (version < 10) file_.ReadVarInt();
        const uint32_t tableCount = file_.ReadVarInt();
        keyed_ = file_.ReadVarInt() != 0 ? 1 : 0;
        if (!keyed_) key_ = 0;
        const uint64_t key = WideKey(key_);

        bool ended = false;
        for (uint32_t i = 0; i < tableCount && !ended; ++i) {
            std::unique_ptr<clsRowSet> table(new (std::nothrow) clsRowSet(this, clsRowSet::kTable));
            if (!table) quilbase::ThrowRuntimeError("Allocation error loading archive!");
            const uint32_t result = table->LoadTable(file_, key, version, options.Recover);
            if (result == kTableStart) {
                // A name no save could write again is damage: the table keeps one the file carries.
                if (RecoverNames(*table)) damaged = true;
                DropLegacyFields(*table, version);
                bool drop = false;
                if (options.TableFilter) options.TableFilter(table.get(), drop, options.FilterData);
                if (drop) continue;
                const clsString name = table->GetName();
                if (AddNamedRowSet(name, table.get()) < 0) quilbase::ThrowRuntimeError("Allocation error loading archive!");
                table.release();
            } else if (result == kFileEnd) {
                ended = true;
            } else if (result == kTableEnd || result == kTableSkipped) {
                // A block the recovery scan stepped over is lost: the archive is not whole.
                if (table->IsBad()) damaged = true;
            } else {
                return false;
            }
        }
        if (!ended && file_.ReadVarInt() != kFileEnd) damaged = true;
        // Row-update blocks follow until the file ends; anything else behind them is damage.
        while (!damaged && file_.BytesLeft() > 0)
            if (!ReadRowUpdates()) damaged = true;
    } catch (const std::exception&) {
        // The tables read so far stay; the file just ends early.
        damaged = true;
    }
    corrupted_ = damaged;
    return true;
}

bool clsArchivio::RecoverNames(clsRowSet& table)
{
    const bool fields = CarryFieldNames(table.GetTableInfo());
    const clsString name = table.GetName();
    if (!name.IsEmpty() && !clsTableInfo::HoldsNul(name)) return fields;
    const auto taken = [this](const clsString& other) { return FindRowSet(other) != nullptr; };
    table.SetName(CarriedName(name, "", "Recovered", taken));
    return true;
}

void clsArchivio::DropLegacyFields(clsRowSet& table, int version)
{
    if (version < 14)
        for (const char* name : kLegacyFields) table.RemoveField(name);
    if (version <= 17) table.RemoveField(kLegacyCheckField);
    if (table.GetName().CompareNoCase("ZSYST_STYLES") == 0 && table.GetFieldIndex("DrawFormula") < 0)
        table.AddField("DrawFormula", 'T', clsString(), false);
}

int clsArchivio::FinishLoad(const clsString& path, const clsLoadArchive& options)
{
    try {
        LoadOptions();
        fileName_ = path;
        if (options.CreateSystemTables) CreateSystemTables();
        UpgradeFormat(ortanisRelease_);
        const clsString code = GetOption("ARRAY_SEPARATOR");
        const int64_t separator = code.IsEmpty() ? '\n' : code.ToInt64(0);
        arraySeparator_ = clsString();
        arraySeparator_.AppendChar(static_cast<char>(separator));
        if (arraySeparator_[0] == '\0') arraySeparator_ = "\n";
        LoadSubstitutions();
        LoadVariables();
        LinkODBC();
    } catch (const std::exception&) {
        corrupted_ = true;
        return 0;
    }
    return 1;
}

void clsArchivio::UpgradeFormat(int version)
{
    if (version < 13) AddField("ZSYSFOLDERS", "Type", 'L', "0", false);
    if (version < 14) AddField("ZSYSFOLDERS", "Type", 'L', "0", false);
    if (version < 20) {
        AddField("ZSYSUSERS", "idUser", 'L', "0", false);
        clsTableInfo info;
        if (GetTableInfo("ZSYSUSERS", info)) {
            info.AutoIncIndex = info.GetFieldIndex("idUser");
            info.AutoIncValue = info.RowCount;
            SetTableInfo(info);
        }
    }
    if (version < 21) AddField("ZSYSBLOBS", "FileName", 'T', clsString(), false);
    if (version < 22) AddField("ZSYSMAILS", "Extra", 'T', clsString(), false);
    if (version < 23) {
        // The blob tables changed shape: the old ones go (to the trash when it is in use).
        RemoveTable("ZSYSBLOBS", false);
        RemoveTable("ZSYSMAILATT", false);
        CreateSystemTables();
    }
    if (version < 24) AddField("ZSYSBLOBS", "CryptCode", 'L', clsString(), false);
    if (version < 25) {
        // Folder code 6 became the trash's.
        RenumberTrashFolder();
        AddFolder("ZSYSTRASH", 6, 4);
    }
    if (version < 28) AddField("ZSYSODBC", "Server", 'T', clsString(), false);
    if (version < 30) AddField("ZSYSBLOBS", "BlobID", 'U', clsString(), false);
    if (version <= 31 && GetOption("UNITS").IsEmpty()) {
        // Sheet sizes were pixels at 96 per inch; they are tenths of a millimetre now.
        SetOption("UNITS", "dmm", false);
        if (clsRowSet* sheets = FindRowSet("ZSYST_SHEETS")) {
            for (const char* field : {"ColumnWidths", "RowHeights"}) {
                const int column = sheets->GetFieldIndex(field);
                if (column < 0) continue;
                for (int r = 0; r < sheets->GetRowCount(); ++r) {
                    clsRow* row = sheets->GetRow(r);
                    const int count = row ? row->GetFieldArrayCount(column) : 0;
                    for (int e = 0; e < count; ++e) row->SetInt(column, PixelsToTenthsOfMm(row->GetInt(column, e)), e);
                }
            }
        }
    }
    if (version < 33) AddField("ZSYSCELLEMODULO", "Sfondo", 'T', clsString(), false);
    if (version < 34) AddField("ZSYSCELLEMODULO", "Pagina", 'L', clsString(), false);
    if (version <= 34) {
        AddField("ZSYSCELLEMODULO", "Sfondo", 'T', clsString(), false);
        AddField("ZSYSCELLEMODULO", "Pagina", 'L', clsString(), false);
    }
    if (version < 35) AddField("ZSYSCELLEMODULO", "Flags", 'L', clsString(), false);
    if (version < 36) CreateSystemTable("ZSYSFILES");
    if (version < 37) {
        AddField("ZSYSCELLEMODULO", "Flags", 'L', clsString(), false);
        AddField("ZSYSCELLEMODULO", "Pagina", 'L', clsString(), false);
    }
}

bool clsArchivio::ReadRowUpdates()
{
    if (file_.GetChar() != ruBlockStart) return false;
    const uint64_t key = WideKey(key_);
    int next = file_.GetChar();
    while (next == ruTable) {
        const int id = static_cast<int>(file_.ReadVarInt());
        if (clsRowSet* table = FindOpenRowSetById(id)) {
            if (!table->ReadRowUpdates(file_, key)) return false;
        }
        next = file_.GetChar();
    }
    return next == ruBlockEnd;
}

} // namespace ortanis
