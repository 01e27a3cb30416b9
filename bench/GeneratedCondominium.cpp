/*
 * Fills a new archive with a building's worth of linked rows and attaches it to a calculator,
 * ready for Recalculate. The constructor creates and opens the archive, then Build writes the
 * tables parents first, because each child row stores ids read back from rows already added. The
 * Appender helper does the writing, with one cursor per table open until Build ends. Values are
 * worked out from loop indexes with no random numbers, so the same number of units gives the same
 * content.
 */
#include "GeneratedCondominium.h"

#include "clsString.h"

#include <string>
#include <vector>

using quilbase::clsString;

namespace bench {

namespace {

// Appends rows to one table through one open cursor.
class Appender {
public:
    // Keeps the key pointer as it is, so the name must outlive the object; the callers pass
    // literals.
    Appender(TOrtanisArchive& archive, const char* table, const char* key)
        : archive_(archive), key_(key), cursor_(archive.SqlQuery(clsString("select * from ") + table, ""))
    {
    }
    ~Appender() { archive_.SqlClose(cursor_); }
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    // Set and Id pass -1 for the row, and the chains in Build rely on that meaning the row added
    // last. A row is therefore finished, and its id read, before the next New on the same
    // Appender.
    Appender& New()
    {
        archive_.SqlNewDataRow(cursor_, false);
        return *this;
    }
    Appender& Set(const char* field, int value)
    {
        archive_.SqlSetIntFieldByName(cursor_, field, value, -1);
        return *this;
    }
    // The C++ type of the value picks the overload and so the archive call: 1 is written as an
    // int, 1.0 as a double.
    Appender& Set(const char* field, double value)
    {
        archive_.SqlSetDoubleFieldByName(cursor_, field, value, -1);
        return *this;
    }
    Appender& Set(const char* field, const std::string& value)
    {
        archive_.SqlSetTextFieldByName(cursor_, field, value.c_str(), -1);
        return *this;
    }
    int Id() const { return archive_.SqlGetIntFieldByName(cursor_, key_, -1); }

private:
    TOrtanisArchive& archive_;
    const char* key_;
    int cursor_;
};

// Writes a number as text to be put into a formula.
std::string Num(double value) { return clsString().SetDouble(value).c_str(); }

} // namespace

// The path comes from the scratch folder, a member that is already constructed here. The archive
// component is set before the program creates and opens the file, and Build comes last because it
// writes through that open archive.
GeneratedCondominium::GeneratedCondominium(int units) : units_(units)
{
    const clsString path(ArchivePath().toUtf8().constData());
    program.SetArchiveComponent(&archive);
    program.NewArchive(path);
    program.OpenArchive(path);
    calc.Archive = &archive;
    Build();
}

void GeneratedCondominium::Build()
{
    Appender condomini(archive, "Condomini", "idCondominio");
    id = condomini.New().Set("Nome", std::string("Generato")).Id();

    // Portion surface (with a list), volume and radiant surface; unit surface and volume.
    Appender coefficienti(archive, "Coefficienti", "idCoefficiente");
    const int ambits[] = {0, 2, 4, 1, 3};
    int coefficient[5];
    // The first three coefficients are later applied to portions and the last two to units, so the
    // order of the ambits matters to the loops below.
    for (int i = 0; i < 5; ++i)
        coefficient[i] = coefficienti.New().Set("idCondominio", id).Set("Ambito", ambits[i]).Set("Ordine", i + 1).Id();
    Appender valori(archive, "ValoriCoefficienti", "idValoreCoefficiente");
    // Kept because every third portion refers to this list value; the 1.1 one is only added to the
    // list.
    const int north = valori.New().Set("idCoefficiente", coefficient[0]).Set("Valore", 0.9).Id();
    valori.New().Set("idCoefficiente", coefficient[0]).Set("Valore", 1.1);

    // Groups: 2 at the top, 8 below them, 20 below those.
    Appender gruppi(archive, "Gruppi", "idGruppo");
    std::vector<int> top, middle, bottom;
    for (int i = 0; i < 2; ++i) top.push_back(gruppi.New().Set("idCondominio", id).Id());
    // The remainders keep parity down the levels: bottom group 13 hangs from middle 5, which hangs
    // from top 1, and 13 is odd too. The formulas of the lower tables depend on this.
    for (int i = 0; i < 8; ++i) middle.push_back(gruppi.New().Set("idCondominio", id).Set("idBase", top[i % 2]).Id());
    for (int i = 0; i < 20; ++i)
        bottom.push_back(gruppi.New().Set("idCondominio", id).Set("idBase", middle[i % 8]).Id());

    Appender parametri(archive, "Parametri", "idParametro");
    const int scale = parametri.New().Set("idCondominio", id).Set("Codice", std::string("SCALE")).Set("Ordine", 1).Id();
    const int piano = parametri.New().Set("idCondominio", id).Set("Codice", std::string("PIANO")).Set("Ordine", 2).Id();

    Appender unita(archive, "Unita", "idUnita");
    Appender porzioni(archive, "Porzioni", "idPorzione");
    Appender ragguaglio(archive, "Ragguaglio", "idRagguaglio");
    Appender membri(archive, "UnitaGruppo", "idUnitaGruppo");
    Appender valoriUnita(archive, "ParametriUnita", "idParametroUnita");
    for (int u = 0; u < units_; ++u) {
        const int unit = unita.New().Set("idCondominio", id).Set("Interno", std::to_string(u + 1)).Set("Ordine", u + 1).Id();
        for (int p = 0; p < kPortions; ++p) {
            // Sizes vary with unit and portion so that the formulas differ: for u = 8 and p = 1
            // the surface is about 3.37 times 4.1. Portions 0 and 4 get an empty FinForm.
            const int portion = porzioni.New()
                                    .Set("idCondominio", id)
                                    .Set("idUnita", unit)
                                    .Set("Ordine", p + 1)
                                    .Set("SupForm", Num(2 + p * 0.37 + u % 7) + "*" + Num(3.1 + p % 3))
                                    .Set("AltForm", std::string(p % 2 ? "2.7" : "3"))
                                    .Set("RadForm", Num(0.5 + p * 0.25))
                                    .Set("TrmForm", Num(300 + 50 * p))
                                    .Set("FinForm", std::string(p % 4 ? "1.2*1.4" : ""))
                                    .Id();
            // Portions 0, 3 and 6 take the 0.9 list value for the first coefficient; the others
            // store 0 there.
            for (int c = 0; c < 3; ++c)
                ragguaglio.New()
                    .Set("idCondominio", id)
                    .Set("idCoefficiente", coefficient[c])
                    .Set("idPorzione", portion)
                    .Set("idValoreCoefficiente", c == 0 && p % 3 == 0 ? north : 0)
                    .Set("Formula", std::string(c == 1 ? "0.95" : "1"))
                    .Set("Ordine", c + 1);
        }
        for (int c = 3; c < 5; ++c)
            ragguaglio.New()
                .Set("idCondominio", id)
                .Set("idCoefficiente", coefficient[c])
                .Set("idUnita", unit)
                .Set("Formula", std::string(u % 5 ? "1" : "1.05"))
                .Set("Ordine", c + 1);
        // Unit u falls under top group u % 2. The extra membership below keeps to the same top:
        // unit 30 is in bottom 10 and middle 6, both under top 0.
        membri.New().Set("idCondominio", id).Set("idGruppo", bottom[u % 20]).Set("idUnita", unit);
        // One unit in ten also belongs to a middle group.
        if (u % 10 == 0) membri.New().Set("idCondominio", id).Set("idGruppo", middle[u % 8]).Set("idUnita", unit);
        valoriUnita.New().Set("idCondominio", id).Set("idParametro", scale).Set("idUnita", unit).Set("Valore", 1.0 + u % 3);
        // Multiplying by 1.0 selects the double overload for a whole number from 0 to 5.
        valoriUnita.New().Set("idCondominio", id).Set("idParametro", piano).Set("idUnita", unit).Set("Valore", 1.0 * (u % 6));
    }

    Appender tabelle(archive, "Tabelle", "idTabella");
    const char* formulas[] = {"SUPERFICIE", "VOLUME", "SUPERFICIE_RADIANTE", "POTENZA_TERMICA", "SUPERFICIE*SCALE"};
    for (int t = 0; t < 15; ++t) {
        // Tables 0 to 4 go to top groups, 5 to 9 to middle ones and 10 to 14 to bottom ones. Table
        // 7 sits in middle group 7 under top 1, and its formula names T1, which belongs to top 1.
        const int group = t < 5 ? top[t % 2] : (t < 10 ? middle[t % 8] : bottom[t % 20]);
        std::string formula = formulas[t % 5];
        // A table below the top names the top table of its units' own top group.
        if (t >= 5) formula += " + T" + std::to_string(t % 2) + "/10 + PIANO";
        tabelle.New()
            .Set("idCondominio", id)
            .Set("idGruppo", group)
            .Set("Codice", "T" + std::to_string(t))
            .Set("Formula", formula)
            .Set("Decimali", t % 3 == 0 ? 0 : (t % 3 == 1 ? 2 : 3))
            .Set("bRapporta1000", t % 4 != 3 ? 1 : 0)
            .Set("bForza1000", t % 2)
            .Set("Ordine", t + 1);
    }
}

} // namespace bench
