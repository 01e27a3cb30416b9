// The formula templates, the print type and the quantity captions, with the list chooser
// answered from a script.
#include "ScriptedDialogs.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace apptest;

// Checks what clsFunzioni and clsMibo make of an answer picked from a list, and the captions that
// go with a mode. A ScriptedDialogs object stands in for the list chooser: a test queues answers
// in choices, calls the method, then checks both the result and the question recorded in asked.
// The dialogs have to be connected before the call, through calc.Dialogs or SetDialogs, since
// without them the choosers give their "nothing chosen" result. The last test uses the recorded
// list as the reference for the formula table in the manual.
TEST(PrintType, ChosenQuantityGivesTheModeOfTheReportKind)
{
    // The expected mode is twice the chosen index, plus 1 for kind 0: kind 0 with answer 3 gives 2
    // * 3 + 1 = 7, kind 1 with answer 1 gives 2. Cancel (-1), an index past the four items (4) and
    // an unknown kind all give 8, and an unknown kind must not open the list.
    const struct {
        int kind;
        std::deque<int> answer;
        int mode;
        bool asked;
    } cases[] = {
        {1, {1}, 2, true},  {0, {3}, 7, true},  {0, {0}, 1, true}, {1, {0}, 0, true},
        {0, {-1}, 8, true}, {1, {4}, 8, true},  {2, {0}, 8, false}, {-1, {0}, 8, false},
    };
    // The dialogs are new for each case, so the size of asked counts the questions of that case
    // alone.
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        dialogs.choices = c.answer;
        clsFunzioni calc;
        calc.Dialogs = &dialogs;
        EXPECT_EQ(calc.ChoosePrintType(c.kind), c.mode) << c.kind << " " << c.answer.front();
        EXPECT_EQ(dialogs.asked.size(), c.asked ? 1u : 0u);
    }

    ScriptedDialogs dialogs;
    clsFunzioni calc;
    calc.Dialogs = &dialogs;
    // No answer is queued, so the chooser cancels, but the question is recorded all the same.
    calc.ChoosePrintType(0);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].caption, "Scelta tipo");
    EXPECT_EQ(dialogs.asked[0].explanation, "Scegli il tipo di stampa");
    EXPECT_EQ(dialogs.asked[0].items,
              (std::vector<std::string>{"superficie\tSUPERFICIE\tseleziona le superfici", "volume\tVOLUME\tseleziona i volumi",
                                        "superficie radiante\tSUPERFICIE_RADIANTE\tseleziona le superfici radianti",
                                        "potenza termica\tPOTENZA_TERMICA\tseleziona le potenze termiche"}));
    // Without dialogs nothing is chosen.
    EXPECT_EQ(clsFunzioni().ChoosePrintType(0), 8);
}

TEST(QuantityCaptions, EveryModeAndTheModesWithout)
{
    // The modes go in pairs: 0 and 1 share the captions of surfaces, 2 and 3 those of volumes, and
    // so on up to 7.
    const struct {
        int mode;
        const char* unit;
        const char* weighted;
        const char* shortName;
        const char* virtualCaption;
    } cases[] = {
        {0, "m2", "Superficie\nragguagliata", "Sup", "Superficie\nvirtuale"},
        {1, "m2", "Superficie\nragguagliata", "Sup", "Superficie\nvirtuale"},
        {2, "m3", "Volume\nragguagliato", "Vol", "Volume\nvirtuale"},
        {3, "m3", "Volume\nragguagliato", "Vol", "Volume\nvirtuale"},
        {4, "m2", "Superficie radiante\nragguagliata", "Rad", "Superficie radiante\nvirtuale"},
        {5, "m2", "Superficie radiante\nragguagliata", "Rad", "Superficie radiante\nvirtuale"},
        {6, "Kw", "Potenza termica\nragguagliata", "Trm", "Potenza termica\nvirtuale"},
        {7, "Kw", "Potenza termica\nragguagliata", "Trm", "Potenza termica\nvirtuale"},
    };
    for (const auto& c : cases) {
        clsString unit, weighted, shortName, virtualCaption;
        ASSERT_TRUE(clsFunzioni::GetQuantityCaptions(c.mode, unit, weighted, shortName, virtualCaption));
        EXPECT_EQ(S(unit), c.unit);
        EXPECT_EQ(S(weighted), c.weighted);
        EXPECT_EQ(S(shortName), c.shortName);
        EXPECT_EQ(S(virtualCaption), c.virtualCaption);
    }
    // The four strings are filled beforehand, so "uwsv" shows that a refused mode leaves the
    // caller's texts as they were.
    for (const int mode : {8, -1, 9}) {
        clsString unit = "u", weighted = "w", shortName = "s", virtualCaption = "v";
        EXPECT_FALSE(clsFunzioni::GetQuantityCaptions(mode, unit, weighted, shortName, virtualCaption));
        EXPECT_EQ(S(unit + weighted + shortName + virtualCaption), "uwsv");
    }
}

