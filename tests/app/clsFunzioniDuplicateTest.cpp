// Copies of a condominium and of its records: the worked condominium duplicated whole gives the
// same millesimi, copied rows refer only to copied rows, names carry the apostrophe, the
// settings-only copy and the copy of coefficients, and a cancelled question changes nothing.
#include "CalculationFixtures.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace apptest;
using namespace calctest;

namespace {

// Runs the duplicating methods of calc on the worked condominium and reads the outcome back with
// SQL, so the rows left behind are tested and not just the returned key. MillesimiOf turns stored
// results into a map free of keys, which makes source and copy comparable; Strays looks for
// references that leave the copy; Sizes compares the archive before and after a call. Tests about
// millesimi call Recalculate first, since the condominium is built without any. Message boxes are
// answered by a ScriptedBoxes object in the scope of the call, and list choices by dialogs once it
// is set on calc.
class WorkedCopy : public WorkedCondominium {
protected:
    std::string Text(const std::string& sql) { return S(archive.QueryStr(sql.c_str(), "?", false)); }
    int Count(const std::string& sql) { return RowCount(archive, sql.c_str()); }
    static std::string Of(int id) { return std::to_string(id); }

    // Rows of every table that holds condominium data.
    std::vector<int> Sizes()
    {
        // The counts stand in the fixed order of the table names, so two results can be compared
        // directly.
        std::vector<int> sizes;
        for (const char* table : {"Condomini", "Unita", "Porzioni", "Ragguaglio", "Coefficienti", "ValoriCoefficienti",
                                  "Gruppi", "UnitaGruppo", "Parametri", "ParametriUnita", "Tabelle", "Millesimi"})
            sizes.push_back(Count(std::string("select * from ") + table));
        return sizes;
    }

    // Millesimi of a condominium by table code and unit number, the copy's apostrophe dropped.
    std::map<std::string, double> MillesimiOf(int condominium)
    {
        // A key looks like "PROP/1". Database keys would differ between source and copy, whereas
        // code and unit number stay comparable.
        std::map<std::string, double> values;
        const int cursor = archive.SqlQuery(("select * from Millesimi where idCondominio=" + Of(condominium)).c_str(), "");
        for (; !archive.SqlEof(cursor); archive.SqlNext(cursor)) {
            const int table = archive.SqlGetIntFieldByName(cursor, "idTabella", -1);
            const int unit = archive.SqlGetIntFieldByName(cursor, "idUnita", -1);
            std::string number = Text("select Interno from Unita where idUnita=" + Of(unit));
            // A copied unit carries the number "1'" where its source has "1"; without this step no
            // key of the copy would match. Table codes are taken as they are, so a changed code
            // shows up as a difference.
            if (!number.empty() && number.back() == '\'') number.pop_back();
            values[Text("select Codice from Tabelle where idTabella=" + Of(table)) + "/" + number] =
                archive.SqlGetDoubleFieldByName(cursor, "Millesimi", -1);
        }
        archive.SqlClose(cursor);
        return values;
    }

    // How many of the copy's rows of table have field pointing outside the copy's own keys.
    int Strays(const char* table, const char* field, const char* keyTable, const char* key, int copy)
    {
        int strays = 0;
        const int cursor = archive.SqlQuery((std::string("select * from ") + table + " where idCondominio=" + Of(copy)).c_str(), "");
        for (; !archive.SqlEof(cursor); archive.SqlNext(cursor)) {
            const int value = archive.SqlGetIntFieldByName(cursor, field, -1);
            // A 0 means that the row has no such reference: a coefficient row of a portion, for
            // instance, is not tied to a unit by idUnita.
            if (value == 0) continue;
            const std::string owner = Text(std::string("select idCondominio from ") + keyTable + " where " + key +
                                           "=" + Of(value));
            // The owner is compared as text with the copy's key, so a reference still aimed at the
            // source's row counts as a stray.
            if (owner != Of(copy)) ++strays;
        }
        archive.SqlClose(cursor);
        return strays;
    }

