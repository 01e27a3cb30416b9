// The millesimal calculation on condominiums built through the archive component: a worked
// example checked value by value, the two roundings, the forcing cases and the mended faults.
#include "CalculationFixtures.h"
#include "clsRowSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

using namespace apptest;
using namespace calctest;

TEST_F(WorkedCondominium, PortionsUnitsGroupsAndCondominium)
{
    ASSERT_TRUE(calc.Recalculate(cond, true));
    EXPECT_TRUE(calc.Failures().empty()) << calc.FailuresText();

    // P1: height 2.7, surface 20, volume 54, radiant 1.5, thermal 1200, window 2.5, K 20/2.5 = 8.
    // Factors: surface 1.1 (list value over formula "1"), volume 0.9, radiant 1, thermal 1.25.
    // Weighted: 22.00, 48.600, 1.50, 1500.00.
    struct Row {
        int id;
        double alt, sup, vol, rad, trm, fin, k, supR, volR, radR, trmR;
    };
    // P2: 2.4, 4.2025, 10.086, 0.5, 400, no window so K 0; factors 0.95 and radiant 2, no thermal row:
    // 4.2025*0.95 = 3.992375 -> 3.99; 10.086; 1.00; 400.00.
    // P3: 3, 13.2, 39.6, 0, 0, window 1.32, K 10; volume factor 1.0005: 39.6198 -> 39.620.
    // P4: 2, 0.125, 0.25, 0, 0; 0.125 rounds half up to 0.13.
    const Row portions[] = {
        {p1, 2.7, 20, 54, 1.5, 1200, 2.5, 8, 22, 48.6, 1.5, 1500},
        {p2, 2.4, 4.2025, 10.086, 0.5, 400, 0, 0, 3.99, 10.086, 1, 400},
        {p3, 3, 13.2, 39.6, 0, 0, 1.32, 10, 13.2, 39.62, 0, 0},
        {p4, 2, 0.125, 0.25, 0, 0, 0, 0, 0.13, 0.25, 0, 0},
    };
    for (const Row& r : portions) {
        SCOPED_TRACE(r.id);
        const auto f = [&](const char* field) { return Field("Porzioni", "idPorzione", r.id, field); };
        EXPECT_NEAR(f("AltCalc"), r.alt, kTol);
        EXPECT_NEAR(f("SupCalc"), r.sup, kTol);
        EXPECT_NEAR(f("VolCalc"), r.vol, kTol);
        EXPECT_NEAR(f("RadCalc"), r.rad, kTol);
        EXPECT_NEAR(f("TrmCalc"), r.trm, kTol);
        EXPECT_NEAR(f("FinCalc"), r.fin, kTol);
        EXPECT_NEAR(f("K"), r.k, kTol);
        EXPECT_NEAR(f("SupRagg"), r.supR, kTol);
        EXPECT_NEAR(f("VolRagg"), r.volR, kTol);
        EXPECT_NEAR(f("RadRagg"), r.radR, kTol);
        EXPECT_NEAR(f("TrmRagg"), r.trmR, kTol);
    }
    EXPECT_NEAR(Factor(coef[0], "idPorzione", p1), 1.1, kTol);
    EXPECT_NEAR(Factor(coef[2], "idPorzione", p1), 0.9, kTol);
    EXPECT_NEAR(Factor(coef[6], "idPorzione", p1), 1.25, kTol);
    EXPECT_NEAR(Factor(coef[4], "idPorzione", p2), 2, kTol);

    // U1: SupCalc 20 + 4.2025 = 24.2025 -> 24.20 (the rounded sum of unrounded surfaces);
    // VolCalc 54 + 10.086 = 64.086; Ragg 22 + 3.99 = 25.99, 48.6 + 10.086 = 58.686, 2.5, 1900;
    // Virt: surface * 1.05 = 27.2895 (not rounded), volume 58.686, radiant 2.5, thermal * 0.8 = 1520.
    // U2: SupCalc 13.2 + 0.125 = 13.325 -> 13.33; VolCalc 39.85; Ragg 13.33, 39.87, 0, 0;
    // Virt: 13.33, volume * 2 = 79.74, 0, 0.
    // U3: no portions, all 0; its coefficient "7" is never evaluated (Valore stays 0).
    struct Unit {
        int id;
        double supC, volC, supR, volR, radR, trmR, supV, volV, radV, trmV;
    };
    const Unit units[] = {
        {u1, 24.2, 64.086, 25.99, 58.686, 2.5, 1900, 27.2895, 58.686, 2.5, 1520},
        {u2, 13.33, 39.85, 13.33, 39.87, 0, 0, 13.33, 79.74, 0, 0},
        {u3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Unit& r : units) {
        SCOPED_TRACE(r.id);
        const auto f = [&](const char* field) { return Field("Unita", "idUnita", r.id, field); };
        EXPECT_NEAR(f("SupCalc"), r.supC, kTol);
        EXPECT_NEAR(f("VolCalc"), r.volC, kTol);
        EXPECT_NEAR(f("SupRagg"), r.supR, kTol);
        EXPECT_NEAR(f("VolRagg"), r.volR, kTol);
        EXPECT_NEAR(f("RadRagg"), r.radR, kTol);
        EXPECT_NEAR(f("TrmRagg"), r.trmR, kTol);
        EXPECT_NEAR(f("SupVirt"), r.supV, kTol);
        EXPECT_NEAR(f("VolVirt"), r.volV, kTol);
        EXPECT_NEAR(f("RadVirt"), r.radV, kTol);
        EXPECT_NEAR(f("TrmVirt"), r.trmV, kTol);
    }
    EXPECT_NEAR(Factor(coef[1], "idUnita", u1), 1.05, kTol);
    EXPECT_NEAR(Factor(coef[7], "idUnita", u1), 0.8, kTol);
    EXPECT_NEAR(Factor(coef[1], "idUnita", u3), 0, kTol);

    // Condominium: 27.2895 + 13.33 = 40.6195; 58.686 + 79.74 = 138.426; 2.5; 1520.
    // Group 1 (tree 1;2;3: U3, U1, U2 twice) and group 2 (tree 2;3: U1, U2 twice) count U2 once: the
    // same totals. Group 3: U2 alone.
    struct Totals {
        const char* table;
        const char* key;
        int id;
        double sup, vol, rad, trm;
    };
    const Totals totals[] = {
        {"Condomini", "idCondominio", cond, 40.6195, 138.426, 2.5, 1520},
        {"Gruppi", "idGruppo", g1, 40.6195, 138.426, 2.5, 1520},
        {"Gruppi", "idGruppo", g2, 40.6195, 138.426, 2.5, 1520},
        {"Gruppi", "idGruppo", g3, 13.33, 79.74, 0, 0},
    };
    for (const Totals& r : totals) {
        SCOPED_TRACE(std::string(r.table) + " " + std::to_string(r.id));
        EXPECT_NEAR(Field(r.table, r.key, r.id, "SupVirt"), r.sup, kTol);
        EXPECT_NEAR(Field(r.table, r.key, r.id, "VolVirt"), r.vol, kTol);
        EXPECT_NEAR(Field(r.table, r.key, r.id, "RadVirt"), r.rad, kTol);
        EXPECT_NEAR(Field(r.table, r.key, r.id, "TrmVirt"), r.trm, kTol);
    }
}

TEST_F(WorkedCondominium, EveryTableRowAndTotal)
{
    ASSERT_TRUE(calc.Recalculate(cond, true));
    EXPECT_TRUE(calc.Failures().empty()) << calc.FailuresText();

    // Parameters: SCALE 2 + 3 + 0 = 5; VUOTO has no unit values: one joined row, sum 0.
    EXPECT_NEAR(Get("select SommaParametro from Parametri where Codice='SCALE'"), 5, kTol);
    EXPECT_NEAR(Get("select SommaParametro from Parametri where Codice='VUOTO'"), 0, kTol);

    // The group walk of groups 1;2;3 ordered by Unita.Ordine: U2, U2 again (passed over, but
    // counted), U1, U3, so the Ordine of the rows are 1, 3, 4. Group 2 (2;3): U2, U2, U1: 1 and 3.
    struct Expected {
        int table, unit;
        double millesimi, raw;
        int order;
    };
    const Expected rows[] = {
        // PROP, 3 decimals, related and forced. Raw SUPERFICIE: 13.33, 27.2895, 0; sum 40.6195.
        // 1000/40.6195*13.33 = 328.16750575 -> 328.168; 1000/40.6195*27.2895 = 671.83249425 ->
        // 671.832; 0. Sum 1000.000: no correction.
        {t1, u2, 328.168, 13.33, 1},
        {t1, u1, 671.832, 27.2895, 3},
        {t1, u3, 0, 0, 4},
        // RISC on group 2, 2 decimals, related: POTENZA_TERMICA + SCALE*100 = 0 + 300 and 1520 + 200;
        // sum 2020. 300000/2020 = 148.5148.. -> 148.51; 1720000/2020 = 851.4851.. -> 851.49.
        {t2, u2, 148.51, 300, 1},
        {t2, u1, 851.49, 1720, 3},
        // SCA, 0 decimals, neither: PROP/10 + SCALE + Unita.Ordine (the earlier table's value):
        // 32.8168 + 3 + 1 = 36.8168 -> 37; 67.1832 + 2 + 2 = 71.1832 -> 71; 0 + 0 + 3 = 3.
        {t3, u2, 37, 36.8168, 1},
        {t3, u1, 71, 71.1832, 3},
        {t3, u3, 3, 3, 4},
        // F, 0 decimals, forced, not related: SUPERFICIE + SOMMA_SCALE = 18.33 -> 18, 32.2895 -> 32,
        // 5 -> 5; total 55. Every difference is 0, the total is below 1000, so the first unit in
        // order (U2) takes 945: 963.
        {t4, u2, 963, 18.33, 1},
        {t4, u1, 32, 32.2895, 3},
        {t4, u3, 5, 5, 4},
        // ASC, 0 decimals, related and forced: 1, 1, 1 -> 333.33.. -> 333 each, total 999; the
        // differences tie, the earliest unit (U2) takes the missing 1: 334.
        {t5, u2, 334, 1, 1},
        {t5, u1, 333, 1, 3},
        {t5, u3, 333, 1, 4},
    };
    for (const Expected& r : rows) {
        SCOPED_TRACE("table " + std::to_string(r.table) + " unit " + std::to_string(r.unit));
        EXPECT_NEAR(Mill(r.table, r.unit), r.millesimi, kTol);
        EXPECT_NEAR(Mill(r.table, r.unit, "MillesimiCalc"), r.raw, kTol);
        EXPECT_EQ(Mill(r.table, r.unit, "Ordine"), r.order);
    }
    EXPECT_EQ(RowCount(archive, "select * from Millesimi"), 14);
    EXPECT_EQ(RowCount(archive, ("select * from Millesimi where idCondominio=" + std::to_string(cond)).c_str()), 14);

    // Totals: 1000.000, 1000.00, 37 + 71 + 3 = 111, forced 1000, forced 1000.
    const std::pair<int, double> totals[] = {{t1, 1000}, {t2, 1000}, {t3, 111}, {t4, 1000}, {t5, 1000}};
    for (const auto& [table, total] : totals)
        EXPECT_NEAR(Field("Tabelle", "idTabella", table, "TotMillesimi"), total, kTol) << table;
}

TEST_F(WorkedCondominium, RecalculatingAgainGivesTheSameValuesAndTheQuickOneTheSameMillesimi)
{
    const auto snapshot = [&] {
        std::vector<double> values;
        for (const char* sql : {"select * from Porzioni", "select * from Unita", "select * from Gruppi",
                                "select * from Condomini", "select * from Millesimi", "select * from Tabelle",
                                "select * from Ragguaglio", "select * from Parametri"}) {
            const int cursor = archive.SqlQuery(sql, "");
            quilbase::clsStrings names;
            clsString types;
            archive.SqlGetFields(cursor, names, types);
            for (; !archive.SqlEof(cursor); archive.SqlNext(cursor))
                for (int i = 0; i < names.Count(); ++i)
                    // The rebuilt Millesimi rows get new keys; everything else must match.
                    if ((types[i] == 'F' || types[i] == 'L') && S(names.ValueAt(i)) != "idMillesimo")
                        values.push_back(archive.SqlGetDoubleFieldByName(cursor, names.ValueAt(i), -1));
            archive.SqlClose(cursor);
        }
        return values;
    };
    // The rows each run deletes leave no slot behind for the next runs to walk.
    const auto millesimiSlots = [&] { return archive.FindRowSet("Millesimi")->GetRowCount(); };
    ASSERT_TRUE(calc.Recalculate(cond, true));
    const std::vector<double> first = snapshot();
    const int firstSlots = millesimiSlots();
    ASSERT_TRUE(calc.Recalculate(cond, true));
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(millesimiSlots(), firstSlots);
    ASSERT_TRUE(calc.Recalculate(cond, false));
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(millesimiSlots(), firstSlots);
}

TEST_F(WorkedCondominium, CreatingMissingCoefficientsTwiceAddsNothing)
{
    // 3 unit ambits x 3 units + 3 portion ambits x 4 portions + the two thermal rows added by hand.
    EXPECT_EQ(RowCount(archive, "select * from Ragguaglio"), 9 + 12 + 2);
    // Seven of the created rows got another formula.
    EXPECT_EQ(RowCount(archive, "select * from Ragguaglio where Formula='1'"), 9 + 12 - 7);
    calc.CreateMissingCoefficients(cond, true, true, 0);
    calc.CreateMissingCoefficients(cond, false, true, 0);
    EXPECT_EQ(RowCount(archive, "select * from Ragguaglio"), 23);

    // One new unit gets its three rows, with the coefficient's Ordine; another condominium's
    // coefficient is never attached.
    const int other = Add("Condomini", "idCondominio", {});
    Add("Coefficienti", "idCoefficiente", {{"idCondominio", other}, {"Ambito", 1}});
    const int unit = Add("Unita", "idUnita", {{"idCondominio", cond}});
    calc.CreateMissingCoefficients(cond, true, false, unit);
    EXPECT_EQ(RowCount(archive, ("select * from Ragguaglio where idUnita=" + std::to_string(unit)).c_str()), 3);
    EXPECT_EQ(Get("select Ordine from Ragguaglio where idUnita=" + std::to_string(unit) +
                  " and idCoefficiente=" + std::to_string(coef[5])),
              6);
    EXPECT_EQ(RowCount(archive, "select * from Ragguaglio"), 26);
}

TEST(Rounding, QuantitiesRoundHalvesUpForBothSigns)
{
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {0.125, 2, 0.13},    {-0.125, 2, -0.12}, {1.005, 2, 1.01},   {-1.005, 2, -1.0},   {2.675, 2, 2.68},
        {0.0625, 3, 0.063},  {-0.0625, 3, -0.062}, {1.2345, 3, 1.235}, {0.004, 2, 0},      {0.008, 2, 0.01},
        {3.992375, 2, 3.99}, {39.6198, 3, 39.62}, {13.325, 2, 13.33}, {-0.126, 2, -0.13}, {0, 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(clsFunzioni::RoundQuantity(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
}

TEST(Rounding, MillesimiRoundHalvesAwayFromZero)
{
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {0.125, 2, 0.13}, {-0.125, 2, -0.13},  {1.005, 2, 1.0},   {12.3456, 3, 12.346}, {333.5, 0, 334},
        {-333.5, 0, -334}, {333.49, 0, 333},   {2.345, -1, 2.35}, {0.5, 0, 1},          {0.4999, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(clsFunzioni::RoundMillesimi(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
}

namespace {

// One condominium, one group, units whose parameter V feeds the tables' formulas.
class SmallCondominium : public Calculation {
protected:
    void SetUp() override
    {
        Calculation::SetUp();
        if (HasFatalFailure()) return;
        cond = Add("Condomini", "idCondominio", {});
        group = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "Tutti"}});
        parameter = Add("Parametri", "idParametro", {{"idCondominio", cond}, {"Codice", "V"}});
    }

    // Units in walk order, each with its value of V.
    std::vector<int> Units(const std::vector<double>& values)
    {
        std::vector<int> ids;
        for (const double value : values) {
            const int unit = Add("Unita", "idUnita",
                                 {{"idCondominio", cond}, {"Ordine", static_cast<int>(ids.size()) + 1}});
            Add("UnitaGruppo", "idUnitaGruppo", {{"idCondominio", cond}, {"idGruppo", group}, {"idUnita", unit}});
            Add("ParametriUnita", "idParametroUnita",
                {{"idCondominio", cond}, {"idParametro", parameter}, {"idUnita", unit}, {"Valore", value}});
            ids.push_back(unit);
        }
        return ids;
    }

    int Table(const char* formula, int decimals, bool related, bool forced, int ordine = 1, const char* code = "T")
    {
        return Add("Tabelle", "idTabella",
                   {{"idCondominio", cond}, {"idGruppo", group}, {"Nome", "Tab"}, {"Codice", code},
                    {"Formula", formula}, {"Decimali", decimals}, {"bRapporta1000", related ? 1 : 0},
                    {"bForza1000", forced ? 1 : 0}, {"Ordine", ordine}});
    }

    // A case of a table loop starts without the units and tables of the one before.
    void ClearUnitsAndTables()
    {
        archive.SqlExecute("delete from UnitaGruppo");
        archive.SqlExecute("delete from ParametriUnita");
        archive.SqlExecute("delete from Tabelle");
    }

    double Total(int table)
    {
        return Get("select TotMillesimi from Tabelle where idTabella=" + std::to_string(table));
    }

    int cond = 0, group = 0, parameter = 0;
};

} // namespace

TEST_F(SmallCondominium, Forcing)
{
    const struct {
        const char* name;
        std::initializer_list<double> raw;
        int decimals;
        bool related;
        std::vector<double> expected;
        double total;
    } cases[] = {
        // 1000/3 each; equal differences, so the earliest unit takes the missing unit of the last decimal.
        {"ties, 0 decimals", {1, 1, 1}, 0, true, {334, 333, 333}, 1000},
        {"ties, 2 decimals", {1, 1, 1}, 2, true, {333.34, 333.33, 333.33}, 1000},
        {"ties, 3 decimals", {1, 1, 1}, 3, true, {333.334, 333.333, 333.333}, 1000},
        // Decimali -1 computes at 2.
        {"decimals -1", {1, 1, 1}, -1, true, {333.34, 333.33, 333.33}, 1000},
        // 333.33.. is rounded down (-0.33), 666.66.. up (+0.33): exactly 1000, nothing to correct.
        {"no correction", {1, 2}, 0, true, {333, 667}, 1000},
        // Nothing to relate to: every difference is 0 and the first unit gets the whole 1000.
        {"all zero", {0, 0, 0}, 0, true, {1000, 0, 0}, 1000},
        // Above 1000 the unit rounded up the most is corrected; all differences are 0 (rounded in
        // the first pass), so the first one: 600 - 100.
        {"over, not related", {600.4, 500.2}, 0, false, {500, 500}, 1000},
        // 1/6 -> 166.67 up by 0.0033, 5/6 -> 833.33 down by 0.0033: 1000.00.
        {"down and up", {1, 5}, 2, true, {166.67, 833.33}, 1000},
        // 1000/7 = 142.857.. -> 143 (+0.14), 6000/7 = 857.142.. -> 857 (-0.14): exactly 1000.
        {"sevenths", {1, 6}, 0, true, {143, 857}, 1000},
        // 2/7: 285.714.. -> 286 (+0.29) twice, 3/7: 428.571.. -> 429 (+0.43): 1001; the unit rounded up
        // the most (the third) gives back 1: 428.
        {"over, related", {2, 2, 3}, 0, true, {286, 286, 428}, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearUnitsAndTables();
        const std::vector<int> units = Units(c.raw);
        const int table = Table("V", c.decimals, c.related, true);
        calc.ComputeTables(cond);
        for (size_t i = 0; i < units.size(); ++i) EXPECT_NEAR(Mill(table, units[i]), c.expected[i], kTol) << i;
        EXPECT_NEAR(Total(table), c.total, kTol);
    }
}

TEST_F(SmallCondominium, ForcingJudgesTheTotalAtTheTableDecimals)
{
    // 71.43 + 571.43 + 357.14 adds up to 999.9999999999999 in doubles, 1000.00 at 2 decimals.
    const std::vector<int> units = Units({1, 8, 5});
    const int table = Table("V", 2, true, true);
    archive.calls.clear();
    calc.ComputeTables(cond);
    for (const std::string& call : archive.calls) EXPECT_EQ(call.find("Millesimi=Millesimi+"), std::string::npos) << call;
    EXPECT_NEAR(Mill(table, units[0]), 71.43, kTol);
    EXPECT_NEAR(Mill(table, units[1]), 571.43, kTol);
    EXPECT_NEAR(Mill(table, units[2]), 357.14, kTol);
    EXPECT_NEAR(Total(table), 1000, kTol);
}

TEST_F(SmallCondominium, AForcedTableWithoutUnitsKeepsTotalZero)
{
    const int table = Table("1", 0, true, true);
    calc.ComputeTables(cond);
    EXPECT_EQ(RowCount(archive, "select * from Millesimi"), 0);
    EXPECT_EQ(Total(table), 0);
}

TEST_F(SmallCondominium, TableFormulasSeeTotalsGroupTableAndUnitFields)
{
    const std::vector<int> units = Units({4, 6});
    archive.SqlExecute("update Condomini set SupVirt=100,VolVirt=300");
    archive.SqlExecute("update Gruppi set SupVirt=50,TrmVirt=7");
    archive.SqlExecute(("update Unita set SupVirt=2,RadVirt=0.5 where idUnita=" + std::to_string(units[1])).c_str());
    // Two values of V for the second unit: the later row wins.
    Add("ParametriUnita", "idParametroUnita", {{"idCondominio", cond}, {"idParametro", parameter}, {"idUnita", units[1]}, {"Valore", 9.0}});
    const int table = Table("SUPERFICIE_TOT + VOLUME_TOT/100 + SUPERFICIE_GRU + POTTERM_GRU + Tabelle.Decimali + "
                            "SUPERFICIE*1000 + SUPERFICIE_RADIANTE*10000 + V/10 + SOMMA_V + Unita.Ordine",
                            3, false, false);
    calc.ComputeTables(cond);
    EXPECT_TRUE(calc.Failures().empty()) << calc.FailuresText();
    // SOMMA_V = 4 + 6 + 9 = 19. First unit: 100 + 3 + 50 + 7 + 3 + 0 + 0 + 0.4 + 19 + 1 = 183.4.
    // Second: 100 + 3 + 50 + 7 + 3 + 2000 + 5000 + 0.9 + 19 + 2 = 7184.9.
    EXPECT_NEAR(Get("select SommaParametro from Parametri"), 19, kTol);
    EXPECT_NEAR(Mill(table, units[0]), 183.4, kTol);
    EXPECT_NEAR(Mill(table, units[1]), 7184.9, kTol);
}

// An earlier build left a deleted unit's parameter rows behind: they count in no sum.
TEST_F(SmallCondominium, AParameterOfAUnitThatIsGoneCountsNowhere)
{
    const std::vector<int> units = Units({2, 3});
    for (const int gone : {units[1] + 100, 0})
        Add("ParametriUnita", "idParametroUnita",
            {{"idCondominio", cond}, {"idParametro", parameter}, {"idUnita", gone}, {"Valore", 50.0}});
    const int table = Table("SOMMA_V", 0, false, false);
    calc.ComputeTables(cond);
    EXPECT_TRUE(calc.Failures().empty()) << calc.FailuresText();
    EXPECT_NEAR(Get("select SommaParametro from Parametri"), 5, kTol);
    for (const int unit : units) EXPECT_NEAR(Mill(table, unit), 5, kTol) << unit;
    EXPECT_EQ(RowCount(archive, "select * from ParametriUnita"), 4);
}

TEST_F(SmallCondominium, WhatAFormulaSetsStaysWithItsUnitAndRowIndexCountsTheJoinedRows)
{
    const std::vector<int> units = Units({1, 2, 3});
    // A unit reached twice keeps its first row; the row after it counts both.
    Add("UnitaGruppo", "idUnitaGruppo", {{"idCondominio", cond}, {"idGruppo", group}, {"idUnita", units[0]}});
    const int sets = Table("FVAROK('LEAK')*10 + FSET('LEAK', 5)", 0, false, false, 1, "A");
    const int reads = Table("FVAROK('LEAK')*10 + A", 0, false, false, 2, "B");
    const int index = Table("$ROW_INDEX", 0, false, false, 3, "C");
    calc.ComputeTables(cond);
    EXPECT_TRUE(calc.Failures().empty()) << calc.FailuresText();
    const double rowIndex[] = {0, 2, 3};
    for (size_t u = 0; u < units.size(); ++u) {
        SCOPED_TRACE(u);
        EXPECT_EQ(Mill(sets, units[u]), 5);
        EXPECT_EQ(Mill(reads, units[u]), 5);
        EXPECT_EQ(Mill(index, units[u]), rowIndex[u]);
    }
}

TEST_F(SmallCondominium, GroupTreeIsDepthFirstInQueryOrderAndEndsOnCycles)
{
    const int a = group;
    const int b = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"idBase", a}});
    const int c = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"idBase", a}});
    const int d = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"idBase", b}});
    const auto list = [](std::initializer_list<int> ids) {
        std::string text;
        for (const int id : ids) text += (text.empty() ? "" : ";") + std::to_string(id);
        return text;
    };
    EXPECT_EQ(S(calc.GetGroupTree(a, true)), list({a, b, d, c}));
    EXPECT_EQ(S(calc.GetGroupTree(a, false)), list({b, d, c}));
    EXPECT_EQ(S(calc.GetGroupTree(c, true)), list({c}));
    EXPECT_EQ(S(calc.GetGroupTree(c, false)), "");

    // A self-reference and a longer cycle: each group is listed once and the walk ends.
    const int self = Add("Gruppi", "idGruppo", {{"idCondominio", cond}});
    archive.SqlExecute(("update Gruppi set idBase=" + std::to_string(self) + " where idGruppo=" + std::to_string(self)).c_str());
    EXPECT_EQ(S(calc.GetGroupTree(self, true)), list({self}));
    archive.SqlExecute(("update Gruppi set idBase=" + std::to_string(d) + " where idGruppo=" + std::to_string(a)).c_str());
    EXPECT_EQ(S(calc.GetGroupTree(b, true)), list({b, d, a, c}));

    // The recalculation over the cyclic tree ends too, counting each member once.
    const std::vector<int> units = Units({1, 2});
    Add("UnitaGruppo", "idUnitaGruppo", {{"idCondominio", cond}, {"idGruppo", d}, {"idUnita", units[0]}});
    const int table = Table("SUPERFICIE", 0, false, false);
    ASSERT_TRUE(calc.ComputeUnits(cond));
    EXPECT_EQ(Get("select SupVirt from Gruppi where idGruppo=" + std::to_string(b)), 0);
    calc.ComputeTables(cond);
    EXPECT_EQ(RowCount(archive, "select * from Millesimi"), 2);
    EXPECT_EQ(Total(table), 0);
}

