// Reading the archive file (layout in ArchiveFile.h): header, table blocks and row updates.
//
// This reads files of the current format as they are written. Still to come with the loader of
// older formats: the recovery scan past damaged blocks, the legacy fields removed from older
// tables, the schema upgrades, and the preparation that follows the reading (options, system
// tables, array separator, substitutions, variables and ODBC links).
#include "ArchiveFile.h"
#include "clsArchivio.h"
#include "clsRowSet.h"

#include "Baseutils.h"

#include <exception>
#include <memory>
#include <new>
#include <sys/stat.h>

using quilbase::clsFile;

namespace ortanis {

using namespace archivefile;

int clsArchivio::LoadArchiveFile(const clsString& path) { return LoadArchive(path, clsLoadArchive()); }

int clsArchivio::LoadArchive(const clsString& path, const clsLoadArchive& options)
{
    Clear();
    if (path.IsEmpty()) return 1;
    blobFolder_ = options.BlobFolder;
    CleanDeletedObjectsList();
    key_ = options.Key;
    useSystemTrash_ = options.UseSystemTrash;
    fileName_.Clear();

    if (!file_.Open(path, "rb")) {
        // A path that names nothing is a new archive; a file that is there but cannot be read is a failure.
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) return 0;
        fileName_ = path;
        modified_ = false;
        FinishLoad(options);
        return 1;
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

    int result = 1;
    bool damaged = false;
    try {
        userRelease_ = static_cast<int>(file_.ReadVarInt());
        incrementalRelease_ = static_cast<int>(file_.ReadVarInt());
        archiveId_ = file_.ReadVarInt();
        archiveIdText_.SetHex(archiveId_, false, 8);
        const uint32_t deleted = file_.ReadVarInt();
        const int64_t left = file_.BytesLeft();
        if (left >= 0 && static_cast<int64_t>(deleted) > left) quilbase::ThrowRuntimeError("damaged header");
        for (uint32_t i = 0; i < deleted; ++i) {
            const uint32_t id = file_.ReadVarInt();
            if (id != 0xFFFFFFFFu) deletedObjects_->Append(id);
        }
        if (version < 10) file_.ReadVarInt();
        InitUsers();
        const uint32_t tableCount = file_.ReadVarInt();
        keyed_ = file_.ReadVarInt() != 0 ? 1 : 0;
        if (!keyed_) key_ = 0;
        const uint64_t key = WideKey(key_);

        bool ended = false;
        for (uint32_t i = 0; i < tableCount && !ended && result == 1; ++i) {
            std::unique_ptr<clsRowSet> table(new (std::nothrow) clsRowSet(this, clsRowSet::kTable));
            if (!table) quilbase::ThrowRuntimeError("Allocation error loading archive!");
            const uint32_t read = table->ReadTable(file_, key, version);
            if (read == kTableStart) {
                const clsString name = table->GetName();
                if (name.IsEmpty()) {
                    result = 0;
                    break;
                }
                bool drop = false;
                if (options.TableFilter) options.TableFilter(table.get(), drop, options.FilterData);
                if (drop) continue;
                if (AddNamedRowSet(name, table.get()) < 0) quilbase::ThrowRuntimeError("Allocation error loading archive!");
                table.release();
            } else if (read == kFileEnd) {
                ended = true;
            } else if (read != kTableEnd && read != kTableSkipped) {
                result = 0;
            }
        }
        if (result == 1 && !ended && file_.ReadVarInt() != kFileEnd) damaged = true;
        // Row-update blocks follow until the file ends; anything else behind them is damage.
        while (result == 1 && !damaged && file_.BytesLeft() > 0)
            if (!ReadRowUpdates()) damaged = true;
    } catch (const std::exception&) {
        // The tables read so far stay; the file just ends early.
        damaged = true;
    }
    file_.Close();
    if (result == 0) {
        corrupted_ = true;
        return 0;
    }
    fileName_ = path;
    modified_ = false;
    corrupted_ = damaged;
    FinishLoad(options);
    return 1;
}

void clsArchivio::FinishLoad(const clsLoadArchive& options)
{
    LoadOptions();
    if (options.CreateSystemTables) CreateSystemTables();
    LoadSubstitutions();
    LoadVariables();
    LinkODBC();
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
