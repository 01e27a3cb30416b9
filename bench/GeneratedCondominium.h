// A generated condominium in an archive of its own in a scratch folder: units of 8 portions each,
// 5 coefficients, 30 groups in three levels, 2 parameters and 15 tables, whose formulas all
// evaluate for every unit of their group.
#pragma once

#include "OrtanisArchive.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <QTemporaryDir>

namespace bench {

class GeneratedCondominium {
public:
    static constexpr int kPortions = 8;

    explicit GeneratedCondominium(int units);
    GeneratedCondominium(const GeneratedCondominium&) = delete;
    GeneratedCondominium& operator=(const GeneratedCondominium&) = delete;

    QString ArchivePath() const { return dir_.path() + "/bench.dat"; }
    int Units() const { return units_; }
    // A recalculation that stopped or refused any formula is a failure.
    bool Recalculate(bool full) { return calc.Recalculate(id, full) && calc.Failures().empty(); }

private:
    QTemporaryDir dir_;
    const int units_;

public:
    clsMibo program;
    TOrtanisArchive archive{nullptr};
    clsFunzioni calc;
    int id = 0;

private:
    void Build();
};

} // namespace bench