TEST_F(SmallCondominium, AUnitInTwoGroupsOfTheTreeCountsOnceInTablesAndTotals)
{
    const std::vector<int> units = Units({1, 3});
    const int sub = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"idBase", group}});
    Add("UnitaGruppo", "idUnitaGruppo", {{"idCondominio", cond}, {"idGruppo", sub}, {"idUnita", units[0]}});
    Add("Porzioni", "idPorzione", {{"idCondominio", cond}, {"idUnita", units[0]}, {"SupForm", "10"}, {"AltForm", "1"}});
    Add("Porzioni", "idPorzione", {{"idCondominio", cond}, {"idUnita", units[1]}, {"SupForm", "30"}, {"AltForm", "1"}});
    const int table = Table("SUPERFICIE", 0, true, true);
    ASSERT_TRUE(calc.Recalculate(cond, true));
    // 10 + 30, the first unit once although both groups hold it.
    EXPECT_EQ(Get("select SupVirt from Gruppi where idGruppo=" + std::to_string(group)), 40);
    EXPECT_EQ(Get("select SupVirt from Gruppi where idGruppo=" + std::to_string(sub)), 10);
    EXPECT_EQ(RowCount(archive, "select * from Millesimi"), 2);
    EXPECT_EQ(Mill(table, units[0]), 250);
    EXPECT_EQ(Mill(table, units[1]), 750);
    EXPECT_EQ(Total(table), 1000);
}

