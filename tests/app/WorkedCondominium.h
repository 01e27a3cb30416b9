// A worked condominium for the calculation and the windows: three units, four portions, a
// coefficient of each ambit, groups 1 > 2 > 3, two parameters and five tables. Walk order of the
// units is U2 (Ordine 1), U1 (2), U3 (3).
#pragma once

#include "AppTestSupport.h"
#include "OrtanisArchive.h"
#include "clsFunzioni.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace apptest {

using Value = std::variant<int, double, const char*>;

// Appends a row and answers its new key (the table's first field).
inline int AddRow(TOrtanisArchive& archive, const char* table, const char* key,
                  std::initializer_list<std::pair<const char*, Value>> values)
{
    const int cursor = archive.SqlQuery(clsString("select * from ") + table, "");
    EXPECT_GE(archive.SqlNewDataRow(cursor, false), 0);
    for (const auto& [field, value] : values) {
        if (const int* i = std::get_if<int>(&value)) archive.SqlSetIntFieldByName(cursor, field, *i, -1);
        else if (const double* d = std::get_if<double>(&value)) archive.SqlSetDoubleFieldByName(cursor, field, *d, -1);
        else archive.SqlSetTextFieldByName(cursor, field, std::get<const char*>(value), -1);
    }
    const int id = archive.SqlGetIntFieldByName(cursor, key, -1);
    archive.SqlClose(cursor);
    return id;
}

// The coefficient row of one unit or portion.
inline void SetFactor(TOrtanisArchive& archive, int coefficient, const char* key, int id, const char* formula,
                      int listValue = 0)
{
    archive.SqlExecute(clsString("update Ragguaglio set Formula='") + formula + "',idValoreCoefficiente=" +
                       listValue + " where idCoefficiente=" + coefficient + " and " + key + "=" + id);
}

struct WorkedIds {
    int cond = 0, u1 = 0, u2 = 0, u3 = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0, south = 0;
    int coef[8] = {};
    int g1 = 0, g2 = 0, g3 = 0;
    int t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
};

