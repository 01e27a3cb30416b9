// One value of every variant kind, for the tests and fuzz targets that read or write them all.
#pragma once

#include "clsVariant.h"

#include <memory>
#include <vector>

inline std::vector<std::unique_ptr<quilbase::clsVariant>> EveryVariantKind()
{
    using namespace quilbase;
    std::vector<std::unique_ptr<clsVariant>> v;
    v.emplace_back(new clsVariantBool);
    v.emplace_back(new clsVariantInt);
    v.emplace_back(new clsVariantInt64);
    v.emplace_back(new clsVariantUInt64);
    v.emplace_back(new clsVariantDouble);
    v.emplace_back(new clsVariantString);
    v.emplace_back(new clsVariantCurrency);
    v.emplace_back(new clsVariantDateTime);
    return v;
}
