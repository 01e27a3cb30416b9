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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A "+" or "-" at s[at] with a digit after it that follows the "e" or "E" of a number begun at
// start (digits, then an optional point and digits) signs the number's exponent.
bool IsExponentSign(const char* s, int start, int at, int length)
{
    if ((s[at] != '+' && s[at] != '-') || at + 1 >= length || !IsDigit(s[at + 1])) return false;
    int k = at - 1;
    if (k <= start || (s[k] != 'e' && s[k] != 'E')) return false;
    int digits = 0;
    for (--k; k >= start && IsDigit(s[k]); --k) ++digits;
    if (k >= start && s[k] == '.')
        for (--k; k >= start && IsDigit(s[k]); --k) ++digits;
    return k < start && digits > 0;
}

// A number token as an operand; the index in the token where its reading stopped short of the
// end, or -1.
int ReadNumber(const clsString& token, clsOperando& operand)
{
    const char* end = nullptr;
    int read = 0;
    if (token[1] == 'x' || token[1] == 'b' || token[2] == 'x' || token[2] == 'b') {
        operand.SetUInt64(clsString::ParseUInt64(token.c_str(), &end, 0));
        read = static_cast<int>(end - token.c_str());
    } else {
        // Text reading takes only "-" before an exponent; a number token holds "+" nowhere else.
        const int plus = token.IndexOf('+');
        clsString plain = token;
        if (plus >= 0) plain.Delete(plus, 1);
        operand.SetDouble(clsString::ParseDouble(plain.c_str(), false, &end));
        read = static_cast<int>(end - plain.c_str());
        if (plus >= 0 && read >= plus) ++read;
    }
    return read < token.Length() ? read : -1;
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

void clsFormulaTokens::OrderArithmetic()
{
    arithmetic.clear();
    for (const clsFormulaToken& t : tokens) {
        const bool operand = t.kind == clsFormulaToken::kPush || t.kind == clsFormulaToken::kVariable;
        const bool arithmeticOperator = t.code == '+' || t.code == '-' || t.code == '*' || t.code == '/';
        if (t.missingQuote || !operand || t.unaryMinus || (!t.atEnd && !arithmeticOperator)) return;
    }
    if (tokens.empty() || !tokens.back().atEnd) return;
    // The ordering of clsParser::Evaluate at parenthesis level 0: an operator applies the
    // pending ones of its priority or higher, the end of the text all of them.
    std::vector<clsArithmeticStep> pending;
    int count = 0;
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
        const clsFormulaToken& t = tokens[static_cast<std::size_t>(i)];
        arithmetic.push_back({i, 0, t.start, 0});
        ++count;
        if (t.atEnd) break;
        const int priority = t.code == '*' || t.code == '/' ? 16 : 14;
        while (!pending.empty() && (pending.back().code == '*' || pending.back().code == '/' ? 16 : 14) >= priority) {
            arithmetic.push_back(pending.back());
            pending.pop_back();
            --count;
        }
        pending.push_back({-1, static_cast<char>(t.code), t.start, count});
    }
    while (!pending.empty()) {
        arithmetic.push_back(pending.back());
        pending.pop_back();
    }
}

void clsFormulaTokens::Cut(const clsString& formula)
{
    CutTokens(formula);
    OrderArithmetic();
}

void clsFormulaTokens::CutTokens(const clsString& formula)
{
    tokens.clear();
    unreadAt = -1;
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
        int literalEnd = 0;
        clsString literalText;
        for (;;) {
            while (at < length && (!IsOperatorChar(s[at]) || IsExponentSign(s, tokenStart, at, length))) ++at;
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
            literalEnd = k;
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
        // What follows a literal's closing quote up to the operator is passed over.
        if (literal && at > literalEnd) t.unreadAt = literalEnd;
        if (unreadAt < 0) unreadAt = t.unreadAt;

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
                const int read = ReadNumber(token, t.operand);
                if (read >= 0) t.unreadAt = tokenStart + read;
                if (unreadAt < 0) unreadAt = t.unreadAt;
            }
        }
        if (atEnd) return;
        pos = next;
    }
}

} // namespace ortanis