    // It is not connected here; a test that expects a list choice sets calc.Dialogs itself.
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(WorkedCopy, AWholeCopyRecalculatedGivesTheSameMillesimiAndSharesNoRow)
{
    ASSERT_TRUE(calc.Recalculate(cond, true));
    // Four tables use group g1, which reaches all three units through its sub-groups, and RISC
    // uses g2 with U1 and U2: 4 * 3 + 2 = 14 entries.
    const std::map<std::string, double> source = MillesimiOf(cond);
    // Every unit in every table, but U3 outside the heating table's group.
    ASSERT_EQ(source.size(), 14u);

    ScriptedBoxes boxes({IDYES});
    // The two flags select the kind of copy: true, false copies the whole condominium, false,
    // false its settings, and false, true the coefficients into an existing condominium.
    const int copy = calc.Duplicate(cond, true, false, "Via Roma 1 2");
    // The failure results 0 and -1 would both stop the test here, before the queries that rely on
    // the new key.
    ASSERT_GT(copy, cond);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The double space after "la" belongs to the expected text.
    EXPECT_EQ(boxes.shown[0].text, "Procedo con la  duplicazione del condominio?");
    EXPECT_EQ(boxes.shown[0].flags, MB_ICONQUESTION | MB_YESNOCANCEL);
    EXPECT_EQ(Text("select Nome from Condomini where idCondominio=" + Of(copy)), "Via Roma 1 2");

    // The millesimi come along with their tables, then the copy recalculates to the same values.
    EXPECT_EQ(MillesimiOf(copy), source);
    // The comparison above covers copied results. Recalculating makes the copy work from its own
    // units, groups, coefficients and parameters, so a lost or misdirected reference would change
    // the figures.
    ASSERT_TRUE(calc.Recalculate(copy, true));
    EXPECT_TRUE(calc.Failures().empty()) << calc.FailuresText();
    EXPECT_EQ(MillesimiOf(copy), source);
    // Recalculating the copy must not write into the source's rows.
    EXPECT_EQ(MillesimiOf(cond), source);

    // Groups: names with the apostrophe, the same tree over the new keys.
    const int c1 = archive.QueryInt(("select idGruppo from Gruppi where Nome='Tutti''' and idCondominio=" + Of(copy)).c_str(), -1, false);
    // Inside an SQL text a doubled quote stands for one, so 'Scala A''' matches the name Scala A
    // followed by an apostrophe.
    const int c2 = archive.QueryInt(("select idGruppo from Gruppi where Nome='Scala A''' and idCondominio=" + Of(copy)).c_str(), -1, false);
    const int c3 = archive.QueryInt(("select idGruppo from Gruppi where Nome='Piano terra''' and idCondominio=" + Of(copy)).c_str(), -1, false);
    // g3 is the last group created in the source, so larger keys show that the three are new rows;
    // the -1 passed to the query would fail as well.
    ASSERT_GT(c1, g3);
    ASSERT_GT(c2, g3);
    ASSERT_GT(c3, g3);
    // The source chain is g1 > g2 > g3, and the copy has to repeat it as c1 > c2 > c3 instead of
    // pointing back to the old parents.
    EXPECT_EQ(Text("select idBase from Gruppi where idGruppo=" + Of(c2)), Of(c1));
    EXPECT_EQ(Text("select idBase from Gruppi where idGruppo=" + Of(c3)), Of(c2));
    EXPECT_EQ(Count("select * from Gruppi where idCondominio=" + Of(copy)), 3);

    // Every reference of the copy stays inside the copy.
    EXPECT_EQ(Count("select * from UnitaGruppo where idCondominio=" + Of(copy)), 4);
    // Each entry names a table, its reference field, and the table and key field that the
    // reference points to.
    const struct {
        const char* table;
        const char* field;
        const char* keyTable;
        const char* key;
    } references[] = {
        {"UnitaGruppo", "idUnita", "Unita", "idUnita"},       {"UnitaGruppo", "idGruppo", "Gruppi", "idGruppo"},
        {"Ragguaglio", "idUnita", "Unita", "idUnita"},        {"Ragguaglio", "idPorzione", "Porzioni", "idPorzione"},
        {"Ragguaglio", "idCoefficiente", "Coefficienti", "idCoefficiente"},
        {"Porzioni", "idUnita", "Unita", "idUnita"},          {"ParametriUnita", "idUnita", "Unita", "idUnita"},
        {"ParametriUnita", "idParametro", "Parametri", "idParametro"},
        {"Tabelle", "idGruppo", "Gruppi", "idGruppo"},        {"Millesimi", "idUnita", "Unita", "idUnita"},
        {"Millesimi", "idTabella", "Tabelle", "idTabella"},
    };
    for (const auto& r : references) EXPECT_EQ(Strays(r.table, r.field, r.keyTable, r.key, copy), 0) << r.table << "." << r.field;
    // Strays looks at rows that exist, so a coefficient row dropped during the copy would go
    // unnoticed there; the equal counts catch it.
    EXPECT_EQ(Count("select * from Ragguaglio where idCondominio=" + Of(copy)),
              Count("select * from Ragguaglio where idCondominio=" + Of(cond)));
    // The list value of P1's orientation is the copy's own value "Sud".
    EXPECT_EQ(Text("select Nome from ValoriCoefficienti where idValoreCoefficiente=" +
                   Text("select idValoreCoefficiente from Ragguaglio where idCondominio=" + Of(copy) +
                        " and idValoreCoefficiente>0")),
              "Sud");
    // The name alone would also be "Sud" if the copy had kept the source's list value, so the key
    // must differ too. Just one row has a list value, the one set for P1, which is why the query
    // needs no further condition.
    EXPECT_NE(Text("select idValoreCoefficiente from Ragguaglio where idCondominio=" + Of(copy) +
                   " and idValoreCoefficiente>0"),
              Of(south));
}

TEST_F(WorkedCopy, TheSettingsOnlyCopyHasTablesWithoutGroupOrMillesimiAndOneGroup)
{
    // The source needs stored millesimi, otherwise finding none in the copy would prove nothing.
    ASSERT_TRUE(calc.Recalculate(cond, true));
    ScriptedBoxes boxes({IDYES});
    const int copy = calc.Duplicate(cond, false, false, "L'altro");
    ASSERT_GT(copy, cond);
    EXPECT_EQ(Text("select Nome from Condomini where idCondominio=" + Of(copy)), "L'altro");
    EXPECT_EQ(Count("select * from Tabelle where idCondominio=" + Of(copy)), 5);
    // The source's groups are not copied in this mode, so a table that kept its idGruppo would
    // point to a group of another condominium.
    EXPECT_EQ(Count("select * from Tabelle where idGruppo<>0 and idCondominio=" + Of(copy)), 0);
    EXPECT_EQ(Count("select * from Millesimi where idCondominio=" + Of(copy)), 0);
    // The worked condominium has one coefficient for each ambit from 0 to 7.
    EXPECT_EQ(Count("select * from Coefficienti where idCondominio=" + Of(copy)), 8);
    EXPECT_EQ(Count("select * from Parametri where idCondominio=" + Of(copy)), 2);
    EXPECT_EQ(Count("select * from Unita where idCondominio=" + Of(copy)), 0);
    // The source has three groups, but the copy gets a single one with a name of its own.
    EXPECT_EQ(Count("select * from Gruppi where idCondominio=" + Of(copy)), 1);
    EXPECT_EQ(Text("select Nome from Gruppi where idCondominio=" + Of(copy)), "Condominio");
}

TEST_F(WorkedCopy, CoefficientsGoToTheChosenCondominiumWithTheirListValues)
{
    // The target starts with nothing but its own row, so whatever is counted below came from the
    // copy.
    const int other = Add("Condomini", "idCondominio", {{"Nome", "Altro"}});
    calc.Dialogs = &dialogs;
    // The scripted answer is the key of the target condominium, as the chooser works on a query.
    dialogs.choices = {other};
    ScriptedBoxes boxes({IDYES});
    // No condominium is created in this mode, so the result is the key of the chosen one.
    EXPECT_EQ(calc.Duplicate(cond, false, true, "Via Roma 1"), other);
    EXPECT_EQ(boxes.shown.at(0).text, "Procedo con la  copia dei Coefficienti?");
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].caption, "Scegli il condominio in cui copiare i coefficienti");
    EXPECT_EQ(dialogs.asked[0].explanation,
              "I coefficienti del condominio Via Roma 1 verranno copiati nel Condominio che selezionerai qui");
    // The source is not offered as its own target.
    EXPECT_EQ(dialogs.asked[0].query,
              "select idCondominio,Nome from Condomini where idCondominio<>" + Of(cond) + " order by Nome");
    EXPECT_EQ(dialogs.asked[0].keyField, "idCondominio");
    EXPECT_EQ(dialogs.asked[0].hiddenColumns, "idCondominio");

