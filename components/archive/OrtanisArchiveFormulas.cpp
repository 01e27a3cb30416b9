// The archive component's formula variables, evaluation and computed sheets, all on the parser
// of the engine's current session. Without a connection, or without a current session, each
// answers its own fixed value and evaluates nothing.
#include "OrtanisArchive.h"

#include "clsOperando.h"
#include "clsUser.h"
#include "clsVariabili.h"

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// The parser evaluates a line that begins with "?"; callers of the component mark the value
// instead ("name=?formula"), which becomes "?name=formula". The name ends at the first "=" that
// is not inside apostrophes, as the parser reads it.
clsString ParserLine(const clsString& line)
{
    // A line that already begins with "?" is in the parser's own form, so it passes unchanged,
    // even when a later "=?" occurs in it.
    if (line.FirstChar() == '?') return line;
    // True while the scan is between two apostrophes, where an "=" belongs to the text and does
    // not end the name.
    bool quoted = false;
    for (int i = 0; i < line.Length(); ++i) {
        const char c = line[i];
        // Each apostrophe flips the state, so a doubled one flips it twice and leaves it as it
        // was.
        if (c == '\'') {
            quoted = !quoted;
        } else if (c == '=' && !quoted) {
            // Only the first "=" outside apostrophes decides: "a==?b" is returned as it stands,
            // because the character after that "=" is not "?". The length test comes first so that
            // a line ending in "=", such as "a=", is not read past its end.
            if (i + 1 >= line.Length() || line[i + 1] != '?') return line;
            // The "=" stays and the "?" after it moves to the front. For "ab=?c+1" the "=" is at
            // 2, so the first three characters "ab=" are kept, the rest is taken from 4, and the
            // result is "?ab=c+1".
            return "?" + line.SubString(0, i + 1) + line.Mid(i + 2);
        }
    }
    // Reached when no "=" stands outside apostrophes, the empty line included: there is no name to
    // split off, so nothing is rewritten.
    return line;
}

} // namespace

// ---- variables ----

int TOrtanisArchive::SetVariables(const clsStrings& lines)
{
    ortanis::clsUser* session = Session();
    // The lines go to the session as they are, without the ParserLine rewriting that AddVariable
    // and AddVariables apply, so "name=?formula" arrives here in that form.
    return session ? session->SetVariables(lines) : -1;
}

int TOrtanisArchive::PushVariables()
{
    ortanis::clsUser* session = Session();
    // The conditional applies to the whole "session && ..." test, so 0 means either that there is
    // no session or that the session refused the push; the caller cannot tell the two apart.
    return session && session->PushVariables() ? 1 : 0;
}

int TOrtanisArchive::PopVariables()
{
    ortanis::clsUser* session = Session();
    // Same convention as PushVariables: 1 only when a session exists and its own pop succeeded.
    return session && session->PopVariables() ? 1 : 0;
}

int TOrtanisArchive::AddVariable(const clsString& line)
{
    ortanis::clsUser* session = Session();
    // The line is brought into the parser's form first, so "x=?2+3" reaches the session as
    // "?x=2+3", while "x=5" goes through unchanged.
    return session ? session->AddVariable(ParserLine(line)) : 0;
}

int TOrtanisArchive::AddVariables(const clsCStrings& lines)
{
    ortanis::clsUser* session = Session();
    if (!session) return 0;
    // The caller's list is const, so the rewritten lines go into a local list. It gets one entry
    // for each input line, in the same order, and an empty input still calls the session with an
    // empty list.
    clsCStrings parserLines;
    for (int i = 0; i < lines.Count(); ++i) parserLines.AddValue(ParserLine(lines.ValueAt(i)));
    return session->AddVariables(parserLines);
}

int TOrtanisArchive::AddVariable2(const clsString& name, const clsString& value)
{
    ortanis::clsUser* session = Session();
    // Name and value arrive apart, so ParserLine has no part here: a value that starts with "?" is
    // handed over as an operand with that character still in it.
    return session ? session->AddVariable2(name, ortanis::clsOperando(value)) : 0;
}

int TOrtanisArchive::SetConstantsFromTable(const clsString& table)
{
    // The session's own outcome is not passed on: the result is 0 with or without a session, so it
    // tells the caller nothing about the table.
    if (ortanis::clsUser* session = Session()) session->SetConstantsFromTable(table);
    return 0;
}

void TOrtanisArchive::ClearVariables()
{
    if (ortanis::clsUser* session = Session()) session->ClearVariables();
}

int TOrtanisArchive::SqlAddVariables(int handle, const clsString& prefix)
{
    // The test is Ready rather than Session, because the call goes to the engine itself and not to
    // a session object held here.
    return Ready() ? engine_->SqlAddVariables(handle, prefix) : 0;
}

int TOrtanisArchive::ListVariables(clsStrings& list) const
{
    // The list is the caller's and may already hold entries, so the answer is its present size and
    // not 0.
    if (!Ready()) return list.Count();
    Log2Tcp("list variables");
    quilbase::clsPCollection<ortanis::clsVariabili> scopes(0);
    // The engine fills a collection of variable scopes, which the loops below flatten into one
    // list of names and values.
    engine_->ListVariables(scopes);
    for (int s = 0; s < scopes.Count(); ++s) {
        const ortanis::clsVariabili* scope = scopes.Get(s);
        // A position in the collection may hold no scope; it is skipped and the following ones are
        // still listed.
        if (!scope) continue;
        for (int i = 0; i < scope->Count(); ++i)
            list.Put(scope->GetName(i), scope->GetValue(i).ToString(), false, false);
    }
    // This is the size of the whole list, which is not cleared at the start, so it equals the
    // number of variables only when the caller passed an empty list.
    return list.Count();
}