TEST(FormulaTemplates, TheChosenTemplateGivesItsFormula)
{
    clsMibo program;
    EXPECT_EQ(S(program.ChooseFormula()), "");

    ScriptedDialogs dialogs;
    program.SetDialogs(&dialogs);
    // The list has nine items, so 8 picks the last one, -1 cancels and 9 is one past the end; the
    // last two must both give an empty formula.
    dialogs.choices = {8, 5, -1, 9};
    EXPECT_EQ(S(program.ChooseFormula()), "1");
    EXPECT_EQ(S(program.ChooseFormula()), "FVARN('A')*UNITA.PIANO*1000/P");
    EXPECT_EQ(S(program.ChooseFormula()), "");
    EXPECT_EQ(S(program.ChooseFormula()), "");

    // This reference points into a vector, so ChooseFormula must not be called again while it is
    // in use: another recorded question could move the elements.
    const ScriptedDialogs::Question& asked = dialogs.asked.at(0);
    EXPECT_EQ(asked.caption, "Scelta formula");
    EXPECT_EQ(asked.explanation, "Scegli una formula");
    ASSERT_EQ(asked.items.size(), 9u);
    const std::string note =
        "\r\nNB: impostare le opzioni della tabella: 'rapporta a 1000 millesimi' e 'forza il totale a 1000 millesimi'";
    // The \xE0 is the accented a as a single byte, not UTF-8. The space after it ends the hex
    // escape; a following letter from a to f would be read as part of it.
    EXPECT_EQ(asked.items[0], "millesimi a superficie\tSUPERFICIE\tcalcola i millesimi usando come parametro la "
                              "superficie virtuale delle unit\xE0 immobiliari" + note);
    // The two spaces before "degli" belong to the expected text.
    EXPECT_EQ(asked.items[2], "millesimi a superficie radiante\tSUPERFICIE_RADIANTE\tcalcola i millesimi (di "
                              "riscaldamento) in base alla sola superficie radiante virtuale  degli elementi "
                              "riscaldanti delle unit\xE0" + note);
    for (const std::string& item : asked.items) EXPECT_EQ(item.substr(item.size() - note.size()), note);
}

TEST(FormulaTemplates, TheManualShowsEveryTemplateWithItsFormula)
{
    clsMibo program;
    ScriptedDialogs dialogs;
    program.SetDialogs(&dialogs);
    // The empty script cancels the choice; the call serves to get the full list of templates
    // recorded.
    program.ChooseFormula();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    std::ifstream file(MANUAL_SOURCES "/Mibo.md");
    ASSERT_TRUE(file.is_open());
    std::vector<std::string> rows;
    // Searching with rfind from position 0 tests for a prefix. A template whose label starts with
    // neither word would need its prefix added here, or the counts below would differ.
    for (std::string line; std::getline(file, line);)
        if (line.rfind("| millesimi", 0) == 0 || line.rfind("| media", 0) == 0) rows.push_back(line);
    // The loop below finds templates absent from the manual; the equal count also catches a manual
    // row left over from a removed template.
    EXPECT_EQ(rows.size(), dialogs.asked[0].items.size());
    for (const std::string& item : dialogs.asked[0].items) {
        const std::string label = item.substr(0, item.find('\t'));
        // An item is label, formula and explanation parted by tabs. For "volume\tVOLUME\t..." the
        // label has 6 characters, the formula starts at 7 and the second tab is at 13, so the
        // length is 13 - 6 - 1 = 6.
        const std::string formula = item.substr(label.size() + 1, item.find('\t', label.size() + 1) - label.size() - 1);
        const std::string row = "| " + label + " | `" + formula + "` |";
        // Comparing the start of the row leaves further columns of the manual table free.
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(row, 0) == 0; }))
            << row;
    }
}