TEST_F(SmallCondominium, ATableWithoutItsGroupWarnsAndGetsNoRows)
{
    // Another condominium's top group with a unit: the missing group must not reach it.
    const int other = Add("Condomini", "idCondominio", {});
    const int otherGroup = Add("Gruppi", "idGruppo", {{"idCondominio", other}});
    const int otherUnit = Add("Unita", "idUnita", {{"idCondominio", other}});
    Add("UnitaGruppo", "idUnitaGruppo", {{"idCondominio", other}, {"idGruppo", otherGroup}, {"idUnita", otherUnit}});
    const std::vector<int> units = Units({1});
    const int orphan = Add("Tabelle", "idTabella",
                           {{"idCondominio", cond}, {"idGruppo", 999}, {"Nome", "Orfana\x92s"}, {"Formula", "1"},
                            {"bForza1000", 1}, {"Ordine", 1}});
    const int table = Table("V", 0, false, false, 2);
    ScriptedBoxes boxes;
    calc.ComputeTables(cond);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // Archive texts are in the Windows code page: 0x92 is the typographic apostrophe.
    EXPECT_EQ(boxes.shown[0].text, "Manca il gruppo per la tabella 'Orfana\u2019s'");
    EXPECT_EQ(boxes.shown[0].caption, "Mibo - ricalcolo tabelle");
    EXPECT_EQ(RowCount(archive, ("select * from Millesimi where idTabella=" + std::to_string(orphan)).c_str()), 0);
    EXPECT_EQ(Total(orphan), 0);
    EXPECT_EQ(RowCount(archive, "select * from Millesimi"), 1);
    EXPECT_EQ(Mill(table, units[0]), 1);
}

