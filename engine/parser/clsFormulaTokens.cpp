// The tokenizer of the formula evaluator: one operand token and the operator character after it
// at a time, cut from a working copy of the text exactly as the evaluation reads them.
#include "clsFormulaTokens.h"

#include "clsParser.h"

namespace ortanis {

namespace {

bool IsOperatorChar(char c)
{
    switch (c) {
    case '(':
    case ')':
    case ',':
    case '=':
    case '#':
    case '<':
    case '>':
    case '"':
    case '\'':
    case '&':
    case '+':
    case '-':
    case '*':
    case '/':
    case '\\':
    case '^':
    case '~':
    case ' ':
        return true;
    default:
        return false;
    }
}

// Blanks, tabs, line feeds and carriage returns before a token.
bool IsSpaceBeforeToken(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsNameStart(char c) { return c == '$' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The one-character code of a two-character operator, or 0.
int PairCode(char first, char second)
{
    if (first == '#') {
        switch (second) {
        case '!': return 'N';
        case '%': return 'L';
        case '&': return 'A';
        case '<': return 'S';
        case '>': return 'E';
        case '^': return 'X';
        case '|': return 'O';
        default: return 0;
        }
    }
    if (first == '<' && second == '=') return '9';
    if (first == '<' && second == '>') return '8';
    if (first == '>' && second == '=') return ';';
    return 0;
}

// A word operator's code and priority offset, or 0.
int WordOperator(const clsString& name, int& offset)
{
    if (name.CompareNoCase("NOT") == 0) return offset = 6, clsParser::kNot;
    if (name.CompareNoCase("NEG") == 0) return offset = 1, clsParser::kNeg;
    if (name.CompareNoCase("AND") == 0) return offset = 5, clsParser::kAnd;
    if (name.CompareNoCase("OR") == 0) return offset = 4, clsParser::kOr;
    return 0;
}

// A minus is unary after "(", "*", "+", ",", "-" or "/", blanks skipped; the first character
// of the text is never looked at.
bool IsUnaryMinus(const clsString& text, int at)
{
    for (int k = at - 1; k >= 1; --k) {
        const char c = text[k];
        if (c == ' ') continue;
        return c == '(' || c == '*' || c == '+' || c == ',' || c == '-' || c == '/';
    }
    return false;
}

} // namespace

void clsFormulaTokens::Cut(const clsString& formula)
{
    tokens.clear();
    // The working copy is cut in place: a terminator after each token, a pair's code in its
    // second character. Unary minus tests read the untouched text.
    clsString text = formula;

    // The text ends at its first NUL; trailing blanks and line ends are cut, the first
    // character never.
    int length = 0;
    while (length < text.Length() && text[length] != 0) ++length;
    while (length > 1 && (text[length - 1] == ' ' || text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
    text.Truncate(length);
    char* s = text.Buffer();

    int pos = 0;
    for (;;) {
        clsFormulaToken& t = tokens.emplace_back();
        while (pos < length && IsSpaceBeforeToken(s[pos])) ++pos;
        const int tokenStart = pos;
        t.start = tokenStart;
        int at = pos;
        bool literal = false;
        clsString literalText;
        for (;;) {
            while (at < length && !IsOperatorChar(s[at])) ++at;
            if (at >= length || (s[at] != '"' && s[at] != '\'')) break;
            // A literal drops the token before it; what follows it up to the next operator
            // character is ignored.
            const char quote = s[at];
            literalText.Clear();
            int k = at + 1;
            bool closed = false;
            while (k < length) {
                if (s[k] == quote) {
                    if (k + 1 < length && s[k + 1] == quote) {
                        literalText += quote;
                        k += 2;
                        continue;
                    }
                    closed = true;
                    ++k;
                    break;
                }
                literalText += s[k++];
            }
            if (!closed) {
                t.missingQuote = true;
                return;
            }
            literal = true;
            at = k;
        }
        const bool atEnd = at >= length;
        const char opChar = atEnd ? 0 : s[at];
        int code = static_cast<unsigned char>(opChar);
        int next = at + 1;
        if (!atEnd && at + 1 < length) {
            // A pair keeps every position of the text where it was: the code goes into its
            // second character and the first becomes the token's terminator.
            if (const int pair = PairCode(opChar, s[at + 1])) {
                code = pair;
                s[at + 1] = static_cast<char>(pair);
                next = at + 2;
            }
        }
        clsString token;
        if (!literal && at > tokenStart) token.Assign(at - tokenStart, s + tokenStart, 0);
        if (!atEnd) s[at] = 0;
        t.atEnd = atEnd;
        t.opChar = opChar;
        t.code = code;
        t.unaryMinus = code == '-' && IsUnaryMinus(formula, at);

        if (code == '(' && (literal || !token.IsEmpty())) {
            t.kind = clsFormulaToken::kCall;
            t.name = literal ? literalText : token;
            pos = next;
            continue;
        }
        if (literal) {
            t.kind = clsFormulaToken::kPush;
            t.operand.SetText(literalText);
        } else if (!token.IsEmpty()) {
            const bool name = IsNameStart(token[0]);
            if (name) t.wordCode = WordOperator(token, t.wordOffset);
            if (t.wordCode != 0) {
                t.kind = clsFormulaToken::kWord;
            } else if (name && token.IndexOf(':') >= 0) {
                t.kind = clsFormulaToken::kPush;
                t.operand.SetName(token);
            } else if (name) {
                t.kind = clsFormulaToken::kVariable;
                t.name = clsParser::VariableKey(token);
            } else {
                t.kind = clsFormulaToken::kPush;
                if (token[1] == 'x' || token[1] == 'b' || token[2] == 'x' || token[2] == 'b')
                    t.operand.SetUInt64(clsString::ParseUInt64(token.c_str(), nullptr, 0));
                else t.operand.SetDouble(clsString::ParseDouble(token.c_str(), false));
            }
        }
        if (atEnd) return;
        pos = next;
    }
}

} // namespace ortanis
