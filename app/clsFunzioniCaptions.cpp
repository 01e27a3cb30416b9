// Which quantity a report of units or portions shows, and the captions it prints for it.
#include "clsDialogs.h"
#include "clsFunzioni.h"

#include <array>

using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// Label, variable name and explanation, in the order of the modes' quantities.
constexpr std::array<const char*, 4> kPrintTypes{
    "superficie\tSUPERFICIE\tseleziona le superfici",
    "volume\tVOLUME\tseleziona i volumi",
    "superficie radiante\tSUPERFICIE_RADIANTE\tseleziona le superfici radianti",
    "potenza termica\tPOTENZA_TERMICA\tseleziona le potenze termiche",
};

struct QuantityCaptions {
    const char* unit;
    const char* shortName;
    const char* weighted;
    const char* virtualCaption;
};

// One row a quantity; a mode's quantity is mode / 2.
constexpr std::array<QuantityCaptions, 4> kCaptions{{
    {"m2", "Sup", "Superficie\nragguagliata", "Superficie\nvirtuale"},
    {"m3", "Vol", "Volume\nragguagliato", "Volume\nvirtuale"},
    {"m2", "Rad", "Superficie radiante\nragguagliata", "Superficie radiante\nvirtuale"},
    {"Kw", "Trm", "Potenza termica\nragguagliata", "Potenza termica\nvirtuale"},
}};

constexpr int kNoMode = 8;

} // namespace

int clsFunzioni::ChoosePrintType(int kind)
{
    if ((kind != 0 && kind != 1) || !Dialogs) return kNoMode;
    clsStrings items;
    for (const char* item : kPrintTypes) items.AddCopy(item);
    const int chosen = Dialogs->ChooseFromList("Scelta tipo", "Scegli il tipo di stampa", items, false, nullptr);
    if (chosen < 0 || chosen >= static_cast<int>(kPrintTypes.size())) return kNoMode;
    // Units have the odd modes, portions the even ones.
    return 2 * chosen + (kind == 0 ? 1 : 0);
}

bool clsFunzioni::GetQuantityCaptions(int mode, clsString& unit, clsString& weightedCaption, clsString& shortName,
                                      clsString& virtualCaption)
{
    if (mode < 0 || mode >= kNoMode) return false;
    const QuantityCaptions& row = kCaptions[static_cast<size_t>(mode / 2)];
    unit = row.unit;
    weightedCaption = row.weighted;
    shortName = row.shortName;
    virtualCaption = row.virtualCaption;
    return true;
}
