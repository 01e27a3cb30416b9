// Older archives are brought to release 37 one step at a time; a current one is left alone.
#include "AppTestSupport.h"
#include "WorkedCondominium.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace apptest;

namespace {

// What each step asks of the archive, in order.
const std::map<int, std::vector<std::string>> kSteps = {
    {30, {"create UnitaGruppo"}},
    {31, {"linked Unita", "create Categorie", "records Categorie"}},
    {32, {"field Unita.idCategoria L", "linked Ragguaglio", "linked Unita"}},
    {33, {"order UnitaGruppo idGruppo,Ordine,idUnitaGruppo"}},
    {34,
     {"linked Coefficienti", "field Condomini.TrmVirt F", "field Unita.TrmRagg F", "field Unita.TrmVirt F",
      "field Porzioni.TrmForm T", "field Porzioni.TrmCalc F", "field Porzioni.TrmRagg F", "field Gruppi.TrmVirt F"}},
    {35, {"field Unita.SupCalc F", "field Unita.VolCalc F"}},
    {36, {"linked Tabelle"}},
};

// Every field the calculation writes.
const std::map<std::string, std::vector<std::string>> kCalculated = {
    {"Condomini", {"SupVirt", "VolVirt", "RadVirt", "TrmVirt"}},
    {"Unita",
     {"SupCalc", "VolCalc", "SupRagg", "VolRagg", "RadRagg", "TrmRagg", "SupVirt", "VolVirt", "RadVirt", "TrmVirt"}},
    {"Porzioni",
     {"SupCalc", "VolCalc", "RadCalc", "TrmCalc", "FinCalc", "AltCalc", "SupRagg", "VolRagg", "RadRagg", "TrmRagg", "K"}},
    {"Gruppi", {"SupVirt", "VolVirt", "RadVirt", "TrmVirt"}},
    {"Tabelle", {"TotMillesimi"}},
    {"Millesimi", {"Millesimi", "MillesimiCalc"}},
};

class Upgrade : public ScratchHome {
protected:
    void SetUp() override
    {
        program.SetArchiveComponent(&archive);
        path = dir.File("vecchio.dat");
        program.NewArchive(path);
        program.OpenArchive(path);
        ASSERT_TRUE(archive.GetConnected());
    }

    // Takes away what the steps from the release on add, as an archive of that release lacks it.
    void MakeRelease(int release)
    {
        if (release <= 35)
            for (const char* field : {"SupCalc", "VolCalc"}) archive.RemoveField("Unita", field);
        if (release <= 34) {
            archive.RemoveField("Condomini", "TrmVirt");
            for (const char* field : {"TrmRagg", "TrmVirt"}) archive.RemoveField("Unita", field);
            for (const char* field : {"TrmForm", "TrmCalc", "TrmRagg"}) archive.RemoveField("Porzioni", field);
            archive.RemoveField("Gruppi", "TrmVirt");
        }
        if (release <= 32) archive.RemoveField("Unita", "idCategoria");
        if (release <= 31) archive.RemoveTable("Categorie", false);
        if (release <= 30) archive.RemoveTable("UnitaGruppo", false);
        archive.SetUserRelease(release);
        program.SaveArchive();
        program.OpenArchive(path);
        ASSERT_EQ(archive.GetUserRelease(), release);
        archive.calls.clear();
        archive.saves = 0;
    }

    bool HasField(const char* table, const std::string& field)
    {
        ortanis::clsTableInfo info;
        return archive.GetTableInfo(table, info) && info.GetFieldIndex(field.c_str()) >= 0;
    }

