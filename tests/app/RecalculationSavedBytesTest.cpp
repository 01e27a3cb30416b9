// The archive a recalculation leaves, pinned by a hash of the saved file: however the calculation
// reads and writes, the same condominium must save to the same bytes after a full, a second full
// and a quick recalculation, the new Millesimi rows' ids and keys included.
#include "CalculationFixtures.h"
#include "SavedFileHash.h"
#include "clsArchivio.h"
#include "clsRowSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calctest {
namespace {

// The saved file's hash, the archive's id read as zero.
std::string SavedHash(TOrtanisArchive& archive, const clsString& path)
{
    if (!archive.SaveAs(path, false, false)) return "not saved";
    return SavedFileHash(path, archive.Engine()->GetArchiveId());
}

// The hashes after a full recalculation, a second full one and a quick one.
std::vector<std::string> RecalculatedHashes(TOrtanisArchive& archive, clsFunzioni& calc, int cond, TempDir& dir)
{
    std::vector<std::string> hashes;
    int round = 0;
    for (const bool full : {true, true, false}) {
        EXPECT_TRUE(calc.Recalculate(cond, full));
        hashes.push_back(SavedHash(archive, dir.File(("round" + std::to_string(++round) + ".dat").c_str())));
    }
    return hashes;
}

TEST_F(WorkedCondominium, RecalculationsSaveTheSameBytes)
{
    const std::vector<std::string> expected = {"09ea8f9dae5a4296", "9ad031bfef224a00", "0b43380ab4aba01a"};
    EXPECT_EQ(RecalculatedHashes(archive, calc, cond, dir), expected);
}

// Each recalculation deletes and writes again the condominium's millesimi, and the program saves
// its own file before each: a hundred rounds keep the table within the slots of the first two
// (the deleted rows a saved file holds go one round later, the gaps when they outnumber the rows)
// and the file as after the first.
TEST_F(WorkedCondominium, AHundredRecalculationsKeepTheMillesimiAndTheFileAsInTheFirstRounds)
{
    const auto millesimiSlots = [this] { return archive.Engine()->FindRowSet("Millesimi")->GetRowCount(); };
    const clsString path = archive.GetArchive();
    // The file holds the tables of an earlier recalculation, as a user's archive does.
    ASSERT_TRUE(calc.Recalculate(cond, true));
    ASSERT_TRUE(program.SaveArchive());
    std::vector<int> counts;
    size_t firstSize = 0;
    for (int round = 1; round <= 100; ++round) {
        ASSERT_TRUE(calc.Recalculate(cond, true)) << round;
        ASSERT_TRUE(program.SaveArchive()) << round;
        counts.push_back(millesimiSlots());
        if (round == 1) firstSize = ReadAll(path).size();
    }
    const int most = std::max(counts[0], counts[1]);
    for (size_t round = 2; round < counts.size(); ++round) EXPECT_LE(counts[round], most) << round + 1;
    EXPECT_EQ(counts.back(), counts[1]);
    const size_t lastSize = ReadAll(path).size();
    // Later rows take larger ids and keys: a few bytes more at most.
    EXPECT_GE(lastSize, firstSize);
    EXPECT_LE(lastSize, firstSize + 16);
}

// Forty units in a tree of five groups that overlap, with parameters some units lack, tables
// that name earlier tables, unit fields and totals, one formula that fails for some units.
class LargerCondominium : public Calculation {
protected:
    void SetUp() override
    {
        Calculation::SetUp();
        if (HasFatalFailure()) return;
        cond = Add("Condomini", "idCondominio", {{"Nome", "Larger"}});
        const int surface = Add("Coefficienti", "idCoefficiente", {{"idCondominio", cond}, {"Ambito", 0}, {"Ordine", 1}});
        const int volume = Add("Coefficienti", "idCoefficiente", {{"idCondominio", cond}, {"Ambito", 3}, {"Ordine", 2}});
        const int north = Add("ValoriCoefficienti", "idValoreCoefficiente", {{"idCoefficiente", surface}, {"Valore", 0.9}});
        int group[5];
        group[0] = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "Tutti"}});
        group[1] = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "A"}, {"idBase", group[0]}});
        group[2] = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "B"}, {"idBase", group[0]}});
        group[3] = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "A1"}, {"idBase", group[1]}});
        group[4] = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "B1"}, {"idBase", group[2]}});
        const int scale = Add("Parametri", "idParametro", {{"idCondominio", cond}, {"Codice", "SCALE"}, {"Ordine", 1}});
        const int floor = Add("Parametri", "idParametro", {{"idCondominio", cond}, {"Codice", "PIANO"}, {"Ordine", 2}});
        for (int u = 0; u < 40; ++u) {
            // Walked in another order than added.
            const int unit = Add("Unita", "idUnita",
                                 {{"idCondominio", cond}, {"Interno", std::to_string(u + 1).c_str()}, {"Ordine", (u * 7) % 40}});
            for (int p = 0; p < 3; ++p) {
                const std::string sup = std::to_string(3 + u % 5) + "*" + std::to_string(2 + p);
                const int portion = Add("Porzioni", "idPorzione",
                                        {{"idCondominio", cond}, {"idUnita", unit}, {"Nome", "Vano"}, {"Ordine", 3 - p},
                                         {"SupForm", sup.c_str()}, {"AltForm", p ? "2.7" : "3"}, {"RadForm", "0.5"},
                                         {"TrmForm", "350"}, {"FinForm", p == 1 ? "1.2*1.4" : ""}});
                Add("Ragguaglio", "idRagguaglio",
                    {{"idCondominio", cond}, {"idCoefficiente", surface}, {"idPorzione", portion},
                     {"idValoreCoefficiente", p == 0 ? north : 0}, {"Formula", u % 3 ? "1" : "0.95"}, {"Ordine", 1}});
            }
            Add("Ragguaglio", "idRagguaglio",
                {{"idCondominio", cond}, {"idCoefficiente", volume}, {"idUnita", unit}, {"Formula", u % 4 ? "1" : "1.1"},
                 {"Ordine", 2}});
            Member(group[3 + u % 2], unit);
            if (u % 6 == 0) Member(group[1 + u % 2], unit); // also in the group above: counted once
            if (u % 9 == 0) Member(group[0], unit);
            Add("ParametriUnita", "idParametroUnita",
                {{"idCondominio", cond}, {"idParametro", scale}, {"idUnita", unit}, {"Valore", 1.0 + u % 3}});
            if (u % 5)
                Add("ParametriUnita", "idParametroUnita",
                    {{"idCondominio", cond}, {"idParametro", floor}, {"idUnita", unit}, {"Valore", 1.0 * (u % 4)}});
        }
        const struct {
            const char* code;
            const char* formula;
            int group, decimals, related, forced;
        } tables[] = {
            {"PROP", "SUPERFICIE", 0, 3, 1, 1},
            {"RISC", "POTENZA_TERMICA + SCALE*10", 1, 2, 1, 0},
            {"VOL", "VOLUME*SCALE + PROP/100", 2, 2, 1, 1},
            {"SCA", "PROP/10 + Unita.Ordine + SUPERFICIE_GRU/1000", 3, 0, 0, 0},
            {"ASC", "PIANO + RISC/100", 4, 1, 1, 1},
            {"TOT", "SUPERFICIE/SUPERFICIE_TOT*1000 + SOMMA_PIANO", 0, 2, 0, 1},
        };
        // Added last to first, walked first to last.
        for (int i = 5; i >= 0; --i) {
            const auto& t = tables[i];
            Add("Tabelle", "idTabella",
                {{"idCondominio", cond}, {"Nome", t.code}, {"Codice", t.code}, {"Formula", t.formula},
                 {"Decimali", t.decimals}, {"bRapporta1000", t.related}, {"bForza1000", t.forced},
                 {"idGruppo", group[t.group]}, {"Ordine", i + 1}});
        }
    }

    void Member(int group, int unit)
    {
        Add("UnitaGruppo", "idUnitaGruppo", {{"idCondominio", cond}, {"idGruppo", group}, {"idUnita", unit}});
    }

    int cond = 0;
};

TEST_F(LargerCondominium, RecalculationsSaveTheSameBytes)
{
    const std::vector<std::string> expected = {"c02ae22160156562", "5758a9b1319678de", "5a5d3211247712cb"};
    EXPECT_EQ(RecalculatedHashes(archive, calc, cond, dir), expected);
    // Units without PIANO fail the table that reads it.
    EXPECT_FALSE(calc.Failures().empty());
}

} // namespace
} // namespace calctest
