// A table's description set over the rows it holds: every way of setting one refuses what the
// rows do not fit or the file cannot carry, so that a save never reports a file its loader
// refuses; a table without rows takes any description the file can carry.
#include "DescriptionCases.h"
#include "TempDir.h"
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowSet.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

using namespace ortanis;
using namespace descriptioncases;
using quilbase::clsString;

namespace {

// Table T of DescriptionCases, with its two rows unless empty.
clsRowSet* MakeT(clsArchivio& archive, bool empty = false)
{
    // The check does not stop the function: if the table is not made, FindRowSet gives null and
    // the callers' ASSERT_NE ends the test before the pointer is used.
    EXPECT_TRUE(archive.CreateTable(TableT()));
    clsRowSet* t = archive.FindRowSet("T");
    if (!t || empty) return t;
    // Only the first pair spells out its type; the list's element type is deduced from it. The
    // rows become (1, "uno") and (2, "due"), the values the later checks read back.
    for (const auto& [a, b] : {std::pair{1, "uno"}, {2, "due"}}) {
        clsRowData* row = t->CreateRow();
        row->SetInt(0, a, 0);
        row->SetText(1, b, 0);
    }
    return t;
}

// One route by which a description reaches table T. Each gets both the archive and the row set and
// uses what it needs; the result says whether the description was taken, whatever the underlying
// call returns.
struct Way {
    const char* name;
    std::function<bool(clsArchivio&, clsRowSet&, const clsTableInfo&)> set;
};

// ApplyTableInfo answers with a number, so nonzero counts as taken. The way by name passes -1
// instead of a handle, leaving the Name inside the description to tell the table.
const Way kWays[] = {
    {"ApplyTableInfo", [](clsArchivio&, clsRowSet& t, const clsTableInfo& i) { return t.ApplyTableInfo(i) != 0; }},
    {"SetTableInfo", [](clsArchivio& a, clsRowSet&, const clsTableInfo& i) { return a.SetTableInfo(i); }},
    {"SqlSetTableInfo on the table's handle",
     [](clsArchivio& a, clsRowSet& t, const clsTableInfo& i) { return a.SqlSetTableInfo(t.GetHandle(), i); }},
    {"SqlSetTableInfo by name",
     [](clsArchivio& a, clsRowSet&, const clsTableInfo& i) { return a.SqlSetTableInfo(-1, i); }},
    {"SqlSetSourceTableInfo through a cursor",
     [](clsArchivio& a, clsRowSet&, const clsTableInfo& i) {
         // The cursor lives for this one call: the answer is kept first and the cursor closed
         // before returning, so none is open when the test saves.
         const int cursor = a.SqlQuery("select * from T", clsArchivio::omQuery, clsString());
         const bool taken = a.SqlSetSourceTableInfo(cursor, i);
         a.SqlClose(cursor);
         return taken;
     }},
};

} // namespace

// Runs each way against each change on a fresh archive, so an accepted description cannot
// influence the next case. The answer must match change.fits, and the saved file must load back as
// that answer implies, whether the change was taken or refused.
TEST(clsArchivioDescriptions, RowsRefuseADescriptionTheyDoNotFitAndEverySaveLoadsBack)
{
    TempDir dir;
    for (const Way& way : kWays) {
        for (const Change& change : Changes()) {
            const std::string what = std::string(way.name) + ": " + change.what;
            clsArchivio archive;
            clsRowSet* t = MakeT(archive);
            ASSERT_NE(t, nullptr);
            const bool taken = way.set(archive, *t, change.info);
            // A wrong answer does not end the loop: the real answer goes on to Expected, so the
            // file is still compared with what the archive claimed to hold.
            EXPECT_EQ(taken, change.fits) << what;
            const clsString path = dir.File("saved.dat");
            // After the path come user release 1, key 0, then no backup, no export and no delta,
            // and an empty table list. Without backups the repeated saves just replace the one
            // file.
            ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString())) << what;
            EXPECT_EQ(Loaded(path), Expected(change, taken)) << what;
        }
    }
}

// Same round as above with no rows to contradict the types, so HasStorableFields alone decides the
// answer instead of change.fits.
TEST(clsArchivioDescriptions, ATableWithoutRowsTakesAnyDescriptionTheFileCarries)
{
    TempDir dir;
    for (const Way& way : kWays) {
        for (const Change& change : Changes()) {
            const std::string what = std::string(way.name) + ": " + change.what;
            clsArchivio archive;
            clsRowSet* t = MakeT(archive, true);
            ASSERT_NE(t, nullptr);
            const bool taken = way.set(archive, *t, change.info);
            EXPECT_EQ(taken, change.info.HasStorableFields()) << what;
            const clsString path = dir.File("empty.dat");
            ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString())) << what;
            const clsTableInfo& held = taken ? change.info : TableT();
            // Loaded gives the fields, a space, the types and a colon, then the rows' values. With
            // no rows nothing follows the colon: a refused change leaves "a,b LT:".
            EXPECT_EQ(Loaded(path), std::string(held.GetFieldsText().c_str()) + " " + held.Types.c_str() + ":") << what;
        }
    }
}

