// The calculation's fixtures: an archive of the program's schema in a scratch folder, and the
// worked condominium that the calculation and the copies are checked on.
#pragma once

#include "AppTestSupport.h"
#include "WorkedCondominium.h"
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

    int Add(const char* table, const char* key, std::initializer_list<std::pair<const char*, Value>> values)
    {
        return AddRow(archive, table, key, values);
    }

    double Get(const std::string& sql, double fallback = -12345)
    {
        return archive.QueryDouble(sql.c_str(), fallback, false);
    }

    void SetFactor(int coefficient, const char* key, int id, const char* formula, int listValue = 0)
    {
        apptest::SetFactor(archive, coefficient, key, id, formula, listValue);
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


// The worked condominium of WorkedCondominium.h, its ids as the fixture's members.
class WorkedCondominium : public Calculation, protected WorkedIds {
protected:
    void SetUp() override
    {
        Calculation::SetUp();
        if (HasFatalFailure()) return;
        static_cast<WorkedIds&>(*this) = BuildWorkedCondominium(archive, calc);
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
};

constexpr double kTol = 1e-9;

} // namespace calctest
