// A row set bound to the evaluator's innermost scope: its fields read as "table.field" from the
// current row, and a destroyed row set leaves no binding behind.
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowSet.h"
#include "clsUser.h"

#include <gtest/gtest.h>

#include <string>

using namespace ortanis;
using quilbase::clsString;

namespace {

std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

} // namespace

TEST(clsRowSetBinding, BoundFieldsReadTheCurrentRow)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(clsTableInfo(nullptr, "T", "Code,Qty", "TL", nullptr, nullptr, clsString(), 0,
                                                 nullptr, 1, -1, 0, 0, nullptr, clsString(), 0)));
    clsRowSet* t = archive.FindRowSet(clsString("T"));
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 3; ++i) {
        clsRowData* row = t->CreateRow();
        row->SetText(0, clsString("c") + i, 0);
        row->SetInt(1, 10 * i, 0);
    }
    clsUser* user = archive.GetCurrentUser();
    user->AddGlobalVariable(clsString("Other"), clsString("7"));
    user->PushVariables();
    user->SetRowSet(t, -1);
    t->SetCurrentRow(2);
    EXPECT_EQ(S(user->SolveText(clsString("t.code"))), "c2");
    EXPECT_EQ(S(user->SolveText(clsString("T.Qty+1"))), "21");
    t->SetCurrentRow(1);
    EXPECT_EQ(S(user->SolveText(clsString("T.Qty*2"))), "20");
    EXPECT_EQ(S(user->SolveText(clsString("Other"))), "7"); // names that are no field go on to the outer scopes

    // The row set goes; the scope no longer refers to it, so reading the name fails cleanly.
    delete t;
    EXPECT_EQ(archive.FindRowSet(clsString("T")), nullptr);
    clsString result;
    EXPECT_NE(user->Solve(clsString("T.Code"), result), 0);
    EXPECT_TRUE(user->PopVariables());
}

TEST(clsRowSetBinding, ConstantsComeFromEveryRowOfATable)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(clsTableInfo(nullptr, "K", "Nome,Valore", "TT", nullptr, nullptr, clsString(), 0,
                                                 nullptr, 1, -1, 0, 0, nullptr, clsString(), 0)));
    clsRowSet* k = archive.FindRowSet(clsString("K"));
    for (const char* pair : {"k1=10", "k2=20"}) {
        clsRowData* row = k->CreateRow();
        const clsString text(pair);
        row->SetText(0, text.Left(2), 0);
        row->SetText(1, text.Mid(3), 0);
    }
    clsUser* user = archive.GetCurrentUser();
    EXPECT_EQ(user->SetConstantsFromTable(clsString("K")), 1);
    EXPECT_EQ(S(user->SolveText(clsString("k1+k2"))), "30");
    EXPECT_EQ(user->SetConstantsFromTable(clsString("Missing")), 1);
}
