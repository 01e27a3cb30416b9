// FMACRO, FMACROGET, FMACROADD, FMACRODEL, FMACROCLEAR, FEXECUTE and FSCRIPT: formula text held
// as data. Nested formulas run on an expression level of their own, so the running evaluation's
// operators and operands stay as they were; errors inside them do not stop the caller (the
// level limit ends a macro that calls itself, which then gives the empty text).
#include "clsParser.h"
#include "clsParserCursor.h"

namespace ortanis {

namespace {

constexpr int kMacro = 343;
constexpr int kMacroAdd = 345;
constexpr int kMacroDel = 346;

clsString Placeholder(int k)
{
    clsString number;
    number.SetInt(k);
    return "#" + number + "#";
}

} // namespace

int clsParser::ExecuteScript(const clsStrings& lines, clsStrings& output)
{
    return archive_ ? archive_->RunScript(*this, lines, output) : 0;
}

int clsParser::FnMacro(clsStack&, const clsOperatorEntry& entry, int argc, bool substitute)
{
    if (argc < 1) return SetError(peMacro, entry.position);
    clsString body = macros_.Value(Arg(0).ToString());
    if (body.IsEmpty()) return 0;
    for (int k = 1; k < argc; ++k) body.Replace(Placeholder(k), Arg(k).ToString(), false, true);
    if (entry.code != kMacro) {
        Arg(0).SetText(body);
        return 0;
    }
    clsString result;
    const int code = Solve(body, result, substitute, true);
    Arg(0).SetText(code == 0 ? result : clsString());
    return 0;
}

int clsParser::FnMacroEdit(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    const int wanted = entry.code == kMacroAdd ? 2 : entry.code == kMacroDel ? 1 : 0;
    if (argc != wanted) return SetError(peMacro, entry.position);
    if (entry.code != kMacroAdd && entry.code != kMacroDel) {
        ClearMacros();
        return 0;
    }
    const clsString name = Arg(0).ToString();
    if (name.IsEmpty()) return 0;
    if (entry.code == kMacroDel) {
        DeleteMacro(name);
        return 0;
    }
    // Bodies typed inside a quoted argument write a double quote as ^^ and an apostrophe as
    // the degree sign in UTF-8.
    clsString body = Arg(1).ToString();
    body.Replace("^^", "\"", false, true);
    body.Replace("\xC2\xB0", "'", false, true);
    AddMacro(name, body);
    return 0;
}

int clsParser::FnExecute(clsStack&, const clsOperatorEntry& entry, int argc, bool substitute)
{
    if (argc < 1) return SetError(peMacro, entry.position);
    const clsString lines = Arg(0).ToString();
    if (lines.IsEmpty()) return 0;
    clsString output;
    int last = 0;
    bool first = true;
    int pos = 0;
    PushState();
    do {
        const clsString line = clsString::NextToken(lines, '\n', pos, false, false, '\'');
        clsString result;
        last = Solve(line, result, substitute, false);
        if (last != 0) continue;
        if (!first) output += "\n";
        output += result;
        first = false;
    } while (pos >= 0);
    PopState();

    if (argc == 3 && Arg(1).ToString().CompareNoCase("PATCH") == 0) {
        const clsParserCursor query(archive_, Arg(2).ToString(), 2);
        if (query.Open()) {
            const int h = query.Handle();
            clsString working = output;
            for (; !archive_->SqlEof(h); archive_->SqlNext(h)) {
                const int type = archive_->SqlGetTextFieldByName(h, "Tipo", 0).ToIntRadix(10, false);
                const clsString text = archive_->SqlGetTextFieldByName(h, "Testo", 0);
                if (type == 0) working = text;
                else if (type == 1) working = output;
                else if (type == 2) {
                    working += "\xA6";
                    working += text;
                }
            }
            output = working;
            last = 0;
        }
    }
    if (last != 0) return SetError(peMacro, entry.position);
    Arg(0).SetText(output);
    return 0;
}

int clsParser::FnScript(clsStack&, const clsOperatorEntry&, int argc, bool)
{
    int result = 0;
    if (argc == 1) {
        const clsStrings lines(Arg(0).ToString(), '\r');
        clsStrings output;
        result = ExecuteScript(lines, output);
    }
    // Without arguments the slot lies above the stack: the call leaves no result.
    Arg(0).SetInt(result);
    return 0;
}

} // namespace ortanis
