// What the fuzz targets share: the input as a string, a scratch folder of the process for readers
// that take a file, and a small archive for the targets that run formulas, SQL and imports.
#pragma once

#include "clsArchivio.h"
#include "clsRowSet.h"
#include "clsString.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzing {

using ortanis::clsArchivio;
using ortanis::clsRowSet;
using ortanis::clsTableInfo;
using quilbase::clsString;

inline clsString Bytes(const uint8_t* data, size_t size)
{
    clsString s;
    s.SetBytes(data, static_cast<int>(size));
    return s;
}

// The shared log writes to standard output; the fuzzer reports on standard error.
inline void SilenceStandardOutput()
{
    static const bool silenced = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)silenced;
}

inline std::string Text(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

// A folder of this process, removed at exit.
class ScratchFolder {
public:
    // In memory where the system offers it: a target writes and syncs files for every input.
    ScratchFolder()
        : path_((std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                            : std::filesystem::temp_directory_path()) /
                ("mibo-fuzz-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    clsString File(const char* name) const { return clsString((path_ / name).c_str()); }

    // Writes the bytes to the named file and gives its path.
    clsString Write(const char* name, const uint8_t* data, size_t size) const
    {
        std::ofstream(path_ / name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return File(name);
    }

    static const ScratchFolder& Instance()
    {
        static const ScratchFolder folder;
        return folder;
    }

private:
    std::filesystem::path path_;
};

inline clsTableInfo Table(const char* name, const char* fields, const char* types, int autoInc = -1)
{
    return clsTableInfo(nullptr, name, fields, types, nullptr, nullptr, clsString(), 0, nullptr, 1, autoInc, 0, 0,
                        nullptr, clsString(), 0);
}

// A null value leaves the field as the new row has it: the auto-increment key keeps its number.
inline void AddRow(clsRowSet* table, std::initializer_list<const char*> values)
{
    const int row = table->NewDataRow(false);
    int column = 0;
    for (const char* value : values) {
        if (value) table->SetTextFieldByColumn(column, value, row, 0);
        ++column;
    }
}

// Persone (auto-increment Id 1 to 3, text, double, int, date), Tab (a lookup table by X and Y,
// joined to Persone by X) and Tipi (one column of every field type, the arrays Al and At included).
inline void FillSmallArchive(clsArchivio& archive)
{
    archive.CreateTable(Table("Persone", "Id,Nome,Valore,Soglia,Nato", "LTFLD", 0));
    clsRowSet* persone = archive.FindRowSet("Persone");
    AddRow(persone, {nullptr, "Rossi", "10", "4", "1970-01-02"});
    AddRow(persone, {nullptr, "D'Angelo", "20.5", "12", "2001-12-31"});
    AddRow(persone, {nullptr, "Bianchi", "-3", "30", ""});
    archive.CreateTable(Table("Tab", "X,Y,Valore", "LLT"));
    clsRowSet* tab = archive.FindRowSet("Tab");
    AddRow(tab, {"1", "1", "10"});
    AddRow(tab, {"3", "5", "35"});
    AddRow(tab, {"1", "2", "12"}); // a second row of X 1: a join meets a run of equal keys
    archive.CreateTable(Table("Tipi", "Id,B,C,D,F,H,I,S,T,U,Al,At", "LBCDFHISTUlt", 0));
    clsRowSet* tipi = archive.FindRowSet("Tipi");
    AddRow(tipi, {nullptr, "1", "12.34", "2024-02-29 13:45", "-2.5", "x", "-12", "0.5", "testo", "1099511627776", "4",
                  "a"});
}

} // namespace fuzzing
