// Lookup tables address their value columns as "@0" (Valore) and "@1" (NuovoValore), in the
// column list and in conditions alike.
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowSet.h"

#include <gtest/gtest.h>

using namespace ortanis;
using quilbase::clsString;

TEST(clsSqlValueColumns, AtNamesWorkInColumnsAndConditions)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(clsTableInfo(nullptr, "L", "Valore,NuovoValore,X", "TTL", nullptr, nullptr,
                                                 clsString(), 0, nullptr, 1, -1, 0, 0, nullptr, clsString(), 0)));
    clsRowSet* t = archive.FindRowSet(clsString("L"));
    for (int i = 0; i < 3; ++i) {
        clsRowData* row = t->CreateRow();
        row->SetText(0, clsString(i == 1 ? "a" : "b"), 0);
        row->SetText(1, clsString("n") + i, 0);
        row->SetInt(2, i, 0);
    }
    const int h = archive.SqlQuery(clsString("select @0,X from L where @0='a'"), 0, clsString());
    ASSERT_GE(h, 0);
    EXPECT_EQ(archive.SqlGetRowCount(h), 1);
    EXPECT_EQ(std::string(archive.SqlGetTextFieldByName(h, clsString("X"), -1).c_str()), "1");
    archive.SqlClose(h);
    const int h1 = archive.SqlQuery(clsString("select @1 from L where X=2"), 0, clsString());
    ASSERT_GE(h1, 0);
    EXPECT_EQ(std::string(archive.SqlGetTextFieldByName(h1, clsString("@1"), -1).c_str()), "n2");
    archive.SqlClose(h1);

    // The condition of an update is never lost, so only the matching row changes.
    EXPECT_EQ(archive.SqlExecuteCount(clsString("update L set X=9 where @0='a'")), 1);
    EXPECT_EQ(t->GetIntFieldByColumn(2, 0, 0), 0);
    EXPECT_EQ(t->GetIntFieldByColumn(2, 1, 0), 9);
    EXPECT_EQ(t->GetIntFieldByColumn(2, 2, 0), 2);
}
