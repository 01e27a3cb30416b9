// The archive object: object ids, users and their table indexes, table lookup and creation,
// and a row set that is destroyed leaving no reference behind.
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowSet.h"
#include "clsUser.h"
#include "clsVariabili.h"

#include <gtest/gtest.h>

#include <string>

using namespace ortanis;
using quilbase::clsString;

namespace {

// Built from pointer and length, so a zero byte inside the text would not cut the comparison
// short.
std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

// autoInc is the index of the auto-increment column, -1 for none. autoValue is the last value
// used, not the next one: a table made with 7 hands out 8 first.
clsTableInfo Table(const char* name, const char* fields, const char* types, int autoInc = -1, int autoValue = 0)
{
    return clsTableInfo(nullptr, name, fields, types, nullptr, nullptr, clsString(), 0, nullptr, 1, autoInc, autoValue,
                        0, nullptr, clsString(), 0);
}

} // namespace

TEST(clsArchivio, ObjectIdCounter)
{
    clsArchivio archive;
    // The counter starts at 1: the first system table takes 2, the next row sets follow.
    EXPECT_EQ(archive.FindRowSet("ZSYSOPTIONS")->ObjectId, 2);
    // The system tables take consecutive ids; their default rows draw theirs afterwards.
    const char* system[] = {"ZSYSOPTIONS", "ZSYSFOLDERS", "ZSYSKOLVENU", "ZSYSSUBSTS", "ZSYSRULES", "ZSYSPARS",
                            "ZSYSVARS", "ZSYSUPDATES", "ZSYSODBC", "ZSYSBLOBS", "ZSYSMAILS", "ZSYSMAILATT",
                            "ZSYST_STYLES", "ZSYST_SHEETS", "ZSYST_CELLS", "ZSYSMODULI", "ZSYSCELLEMODULO",
                            "ZSYSPAGINEMODULO", "ZSYSFILES"};
    // The order of the names matters: ZSYSOPTIONS at index 0 has id 2 and ZSYSFILES at index 18
    // has id 20. A system table added in between shifts the ids of those after it.
    for (int i = 0; i < 19; ++i) EXPECT_EQ(archive.GetTableId(system[i]), 2 + i) << system[i];
    EXPECT_EQ(archive.FindRowSet("ZSYSFOLDERS")->GetRowCount(), 6);
    ASSERT_TRUE(archive.CreateTable(Table("A", "x", "L")));
    ASSERT_TRUE(archive.CreateTable(Table("B", "x", "L")));
    const int a = archive.FindRowSet("A")->ObjectId;
    EXPECT_GT(a, 2);
    // Creating a table without rows draws a single id, so B directly follows A.
    EXPECT_EQ(archive.FindRowSet("B")->ObjectId, a + 1);
    EXPECT_EQ(archive.FindOpenRowSetById(a + 1), archive.FindRowSet("B"));
    EXPECT_EQ(archive.FindOpenRowSetById(0), nullptr);
    EXPECT_EQ(archive.FindOpenRowSetById(99), nullptr);

    // Raising sets the counter to the id given, and the next new id is one above it: 145 leads to
    // 146.
    EXPECT_TRUE(archive.RaiseObjectId(140));
    EXPECT_TRUE(archive.RaiseObjectId(145));
    EXPECT_EQ(archive.NewObjectId(), 146u);
    // Ids below or equal to the counter are refused and leave it as it was. After 146 has been
    // handed out, 130 and 146 both fail and the next id is still 147.
    EXPECT_FALSE(archive.RaiseObjectId(130));
    EXPECT_FALSE(archive.RaiseObjectId(146));
    EXPECT_EQ(archive.NewObjectId(), 147u);
    // Unsigned: an id read as -1 is the largest of all.
    EXPECT_TRUE(archive.RaiseObjectId(0xFFFFFFFFu));
}

TEST(clsArchivio, ConstructionGivesTwoUsersAndAnIdentity)
{
    clsArchivio archive;
    EXPECT_EQ(archive.GetUserCount(), 2);
    // Slot 0 belongs to the main user and slot 1 to the user who is current after construction.
    // The other tests rely on these positions.
    EXPECT_EQ(archive.GetMainUser(), archive.GetUser(0));
    EXPECT_EQ(archive.GetCurrentUser(), archive.GetUser(1));
    EXPECT_EQ(archive.GetUser(1)->GetIndex(), 1);
    EXPECT_EQ(archive.GetOrtanisRelease(), 37);
    clsString stamp;
    EXPECT_EQ(archive.GetUserRelease(stamp), 0);
    EXPECT_FALSE(stamp.IsEmpty());
    EXPECT_EQ(S(archive.GetArraySeparator()), "\n");
    EXPECT_FALSE(archive.IsCorrupted());

    const clsString& id = archive.GetArchiveIdText();
    EXPECT_EQ(id.Length(), 8);
    clsString expected;
    // The text form is the numeric id in hexadecimal, padded to eight digits, so the two can be
    // compared by converting one of them.
    expected.SetHex(archive.GetArchiveId(), false, 8);
    EXPECT_EQ(S(id), S(expected));
    // The mask covers bits 31 and 15, so the highest bit of each 16-bit half must be clear and
    // neither half exceeds 0x7FFF.
    EXPECT_EQ(archive.GetArchiveId() & 0x80008000u, 0u);
}

