// The calculation's fixtures: an archive of the program's schema in a scratch folder, and the
// worked condominium that the calculation and the copies are checked on.
#pragma once

#include "AppTestSupport.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace calctest {

using namespace apptest;


using Value = std::variant<int, double, const char*>;

class Calculation : public ScratchHome {
protected:
    void SetUp() override
    {
        program.SetArchiveComponent(&archive);
        program.NewArchive(dir.File("calcolo.dat"));
        program.OpenArchive(dir.File("calcolo.dat"));
        ASSERT_TRUE(archive.GetConnected());
        calc.Archive = &archive;
    }

    // Appends a row and answers its new key (the table's first field).
    int Add(const char* table, const char* key, std::initializer_list<std::pair<const char*, Value>> values)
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

    double Get(const std::string& sql, double fallback = -12345)
    {
        return archive.QueryDouble(sql.c_str(), fallback, false);
    }

    // The coefficient row of one unit or portion.
    void SetFactor(int coefficient, const char* key, int id, const char* formula, int listValue = 0)
    {
        archive.SqlExecute(clsString("update Ragguaglio set Formula='") + formula + "',idValoreCoefficiente=" +
                           listValue + " where idCoefficiente=" + coefficient + " and " + key + "=" + id);
    }

    // "Millesimi" of one unit in one table, and the same for the other field.
    double Mill(int table, int unit, const char* field = "Millesimi")
    {
        return Get("select " + std::string(field) + " from Millesimi where idTabella=" + std::to_string(table) +
                   " and idUnita=" + std::to_string(unit));
    }

    // Fails every sort when asked, as an engine error inside the coefficients' walk would.
    class CalcArchive : public RecordingArchive {
    public:
        bool failSort = false;
        int SqlSort(int handle, const clsString& order) override
        {
            if (failSort) throw std::runtime_error("sort failed");
            return RecordingArchive::SqlSort(handle, order);
        }
    };

    clsMibo program;
    CalcArchive archive;
    clsFunzioni calc;
};


// Three units, four portions, a coefficient of each ambit, groups 1 > 2 > 3, two parameters and
// five tables. Walk order of the units is U2 (Ordine 1), U1 (2), U3 (3).
class WorkedCondominium : public Calculation {
protected:
    void SetUp() override
    {
        Calculation::SetUp();
        if (HasFatalFailure()) return;
        cond = Add("Condomini", "idCondominio", {{"Nome", "Via Roma 1"}});
        u1 = Add("Unita", "idUnita", {{"idCondominio", cond}, {"Interno", "1"}, {"Ordine", 2}});
        u2 = Add("Unita", "idUnita", {{"idCondominio", cond}, {"Interno", "2"}, {"Ordine", 1}});
        u3 = Add("Unita", "idUnita", {{"idCondominio", cond}, {"Interno", "3"}, {"Ordine", 3}});
        const auto portion = [&](int unit, const char* name, int order, const char* alt, const char* sup,
                                 const char* rad, const char* trm, const char* fin) {
            return Add("Porzioni", "idPorzione",
                       {{"idCondominio", cond}, {"idUnita", unit}, {"Nome", name}, {"Ordine", order}, {"AltForm", alt},
                        {"SupForm", sup}, {"RadForm", rad}, {"TrmForm", trm}, {"FinForm", fin}});
        };
        p1 = portion(u1, "Soggiorno", 1, "2.7", "4*5", "1.5", "1200", "2.5");
        p2 = portion(u1, "Bagno", 2, "2.4", "2.05*2.05", "0.5", "400", "");
        p3 = portion(u2, "Camera", 1, "3", "3.3*4", "", "", "1.1*1.2");
        p4 = portion(u2, "Ripostiglio", 2, "2", "0.125", "", "", "");
        const auto coefficient = [&](int ambit, const char* name, int order) {
            return Add("Coefficienti", "idCoefficiente",
                       {{"idCondominio", cond}, {"Ambito", ambit}, {"Nome", name}, {"Ordine", order}});
        };
        for (int ambit = 0; ambit < 8; ++ambit) coef[ambit] = coefficient(ambit, "C", ambit + 1);
        Add("ValoriCoefficienti", "idValoreCoefficiente", {{"idCoefficiente", coef[0]}, {"Nome", "Nord"}, {"Valore", 0.9}});
        south = Add("ValoriCoefficienti", "idValoreCoefficiente",
                    {{"idCoefficiente", coef[0]}, {"Nome", "Sud"}, {"Valore", 1.1}});
        calc.CreateMissingCoefficients(cond, true, true, 0);
        calc.CreateMissingCoefficients(cond, false, true, 0);
        // Thermal power gets no row of its own: these two are added by hand.
        Add("Ragguaglio", "idRagguaglio",
            {{"idCondominio", cond}, {"idCoefficiente", coef[6]}, {"idPorzione", p1}, {"Formula", "1.25"}, {"Ordine", 7}});
        Add("Ragguaglio", "idRagguaglio",
            {{"idCondominio", cond}, {"idCoefficiente", coef[7]}, {"idUnita", u1}, {"Formula", "0.8"}, {"Ordine", 8}});
        SetFactor(coef[0], "idPorzione", p1, "1", south); // the list value 1.1 wins over "1"
        SetFactor(coef[2], "idPorzione", p1, "0.9");
        SetFactor(coef[0], "idPorzione", p2, "0.95");
        SetFactor(coef[4], "idPorzione", p2, "2");
        SetFactor(coef[2], "idPorzione", p3, "1.0005");
        SetFactor(coef[1], "idUnita", u1, "1.05");
        SetFactor(coef[3], "idUnita", u2, "2");
        SetFactor(coef[1], "idUnita", u3, "7"); // never evaluated: the unit has no quantities

        g1 = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "Tutti"}});
        g2 = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "Scala A"}, {"idBase", g1}});
        g3 = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "Piano terra"}, {"idBase", g2}});
        Member(g1, u3);
        Member(g2, u1);
        Member(g2, u2);
        Member(g3, u2); // U2 is reached twice from groups 1 and 2

        const int scale = Add("Parametri", "idParametro", {{"idCondominio", cond}, {"Codice", "SCALE"}, {"Ordine", 1}});
        Add("Parametri", "idParametro", {{"idCondominio", cond}, {"Codice", "VUOTO"}, {"Ordine", 2}});
        for (const auto& [unit, value] : {std::pair{u1, 2.0}, {u2, 3.0}, {u3, 0.0}})
            Add("ParametriUnita", "idParametroUnita",
                {{"idCondominio", cond}, {"idParametro", scale}, {"idUnita", unit}, {"Valore", value}});

        const auto table = [&](const char* name, const char* code, const char* formula, int decimals, int related,
                               int forced, int group, int order) {
            return Add("Tabelle", "idTabella",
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
    }

    void Member(int group, int unit)
    {
        Add("UnitaGruppo", "idUnitaGruppo", {{"idCondominio", cond}, {"idGruppo", group}, {"idUnita", unit}});
    }

    double Field(const char* table, const char* key, int id, const char* field)
    {
        return Get(std::string("select ") + field + " from " + table + " where " + key + "=" + std::to_string(id));
    }

    double Factor(int coefficient, const char* key, int id)
    {
        return Get("select Valore from Ragguaglio where idCoefficiente=" + std::to_string(coefficient) + " and " +
                   key + "=" + std::to_string(id));
    }

    int cond = 0, u1 = 0, u2 = 0, u3 = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0, south = 0;
    int coef[8] = {};
    int g1 = 0, g2 = 0, g3 = 0;
    int t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
};

constexpr double kTol = 1e-9;

} // namespace calctest