TEST_F(SmallCondominium, ACondominiumWithoutTablesWritesNoRowOfTableZero)
{
    Units({1, 2});
    ScriptedBoxes boxes;
    calc.ComputeTables(cond);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(RowCount(archive, "select * from Millesimi"), 0);
}

TEST_F(SmallCondominium, FailingFormulasComputeAsZeroAndAreReported)
{
    const std::vector<int> units = Units({1, 2});
    const int portion = Add("Porzioni", "idPorzione",
                            {{"idCondominio", cond}, {"idUnita", units[0]}, {"Nome", "Sala"}, {"SupForm", "3*4"},
                             {"AltForm", "2*"}, {"FinForm", ""}});
    // The code of a later table is not defined while this one computes.
    const int table = Table("V + LATER", 0, false, false, 1, "FIRST");
    Table("V*2", 0, false, false, 2, "LATER");
    EXPECT_TRUE(calc.Recalculate(cond, true));
    EXPECT_EQ(Get("select SupCalc from Porzioni where idPorzione=" + std::to_string(portion)), 12);
    EXPECT_EQ(Get("select AltCalc from Porzioni where idPorzione=" + std::to_string(portion)), 0);
    EXPECT_EQ(Get("select VolCalc from Porzioni where idPorzione=" + std::to_string(portion)), 0);
    EXPECT_EQ(Mill(table, units[0], "MillesimiCalc"), 0);
    EXPECT_EQ(Mill(table, units[1], "MillesimiCalc"), 0);
    // The height of the portion and the first table for each of the two units; the empty window
    // formula is no failure.
    ASSERT_EQ(calc.Failures().size(), 3u) << calc.FailuresText();
    EXPECT_NE(calc.Failures()[0].where.find("Sala"), std::string::npos);
    EXPECT_NE(calc.Failures()[0].where.find("Altezza media"), std::string::npos);
    EXPECT_EQ(calc.Failures()[0].formula, "2*");
    EXPECT_FALSE(calc.Failures()[0].message.empty());
    EXPECT_EQ(calc.Failures()[1].formula, "V + LATER");
    EXPECT_NE(calc.Failures()[1].message.find("LATER"), std::string::npos);
    EXPECT_NE(calc.FailuresText().find("V + LATER"), std::string::npos);
    // A new run starts with an empty list.
    archive.SqlExecute("update Tabelle set Formula='V'");
    archive.SqlExecute("update Porzioni set AltForm='3'");
    EXPECT_TRUE(calc.Recalculate(cond, true));
    EXPECT_TRUE(calc.FailuresText().empty());
}