TEST(clsArchivio, PrivateTableHidesTheArchiveTable)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(Table("T", "a", "L")));
    // The table was created as "T" and is looked up as "t": names are found regardless of case.
    clsRowSet* shared = archive.FindRowSet("t");
    ASSERT_NE(shared, nullptr);
    EXPECT_FALSE(archive.CreateTable(Table("T", "b", "T"))); // the name is taken

    // A private row set may carry a name the archive already uses, which CreateTable has just
    // refused. It is registered with the current user, and from then on that user's lookups find
    // it before the archive's table.
    auto* own = new clsRowSet(&archive, clsRowSet::kPrivate);
    own->ApplyTableInfo(Table("T", "b", "T"));
    const int handle = archive.AddNamedRowSet("T", own);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(own->GetHandle(), handle);
    EXPECT_EQ(archive.GetRowSet(handle), own);
    EXPECT_EQ(archive.FindRowSet("T"), own);
    EXPECT_EQ(archive.GetCurrentUser()->GetTables().Count(), 1);

    // The main user has no table T of its own, so the same name leads back to the archive's table.
    EXPECT_TRUE(archive.SetUserId(0));
    EXPECT_EQ(archive.FindRowSet("T"), shared);
    // A refused user id does not keep the former user in force: afterwards no user is current, and
    // even the archive's own table can't be found by name.
    EXPECT_FALSE(archive.SetUserId(7));
    EXPECT_EQ(archive.FindRowSet("T"), nullptr);
    EXPECT_EQ(archive.FindRowSet(""), nullptr);
}

TEST(clsArchivio, RemovingUsers)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(Table("T", "a", "L")));

    EXPECT_FALSE(archive.RemoveUser(-1));
    EXPECT_FALSE(archive.RemoveUser(0)); // the main user stays
    EXPECT_FALSE(archive.RemoveUser(9));
    EXPECT_EQ(archive.GetUserCount(), 2);

    // Login takes the next slot, 2, and makes the new user current.
    EXPECT_EQ(archive.Login(), 2);
    EXPECT_EQ(archive.GetCurrentUser(), archive.GetUser(2));
    // The slot becomes null and the others keep their positions, so user 2 is still found under
    // index 2.
    EXPECT_TRUE(archive.RemoveUser(1)); // not current: the current user stays
    EXPECT_EQ(archive.GetCurrentUser(), archive.GetUser(2));
    EXPECT_EQ(archive.GetUser(1), nullptr);

    // Users 0 and 2 are left at this point. The call takes away user 2, who is current, and spares
    // the main user, so nobody is current afterwards.
    EXPECT_TRUE(archive.RemoveUser(-2));
    EXPECT_EQ(archive.GetCurrentUser(), nullptr);
    EXPECT_NE(archive.GetMainUser(), nullptr);
    EXPECT_EQ(archive.GetUser(2), nullptr);
    // Lookups by name go through the current user. Without one they answer null or -1 although T
    // still exists, as the switch to user 0 below shows.
    EXPECT_EQ(archive.FindRowSet("T"), nullptr);
    EXPECT_EQ(archive.NewAutoincValue("T"), -1);

    EXPECT_TRUE(archive.SetUserId(0));
    EXPECT_NE(archive.FindRowSet("T"), nullptr);
    // Slots of removed users are never given out again.
    EXPECT_EQ(archive.Login(), 3);
    EXPECT_TRUE(archive.RemoveUser(3));
    EXPECT_EQ(archive.GetCurrentUser(), nullptr);
}

TEST(clsArchivio, AddRowAndAutoIncrementByTableName)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(Table("T", "Id,N", "LL", 0, 7)));
    clsRowSet* table = archive.FindRowSet("T");

    EXPECT_EQ(archive.NewAutoincValue("T"), 8);
    EXPECT_EQ(archive.NewAutoincValue("nope"), -1);

    // Two 32-bit integers with the low byte first, one for each L column: 3 for Id and 9 for N.
    const char data[] = {3, 0, 0, 0, 9, 0, 0, 0};
    EXPECT_TRUE(archive.AddRow("T", data, sizeof data));
    ASSERT_EQ(table->GetRowCount(), 1);
    // The Id comes from the data: a row added this way keeps its 3 and isn't given the next
    // auto-increment value, which would be 9.
    EXPECT_EQ(table->GetIntFieldByColumn(0, 0, 0), 3);
    EXPECT_EQ(table->GetIntFieldByColumn(1, 0, 0), 9);
    EXPECT_FALSE(archive.AddRow("nope", data, sizeof data));
    // Five bytes fill the first column and only one byte of the second, so the row can't be
    // completed.
    EXPECT_FALSE(archive.AddRow("T", data, 5));
    EXPECT_EQ(table->GetRowCount(), 1); // the half-read row is dropped
}

