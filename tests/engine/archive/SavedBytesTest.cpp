// The archive file a fixed series of statements and row calls leaves, pinned by a hash of its
// bytes: whatever changes inside the engine, the same work must write the same file, full and as
// an update save, with and without a key.
#include "ArchiveBytes.h"
#include "TempDir.h"
#include "clsArchivio.h"
#include "clsDateTime.h"
#include "clsRowSet.h"
#include "clsSqlRowSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace ortanis;
using quilbase::clsString;

namespace {

// FNV-1a, 64 bits: stable across compilers, unlike std::hash.
uint64_t Fnv(const std::string& bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (const unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// The file's hash with the archive's id, drawn at random for each archive, read as zero.
std::string HashWithoutId(const clsArchivio& archive, const clsString& path)
{
    std::string bytes = ReadAll(path);
    const std::string id = archivebytes::V(archive.GetArchiveId());
    const size_t at = bytes.find(id);
    if (at == std::string::npos) return "no archive id";
    bytes.replace(at, id.size(), std::string(1, '\0'));
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Fnv(bytes)));
    return text;
}

int Run(clsArchivio& archive, const char* sql)
{
    clsSqlRowSet cursor(&archive);
    return cursor.Execute(sql, false);
}

void Fill(clsRowSet& t, int from, int to)
{
    for (int i = from; i < to; ++i) {
        const int row = t.NewDataRow(false);
        t.SetIntFieldByColumn(0, i, row, 0);
        t.SetTextFieldByColumn(1, clsString("nome ") + (i * 7 % 13), row, 0);
        t.SetDoubleFieldByColumn(2, i * 1.25, row, 0);
        quilbase::clsDateTime day(2001, 1 + i % 12, 1 + i % 28);
        t.SetDateFieldByColumn(3, day, row, 0);
    }
}

// The work: row calls and statements of every kind, counts and key lookups between changes
// (whatever they keep for later must not show in the file), then the file.
struct Work {
    TempDir dir;
    clsArchivio archive;
    clsRowSet* table = nullptr;

    Work()
    {
        archive.Clear();
        archive.CreateTable(clsTableInfo(nullptr, "T", "Id,Nome,Valore,Giorno", "LTFD", nullptr, nullptr, clsString(),
                                         0, nullptr, 1, -1, 0, 0, nullptr, clsString(), 0));
        table = archive.FindRowSet("T");
        Fill(*table, 1, 60);
    }

    void Change()
    {
        EXPECT_EQ(archive.SqlExecuteCount("select * from T"), 59);
        EXPECT_EQ(Run(archive, "select * from T where Id=17"), 1);
        EXPECT_EQ(Run(archive, "update T set Valore=Valore+Id where Id<30"), 29);
        EXPECT_EQ(Run(archive, "select * from T where Id=17"), 1);
        EXPECT_EQ(Run(archive, "update T set Id=Id+100 where Valore>50"), 26);
        EXPECT_EQ(Run(archive, "select * from T where Id=123"), 1);
        Run(archive, "delete from T where Valore<10");
        EXPECT_EQ(archive.SqlExecuteCount("select * from T"), 55);
        EXPECT_TRUE(archive.SqlExecute("insert into T(Id,Nome,Valore,Giorno) values(500,'nuovo',2.5,'03/04/2005')", 0));
        EXPECT_TRUE(table->DeleteRow(10));
        Fill(*table, 200, 205);
        EXPECT_EQ(Run(archive, "update T set Nome='costante' where Id>=200"), 6);
        EXPECT_EQ(Run(archive, "select * from T where Id=17"), 1);
        EXPECT_EQ(archive.SqlExecuteCount("select * from T"), 60);
    }

    std::string Save(const char* name, int key, bool updateMode)
    {
        const clsString path = dir.File(name);
        EXPECT_TRUE(archive.SaveAs(path, 7, key, false, false, updateMode, clsString()));
        return HashWithoutId(archive, path);
    }
};

TEST(SavedBytes, TheSameWorkWritesTheSameFile)
{
    struct Case {
        int key;
        const char* before;
        const char* full;
        const char* update;
    };
    // The update save tells the deletes of the rows that "before.dat" holds.
    const Case cases[] = {
        {0, "70450bc97b337927", "5a9d0871981131be", "f98ff3f6f064800f"},
        {clsArchivio::kDefaultKey, "03a8d3d297a20f0f", "9c4b8090b566a376", "76c7c6fc1181a2d7"},
    };
    for (const Case& c : cases) {
        Work work;
        EXPECT_EQ(work.Save("before.dat", c.key, false), c.before) << c.key;
        work.Change();
        EXPECT_EQ(work.Save("full.dat", c.key, false), c.full) << c.key;
        EXPECT_EQ(work.Save("update.dat", c.key, true), c.update) << c.key;
    }
}

} // namespace
