// Master/detail links: how MasterFields becomes links, and how a detail follows its master.
#include "DataSetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace archivetest;

namespace {

// Makes the units dataset the master of portions, so that the detail holds the rows whose keys
// match the master's current row. A move or data change in the master makes the detail rebuild its
// where clause, reload and notify its own clients. SetUp fills the tables, sets the links and
// opens the master before the detail, then adds the recording client last so that it does not hear
// the opening.
class MasterDetailTest : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        ASSERT_TRUE(archive.CreateTable(Table("Porzioni", "idPorzione,idCondominio,idUnita,Nome", "LLLT", 0)));
        ASSERT_TRUE(archive.CreateTable(Table("Scale", "idScala,Condominio,Nome", "LLT", 0)));
        ASSERT_TRUE(archive.CreateTable(Table("Condomini", "idCondominio,Nome", "LT", 0)));
        // The second value refers to units 1 to 4. The row px has the idUnita of unit 1 but
        // another idCondominio, so it would turn up beside p1 if only one of the two links were
        // applied.
        Add("Porzioni", "idCondominio,idUnita,Nome", {"1,1,p1", "1,1,p1b", "1,2,p2", "2,4,p4", "2,1,px"});
        Add("Scale", "Condominio,Nome", {"1,A", "2,B", "2,C"});
        Add("Condomini", "Nome", {"Uno", "Due"});
        portions.SetName("datPorzioni");
        portions.SetOrtanisArchive(&archive);
        portions.SetSql("select * from Porzioni order by idPorzione");
        portions.SetMasterSource(&units);
        portions.SetMasterFields("idCondominio;idUnita");
        ASSERT_TRUE(Connect(units));
        ASSERT_TRUE(Connect(portions));
        portions.Notifier()->AddClient(&client, kNotifyAllKinds);
    }

    // Rows given as comma-separated values of the named fields, integers first.
    void Add(const char* table, const char* fields, std::initializer_list<const char*> rows)
    {
        const quilbase::clsCStrings names(fields, ',');
        for (const char* row : rows) {
            const quilbase::clsCStrings values(row, ',');
            const int handle = archive.SqlQuery(quilbase::clsString("select * from ") + table, "");
            ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
            // Names and values pair up by position, so each row needs a value for every field. All
            // are written as text, integer fields included.
            for (int i = 0; i < names.Count(); ++i)
                archive.SqlSetTextFieldByName(handle, names.ValueAt(i), values.ValueAt(i), -1);
            archive.SqlClose(handle);
        }
    }

    std::vector<std::string> Names(TOrtanisDataSet& data)
    {
        std::vector<std::string> names;
        for (int row = 0; row < data.GetRowCount(); ++row) names.push_back(S(data.GetTextFieldByName("Nome", row, -1)));
        return names;
    }

    Receiver client{"client"};
    TOrtanisDataSet portions{nullptr};
};

TEST_F(MasterDetailTest, DetailFollowsItsMastersCurrentRowOnEveryLink)
{
    units.SetCurrentRow(0);
    EXPECT_EQ(S(portions.GetQueryWhere()), "idCondominio=1 and idUnita=1");
    EXPECT_EQ(Names(portions), (std::vector<std::string>{"p1", "p1b"}));
    // The detail reloads, then passes the master's move on.
    EXPECT_EQ(client.kinds, (std::vector<int>{nmCursorWillChange, nmReloaded, nmCursorChanged}));
    EXPECT_EQ(client.senders.back(), &units);

    // The last unit is number 4 in condominium 2, which matches p4 alone.
    units.Last();
    EXPECT_EQ(Names(portions), (std::vector<std::string>{"p4"}));

    // A change of the master's current row's data reloads the detail too.
    units.SetCurrentRow(1);
    // Row 1 starts as unit 2 of condominium 1, matching p2. After this line the keys 1 and 4 match
    // nothing, and after the next 2 and 4 match p4, so the detail must follow both changes.
    units.SetIntFieldByName("idUnita", 4, 1, -1);
    units.SetIntFieldByName("idCondominio", 2, 1, -1);
    EXPECT_EQ(Names(portions), (std::vector<std::string>{"p4"}));
}