// Builds the condominium on the connected archive; calc makes the missing coefficient rows.
inline WorkedIds BuildWorkedCondominium(TOrtanisArchive& archive, clsFunzioni& calc)
{
    WorkedIds ids;
    int &cond = ids.cond, &u1 = ids.u1, &u2 = ids.u2, &u3 = ids.u3, &p1 = ids.p1, &p2 = ids.p2, &p3 = ids.p3;
    int &p4 = ids.p4, &g1 = ids.g1, &g2 = ids.g2, &g3 = ids.g3, &south = ids.south;
    int &t1 = ids.t1, &t2 = ids.t2, &t3 = ids.t3, &t4 = ids.t4, &t5 = ids.t5;
    int* coef = ids.coef;
    const auto add = [&archive](const char* table, const char* key,
                                std::initializer_list<std::pair<const char*, Value>> values) {
        return AddRow(archive, table, key, values);
    };
    const auto factor = [&archive](int coefficient, const char* key, int id, const char* formula, int listValue = 0) {
        SetFactor(archive, coefficient, key, id, formula, listValue);
    };
    const auto member = [&](int group, int unit) {
        add("UnitaGruppo", "idUnitaGruppo", {{"idCondominio", cond}, {"idGruppo", group}, {"idUnita", unit}});
    };
    cond = add("Condomini", "idCondominio", {{"Nome", "Via Roma 1"}});
    u1 = add("Unita", "idUnita", {{"idCondominio", cond}, {"Interno", "1"}, {"Ordine", 2}});
    u2 = add("Unita", "idUnita", {{"idCondominio", cond}, {"Interno", "2"}, {"Ordine", 1}});
    u3 = add("Unita", "idUnita", {{"idCondominio", cond}, {"Interno", "3"}, {"Ordine", 3}});
    const auto portion = [&](int unit, const char* name, int order, const char* alt, const char* sup,
                             const char* rad, const char* trm, const char* fin) {
        return add("Porzioni", "idPorzione",
                   {{"idCondominio", cond}, {"idUnita", unit}, {"Nome", name}, {"Ordine", order}, {"AltForm", alt},
                    {"SupForm", sup}, {"RadForm", rad}, {"TrmForm", trm}, {"FinForm", fin}});
    };
    p1 = portion(u1, "Soggiorno", 1, "2.7", "4*5", "1.5", "1200", "2.5");
    p2 = portion(u1, "Bagno", 2, "2.4", "2.05*2.05", "0.5", "400", "");
    p3 = portion(u2, "Camera", 1, "3", "3.3*4", "", "", "1.1*1.2");
    p4 = portion(u2, "Ripostiglio", 2, "2", "0.125", "", "", "");
    const auto coefficient = [&](int ambit, const char* name, int order) {
        return add("Coefficienti", "idCoefficiente",
                   {{"idCondominio", cond}, {"Ambito", ambit}, {"Nome", name}, {"Ordine", order}});
    };
    for (int ambit = 0; ambit < 8; ++ambit) coef[ambit] = coefficient(ambit, "C", ambit + 1);
    add("ValoriCoefficienti", "idValoreCoefficiente", {{"idCoefficiente", coef[0]}, {"Nome", "Nord"}, {"Valore", 0.9}});
    south = add("ValoriCoefficienti", "idValoreCoefficiente",
                {{"idCoefficiente", coef[0]}, {"Nome", "Sud"}, {"Valore", 1.1}});
    calc.CreateMissingCoefficients(cond, true, true, 0);
    calc.CreateMissingCoefficients(cond, false, true, 0);
    // Thermal power gets no row of its own: these two are added by hand.
    add("Ragguaglio", "idRagguaglio",
        {{"idCondominio", cond}, {"idCoefficiente", coef[6]}, {"idPorzione", p1}, {"Formula", "1.25"}, {"Ordine", 7}});
    add("Ragguaglio", "idRagguaglio",
        {{"idCondominio", cond}, {"idCoefficiente", coef[7]}, {"idUnita", u1}, {"Formula", "0.8"}, {"Ordine", 8}});
    factor(coef[0], "idPorzione", p1, "1", south); // the list value 1.1 wins over "1"
    factor(coef[2], "idPorzione", p1, "0.9");
    factor(coef[0], "idPorzione", p2, "0.95");
    factor(coef[4], "idPorzione", p2, "2");
    factor(coef[2], "idPorzione", p3, "1.0005");
    factor(coef[1], "idUnita", u1, "1.05");
    factor(coef[3], "idUnita", u2, "2");
    factor(coef[1], "idUnita", u3, "7"); // never evaluated: the unit has no quantities

    g1 = add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "Tutti"}});
    g2 = add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "Scala A"}, {"idBase", g1}});
    g3 = add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "Piano terra"}, {"idBase", g2}});
    member(g1, u3);
    member(g2, u1);
    member(g2, u2);
    member(g3, u2); // U2 is reached twice from groups 1 and 2

    const int scale = add("Parametri", "idParametro", {{"idCondominio", cond}, {"Codice", "SCALE"}, {"Ordine", 1}});
    add("Parametri", "idParametro", {{"idCondominio", cond}, {"Codice", "VUOTO"}, {"Ordine", 2}});
    for (const auto& [unit, value] : {std::pair{u1, 2.0}, {u2, 3.0}, {u3, 0.0}})
        add("ParametriUnita", "idParametroUnita",
            {{"idCondominio", cond}, {"idParametro", scale}, {"idUnita", unit}, {"Valore", value}});

    const auto table = [&](const char* name, const char* code, const char* formula, int decimals, int related,
                           int forced, int group, int order) {
        return add("Tabelle", "idTabella",
                   {{"idCondominio", cond}, {"Nome", name}, {"Codice", code}, {"Formula", formula},
                    {"Decimali", decimals}, {"bRapporta1000", related}, {"bForza1000", forced},
                    {"idGruppo", group}, {"Ordine", order}});
    };
    // Ids on purpose out of Ordine: the scale table is created first but walked third.
    t3 = table("Scale", "SCA", "PROP/10 + SCALE + Unita.Ordine", 0, 0, 0, g1, 3);
    t1 = table("Proprieta", "PROP", "SUPERFICIE", 3, 1, 1, g1, 1);
    t2 = table("Riscaldamento", "RISC", "POTENZA_TERMICA + SCALE*100", 2, 1, 0, g2, 2);
    t4 = table("Forzata", "F", "SUPERFICIE + SOMMA_SCALE", 0, 0, 1, g1, 4);
    t5 = table("Ascensore", "ASC", "1", 0, 1, 1, g1, 5);
    return ids;
}

// The millesimi an earlier build stored in the fixture "release37-rows-without-condominium.dat" (the
// worked condominium, with the SCALE 5 of a unit since deleted), as a recalculation gives them now:
// the table of SUPERFICIE + SOMMA_SCALE no longer counts the deleted unit, 5 less for each unit,
// forced to 1000 again. Rows as "idTabella, idUnita, Millesimi, MillesimiCalc" joined by tabs.
inline std::vector<std::string> MillesimiWithoutTheDeletedUnit(std::vector<std::string> stored)
{
    const std::pair<const char*, const char*> now[] = {
        {"4\t1\t", "32\t32.2895"}, {"4\t2\t", "963\t18.33"}, {"4\t3\t", "5\t5"}};
    for (std::string& row : stored)
        for (const auto& [start, values] : now)
            if (row.starts_with(start)) row = std::string(start) + values;
    return stored;
}

} // namespace apptest