// ---- evaluation ----

void TOrtanisArchive::SetSmartExpression(bool on)
{
    if (ortanis::clsUser* session = Session()) session->SetSmartExpression(on);
}

int TOrtanisArchive::Solve(const clsString& formula, clsString& result, bool nested)
{
    ortanis::clsUser* session = Session();
    // Without a session the caller's result is left untouched, so the return code has to be tested
    // before the text is used.
    if (!session) return -1;
    // The formula is logged before it is evaluated, so the log shows it even when the evaluation
    // fails.
    Log2Tcp(formula);
    // The third argument is fixed to false and cannot be chosen through this method; only nested
    // is passed on from the caller. Compute relies on 0 being the code for success.
    return session->Solve(formula, result, false, nested);
}

clsString TOrtanisArchive::Compute(const clsString& formula)
{
    if (!Session()) return {};
    clsString result;
    // Any code other than 0 gives an empty text, and whatever Solve may have put in result is
    // dropped. A caller that must tell a failure from a formula with an empty value should call
    // Solve and look at its code.
    return Solve(formula, result, false) == 0 ? result : clsString();
}

int TOrtanisArchive::GetError(clsString& message)
{
    ortanis::clsUser* session = Session();
    // With -1 the message has not been written, so it still holds what the caller put in it.
    return session ? session->GetError(message) : -1;
}

int TOrtanisArchive::ReadingStop() const
{
    const ortanis::clsUser* session = Session();
    return session ? session->ReadingStop() : -1;
}

// ---- sheets ----
// Several answer true, or the formula unchanged, without a session: callers that must tell a
// done change from a missing archive look at Connected first.

bool TOrtanisArchive::ComputeSheets() { return !Session() || engine_->ComputeSheets() != 0; }

int TOrtanisArchive::FillSheet(int sheet, int rows, int columns)
{
    // Unlike the sheet operations that answer true, this one shows a missing session, by -1.
    return Session() ? engine_->FillSheet(sheet, rows, columns) : -1;
}

void TOrtanisArchive::DefaultSheetColRowDim(int sheet, bool columns, int size)
{
    if (Session()) engine_->DefaultSheetColRowDim(sheet, columns, size);
}

bool TOrtanisArchive::InsertSheetElements(int sheet, int row, int rowCount, int column, int columnCount, int rowHeight,
                                          int columnWidth)
{
    // The "||" stops at the missing session, so engine_ is not used then and the answer is true.
    // With a session, any result of the engine other than 0 counts as success.
    return !Session() ||
           engine_->InsertSheetElements(sheet, row, rowCount, column, columnCount, rowHeight, columnWidth) != 0;
}

bool TOrtanisArchive::RemoveSheetElements(int sheet, int row, int rowCount, int column, int columnCount)
{
    return !Session() || engine_->RemoveSheetElements(sheet, row, rowCount, column, columnCount) != 0;
}

bool TOrtanisArchive::HideShowSheetElements(int sheet, int row, int rowCount, int column, int columnCount)
{
    return !Session() || engine_->HideShowSheetElements(sheet, row, rowCount, column, columnCount);
}

bool TOrtanisArchive::MergeSheetFromCSV(int sheet, int row, int column, const clsCStrings& lines, char separator,
                                        char quote)
{
    return !Session() || engine_->MergeSheetFromCSV(sheet, row, column, lines, separator, quote);
}

clsString TOrtanisArchive::UpdateSheetFormula(const clsString& formula, const clsString& prefix, int row,
                                              int rowShift, int column, int columnShift)
{
    // The caller can store the answer without a test: with no session it gets its own formula back
    // and not an empty text, so no formula is lost.
    if (!Session()) return formula;
    // The rewriting is called through the class and not through engine_. It is given only the
    // formula, the prefix and the positions with their shifts, and no sheet number.
    return ortanis::clsArchivio::UpdateSheetFormula(formula, prefix, row, rowShift, column, columnShift);
}

void TOrtanisArchive::SetSheetColRowDims(int sheet, const clsCInts& sizes, bool columns)
{
    // A negative size is a hidden column or row: the sheet control's sizes never show it again.
    if (Session()) engine_->SetSheetColRowDims(sheet, sizes, columns, true);
}

int TOrtanisArchive::GetSheetColRowDims(int sheet, clsCInts& sizes, bool columns, int defaultSize)
{
    // The 0 given without a session leaves sizes as the caller passed it, and defaultSize is not
    // applied to it here.
    return Session() ? engine_->GetSheetColRowDims(sheet, sizes, columns, defaultSize) : 0;
}

// Here a missing session gives false, unlike ComputeSheets and the operations that change
// elements, so true means that the engine itself reported a result other than 0.
bool TOrtanisArchive::SheetImportXML(const clsString& xml) { return Session() && engine_->SheetImportXML(xml) != 0; }

int TOrtanisArchive::GetSheetFontStyles(int style) { return Session() ? engine_->GetSheetFontStyles(style) : 0; }

int TOrtanisArchive::SqlGetSheetFontStyles(int handle)
{
    return Session() ? engine_->SqlGetSheetFontStyles(handle) : 0;
}