TEST_F(MasterDetailTest, NewDetailRowTakesTheMastersKeys)
{
    units.Last();
    // The keys are not passed in: the new row takes 2 and 4 from the master's current row.
    const int row = portions.NewDataRow(true, false);
    ASSERT_GE(row, 0);
    EXPECT_EQ(portions.GetIntFieldByName("idCondominio", row, -1), 2);
    EXPECT_EQ(portions.GetIntFieldByName("idUnita", row, -1), 4);
}

TEST_F(MasterDetailTest, MasterFieldsTextBecomesLinks)
{
    TOrtanisDataSet condominiums(nullptr);
    condominiums.SetOrtanisArchive(&archive);
    condominiums.SetSql("select * from Condomini order by idCondominio");
    ASSERT_TRUE(Connect(condominiums));
    TOrtanisDataSet stairs(nullptr);
    stairs.SetOrtanisArchive(&archive);
    stairs.SetSql("select * from Scale order by idScala");
    stairs.SetMasterSource(&condominiums);
    ASSERT_TRUE(Connect(stairs));

    struct Case {
        const char* masterFields;
        const char* where;
    };
    // In a pair the comma separates the master's field from the detail's, so idCondominio of the
    // master filters Condominio here. SetUp's single names stand for both sides, with a semicolon
    // between links. A trailing semicolon adds no link, and a linked value is read as an integer,
    // so the text "Due" becomes 0.
    const Case cases[] = {
        {"idCondominio,Condominio", "Condominio=2"},
        {"idCondominio,Condominio;", "Condominio=2"},
        {"Nome,Nome", "Nome=0"},
    };
    // Row 1 is condominium 2, the value expected in the first two clauses.
    condominiums.SetCurrentRow(1);
    for (const Case& c : cases) {
        stairs.SetMasterFields(c.masterFields);
        // Asks for the reload outright, because the master does not move between cases.
        stairs.ReloadFromMasterSources();
        EXPECT_EQ(S(stairs.GetQueryWhere()), c.where) << c.masterFields;
    }
    // Restores a usable link, as the last case left a clause on Nome.
    stairs.SetMasterFields("idCondominio,Condominio");
    condominiums.SetCurrentRow(1);
    stairs.ReloadFromMasterSources();
    EXPECT_EQ(Names(stairs), (std::vector<std::string>{"B", "C"}));
}

TEST_F(MasterDetailTest, ArchiveReconnectionReopensMasterAndDetail)
{
    // The archive is closed and opened again below, so its tables and rows have to be saved first.
    ASSERT_TRUE(archive.Save(false));
    archive.SetConnected(false);
    EXPECT_FALSE(units.GetConnected());
    EXPECT_FALSE(portions.GetConnected());
    archive.SetConnected(true);
    ASSERT_TRUE(units.GetConnected());
    ASSERT_TRUE(portions.GetConnected());
    // The two datasets must not end up sharing one query after reopening.
    EXPECT_NE(units.GetSqlId(), portions.GetSqlId());
    EXPECT_EQ(units.GetRowCount(), 4);
    units.SetCurrentRow(1);
    EXPECT_EQ(Names(portions), (std::vector<std::string>{"p2"}));
    // Filtering the detail must leave the master with all four rows.
    EXPECT_EQ(units.GetRowCount(), 4);
}

TEST_F(MasterDetailTest, DestroyedMasterIsForgotten)
{
    // Takes the place of units as master and is never opened itself.
    auto master = std::make_unique<TOrtanisDataSet>(nullptr);
    master->SetOrtanisArchive(&archive);
    master->SetSql("select * from Unita");
    portions.SetMasterSource(master.get());
    master.reset();
    EXPECT_EQ(portions.GetMasterSource(), nullptr);
    // The detail was open over the old master and must close when the new one goes.
    EXPECT_FALSE(portions.GetConnected());
    portions.SetMasterSource(&units);
    // After losing a master the detail can be linked again, and is registered with units once
    // more.
    EXPECT_TRUE(units.Notifier()->HasClient(&portions));
}

} // namespace
