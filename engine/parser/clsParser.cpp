// Construction, expression levels and errors, options and macros of the parser, and the
// evaluation of a formula: tokenizing and ordering here, applying in clsParserOperators.cpp.
#include "clsParser.h"

namespace ortanis {

namespace {

// One parenthesis level in priorities.
constexpr int kLevelStep = 2048;
// Unmatched ")" lower the level; far below any real formula it would leave the int range.
constexpr int kLowestLevel = -(1 << 30);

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

// What an operator character adds to the parenthesis level; a pair takes its first character's.
int PriorityOffset(char c)
{
    switch (c) {
    case ',': return 3;
    case '=': return 8;
    case '#': return 9;
    case '<':
    case '>': return 10;
    case '&': return 12;
    case '+':
    case '-': return 14;
    case '*':
    case '/':
    case '\\': return 16;
    case '^':
    case '~': return 18;
    default: return 22;
    }
}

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

// Marks a level as evaluating for as long as the evaluation runs.
class BusyLevel {
public:
    explicit BusyLevel(clsExpressionState& state) : state_(state) { state_.busy = true; }
    ~BusyLevel() { state_.busy = false; }
    BusyLevel(const BusyLevel&) = delete;
    BusyLevel& operator=(const BusyLevel&) = delete;

private:
    clsExpressionState& state_;
};

} // namespace

clsParser::clsParser(clsParserArchive* archive)
    : states_(1), archive_(archive), scopes_(1), functions_(true)
{
    // The first level exists before the archive loads its constants, so that nothing the
    // archive does from there can find the parser without a state.
    PushState();
    ClearVariables();
    AddBuiltinFunctions();
    SetOption("FT_FIELD", "@0");
}

clsParser::~clsParser()
{
    scopes_.Clear(true, false);
    functions_.Clear(true);
}

int clsParser::PushState()
{
    ++level_;
    clsExpressionState* state = states_.Get(level_);
    if (!state) {
        state = new clsExpressionState;
        states_.Set(level_, state, true);
    }
    state_ = state;
    return level_;
}

int clsParser::PopState()
{
    if (level_ > 0) --level_;
    state_ = states_.Get(level_);
    return level_;
}

int clsParser::SetError(int code, int position)
{
    state_->errorCode = code;
    state_->errorPos = position;
    return code;
}

int clsParser::SetErrorCode(int code)
{
    state_->errorCode = code;
    return code;
}

int clsParser::GetError(clsString& text) const
{
    const int code = state_->errorCode;
    text = ParserErrorText(code);
    if (code != 0) {
        text += ": ";
        const int pos = state_->errorPos;
        if (pos >= 0 && pos < state_->formula.Length()) text += state_->formula.Mid(pos);
    }
    return code;
}

void clsParser::SetOption(const clsString& name, const clsString& value)
{
    clsString* copy = new clsString(value);
    if (options_.Set(&name, copy) < 0) delete copy;
    options_.Sort();
    if (name.CompareNoCase("FT_FIELD") == 0) ftField_ = value;
}

void clsParser::AddSubstitution(const clsString& key, const clsString& value)
{
    clsString* copy = new clsString(value);
    if (substitutions_.AddKeyValue(&key, copy) < 0) delete copy;
}

void clsParser::AddMacro(const clsString& name, const clsString& formula)
{
    clsString* copy = new clsString(formula);
    if (macros_.Set(&name, copy) < 0) delete copy;
}

void clsParser::DeleteMacro(const clsString& name) { macros_.Remove(&name, true); }

void clsParser::ClearMacros() { macros_.Clear(true); }

// ---- evaluation ----

int clsParser::Solve(const clsString& formula, clsString& result, bool substitute, bool ownLevel)
{
    if (!ownLevel) return Compute(formula, result, substitute);
    PushState();
    const int r = Compute(formula, result, substitute);
    PopState();
    return r;
}

clsString clsParser::SolveText(const clsString& formula, bool substitute, bool ownLevel)
{
    clsString result;
    if (Solve(formula, result, substitute, ownLevel) != 0) return clsString();
    return result;
}

int clsParser::Compute(const clsString& formula, clsString& result, bool substitute)
{
    try {
        if (archive_ && (archive_->GetDebugLogLevel() & 2)) archive_->LogQuery(formula);
        if (&formula == &result) quilbase::ThrowRuntimeError("clsParser::Compute: Return value overwrites formula!");
        result.Clear();
        clsExpressionState& state = *state_;
        if (formula.IsEmpty()) {
            state.stack.Clear();
            return 0;
        }
        int start = 0;
        if (smartExpression_) {
            if (formula[0] != '=') {
                result = formula;
                return 0;
            }
            start = 1;
        }
        // Evaluating again on a running level would pull its text and stack from under it.
        if (state.busy) return -1;
        if (level_ >= kMaxLevels) return SetError(peParser, 0);
        const BusyLevel busy(state);
        state.workingText = formula.Mid(start);
        state.formula = state.workingText;
        return Evaluate(state, result, substitute);
    } catch (quilbase::clsThrowString* e) {
        delete e;
    } catch (...) {
    }
    return -1;
}

int clsParser::Evaluate(clsExpressionState& state, clsString& result, bool substitute)
{
    clsStack& stack = state.stack;
    clsString& text = state.workingText;
    const clsString& original = state.formula;
    stack.Clear();
    int pending = 0;
    int level = 0;

    // The text ends at its first NUL; trailing blanks and line ends are cut, the first
    // character never.
    int length = 0;
    while (length < text.Length() && text[length] != 0) ++length;
    while (length > 1 && (text[length - 1] == ' ' || text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
    text.Truncate(length);
    char* s = text.Buffer();

    // Applies the pending entries of at least this priority, the latest first.
    auto applyDownTo = [&](int priority) {
        while (pending > 0 && state.operators[pending - 1].priority >= priority) {
            const clsOperatorEntry entry = state.operators[--pending];
            const int r = ApplyOperator(stack, entry, substitute);
            if (r != 0) return r;
        }
        return 0;
    };
    auto addEntry = [&](int code, int priority, int position) {
        if (pending >= clsExpressionState::kMaxOperators) return SetError(peParentheses, position);
        clsOperatorEntry& entry = state.operators[pending++];
        entry.code = code;
        entry.priority = priority;
        entry.depth = stack.Count();
        entry.position = position;
        return 0;
    };
    auto push = [&](const clsOperando& operand, int position) {
        return stack.Push(operand) ? 0 : SetError(peMissingOperator, position);
    };

    int pos = 0;
    for (;;) {
        // ---- tokenizing: one operand token and the operator character after it ----
        while (pos < length && IsSpaceBeforeToken(s[pos])) ++pos;
        const int tokenStart = pos;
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
            if (!closed) return SetErrorCode(peMissingQuote);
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

        // ---- operand ----
        if (code == '(' && (literal || !token.IsEmpty())) {
            const int function = FindFunction(literal ? literalText : token);
            if (function < 0) return SetError(peUnknownFunction, tokenStart);
            level += kLevelStep;
            if (const int r = addEntry(function, level + 1, tokenStart)) return r;
            if (const int r = applyDownTo(level + 130)) return r;
            if (const int r = addEntry('(', level + 2, tokenStart)) return r;
            pos = next;
            continue;
        }
        int wordCode = 0;
        int wordOffset = 0;
        if (literal) {
            if (const int r = push(clsOperando(literalText), tokenStart)) return r;
        } else if (!token.IsEmpty()) {
            const bool name = IsNameStart(token[0]);
            if (name) wordCode = WordOperator(token, wordOffset);
            if (wordCode != 0) {
                // A word operator gives no operand.
            } else if (name && token.IndexOf(':') >= 0) {
                clsOperando range;
                range.SetName(token);
                if (const int r = push(range, tokenStart)) return r;
            } else if (name) {
                clsOperando value;
                if (!GetVariable(token, value)) return SetError(peUnknownVariable, tokenStart);
                if (const int r = push(value, tokenStart)) return r;
            } else {
                clsOperando number;
                if (token[1] == 'x' || token[1] == 'b' || token[2] == 'x' || token[2] == 'b')
                    number.SetUInt64(clsString::ParseUInt64(token.c_str(), nullptr, 0));
                else number.SetDouble(clsString::ParseDouble(token.c_str(), false));
                if (const int r = push(number, tokenStart)) return r;
            }
        }

        // ---- ordering ----
        if (wordCode != 0) {
            // The word takes the place of the character that ended it.
            const int priority = level + wordOffset;
            if (const int r = applyDownTo(priority)) return r;
            if (const int r = addEntry(wordCode, priority, tokenStart)) return r;
            if (atEnd) break;
            pos = next;
            continue;
        }
        if (atEnd) break;
        switch (code) {
        case '(':
            level += kLevelStep;
            if (const int r = applyDownTo(level + 130)) return r;
            if (const int r = addEntry('(', level + 2, tokenStart)) return r;
            break;
        case ')': {
            const int priority = level + 2;
            if (const int r = applyDownTo(priority)) return r;
            if (const int r = addEntry(')', priority, tokenStart)) return r;
            if (level - kLevelStep < kLowestLevel) return SetError(peParentheses, tokenStart);
            level -= kLevelStep;
            break;
        }
        case ' ':
            if (const int r = applyDownTo(level + 22)) return r;
            break;
        default:
            if (code == '-' && IsUnaryMinus(original, at)) {
                if (const int r = addEntry(kNeg, level + 2, tokenStart)) return r;
                break;
            }
            {
                const int priority = level + PriorityOffset(opChar);
                if (const int r = applyDownTo(priority)) return r;
                // A comma ends an argument, so a unary minus at its start stops there too;
                // left pending it would take the next arguments as well (MAX(-2, -7)).
                while (code == ',' && pending > 0 && state.operators[pending - 1].code == kNeg &&
                       state.operators[pending - 1].priority == level + 2) {
                    const clsOperatorEntry entry = state.operators[--pending];
                    if (const int r = ApplyOperator(stack, entry, substitute)) return r;
                }
                if (const int r = addEntry(code, priority, tokenStart)) return r;
            }
            break;
        }
        pos = next;
    }

    // ---- end of text ----
    if (const int r = applyDownTo(1)) return r;
    state.errorCode = peOk;
    if (level != 0) return SetErrorCode(peParentheses);
    if (stack.Count() != 1) return SetErrorCode(peMissingOperator);
    const clsOperando& value = stack.At(0);
    if (value.IsError()) return SetError(peFunction, value.errorPos);
    result = value.ToString();
    if (substitute && substitutions_.Count() > 0) {
        if (const clsString* replacement = substitutions_.GetValueOf(&result)) result = *replacement;
    }
    stack.Clear();
    return 0;
}

} // namespace ortanis
