// Construction, expression levels and errors, options and macros of the parser, and the
// evaluation of a formula: ordering here, tokenizing in clsFormulaTokens.cpp, applying in
// clsParserOperators.cpp.
#include "clsParser.h"

#include "clsWorkBudget.h"

#include <cstring>

namespace ortanis {

namespace {

// One parenthesis level in priorities.
constexpr int kLevelStep = 2048;
// Unmatched ")" lower the level; far below any real formula it would leave the int range.
constexpr int kLowestLevel = -(1 << 30);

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

// Counts the evaluations running, for as long as one runs.
class Evaluating {
public:
    explicit Evaluating(int& count) : count_(count) { ++count_; }
    ~Evaluating() { --count_; }
    Evaluating(const Evaluating&) = delete;
    Evaluating& operator=(const Evaluating&) = delete;

private:
    int& count_;
};

// A step of plain arithmetic takes nanoseconds: the budget is looked at once in so many.
constexpr int kStepsPerBudgetCheck = 4096;

// Longer formulas are cut afresh each time; past kKeptTexts texts the kept ones are dropped.
constexpr int kKeptLength = 4096;
constexpr std::size_t kKeptTexts = 512;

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
        // A running level keeps what its own formula left.
        if (!state.busy) state.unreadAt = -1;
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
        if (quilbase::clsWorkBudget::Spent()) return SetError(peParser, 0);
        if (evaluating_ == 0) levelsRunOut_ = false;
        if (level_ >= kMaxLevels || levelsRunOut_) {
            levelsRunOut_ = true;
            return SetError(peParser, 0);
        }
        const BusyLevel busy(state);
        // Evaluated again and again, a formula is most often the one already there.
        const int length = formula.Length() > start ? formula.Length() - start : 0;
        const bool same = state.formula.Length() == length &&
                          (length == 0 || std::memcmp(state.formula.Buffer(), formula.Buffer() + start, length) == 0);
        if (!same) state.formula.Assign(length, formula.Buffer() + start, 0);
        const clsFormulaTokens& tokens =
            same && state.formulaTokens && state.keptAge == keptAge_ ? *state.formulaTokens : TokensOf(state);
        state.unreadAt = tokens.unreadAt;
        const Evaluating evaluating(evaluating_);
        if (!tokens.arithmetic.empty()) return EvaluateArithmetic(state, tokens, result, substitute);
        return Evaluate(state, tokens, result, substitute);
    } catch (quilbase::clsThrowString* e) {
        delete e;
    } catch (...) {
    }
    return -1;
}