    EXPECT_EQ(Count("select * from Coefficienti where idCondominio=" + Of(other)), 8);
    EXPECT_EQ(Count("select * from Parametri where idCondominio=" + Of(other)), 2);
    // Ambit 0 is the one whose coefficient has list values, "Nord" and "Sud"; the copied
    // coefficient must own two of its own.
    const int copied = archive.QueryInt(("select idCoefficiente from Coefficienti where Ambito=0 and idCondominio=" + Of(other)).c_str(), -1, false);
    EXPECT_EQ(Count("select * from ValoriCoefficienti where idCoefficiente=" + Of(copied)), 2);
    // Applications to units and portions are not copied, nor anything else.
    EXPECT_EQ(Count("select * from Ragguaglio where idCondominio=" + Of(other)), 0);
    EXPECT_EQ(Count("select * from Tabelle where idCondominio=" + Of(other)), 0);
}

TEST_F(WorkedCopy, CancellingTheQuestionOrTheChoiceLeavesTheArchiveUnchanged)
{
    const std::vector<int> before = Sizes();
    {
        ScriptedBoxes boxes({IDNO});
        // A refused question gives 0, whereas a copy confirmed but left without a usable target
        // gives -1 further down.
        EXPECT_EQ(calc.Duplicate(cond, true, false, "X"), 0);
    }
    {
        ScriptedBoxes boxes({IDCANCEL});
        EXPECT_EQ(calc.Duplicate(cond, false, true, "X"), 0);
    }
    {
        // The chooser cancelled, confirmed with no row (0) or with the source itself, or no dialogs.
        ScriptedBoxes boxes({IDYES, IDYES, IDYES, IDYES});
        calc.Dialogs = &dialogs;
        dialogs.choices = {-1, 0, cond};
        // Each pass takes one confirmation and one scripted choice; the fourth confirmation is for
        // the call without dialogs.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(calc.Duplicate(cond, false, true, "X"), -1) << i;
        calc.Dialogs = nullptr;
        EXPECT_EQ(calc.Duplicate(cond, false, true, "X"), -1);
    }
    EXPECT_EQ(calc.Duplicate(0, true, false, "X"), 0);
    // The Condomini table is among those counted, so an empty condominium created before the
    // cancel would show up too.
    EXPECT_EQ(Sizes(), before);
}

