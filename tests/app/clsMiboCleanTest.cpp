// The clean-up removes what lost its parent, the second generation included, in one pass.
#include "AppTestSupport.h"
#include "clsMibo.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using namespace apptest;

namespace {

// Gives each test a connected, newly made archive. NewArchive writes the file and OpenArchive then
// connects to it. The recording archive logs the statements it runs in calls, and the tests judge
// the clean-up by that log as well as by the rows left.
class CleanArchive : public ScratchHome {
protected:
    void SetUp() override
    {
        program.SetArchiveComponent(&archive);
        program.NewArchive(dir.File("pulizia.dat"));
        program.OpenArchive(dir.File("pulizia.dat"));
        ASSERT_TRUE(archive.GetConnected());
    }

    void Add(const char* table, std::initializer_list<std::pair<const char*, int>> values)
    {
        const int cursor = archive.SqlQuery(clsString("select * from ") + table, "");
        // A fatal assertion in a helper returns from the helper only, so the calling test would
        // run on without this row.
        ASSERT_GE(archive.SqlNewDataRow(cursor, false), 0);
        // No caller sets the row's own key. The tests count on the archive numbering rows from 1
        // in the order they are added.
        for (const auto& [field, value] : values) archive.SqlSetIntFieldByName(cursor, field, value, -1);
        archive.SqlClose(cursor);
    }

    clsMibo program;
    RecordingArchive archive;
};

TEST_F(CleanArchive, OnePassTakesADeletedCondominiumsCoefficientsUnitsAndWhatHangsOnThem)
{
    Add("Condomini", {});
    Add("Condomini", {});
    Add("Coefficienti", {{"idCondominio", 1}});
    Add("Coefficienti", {{"idCondominio", 2}});
    Add("Unita", {{"idCondominio", 1}});
    Add("Unita", {{"idCondominio", 2}});
    Add("Porzioni", {{"idCondominio", 1}, {"idUnita", 1}});
    Add("Porzioni", {{"idCondominio", 1}, {"idUnita", 1}});
    Add("Porzioni", {{"idCondominio", 2}, {"idUnita", 2}});
    Add("Ragguaglio", {{"idCondominio", 1}, {"idCoefficiente", 1}, {"idUnita", 1}});
    Add("Ragguaglio", {{"idCondominio", 2}, {"idCoefficiente", 2}, {"idUnita", 2}});
    // Its unit is gone but its coefficient is not: it stays.
    Add("Ragguaglio", {{"idCondominio", 2}, {"idCoefficiente", 2}, {"idUnita", 99}});
    for (const char* table : {"Persone", "Gruppi", "Tabelle", "Parametri", "Documenti"})
        Add(table, {{"idCondominio", 1}});
    // Plain SQL removes the condominium row alone and leaves its dependants behind as orphans. The
    // log is cleared afterwards so that it holds only what CleanArchive runs.
    archive.SqlExecute("delete from Condomini where idCondominio=1");
    archive.calls.clear();

    program.CleanArchive();
    // Order matters: portions and Ragguaglio rows become orphans only once unit 1 and coefficient
    // 1 are gone. Keys lost from one table share a statement, as in 1;2 for the two portions.
    EXPECT_EQ(archive.calls, (std::vector<std::string>{
                                 "execute delete from Coefficienti where idCoefficiente=1",
                                 "execute delete from Unita where idUnita=1",
                                 "execute delete from Porzioni where idPorzione=1;2",
                                 "execute delete from Ragguaglio where idRagguaglio=1",
                             }));
    EXPECT_EQ(RowCount(archive, "select * from Coefficienti"), 1);
    EXPECT_EQ(RowCount(archive, "select * from Unita"), 1);
    EXPECT_EQ(RowCount(archive, "select * from Porzioni"), 1);
    EXPECT_EQ(RowCount(archive, "select * from Ragguaglio"), 2);
    // These rows still name the deleted condominium 1, yet the clean-up does not touch their
    // tables.
    for (const char* table : {"Persone", "Gruppi", "Tabelle", "Parametri", "Documenti"})
        EXPECT_EQ(RowCount(archive, (clsString("select * from ") + table).c_str()), 1) << table;

    archive.calls.clear();
    program.CleanArchive();
    EXPECT_TRUE(archive.calls.empty());
}

TEST_F(CleanArchive, AnArchiveWithoutOrphansRunsNoStatement)
{
    Add("Condomini", {});
    Add("Coefficienti", {{"idCondominio", 1}});
    Add("Unita", {{"idCondominio", 1}});
    // The portion names no condominium, only the existing unit 1, and that is enough to keep it.
    Add("Porzioni", {{"idUnita", 1}});
    archive.calls.clear();
    program.CleanArchive();
    EXPECT_TRUE(archive.calls.empty());
    EXPECT_EQ(RowCount(archive, "select * from Porzioni"), 1);
}

} // namespace
