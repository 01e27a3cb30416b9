// A fresh archive with a small units table, and a dataset over it, for the dataset and data
// source tests.
#pragma once

#include "ArchiveTestSupport.h"
#include "OrtanisDataSet.h"

#include <gtest/gtest.h>

#include <tuple>

namespace archivetest {

// Gives each test a new archive in a temporary folder with four Unita rows, and a dataset whose
// query over them is set but not opened. SetUp creates the table before adding the rows, and a
// test then opens the dataset through Connect. Members are destroyed in reverse order, so the
// dataset goes before the archive it points to.
class DataSetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archive.New(dir.File("dati.qls"), ""));
        ASSERT_TRUE(archive.CreateTable(Table("Unita", "idUnita,idCondominio,Nome,Gruppo", "LLTL", 0)));
        for (const auto& [condominio, name, group] :
             {std::tuple{1, "a", 1}, {1, "b", 2}, {1, "c", 1}, {2, "d", 1}})
            AddUnit(condominio, name, group);
        units.SetName("datUnita");
        units.SetOrtanisArchive(&archive);
        units.SetSql("select * from Unita order by idUnita");
    }

    // Leaves idUnita unset; the derived tests count on the rows being numbered 1 to 4 in order of
    // insertion.
    void AddUnit(int condominio, const char* name, int group)
    {
        const int handle = archive.SqlQuery("select * from Unita", "");
        ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
        archive.SqlSetIntFieldByName(handle, "idCondominio", condominio, -1);
        archive.SqlSetTextFieldByName(handle, "Nome", name, -1);
        archive.SqlSetIntFieldByName(handle, "Gruppo", group, -1);
        archive.SqlClose(handle);
    }

    static bool Connect(TOrtanisDataSet& dataSet)
    {
        dataSet.SetConnected(true);
        return dataSet.GetConnected();
    }

    TempDir dir;
    TOrtanisArchive archive{nullptr};
    TOrtanisDataSet units{nullptr};
};

} // namespace archivetest