TEST_F(WorkedCopy, AGroupTreeCopyTakesTheNewNameOnTopAndTheSameMembers)
{
    quilbase::clsCInts oldKeys, newKeys;
    // The result is the key of the new top group; its sub-groups have to be found through idBase.
    const int copy = calc.DuplicateGroupTree(g2, "Scala B", 0, 0, oldKeys, newKeys, false);
    ASSERT_GT(copy, g3);
    EXPECT_EQ(Text("select Nome from Gruppi where idGruppo=" + Of(copy)), "Scala B");
    // The copy keeps the parent of g2 and so becomes its sibling under g1.
    EXPECT_EQ(Text("select idBase from Gruppi where idGruppo=" + Of(copy)), Of(g1));
    const int sub = archive.QueryInt(("select idGruppo from Gruppi where idBase=" + Of(copy)).c_str(), -1, false);
    // The given name goes to the top group alone; a sub-group keeps its own name with the
    // apostrophe added.
    EXPECT_EQ(Text("select Nome from Gruppi where idGruppo=" + Of(sub)), "Piano terra'");
    // Memberships: g2 had U1 and U2, g3 had U2; the sources keep theirs.
    EXPECT_EQ(Count("select * from UnitaGruppo where idGruppo=" + Of(copy)), 2);
    EXPECT_EQ(Count("select * from UnitaGruppo where idGruppo=" + Of(sub)), 1);
    EXPECT_EQ(Count("select * from UnitaGruppo where idGruppo=" + Of(g2)), 2);
    // Both lists have as many entries as memberships were copied, 2 + 1 = 3, while the copied
    // groups are two.
    EXPECT_EQ(oldKeys.Count(), 3);
    EXPECT_EQ(newKeys.Count(), 3);

    // In a looping tree (g1 under g3) every group under g1 is copied once: g2, g3, the copy of
    // g2 made above and its sub-group.
    archive.SqlExecute(("update Gruppi set idBase=" + Of(g3) + " where idGruppo=" + Of(g1)).c_str());
    const int groups = Count("select * from Gruppi");
    // The tree now holds five groups: g1 and the four under it. Copying g1 must add exactly five,
    // although following idBase from g3 leads back to g1; a walk that did not remember visited
    // groups would not end.
    EXPECT_GT(calc.DuplicateGroupTree(g1, "", 0, 0, oldKeys, newKeys, false), 0);
    EXPECT_EQ(Count("select * from Gruppi"), groups + 5);
}