TEST(clsArchivioDescriptions, FieldOperationsStillChangeATableWithRows)
{
    TempDir dir;
    clsArchivio archive;
    clsRowSet* t = MakeT(archive);
    ASSERT_NE(t, nullptr);
    EXPECT_GE(archive.AddField("T", "c", 'F', "", false), 0);
    EXPECT_EQ(archive.RenameField("T", "b", "nome"), 1);
    // Field c, added last at index 2, moves to the front and is then removed by name. That leaves
    // an L and a T field, and the rows' values must have followed both steps.
    EXPECT_TRUE(t->MoveField(2, 0));
    EXPECT_EQ(t->RemoveField("c"), 1);
    // The rows now keep a field object each: a description is weighed against those.
    clsTableInfo info = t->GetTableInfo();
    // The second field holds "uno" and "due" as T, so calling it L does not fit the rows.
    info.Types = "LL";
    EXPECT_FALSE(archive.SetTableInfo(info));
    // The types agree with the rows again; new names and another folder touch no stored value, so
    // this description is taken.
    info.Types = "LT";
    info.SetFieldsText("p,q");
    info.Folder = 4;
    EXPECT_TRUE(archive.SetTableInfo(info));
    const clsString path = dir.File("fields.dat");
    ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    // The new names are in the file, and the values 1 and 2 are still under the first field after
    // the move, the removal and the refused description.
    EXPECT_EQ(Loaded(path), "p,q LT: 1 2");
}

TEST(clsArchivioDescriptions, ANewNameTheFileCannotCarryOrThatIsTakenIsRefused)
{
    clsArchivio archive;
    clsRowSet* t = MakeT(archive);
    ASSERT_NE(t, nullptr);
    clsTableInfo other = TableT("u", "L");
    other.Name = "U";
    ASSERT_TRUE(archive.CreateTable(other));
    // Opened while the table is still called T and kept open through the refusals and the rename,
    // so one cursor serves them all.
    const int cursor = archive.SqlQuery("select * from T", clsArchivio::omQuery, clsString());
    for (const char* name : {"", "X,Y", "U"}) {
        clsTableInfo info = TableT();
        info.Name = name;
        EXPECT_FALSE(archive.SqlSetSourceTableInfo(cursor, info)) << name;
        // Only the cursor way is tried with U. For the empty name *name is the terminating zero,
        // so that case does enter here.
        if (*name != 'U') {
            EXPECT_FALSE(archive.SqlSetTableInfo(t->GetHandle(), info)) << name;
        }
        // Pointer and name together show that a refusal neither replaced the table nor renamed it.
        EXPECT_EQ(archive.FindRowSet("T"), t) << name;
        EXPECT_STREQ(t->GetName().c_str(), "T") << name;
    }
    // A free name is taken, under it the table is found.
    clsTableInfo info = TableT();
    info.Name = "V";
    EXPECT_TRUE(archive.SqlSetSourceTableInfo(cursor, info));
    // The same pointer under the new name: the table was renamed in place, not copied.
    EXPECT_EQ(archive.FindRowSet("V"), t);
    archive.SqlClose(cursor);
}

namespace {

struct NameWay {
    const char* name;
    std::function<bool(clsArchivio&, const clsString&)> apply;
};

const NameWay kNameWays[] = {
    {"AddField", [](clsArchivio& a, const clsString& n) { return a.AddField("T", n, 'T', "", false) >= 0; }},
    {"SqlAddField",
     [](clsArchivio& a, const clsString& n) { return a.SqlAddField(a.FindRowSet("T")->GetHandle(), n, 'L', "", false) >= 0; }},
    {"RenameField", [](clsArchivio& a, const clsString& n) { return a.RenameField("T", "b", n) == 1; }},
    {"RenameTable", [](clsArchivio& a, const clsString& n) { return a.RenameTable("T", n); }},
    {"CreateTable",
     [](clsArchivio& a, const clsString& n) {
         clsTableInfo info = TableT();
         info.Name = n;
         return a.CreateTable(info);
     }},
    {"CreateTable with a field of the name",
     [](clsArchivio& a, const clsString& n) {
         // U is free and the types are those of T, so the name put in place of b is the only
         // possible ground for refusal.
         clsTableInfo info = TableT();
         info.Name = "U";
         info.Fields.SetValueAt(1, n);
         return a.CreateTable(info);
     }},
    {"CreateTables",
     [](clsArchivio& a, const clsString& n) {
         quilbase::clsCStrings items;
         for (const clsString& item : {n, clsString("a,b"), clsString("LT"), clsString(), clsString(),
                                       clsString("80,80"), clsString()})
             items.AddValue(item);
         a.CreateTables(items);
         // CreateTables' own result is not used; success is read from the archive. Lookup ignores
         // letter case, so the found table's name is also compared byte for byte.
         return a.FindRowSet(n) != nullptr && Text(a.FindRowSet(n)->GetName()) == Text(n);
     }},
};

} // namespace