// 10^Decimali times a value must fit the 64-bit amount: a table asking for more decimals is
// computed at the most that fit, with one warning, and never turns its values into 0.
TEST_F(SmallCondominium, ATableWithTooManyDecimalsForItsValuesIsComputedAtTheMostThatFit)
{
    const struct {
        const char* name;
        std::initializer_list<double> raw;
        int decimals;
        bool related, forced;
        int used; // -1: its own, no warning
        std::vector<double> expected;
        double total;
    } cases[] = {
        // 1000 * 10^16 passes 2^63: the total and the forcing need 15.
        {"related and forced", {1, 2, 4}, 17, true, true, 15, {1000.0 / 7, 2000.0 / 7, 4000.0 / 7}, 1000},
        {"one unit forced", {1000}, 16, false, true, 15, {1000}, 1000},
        // 5000003 * 10^12 still fits, * 10^13 does not.
        {"large values", {5e6, 3}, 18, false, false, 12, {5e6, 3}, 5000003},
        // Whole numbers beyond any decimals stay as they are.
        {"beyond the amount", {1e19}, 2, false, false, 0, {1e19}, 1e19},
        // Decimali 19 counts as 18, as the rounding takes it.
        {"above 18", {1, 1}, 19, true, false, 15, {500, 500}, 1000},
        {"the most that fit", {1, 2}, 15, true, true, -1, {1000.0 / 3, 2000.0 / 3}, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearUnitsAndTables();
        const std::vector<int> units = Units(c.raw);
        const int table = Table("V", c.decimals, c.related, c.forced);
        ASSERT_TRUE(calc.Recalculate(cond, false));
        EXPECT_TRUE(calc.Failures().empty()) << calc.FailuresText();
        for (size_t i = 0; i < units.size(); ++i)
            EXPECT_NEAR(Mill(table, units[i]), c.expected[i], 1e-9 * std::max(1.0, c.expected[i])) << i;
        EXPECT_NEAR(Total(table), c.total, 1e-9 * c.total);
        if (c.used < 0) {
            EXPECT_TRUE(calc.Warnings().empty()) << calc.FailuresText();
            continue;
        }
        const std::string warning = "Tabella 'Tab': calcolata con " + std::to_string(c.used) + " decimali invece di " +
                                    std::to_string(c.decimals) + " (con pi\xF9 decimali i valori sono troppo grandi)";
        EXPECT_EQ(calc.Warnings(), std::vector<std::string>{warning});
        EXPECT_EQ(calc.FailuresText(), warning);
    }
}

// A failing coefficient is named with its room and unit as the windows show them, whether the
// recalculation or a caller of ApplyCoefficients meets it.
TEST_F(SmallCondominium, CoefficientFailuresNameTheCoefficientRoomAndUnit)
{
    const int unit = Units({1})[0];
    archive.SqlExecute(("update Unita set Interno='1' where idUnita=" + std::to_string(unit)).c_str());
    const int room = Add("Porzioni", "idPorzione",
                         {{"idCondominio", cond}, {"idUnita", unit}, {"Nome", "Soggiorno"}, {"SupForm", "20"},
                          {"AltForm", "3"}});
    const int exposure = Add("Coefficienti", "idCoefficiente", {{"idCondominio", cond}, {"Ambito", 0}, {"Nome", "Esposizione"}});
    const int floor = Add("Coefficienti", "idCoefficiente", {{"idCondominio", cond}, {"Ambito", 1}, {"Nome", "Piano"}});
    calc.CreateMissingCoefficients(cond, false, true, 0);
    calc.CreateMissingCoefficients(cond, true, true, 0);
    SetFactor(exposure, "idPorzione", room, "1+");
    SetFactor(floor, "idUnita", unit, "2*");
    const std::string roomLine = "Coefficiente 'Esposizione' della porzione 'Soggiorno' dell'unit\xE0 '1'";
    const std::string unitLine = "Coefficiente 'Piano' dell'unit\xE0 '1'";

    ASSERT_TRUE(calc.Recalculate(cond, true));
    ASSERT_EQ(calc.Failures().size(), 2u) << calc.FailuresText();
    EXPECT_EQ(calc.Failures()[0].where, roomLine);
    EXPECT_EQ(calc.Failures()[0].formula, "1+");
    EXPECT_EQ(calc.Failures()[1].where, unitLine);
    EXPECT_EQ(calc.Failures()[1].formula, "2*");

    calc.ClearFailures();
    double surface = 1, volume = 1, radiant = 1, thermal = 1;
    EXPECT_TRUE(calc.ApplyCoefficients(false, room, surface, volume, radiant, thermal));
    EXPECT_TRUE(calc.ApplyCoefficients(true, unit, surface, volume, radiant, thermal));
    ASSERT_EQ(calc.Failures().size(), 2u) << calc.FailuresText();
    EXPECT_EQ(calc.Failures()[0].where, roomLine);
    EXPECT_EQ(calc.Failures()[1].where, unitLine);
}

// A list value deleted while a room and a unit still name it: each counts 0 with a line that
// names the coefficient, the room and the unit.
TEST_F(SmallCondominium, ADeletedListValueIsAFailureNamingCoefficientRoomAndUnit)
{
    const int unit = Units({1})[0];
    archive.SqlExecute(("update Unita set Interno='1' where idUnita=" + std::to_string(unit)).c_str());
    const int room = Add("Porzioni", "idPorzione",
                         {{"idCondominio", cond}, {"idUnita", unit}, {"Nome", "Soggiorno"}, {"SupForm", "20"},
                          {"AltForm", "3"}});
    const int exposure = Add("Coefficienti", "idCoefficiente", {{"idCondominio", cond}, {"Ambito", 0}, {"Nome", "Esposizione"}});
    const int floor = Add("Coefficienti", "idCoefficiente", {{"idCondominio", cond}, {"Ambito", 1}, {"Nome", "Piano"}});
    const int north = Add("ValoriCoefficienti", "idValoreCoefficiente",
                          {{"idCoefficiente", exposure}, {"Nome", "Nord"}, {"Valore", 0.9}});
    const int first = Add("ValoriCoefficienti", "idValoreCoefficiente",
                          {{"idCoefficiente", floor}, {"Nome", "Primo"}, {"Valore", 1.1}});
    calc.CreateMissingCoefficients(cond, false, true, 0);
    calc.CreateMissingCoefficients(cond, true, true, 0);
    SetFactor(exposure, "idPorzione", room, "0.9", north);
    SetFactor(floor, "idUnita", unit, "1.1", first);
    ASSERT_TRUE(calc.Recalculate(cond, true));
    EXPECT_TRUE(calc.Failures().empty()) << calc.FailuresText();
    EXPECT_DOUBLE_EQ(Get("select SupRagg from Porzioni where idPorzione=" + std::to_string(room)), 18);

    archive.SqlExecute("delete from ValoriCoefficienti");
    ASSERT_TRUE(calc.Recalculate(cond, true));
    ASSERT_EQ(calc.Failures().size(), 2u) << calc.FailuresText();
    EXPECT_EQ(calc.Failures()[0].where, "Coefficiente 'Esposizione' della porzione 'Soggiorno' dell'unit\xE0 '1'");
    EXPECT_EQ(calc.Failures()[1].where, "Coefficiente 'Piano' dell'unit\xE0 '1'");
    for (const auto& f : calc.Failures())
        EXPECT_EQ(f.message, "il valore scelto dalla lista non esiste pi\xF9") << f.where;
    EXPECT_DOUBLE_EQ(Get("select SupRagg from Porzioni where idPorzione=" + std::to_string(room)), 0);
}

// A comma in a room's or a coefficient's formula is listed with the line about the decimal
// point, naming the field as its form does; blanks around a formula are no text after it.
TEST_F(SmallCondominium, ACommaInAFormulaIsToldToTakeAPointAndBlanksAroundItAreNoFailure)
{
    const int unit = Units({1})[0];
    archive.SqlExecute(("update Unita set Interno='1' where idUnita=" + std::to_string(unit)).c_str());
    int order = 0;
    for (const char* surface : {"3,30*2,90", "3\t", "3 ", "3\r\n", " \t3"})
        Add("Porzioni", "idPorzione",
            {{"idCondominio", cond}, {"idUnita", unit}, {"Nome", surface}, {"SupForm", surface}, {"AltForm", "1"},
             {"Ordine", ++order}});
    const int exposure = Add("Coefficienti", "idCoefficiente", {{"idCondominio", cond}, {"Ambito", 1}, {"Nome", "Piano"}});
    calc.CreateMissingCoefficients(cond, true, true, 0);
    SetFactor(exposure, "idUnita", unit, "1,02");
    ASSERT_TRUE(calc.Recalculate(cond, true));
    ASSERT_EQ(calc.Failures().size(), 2u) << calc.FailuresText();
    EXPECT_EQ(calc.Failures()[0].where, "Porzione '3,30*2,90' dell'unit\xE0 '1', Superficie reale");
    EXPECT_EQ(calc.Failures()[1].where, "Coefficiente 'Piano' dell'unit\xE0 '1'");
    const std::string text = calc.FailuresText();
    EXPECT_NE(text.find("Superficie reale: 3,30*2,90 (" + calc.Failures()[0].message + ")\n    Nel campo \"Superficie "
                        "reale\" i decimali si scrivono con il punto, non con la virgola."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(": 1,02 (" + calc.Failures()[1].message + ")\n    Nel campo \"Formula\" i decimali"),
              std::string::npos)
        << text;
    EXPECT_EQ(RowCount(archive, "select * from Porzioni where SupCalc=3"), 4);
}

// One formula failing on many units is one line with their count and the first names; up to 10
// keep a line each.
TEST_F(SmallCondominium, AFormulaFailingOnManyUnitsIsOneLine)
{
    for (const int count : {300, 10}) {
        SCOPED_TRACE(count);
        ClearUnitsAndTables();
        const std::vector<int> units = Units(std::vector<double>(static_cast<size_t>(count), 1.0));
        for (size_t i = 0; i < units.size(); ++i)
            archive.SqlExecute(("update Unita set Interno='A" + std::to_string(i + 1) + "' where idUnita=" +
                                std::to_string(units[i]))
                                   .c_str());
        Table("V*", 2, false, false);
        ASSERT_TRUE(calc.Recalculate(cond, false));
        EXPECT_EQ(calc.Failures().size(), static_cast<size_t>(count));
        const std::string text = calc.FailuresText();
        const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
        if (count == 10) {
            EXPECT_EQ(lines, 10u) << text;
            continue;
        }
        EXPECT_EQ(lines, 1u) << text;
        EXPECT_NE(text.find("Tabella 'Tab', Formula, 300 unit\xE0 ('A1', 'A2', 'A3', 'A4', 'A5', ...): V* ("),
                  std::string::npos)
            << text;
    }
}

TEST_F(SmallCondominium, TextAfterAValueAndResultsThatAreNoNumberAreFailuresWorthZero)
{
    const int unit = Units({1})[0];
    const struct {
        const char* formula;
        double surface;
        const char* failure; // the message listed, or null for none
    } cases[] = {
        {"4x5", 0, "Testo dopo il valore: x5"},
        {"5.25x4", 0, "Testo dopo il valore: x4"},
        {"5.25*4.1.5", 0, "Testo dopo il valore: .5"},
        {"1e", 0, "Testo dopo il valore: e"},
        {"1e-", 0, "Testo dopo il valore: e-"},
        {"'7'm", 0, "Testo dopo il valore: m"},
        {"1e300*1e300", 0, "Risultato non finito: inf"},
        {"(1e300*1e300)*0", 0, "Risultato non finito: "},
        {"10^400", 0, nullptr}, // an overflowing power gives 0 by itself
        {"2.5e+3*1e-05", 0.025, nullptr},
        {"3e-2*100", 3, nullptr},
    };
    std::vector<int> portions;
    int order = 0;
    for (const auto& c : cases)
        portions.push_back(Add("Porzioni", "idPorzione",
                               {{"idCondominio", cond}, {"idUnita", unit}, {"Nome", c.formula}, {"SupForm", c.formula},
                                {"AltForm", "1"}, {"Ordine", ++order}}));
    const int table = Table("V*1E-1", 1, false, false);
    EXPECT_TRUE(calc.Recalculate(cond, true));

    size_t listed = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_DOUBLE_EQ(Get("select SupCalc from Porzioni where idPorzione=" + std::to_string(portions[i])),
                         c.surface)
            << c.formula;
        if (!c.failure) continue;
        ASSERT_LT(listed, calc.Failures().size()) << c.formula << "\n" << calc.FailuresText();
        const clsFunzioni::FormulaFailure& f = calc.Failures()[listed++];
        EXPECT_EQ(f.formula, c.formula);
        EXPECT_EQ(f.message.rfind(c.failure, 0), 0u) << f.message;
        EXPECT_NE(f.where.find(std::string("'") + c.formula + "'"), std::string::npos) << f.where;
        EXPECT_NE(f.where.find("Superficie reale"), std::string::npos) << f.where;
    }
    EXPECT_EQ(calc.Failures().size(), listed) << calc.FailuresText();
    EXPECT_DOUBLE_EQ(Mill(table, unit), 0.1);

    // Other callers of the evaluator take its answers as they always did.
    EXPECT_EQ(S(archive.Compute("4x5")), "4");
    EXPECT_EQ(S(archive.Compute("5.25x4")), "5.25");
    EXPECT_EQ(S(archive.Compute("5.25*4.1.5")), "21.525");
    EXPECT_EQ(S(archive.Compute("1e300*1e300")), "inf");
}

TEST_F(SmallCondominium, ACoefficientErrorStopsTheRecalculationBeforeTheTables)
{
    const std::vector<int> units = Units({1, 2});
    for (const int unit : units)
        Add("Porzioni", "idPorzione", {{"idCondominio", cond}, {"idUnita", unit}, {"SupForm", "5"}, {"AltForm", "1"}});
    Table("V", 0, false, false);
    archive.SqlExecute("update Unita set SupCalc=-1");
    archive.failSort = true;
    ScriptedBoxes boxes;
    EXPECT_FALSE(calc.Recalculate(cond, true));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Si è verificato un errore! Riprova o contatta l'assistenza.");
    // The first portion was written before its coefficients failed; nothing after it, no table.
    EXPECT_EQ(Get("select SupCalc from Porzioni where idUnita=" + std::to_string(units[0])), 5);
    EXPECT_EQ(Get("select SupCalc from Unita where idUnita=" + std::to_string(units[0])), -1);
    EXPECT_EQ(Get("select SupCalc from Porzioni where idUnita=" + std::to_string(units[1])), 0);
    EXPECT_EQ(RowCount(archive, "select * from Millesimi"), 0);
    // No cursor is left behind by the failure.
    archive.failSort = false;
    EXPECT_TRUE(calc.Recalculate(cond, true));
    EXPECT_EQ(RowCount(archive, "select * from Millesimi"), 2);
}

// Each portion's coefficient rows are walked by Ordine and then idRagguaglio, wherever their
// idCondominio points, until surface and volume are both 0; each factor is stored as the
// update of its row stores it, the second row with the same factor included.
TEST_F(SmallCondominium, CoefficientRowsWalkInOrderAndStoreTheirFactorsAsTheUpdateDoes)
{
    const std::vector<int> units = Units({1});
    const auto portion = [&] {
        return Add("Porzioni", "idPorzione",
                   {{"idCondominio", cond}, {"idUnita", units[0]}, {"SupForm", "6"}, {"AltForm", "1"}});
    };
    const int stopped = portion(), third = portion(), again = portion();
    const int surface = Add("Coefficienti", "idCoefficiente", {{"idCondominio", cond}, {"Ambito", 0}});
    const int volume = Add("Coefficienti", "idCoefficiente", {{"idCondominio", cond}, {"Ambito", 2}});
    const auto row = [&](int coefficient, int idPorzione, int ordine, const char* formula, int idCondominio) {
        return Add("Ragguaglio", "idRagguaglio",
                   {{"idCondominio", idCondominio}, {"idCoefficiente", coefficient}, {"idPorzione", idPorzione},
                    {"Ordine", ordine}, {"Formula", formula}, {"Valore", -1.0}});
    };
    const int late = row(surface, stopped, 2, "1/3", cond);
    const int firstVolume = row(volume, stopped, 1, "0", cond);
    const int thenSurface = row(surface, stopped, 1, "0", 0);
    const int oneThird = row(surface, third, 1, "1/3", cond);
    const int sameThird = row(surface, again, 1, "1/3", cond);
    Table("V", 0, false, false);

    ASSERT_TRUE(calc.Recalculate(cond, true));
    const auto valore = [&](int id) { return Get("select Valore from Ragguaglio where idRagguaglio=" + std::to_string(id)); };
    EXPECT_EQ(valore(firstVolume), 0);
    EXPECT_EQ(valore(thenSurface), 0);
    // Surface and volume are 0 before it: never evaluated.
    EXPECT_EQ(valore(late), -1);
    EXPECT_EQ(Get("select SupRagg from Porzioni where idPorzione=" + std::to_string(stopped)), 0);
    // The statement stores its ten decimals; the portion is weighted by the factor itself.
    EXPECT_EQ(valore(oneThird), 0.3333333333);
    EXPECT_EQ(valore(sameThird), 0.3333333333);
    EXPECT_EQ(Get("select SupRagg from Porzioni where idPorzione=" + std::to_string(again)), 2);
    EXPECT_EQ(Get("select SupRagg from Porzioni where idPorzione=" + std::to_string(third)), 2);
}
