// A formula of about a kilobyte that computes for seconds: FFILL grown by four FSUBST to
// 10,000,000 characters, then turned over and back by pairs of FSUBST.
#pragma once

#include <string>

inline std::string SlowFormula(int pairs = 30)
{
    std::string formula = "FFILL(\"a\",1000,\"a\")";
    for (int i = 0; i < 4; ++i) formula = "FSUBST(" + formula + ",\"a\",\"aaaaaaaaaa\")";
    for (int i = 0; i < pairs; ++i) formula = "FSUBST(FSUBST(" + formula + ",\"a\",\"b\"),\"b\",\"a\")";
    return formula;
}