TEST(clsArchivioDescriptions, ANameTheFileCannotCarryIsRefusedByEveryWayAndAnyOtherLoadsBackByteForByte)
{
    TempDir dir;
    const clsString path = dir.File("nomi.dat");
    for (const NameWay& way : kNameWays) {
        for (const NameCase& name : NameCases()) {
            const std::string what = std::string(way.name) + ": " + name.what;
            clsArchivio archive;
            ASSERT_NE(MakeT(archive), nullptr);
            ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString())) << what;
            // Must be read before the second save, which writes to the same path.
            std::set<std::string> expected = NamesIn(path);
            EXPECT_EQ(way.apply(archive, name.name), name.storable) << what;
            ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString())) << what;
            const std::set<std::string> found = NamesIn(path);
            // Only presence is checked for an accepted name, because a rename also takes an old
            // name away. A refused one must leave the whole set as it was.
            if (name.storable) EXPECT_EQ(found.count(Text(name.name)), 1u) << what;
            else EXPECT_EQ(found, expected) << what;
        }
    }
}

TEST(clsArchivioDescriptions, ATextLongerThanTheFileCarriesIsRefusedAndASaveRefusedForContentNamesIt)
{
    TempDir dir;
    const clsString path = dir.File("testi.dat");
    clsArchivio archive;
    clsRowSet* t = MakeT(archive);
    ASSERT_NE(t, nullptr);
    clsRowData* row = t->GetRow(0)->GetRowData();
    // One byte past the limit; further down a text of exactly kMaxStringLength is accepted, which
    // fixes the boundary from both sides.
    const clsString over = Bytes(std::string(quilbase::kMaxStringLength + 1, 'x'));
    EXPECT_FALSE(row->SetText(1, over, 0));
    EXPECT_EQ(Text(row->GetText(1, 0)), "uno");
    // All or nothing: the other text of the list is not taken either.
    quilbase::clsCStrings texts;
    // 7 would be valid for field a. Were the list applied item by item, row 0 would hold 7 by the
    // time the long text is refused; it must still hold 1.
    texts.AddValue("7");
    texts.AddValue(over);
    EXPECT_FALSE(row->SetTexts(&texts, nullptr));
    EXPECT_EQ(row->GetInt(0, 0), 1);
    EXPECT_EQ(Text(row->GetText(1, 0)), "uno");
    EXPECT_EQ(t->SetTextFieldByColumn(1, over, 0, -1), -1);
    // SetAllFieldValues takes no row argument, so the current row is set first.
    t->SetCurrentRow(0);
    EXPECT_FALSE(t->SetAllFieldValues(texts));
    EXPECT_EQ(archive.AddRecords("T", "a,b", texts), 0);
    EXPECT_FALSE(archive.SqlExecute("insert into T(a,b) values(3,'" + over + "')", clsArchivio::omExecute));
    // Neither AddRecords nor the insert may leave a half-made row behind.
    EXPECT_EQ(t->GetRowCount(), 2);
    EXPECT_EQ(row->GetInt(0, 0), 1);
    EXPECT_EQ(Text(row->GetText(1, 0)), "uno");
    EXPECT_TRUE(row->SetText(1, Bytes(std::string(quilbase::kMaxStringLength, 'x')), 0));
    EXPECT_EQ(row->GetText(1, 0).Length(), quilbase::kMaxStringLength);
    ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    EXPECT_EQ(archive.GetSaveFailure().Length(), 0);

    // A name slipped past every check: the save fails for it, and says so.
    t->GetTableInfo().Fields.SetValueAt(1, Bytes(std::string("\0\xff", 2)));
    EXPECT_FALSE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    EXPECT_EQ(archive.GetSaveError(), EINVAL);
    // The zero byte is shown as a backslash and a 0, while the byte after it stands in the message
    // unchanged.
    EXPECT_EQ(Text(archive.GetSaveFailure()), "table T, field \\0\xff: a name the file cannot carry");
    // The failed save left the file of the last good save in place, still with field b under its
    // old name.
    EXPECT_EQ(Loaded(path), "a,b LT: 1 2");
}