std::size_t clsParser::TextHash::operator()(const clsString& text) const
{
    // FNV-1a
    std::size_t h = 14695981039346656037ull;
    const char* p = text.Buffer();
    for (int i = 0; i < text.Length(); ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
    return h;
}

bool clsParser::TextEqual::operator()(const clsString& a, const clsString& b) const
{
    return a.Length() == b.Length() && (a.Length() == 0 || std::memcmp(a.Buffer(), b.Buffer(), a.Length()) == 0);
}

const clsFormulaTokens& clsParser::TokensOf(clsExpressionState& state)
{
    const clsFormulaTokens& tokens = KeptTokensOf(state);
    state.formulaTokens = &tokens;
    state.keptAge = keptAge_;
    return tokens;
}

const clsFormulaTokens& clsParser::KeptTokensOf(clsExpressionState& state)
{
    const clsString& text = state.formula;
    if (text.Length() <= kKeptLength) {
        // Most often the formula of the last evaluation comes again.
        if (lastText_ && TextEqual()(*lastText_, text)) return *lastTokens_;
        auto found = kept_.find(text);
        if (found == kept_.end()) {
            // Evaluations running further out may be walking kept tokens.
            if (kept_.size() >= kKeptTexts && evaluating_ == 0) {
                kept_.clear();
                lastText_ = nullptr;
                ++keptAge_;
            }
            if (kept_.size() >= kKeptTexts) {
                state.tokens.Cut(text);
                return state.tokens;
            }
            auto tokens = std::make_unique<clsFormulaTokens>();
            tokens->Cut(text);
            found = kept_.emplace(text, std::move(tokens)).first;
        }
        lastText_ = &found->first;
        lastTokens_ = found->second.get();
        return *lastTokens_;
    }
    state.tokens.Cut(text);
    return state.tokens;
}

int clsParser::FunctionCode(const clsFormulaToken& token) const
{
    if (token.functionStamp != functionStamp_) {
        token.functionCode = FindFunction(token.name);
        token.functionStamp = functionStamp_;
    }
    return token.functionCode;
}

// Inlined: every variable of every formula comes through here.
[[gnu::always_inline]] inline int clsParser::PushVariable(clsStack& stack, const clsFormulaToken& token)
{
    int index = -1;
    const clsVariabili* scope = FindVariableToken(token, index);
    if (!scope) return SetError(peUnknownVariable, token.start);
    if (clsOperando* slot = stack.PushSlot()) {
        scope->ReadValue(index, *slot);
        return 0;
    }
    // Read as ever, though there is no room for it.
    clsOperando value;
    scope->ReadValue(index, value);
    return SetError(peMissingOperator, token.start);
}

int clsParser::Evaluate(clsExpressionState& state, const clsFormulaTokens& program, clsString& result, bool substitute)
{
    if (!program.arithmetic.empty()) return EvaluateArithmetic(state, program, result, substitute);
    clsStack& stack = state.stack;
    stack.Clear();
    int pending = 0;
    int level = 0;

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

    for (const clsFormulaToken& t : program.tokens) {
        if (t.missingQuote) return SetErrorCode(peMissingQuote);
        const int tokenStart = t.start;

        // ---- operand ----
        if (t.kind == clsFormulaToken::kCall) {
            const int function = FunctionCode(t);
            if (function < 0) return SetError(peUnknownFunction, tokenStart);
            level += kLevelStep;
            if (const int r = addEntry(function, level + 1, tokenStart)) return r;
            if (const int r = applyDownTo(level + 130)) return r;
            if (const int r = addEntry('(', level + 2, tokenStart)) return r;
            continue;
        }
        if (t.kind == clsFormulaToken::kPush) {
            if (const int r = push(t.operand, tokenStart)) return r;
        } else if (t.kind == clsFormulaToken::kVariable) {
            if (const int r = PushVariable(stack, t)) return r;
        }

        // ---- ordering ----
        if (t.kind == clsFormulaToken::kWord) {
            // The word takes the place of the character that ended it.
            const int priority = level + t.wordOffset;
            if (const int r = applyDownTo(priority)) return r;
            if (const int r = addEntry(t.wordCode, priority, tokenStart)) return r;
            if (t.atEnd) break;
            continue;
        }
        if (t.atEnd) break;
        const int code = t.code;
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
            if (t.unaryMinus) {
                if (const int r = addEntry(kNeg, level + 2, tokenStart)) return r;
                break;
            }
            {
                const int priority = level + PriorityOffset(t.opChar);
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
    }

    // ---- end of text ----
    if (const int r = applyDownTo(1)) return r;
    return Finish(stack, level, result, substitute);
}

int clsParser::EvaluateArithmetic(clsExpressionState& state, const clsFormulaTokens& program, clsString& result,
                                  bool substitute)
{
    clsStack& stack = state.stack;
    stack.Clear();
    int untilBudgetCheck = kStepsPerBudgetCheck;
    for (const clsArithmeticStep& step : program.arithmetic) {
        if (--untilBudgetCheck == 0) {
            if (quilbase::clsWorkBudget::Spent()) return SetError(peParser, step.position);
            untilBudgetCheck = kStepsPerBudgetCheck;
        }
        if (step.token >= 0) {
            const clsFormulaToken& t = program.tokens[static_cast<std::size_t>(step.token)];
            if (t.kind == clsFormulaToken::kVariable) {
                if (const int r = PushVariable(stack, t)) return r;
            } else if (!stack.Push(t.operand)) {
                return SetError(peMissingOperator, t.start);
            }
            continue;
        }
        // What ApplyOperator and ApplyArithmetic do for a two-operand + - * /: the ordering
        // always leaves both operands on the stack, and a number result is never too long.
        if (!archive_) return SetErrorCode(peArchiveClosed);
        const int count = stack.Count();
        state.top = count - 1;
        state.first = step.depth;
        if (count < 2) return SetError(peMissingParameter, step.position);
        clsOperando& left = stack.At(count - 2);
        const clsOperando& right = stack.At(count - 1);
        switch (step.code) {
        case '+': left.Add(right); break;
        case '-': left.Subtract(right); break;
        case '*': left.Multiply(right); break;
        default: left.Divide(right); break;
        }
        stack.Pop();
    }
    return Finish(stack, 0, result, substitute);
}

int clsParser::Finish(clsStack& stack, int level, clsString& result, bool substitute)
{
    state_->errorCode = peOk;
    if (level != 0) return SetErrorCode(peParentheses);
    if (stack.Count() != 1) return SetErrorCode(peMissingOperator);
    const clsOperando& value = stack.At(0);
    if (value.IsError()) return SetError(peFunction, value.errorPos);
    value.ToText(result);
    if (substitute && substitutions_.Count() > 0) {
        if (const clsString* replacement = substitutions_.GetValueOf(&result)) result = *replacement;
    }
    stack.Clear();
    return 0;
}

} // namespace ortanis
