// The formula templates offered for a millesimal table.
#include "clsDialogs.h"
#include "clsMibo.h"

#include <array>

using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// Every explanation ends with it.
constexpr const char* kTableNote =
    "\r\nNB: impostare le opzioni della tabella: 'rapporta a 1000 millesimi' e 'forza il totale a 1000 millesimi'";

// Label, formula and explanation of each template, tab-separated.
constexpr std::array<const char*, 9> kTemplates{
    "millesimi a superficie\tSUPERFICIE\tcalcola i millesimi usando come parametro la superficie virtuale delle "
    "unit\xE0 immobiliari",
    "millesimi a volume\tVOLUME\tcalcola i millesimi usando come parametro il volume virtuale delle unit\xE0 "
    "immobiliari",
    "millesimi a superficie radiante\tSUPERFICIE_RADIANTE\tcalcola i millesimi (di riscaldamento) in base alla sola "
    "superficie radiante virtuale  degli elementi riscaldanti delle unit\xE0",
    "millesimi a potenza termica\tPOTENZA_TERMICA\tcalcola i millesimi (di riscaldamento) in base alla potenza termica "
    "virtuale degli elementi riscaldanti delle unit\xE0 immobiliari",
    "millesimi ad altezza di piano - tipo 1\tFVARN('A')*UNITA.PIANO\tcalcola i millesimi in proporzione alle altezze "
    "di piano ed ai millesimi di propriet\xE0 (tabella A)",
    "millesimi ad altezza di piano - tipo 2\tFVARN('A')*UNITA.PIANO*1000/P\tcalcola i millesimi in proporzione alle "
    "altezze di piano ed ai millesimi di propriet\xE0 (tabella A); NB: sostituire P con il numero del piano pi\xF9 "
    "alto o con la somma dei numeri di piano",
    "millesimi ad altezza di piano - tipo 3\tUNITA.PIANO\tcalcola i millesimi in proporzione alle altezze di "
    "piano",
    "media millesimi di due tabelle\tFVARN('A')+FVARN('B')\tesempio di media tra la Tabella A e la Tabella B, ad "
    "esempio per tabelle met\xE0 a millesimi e met\xE0 ad altezza di piano",
    "millesimi in parti uguali\t1\tcalcola i millesimi in parti uguali",
};

} // namespace

// The list is filled in the order of kTemplates, so the index the dialog gives back also picks the
// template's row. The result is empty when no dialogs object was set or when the index lies
// outside 0 to 8.
clsString clsMibo::ChooseFormula()
{
    if (!dialogs_) return {};
    clsStrings items;
    // The note is added after the row's last tab and holds no tab itself, so it lengthens the
    // explanation and leaves label and formula untouched.
    for (const char* item : kTemplates) items.AddCopy(clsString(item) + kTableNote);
    const int chosen = dialogs_->ChooseFromList("Scelta formula", "Scegli una formula", items, false, nullptr);
    if (chosen < 0 || chosen >= static_cast<int>(kTemplates.size())) return {};
    // Cuts the middle column out of the row. For index 1, the text after the first tab is VOLUME,
    // a tab and the explanation, and its first token is VOLUME. A tab inside a label or formula
    // would shift this cut.
    return items.ValueAt(chosen).AfterFirst('\t', true).FirstToken('\t');
}
