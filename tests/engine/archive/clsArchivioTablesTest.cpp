// Listing the tables a user sees and searching the archive tables for values.
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowSet.h"

#include <gtest/gtest.h>

#include <string>

using namespace ortanis;
using quilbase::clsCInts;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// One text column and no auto-increment column, so the tables in these tests differ only by name
// and folder.
clsTableInfo Table(const char* name, int folder)
{
    return clsTableInfo(nullptr, name, "Nome", "T", nullptr, nullptr, clsString(), 0, nullptr, folder, -1, 0, 0, nullptr,
                        clsString(), 0);
}

// Copying into a std::string lets EXPECT_EQ compare the contents rather than pointers.
std::string Join(const clsStrings& list) { return list.Join(",").c_str(); }

} // namespace

TEST(clsArchivioTables, ListsTheCurrentUsersTablesFirst)
{
    clsArchivio archive;
    clsStrings all;
    const int systemTables = archive.ListTables(all, -1, false, false);
    EXPECT_GT(systemTables, 0);

    ASSERT_TRUE(archive.CreateTable(Table("A", 1)));
    ASSERT_TRUE(archive.CreateTable(Table("B", 1)));
    // From here B exists twice, once in the archive and once for the current user. The listing
    // below names both, because equal names are not merged.
    ASSERT_EQ(archive.CreateUserTables("B"), 1);
    clsStrings inTables;
    // Folder 1 leaves out the system tables that folder -1 counted above. The user's own B comes
    // first, then the archive's A and B, which makes 3.
    EXPECT_EQ(archive.ListTables(inTables, 1, false, false), 3);
    EXPECT_EQ(Join(inTables), "B,A,B");

    clsStrings appended(inTables);
    // The list is added to, not emptied, and the result is its whole length: the 3 names copied
    // in, then the system tables and the same 3 tables again.
    EXPECT_EQ(archive.ListTables(appended, -1, false, false), 3 + systemTables + 3);
    clsStrings bad;
    EXPECT_EQ(archive.ListTables(bad, -1, true, false), 0);
}

TEST(clsArchivioTables, SearchesEveryArchiveTableForValues)
{
    clsArchivio archive;
    for (const char* name : {"A", "B"}) {
        ASSERT_TRUE(archive.CreateTable(Table(name, 1)));
        clsRowSet* t = archive.FindRowSet(clsString(name));
        // Each table gets the rows x, y and its own name, so one value can be found in a single
        // table and another in both.
        for (const char* value : {"x", "y", name}) t->CreateRow()->SetText(0, clsString(value), 0);
    }
    clsStrings values;
    values.AddCopy(clsString("a"));
    clsStrings names;
    clsCInts hits;
    // The lower-case "a" finds the stored "A", so this comparison ignores case.
    EXPECT_EQ(archive.SearchTablesByValues(clsString("Nome"), values, names, hits, quilbase::scEqual), 1);
    EXPECT_EQ(Join(names), "A");
    // The length is asserted before ValueAt(0) is read. With one table found, that first entry
    // tells how many entries follow it.
    ASSERT_GE(hits.Count(), 2);
    EXPECT_EQ(hits.ValueAt(0), hits.Count() - 1);

    clsStrings both;
    both.AddCopy(clsString("y"));
    clsStrings found;
    clsCInts counts;
    EXPECT_EQ(archive.SearchTablesByValues(clsString("Nome"), both, found, counts, quilbase::scEqual), 2);
    EXPECT_EQ(Join(found), "A,B");
}

TEST(clsArchivioTables, DuplicatesAndListsRecordsByKey)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(clsTableInfo(nullptr, "Unita", "idUnita(+),idCondominio(L),Nome(T)", "", nullptr,
                                                 nullptr, clsString(), 0, nullptr, 1, -1, 0, 0, nullptr, clsString(),
                                                 0)));
    clsRowSet* t = archive.FindRowSet(clsString("Unita"));
    for (const auto& [cond, name] : {std::pair{5, "a"}, std::pair{5, "b"}, std::pair{6, "c"}}) {
        // Column 0 is left alone: the auto-increment hands out 1, 2 and 3, which is why the copies
        // below begin at 4.
        const int r = t->NewDataRow(false);
        t->SetIntFieldByColumn(1, cond, r, 0);
        t->SetTextFieldByColumn(2, name, r, 0);
    }
    clsCInts ids;
    // Both records with idCondominio 5 are copied with 7 in its place. The new ids are returned in
    // the order of the originals: 4 for "a", 5 for "b".
    EXPECT_EQ(archive.DuplicateRecords(clsString("Unita"), clsString("idCondominio"), 5, 7, clsString("idUnita"), ids,
                                       clsString(), 0, false),
              2);
    EXPECT_EQ(ids.ValueAt(0), 4);
    EXPECT_EQ(ids.ValueAt(1), 5);
    clsCInts moved;
    EXPECT_EQ(archive.ListRecords(clsString("Unita"), clsString("idCondominio"), 7, clsString("idUnita"), moved,
                                  clsString("Nome desc")),
              2);
    EXPECT_EQ(moved.ValueAt(0), 5); // the copy of "b" first
    EXPECT_EQ(moved.ValueAt(1), 4);

    EXPECT_EQ(archive.DuplicateRecord(clsString("Unita"), clsString("idUnita"), 3, clsString("idCondominio"), 9, false),
              6);
    // Rows 0 to 2 are the originals and 3 and 4 the copies made above, so the copy of record 3 is
    // row 5.
    EXPECT_EQ(t->GetIntFieldByColumn(1, 5, 0), 9);
    EXPECT_EQ(archive.DuplicateRecord(clsString("Unita"), clsString("idUnita"), 99, clsString(), 0, false), -1);
    clsCInts none;
    EXPECT_EQ(archive.ListRecords(clsString("Nessuna"), clsString("x"), 1, clsString("x"), none, clsString()), 0);
}