TEST(clsArchivio, ClearAndInitUsersResetTheFlags)
{
    clsArchivio archive;
    // Making the system tables marks a new archive changed.
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(archive.Clear(), 1);
    EXPECT_FALSE(archive.GetModified());
    ASSERT_TRUE(archive.CreateTable(Table("T", "a", "L")));
    EXPECT_TRUE(archive.GetModified());
    const uint32_t id = archive.GetArchiveId();

    EXPECT_EQ(archive.Clear(), 1);
    EXPECT_FALSE(archive.GetModified());
    EXPECT_EQ(archive.FindRowSet("T"), nullptr);
    // Clear removes the system tables as well and doesn't make them again, so the count is 0 and
    // not 19.
    EXPECT_EQ(archive.GetRowSetCount(), 0);
    EXPECT_EQ(archive.GetUserCount(), 2);
    // The identity was read before this Clear and outlives it, while tables and the changed flag
    // do not. The two standard users are there again.
    EXPECT_EQ(archive.GetArchiveId(), id);

    // A failed lookup by AddRow still marks the archive changed.
    EXPECT_FALSE(archive.AddRow("T", "", 0));
    EXPECT_TRUE(archive.GetModified());
}

TEST(clsArchivio, ADestroyedRowSetLeavesNoReferenceBehind)
{
    clsArchivio archive;
    // Without the system tables, so A and B take the first handles.
    archive.Clear();
    ASSERT_TRUE(archive.CreateTable(Table("A", "x", "L")));
    ASSERT_TRUE(archive.CreateTable(Table("B", "x", "L")));
    clsRowSet* a = archive.FindRowSet("A");
    clsRowSet* b = archive.FindRowSet("B");
    ASSERT_EQ(a->GetHandle(), 0);
    ASSERT_EQ(b->GetHandle(), 1);

    clsUser* user = archive.GetCurrentUser();
    // The user now refers to B in two ways, by handle 1 in its list and by pointer in its
    // variables. Destroying B has to undo both.
    user->GetHandles().AddValue(1);
    user->SetRowSet(b, 0);

    // Deleting the object directly, without telling the archive, puts the whole task of
    // unregistering on the destructor.
    delete b;
    EXPECT_EQ(archive.FindRowSet("B"), nullptr);
    EXPECT_EQ(archive.GetRowSet(1), nullptr);
    // Only B leaves the count. A keeps handle 0 and is still found by name further down.
    EXPECT_EQ(archive.GetRowSetCount(), 1);
    EXPECT_EQ(user->GetHandles().Count(), 0);
    quilbase::clsPCollection<clsVariabili> scopes(0);
    user->ListVariables(scopes);
    for (int s = 0; s < scopes.Count(); ++s) EXPECT_EQ(scopes.Get(s)->GetRowSet(), nullptr);
    EXPECT_EQ(archive.FindRowSet("A"), a);

    // A row set that lives outside the archive's list unregisters just as well.
    {
        // This one lives on the stack and is destroyed at the closing brace, while the user's
        // variables still point to it. Without unregistering they would keep a pointer to a dead
        // object.
        clsRowSet loose(&archive, clsRowSet::kQuery);
        user->SetRowSet(&loose, 0);
    }
    user->ListVariables(scopes);
    for (int s = 0; s < scopes.Count(); ++s) EXPECT_EQ(scopes.Get(s)->GetRowSet(), nullptr);
}

TEST(clsArchivio, EvaluatorViewAnswersNeutrallyUntilQueriesRun)
{
    clsArchivio archive;
    // T does not exist, so no query is opened. The calls that follow use a handle with no query
    // behind it and must still return: a negative row, an empty text, and 0 for closing.
    EXPECT_EQ(archive.SqlQuery("select * from T", 0, ""), -1);
    EXPECT_LT(archive.SqlNext(0), 0);
    EXPECT_TRUE(archive.SqlGetTextFieldByName(0, "x", -1).IsEmpty());
    EXPECT_EQ(archive.SqlClose(0), 0);

    // The users evaluate formulas on behalf of the archive.
    clsString result;
    EXPECT_EQ(archive.GetCurrentUser()->Compute("2+3", result), 0);
    EXPECT_EQ(S(result), "5");
    // Logging begins only here, so the "2+3" computed earlier is not in the log and "4" is its
    // single entry.
    archive.SetDebugLogLevel(2);
    archive.GetCurrentUser()->Compute("4", result);
    ASSERT_EQ(archive.GetQueryLog().Count(), 1);
    EXPECT_EQ(S(archive.GetQueryLog().ValueAt(0)), "4");
}