    clsMibo program;
    RecordingArchive archive;
    clsString path;
};

TEST_F(Upgrade, EachOlderReleaseRunsItsStepAndEveryLaterOneThenSaves)
{
    for (const int release : {36, 35, 34, 33, 32, 31, 30, 12}) {
        SCOPED_TRACE(release);
        program.NewArchive(path);
        program.OpenArchive(path);
        MakeRelease(release);

        EXPECT_EQ(program.UpgradeArchive(), 1);
        std::vector<std::string> expected;
        for (const auto& [step, calls] : kSteps)
            if (step >= std::max(release, 30)) expected.insert(expected.end(), calls.begin(), calls.end());
        EXPECT_EQ(archive.calls, expected);
        EXPECT_EQ(archive.saves, 1);

        program.OpenArchive(path);
        EXPECT_EQ(archive.GetUserRelease(), 37);
        for (const auto& [table, fields] : kCalculated)
            for (const std::string& field : fields) EXPECT_TRUE(HasField(table.c_str(), field)) << table << "." << field;
        EXPECT_TRUE(HasField("Unita", "idCategoria"));
        EXPECT_EQ(RowCount(archive, "select * from Categorie"), 50);
        EXPECT_EQ(RowCount(archive, "select * from UnitaGruppo"), 0);
        EXPECT_EQ(S(archive.GetLinkedFields("Tabelle")),
                  "idCondominio=Condomini.idCondominio:Nome,idGruppo=Gruppi.idGruppo?idCondominio=#idCondominio#:Nome");
        ortanis::clsTableInfo groups;
        ASSERT_TRUE(archive.GetTableInfo("UnitaGruppo", groups));
        EXPECT_EQ(S(groups.OrderBy), "idGruppo,Ordine,idUnitaGruppo");
    }
}

TEST_F(Upgrade, StepThirtyFourLeavesCoefficientsWithTheAmbitListAlone)
{
    MakeRelease(34);
    program.UpgradeArchive();
    EXPECT_EQ(S(archive.GetLinkedFields("Coefficienti")),
              "Ambito=|'0':'Sup. Porzione'|'1':'Sup. Unit\xE0'|'2':'Vol. Porzione'|'3':'Vol. Unit\xE0'|'4':'Sup.Rad. "
              "Porzione'|'5':'Sup.Rad. Unit\xE0'|'6':'Pot.Term. Porzione'|'7':'Pot.Term. Unit\xE0'");
    // Added fields stand after the ones the table had.
    ortanis::clsTableInfo units;
    ASSERT_TRUE(archive.GetTableInfo("Unita", units));
    EXPECT_EQ(S(units.GetFieldName(units.GetFieldCount() - 1)), "VolCalc");
}

// Archives of release 37 were once written with a grave u (0xF9) in the four unit labels of the
// ambits: the first opening puts the grave a back, whichever form the definitions have, and
// saves; nothing else of them changes.
TEST_F(Upgrade, AmbitLabelsWithAGraveUAreMendedOnceAndSaved)
{
    const std::string ambits = "Ambito=|'0':'Sup. Porzione'|'1':'Sup. Unit\xE0'|'2':'Vol. Porzione'|'3':'Vol. "
                               "Unit\xE0'|'4':'Sup.Rad. Porzione'|'5':'Sup.Rad. Unit\xE0'|'6':'Pot.Term. "
                               "Porzione'|'7':'Pot.Term. Unit\xE0'";
    for (const std::string& mended : {"idCondominio=Condomini.idCondominio:Nome," + ambits, ambits}) {
        SCOPED_TRACE(mended);
        std::string stored = mended;
        for (size_t at = stored.find("Unit\xE0"); at != std::string::npos; at = stored.find("Unit\xE0", at + 1))
            stored[at + 4] = '\xF9';
        archive.SetLinkedFields("Coefficienti", stored.c_str());
        MakeRelease(37);
        ASSERT_EQ(S(archive.GetLinkedFields("Coefficienti")), stored);

        EXPECT_EQ(program.UpgradeArchive(), 1);
        EXPECT_EQ(archive.calls, std::vector<std::string>{"linked Coefficienti"});
        EXPECT_EQ(archive.saves, 1);
        program.OpenArchive(path);
        EXPECT_EQ(S(archive.GetLinkedFields("Coefficienti")), mended);
        EXPECT_EQ(archive.GetUserRelease(), 37);

        archive.calls.clear();
        archive.saves = 0;
        EXPECT_EQ(program.UpgradeArchive(), 0);
        EXPECT_TRUE(archive.calls.empty());
        EXPECT_EQ(archive.saves, 0);
    }
}

// The lists of groups, units, tables and parameters an archive's links give hold the row's own
// condominium only: a current archive whose links lack that is mended once and saved.
TEST_F(Upgrade, LinksWithoutTheCondominiumAreMendedOnceAndSaved)
{
    const std::string mended = S(archive.GetLinkedFields("ParametriUnita"));
    ASSERT_NE(mended.find("idParametro=Parametri.idParametro?idCondominio=#idCondominio#:Codice"), std::string::npos);
    for (const char* table : {"Gruppi", "UnitaGruppo", "Tabelle", "Millesimi"})
        EXPECT_NE(S(archive.GetLinkedFields(table)).find("?idCondominio=#idCondominio#:"), std::string::npos) << table;
    archive.SetLinkedFields("ParametriUnita", "idCondominio=Condomini.idCondominio:Nome,idUnita=Unita.idUnita:"
                                              "Interno,idParametro=Parametri.idParametro:Codice");
    MakeRelease(37);

    EXPECT_EQ(program.UpgradeArchive(), 1);
    EXPECT_EQ(archive.calls, std::vector<std::string>{"linked ParametriUnita"});
    EXPECT_EQ(archive.saves, 1);
    program.OpenArchive(path);
    EXPECT_EQ(S(archive.GetLinkedFields("ParametriUnita")), mended);

    archive.calls.clear();
    archive.saves = 0;
    EXPECT_EQ(program.UpgradeArchive(), 0);
    EXPECT_TRUE(archive.calls.empty());
}

// An earlier build's archive: its unit parameters and millesimi stored with condominium 0 under
// links that ignored it (the worked condominium, its tables computed by that build, and a
// parameter of a unit since deleted). At every open they take their unit's condominium, whether
// the links are mended then or were mended and saved by an earlier open; so a recalculation
// gives the millesimi that build gave, but for the deleted unit's parameter, which counts nowhere
// now, and no row of theirs is left beside the new ones.
TEST_F(Upgrade, RowsStoredWithoutTheirCondominiumTakeTheirUnitsAtEveryOpen)
{
    std::vector<std::pair<std::string, clsString>> links;
    for (const char* table : {"Gruppi", "UnitaGruppo", "Tabelle", "Millesimi", "ParametriUnita"})
        links.emplace_back(table, archive.GetLinkedFields(table));
    const char* millesimi = "select idTabella,idUnita,Millesimi,MillesimiCalc from Millesimi order by idTabella,idUnita";
    for (const bool mendedBefore : {false, true}) {
        SCOPED_TRACE(mendedBefore);
        program.CloseArchive();
        std::filesystem::copy_file(APP_FIXTURES "/release37-rows-without-condominium.dat", path.c_str(),
                                   std::filesystem::copy_options::overwrite_existing);
        program.OpenArchive(path);
        ASSERT_EQ(RowCount(archive, "select * from ParametriUnita where idCondominio=0"), 4);
        ASSERT_EQ(RowCount(archive, "select * from Millesimi where idCondominio=0"), 14);
        const std::vector<std::string> computed = RowTexts(archive, millesimi);
        if (mendedBefore) {
            for (const auto& [table, text] : links) archive.SetLinkedFields(table.c_str(), text);
            program.SaveArchive();
            program.OpenArchive(path);
        }
        archive.calls.clear();

        EXPECT_EQ(program.UpgradeArchive(), 1);
        for (const auto& [table, text] : links) EXPECT_EQ(S(archive.GetLinkedFields(table.c_str())), S(text)) << table;
        EXPECT_EQ(RowTexts(archive, "select idUnita from ParametriUnita where idCondominio=0"),
                  std::vector<std::string>{"999"});
        EXPECT_EQ(RowCount(archive, "select * from ParametriUnita where idCondominio=1"), 3);
        EXPECT_EQ(RowCount(archive, "select * from Millesimi where idCondominio=1"), 14);

        clsFunzioni calc;
        calc.Archive = &archive;
        ASSERT_TRUE(calc.Recalculate(1, true));
        EXPECT_EQ(RowTexts(archive, millesimi), MillesimiWithoutTheDeletedUnit(computed));

        // Filled once: the next open has nothing to fill.
        program.SaveArchive();
        program.OpenArchive(path);
        EXPECT_EQ(program.UpgradeArchive(), 0);
    }
}

TEST_F(Upgrade, TheCurrentReleaseOrALaterOneIsLeftUntouchedAndNotSaved)
{
    for (const int release : {37, 40}) {
        SCOPED_TRACE(release);
        MakeRelease(release);
        const auto written = std::filesystem::last_write_time(path.c_str());
        const std::string bytes = ReadAll(path);
        EXPECT_EQ(program.UpgradeArchive(), 0);
        EXPECT_TRUE(archive.calls.empty());
        EXPECT_EQ(archive.saves, 0);
        EXPECT_EQ(archive.GetUserRelease(), release);
        EXPECT_EQ(std::filesystem::last_write_time(path.c_str()), written);
        EXPECT_EQ(ReadAll(path), bytes);
    }
}

TEST_F(Upgrade, ADisconnectedArchiveCountsAsOldButNothingChanges)
{
    program.CloseArchive();
    archive.calls.clear();
    archive.saves = 0;
    EXPECT_EQ(program.UpgradeArchive(), 1);
    EXPECT_EQ(archive.saves, 0);
    EXPECT_FALSE(archive.GetConnected());
}

} // namespace
