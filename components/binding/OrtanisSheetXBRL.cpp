// The XBRL import of the sheet control: contexts become formula variables ("i_" + n for instants
// in date order, then "d_" + m for durations by start date), the archive fills the cells that carry
// a reference, and every "itcc-ci:" fact becomes a sheet row from row 2 on: context, spaced name,
// value, unit and the context's variable. A fact is outside text: its pieces are stored as they
// read, never as formulas.
#include "OrtanisArchive.h"
#include "OrtanisHelpers.h"
#include "OrtanisSheet.h"
#include "clsXML.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsXML;

namespace {

const char* const kFactPrefix = "itcc-ci:";
constexpr int kFactPrefixLength = 8;
constexpr int kFactPieces = 5;


void Walk(clsXML* node, std::vector<clsXML*>& contexts, std::vector<clsXML*>& facts)
{
    if (node->Name().CompareNoCase("context") == 0) contexts.push_back(node);
    if (Std(node->Name()).rfind(kFactPrefix, 0) == 0) facts.push_back(node);
    const auto& children = node->Children();
    for (int i = 0; i < children.Count(); ++i)
        if (clsXML* child = children.Item(i)) Walk(child, contexts, facts);
}

// "TotaleAttivo" becomes "Totale Attivo".
clsString SpacedName(const clsString& name)
{
    const std::string bare = Std(name).substr(kFactPrefixLength);
    std::string spaced;
    for (size_t i = 0; i < bare.size(); ++i) {
        if (i > 0 && bare[i] >= 'A' && bare[i] <= 'Z') spaced += ' ';
        spaced += bare[i];
    }
    return clsString(spaced.c_str());
}

// A tab inside a piece would split it across two cells.
clsString Piece(const clsString& text) { return text.Replaced("\t", " "); }

} // namespace

bool TOrtanisSheet::ImportXBRL(const clsString& text)
{
    try {
        TOrtanisArchive* archive = Archive();
        if (!archive) return false;
        archive->ClearVariables();
        // No search folders: an imported document reads no directive files.
        clsXML tree(text, nullptr, nullptr);
        std::vector<clsXML*> contexts, facts;
        Walk(&tree, contexts, facts);

        std::vector<std::pair<clsString, clsXML*>> keyed;
        for (clsXML* context : contexts)
            keyed.emplace_back(clsString("|") + context->GetText("period/instant") + "|" + context->GetText("period/startDate"),
                               context);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first.CompareNoCase(b.first) < 0; });
        std::map<std::string, clsString> names;
        int instants = 0, durations = 0;
        for (const auto& [key, context] : keyed) {
            const bool instant = !context->GetText("period/instant").IsEmpty();
            const clsString name = instant ? clsString("i_") + ++instants : clsString("d_") + ++durations;
            const clsString id = context->Attribute("id");
            archive->AddVariable2(name, id);
            names.emplace(Std(id), name);
        }

        archive->SheetImportXML(text);
        archive->SqlExecute(clsString("delete from ZSYST_CELLS where idSheet=") + sheetId_ + " and Row>1");

        clsCStrings lines;
        std::vector<std::vector<clsString>> rows;
        for (clsXML* fact : facts) {
            const auto name = names.find(Std(fact->Attribute("contextRef")));
            std::vector<clsString> pieces{Piece(fact->Attribute("contextRef")), Piece(SpacedName(fact->Name())),
                                          Piece(fact->Text()), Piece(fact->Attribute("unitRef")),
                                          name == names.end() ? clsString() : name->second};
            clsString line;
            for (const clsString& piece : pieces) line += piece + "\t";
            lines.AddValue(line);
            rows.push_back(std::move(pieces));
        }
        MergeSheetFromCSV(2, 1, lines, '\t', 0);
        StoreFactsAsValues(*archive, rows);
        return true;
    } catch (...) {
        return false;
    }
}

void TOrtanisSheet::StoreFactsAsValues(TOrtanisArchive& archive, const std::vector<std::vector<clsString>>& rows)
{
    const int firstRow = SheetRow(2), firstColumn = SheetColumn(1);
    std::map<std::pair<int, int>, clsString> texts;
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            if (rows[i][j][0] == '=')
                texts.emplace(std::make_pair(firstRow + static_cast<int>(i), firstColumn + static_cast<int>(j)), rows[i][j]);
    if (texts.empty() || sheetId_ < 0) return;
    const clsQueryCursor cells(archive, clsString("select * from ZSYST_CELLS where idSheet=") + sheetId_ +
                                            " and Row>=" + firstRow);
    const int handle = cells.Handle();
    const int count = handle >= 0 ? archive.SqlGetRowCount(handle) : 0;
    for (int r = 0; r < count; ++r) {
        archive.SqlSetCurrentRow(handle, r);
        const auto found = texts.find(
            {archive.SqlGetIntFieldByName(handle, "Row", -1), archive.SqlGetIntFieldByName(handle, "Column", -1)});
        if (found == texts.end()) continue;
        archive.SqlSetTextFieldByName(handle, "Formula", clsString(), -1);
        archive.SqlSetTextFieldByName(handle, "Value", found->second, -1);
    }
}