TEST_F(WorkedCopy, AUnitCopyMarksItsNumberAndAPortionCopyKeepsItsNameAndUnit)
{
    quilbase::clsCInts oldPortions, newPortions;
    // The call fills newPortions with the keys of the copied portions, which the checks below use
    // to find the rows.
    const int unit = calc.DuplicateUnit(u1, 0, oldPortions, newPortions);
    ASSERT_GT(unit, u3);
    EXPECT_EQ(Text("select Interno from Unita where idUnita=" + Of(unit)), "1'");
    // U1 has the portions "Soggiorno" and "Bagno". The first key belongs to "Soggiorno", so the
    // copies come in the order of the source.
    ASSERT_EQ(newPortions.Count(), 2);
    EXPECT_EQ(Text("select Nome from Porzioni where idPorzione=" + Of(newPortions.ValueAt(0))), "Soggiorno");
    EXPECT_EQ(Text("select idUnita from Porzioni where idPorzione=" + Of(newPortions.ValueAt(1))), Of(unit));
    EXPECT_EQ(Count("select * from Ragguaglio where idPorzione=" + Of(newPortions.ValueAt(0))),
              Count("select * from Ragguaglio where idPorzione=" + Of(p1)));
    // Coefficient rows hang on units as well as on portions, so both sets are compared with the
    // source.
    EXPECT_EQ(Count("select * from Ragguaglio where idUnita=" + Of(unit)), Count("select * from Ragguaglio where idUnita=" + Of(u1)));
    // U1 has a value for SCALE and none for VUOTO, which makes one row.
    EXPECT_EQ(Count("select * from ParametriUnita where idUnita=" + Of(unit)), 1);

    // With 0 as the second argument the new portion stays in the unit of its source, here U2.
    const int portion = calc.DuplicatePortion(p3, 0);
    EXPECT_EQ(Text("select Nome from Porzioni where idPorzione=" + Of(portion)), "Camera");
    EXPECT_EQ(Text("select idUnita from Porzioni where idPorzione=" + Of(portion)), Of(u2));
    // A key without a row gives -1 instead of an empty portion.
    EXPECT_EQ(calc.DuplicatePortion(99999, 0), -1);
}
