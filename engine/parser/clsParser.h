// clsParser: the formula evaluator of an archive. A formula text is read once from left to right
// in three steps kept apart: the tokenizer cuts operand tokens and operator characters out of
// the text (clsFormulaTokens), the ordering step keeps pending operators in a list ordered by
// priority and applies one as soon as an operator of equal or lower priority arrives, and
// ApplyOperator works the operators and built-in functions on the operand stack. The result is
// one text, or a numbered error whose message names the formula from the failing token on.
// The tokens of a text never change, so the parser keeps them for the texts it evaluates; each
// evaluation still looks up its variables and functions and orders and applies its operators,
// but a formula of operands and + - * / alone keeps its order of work with its tokens.
//
// Priorities (P is the parenthesis level, 2048 a level): end of text 1; NEG P+1; unary minus and
// ")" P+2; "," P+3; OR P+4; AND P+5; NOT P+6; "=" P+8; "#" tests P+9; "<" ">" P+10; "&" P+12;
// "+" "-" P+14; "*" "/" "\" P+16; "^" "~" P+18. A function entry takes its inner level + 1.
//
// Each expression level has its own state, so that a formula can be evaluated from inside the
// evaluation of another (Solve with its own level); levels past kMaxLevels refuse to evaluate.
//
// Once the thread's work budget (quilbase::clsWorkBudget) is spent, every evaluation, operator
// and long text search stops with error peParser, so a request's computation ends soon after.
#pragma once

#include "clsCStrings.h"
#include "clsCollection.h"
#include "clsStrings.h"
#include "clsExpressionState.h"
#include "clsPCollection.h"
#include "clsParserArchive.h"
#include "clsVariabili.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ortanis {

using quilbase::clsStrings;

class clsParser {
public:
    // One built-in function of the function table.
    struct Function {
        int code;
    };
    // The work of a built-in function. Argument i is Arg(i); the result goes into Arg(0), after
    // which the dispatcher drops the other arguments. Returns 0, or the error code it stored
    // with SetError at entry.position.
    using FunctionBody = int (clsParser::*)(clsStack& stack, const clsOperatorEntry& entry, int argc,
                                            bool substitute);

    // Word operators, which share the numbering of the built-in functions.
    enum : int { kAnd = 352, kOr = 353, kNot = 354, kNeg = 355 };
    // Evaluations nested deeper than this stop with error peParser.
    static constexpr int kMaxLevels = 64;

    explicit clsParser(clsParserArchive* archive = nullptr);
    virtual ~clsParser();

    clsParser(const clsParser&) = delete;
    clsParser& operator=(const clsParser&) = delete;

    // ---- evaluation ----
    // 0 with the result filled; an error code (GetError tells it); -1 when an exception ended it.
    int Compute(const clsString& formula, clsString& result, bool substitute = false);
    int Solve(const clsString& formula, clsString& result, bool substitute = false, bool ownLevel = false);
    // True when a result may be replaced by a substitution (what Solve's substitute asks for).
    bool HasSubstitutions() const { return substitutions_.Count() > 0; }
    // The result text, empty when the evaluation fails.
    clsString SolveText(const clsString& formula, bool substitute = false, bool ownLevel = false);
    // The message of the current level's error, then ": " and the formula from the error on.
    int GetError(clsString& text) const;
    // Where the current level's last evaluation stopped reading a number or a literal short of
    // its token ("4x5" at 1, "1e" at 1), an index in the formula as GetError counts; -1 when it
    // read every token to its end. The result is what it is either way.
    int ReadingStop() const { return state_->unreadAt; }
    int ApplyOperator(clsStack& stack, const clsOperatorEntry& entry, bool substitute);

    // ---- expression levels and errors ----
    int PushState();
    int PopState();
    int SetError(int code, int position);
    int SetErrorCode(int code);
    int GetLevel() const { return level_; }
    clsExpressionState& State() { return *state_; }
    const clsExpressionState& State() const { return *state_; }

    // ---- functions, options, substitutions, macros ----
    void AddFunction(const clsString& name, int code);
    // The code of the name, letter case ignored; -1 when there is none.
    int FindFunction(const clsString& name) const;
    // The names of the built-in functions, then of those added.
    std::vector<clsString> FunctionNames() const;
    void SetOption(const clsString& name, const clsString& value);
    // The option list, name = value kept sorted.
    clsStrings& OptionList() { return options_; }
    void AddSubstitution(const clsString& key, const clsString& value);
    void AddMacro(const clsString& name, const clsString& formula);
    void DeleteMacro(const clsString& name);
    void ClearMacros();
    // Runs a query script through the parser's archive; the code of its last evaluation (0
    // without an archive).
    int ExecuteScript(const clsStrings& lines, clsStrings& output);

    // ---- variables ----
    bool ClearVariables();
    bool PushVariables();
    // Refused at scope 0.
    bool PopVariables();
    int AddGlobalVariable(const clsString& name, const clsString& text);
    // A line name=value; a leading "?" evaluates the value first. 1 when set, 0 for no name.
    int AddVariable(const clsString& line);
    int AddVariable2(const clsString& name, const clsOperando& value);
    int AddVariables(const quilbase::clsCStrings& lines);
    // Empties the innermost scope, then AddVariable for each value.
    int SetVariables(const clsStrings& lines);
    int SetConstantsFromTable(const clsString& table);
    void SetRowSet(clsParserRowSet* rowSet, int row);
    // The innermost scope holding the name, with its index there; null when none does.
    clsVariabili* FindVariable(const clsString& name, int& index) const;
    // The name FindVariable looks for: $T.$F and $T.F name the same variable.
    static clsString VariableKey(const clsString& name);
    // The scope AddVariable2 writes to; null when there is none.
    clsVariabili* InnermostScope() const { return scopes_.Get(scopeIndex_); }
    bool GetVariable(const clsString& name, clsOperando& value) const;
    // The scopes, outermost first, shared with the caller's list.
    int ListVariables(quilbase::clsPCollection<clsVariabili>& list) const;

    clsParserArchive* GetArchive() const { return archive_; }
    // True while a formula is being evaluated, at any level.
    bool IsEvaluating() const { return evaluating_ > 0; }
    void SetSmartExpression(bool on) { smartExpression_ = on; }
    bool GetSmartExpression() const { return smartExpression_; }
    // Set while formulas are evaluated on behalf of a remote client: functions that reach the
    // local file system refuse to run.
    void SetRemoteEvaluation(bool on) { remoteEvaluation_ = on; }
    bool GetRemoteEvaluation() const { return remoteEvaluation_; }

protected:
    // Argument i of the function being applied.
    clsOperando& Arg(int i) { return state_->stack.At(state_->first + i); }
    // The body of a function code, null for a function that has none yet.
    static FunctionBody BodyOf(int code);
    // Texts a formula builds stay within the string limit: past it they could never be stored or
    // sent, so the evaluation fails instead of going on with a cut or unchanged text.
    // Appends piece unless text would pass the limit or the thread's work budget is spent; false
    // then, text unchanged.
    static bool AppendWithinLimit(clsString& text, const clsString& piece);
    // Whether text with every old replaced by with (ignoring case, as FSUBST) stays within the limit.
    static bool ReplacedWithinLimit(const clsString& text, const clsString& old, const clsString& with);
    // Functions whose only work is to keep their first argument as the result.
    int KeepFirstArgument(clsStack& stack, const clsOperatorEntry& entry, int argc, bool substitute);

    // Built-in function bodies; one member may serve several codes, told apart by entry.code.
#define ORTANIS_FUNCTION_BODY(name) int name(clsStack& stack, const clsOperatorEntry& entry, int argc, bool substitute)
    // logic and aggregates (clsParserLogic.cpp)
    ORTANIS_FUNCTION_BODY(FnIf);
    ORTANIS_FUNCTION_BODY(FnAndOrNot);
    ORTANIS_FUNCTION_BODY(FnNeg);
    ORTANIS_FUNCTION_BODY(FnMinMax);
    ORTANIS_FUNCTION_BODY(FnAvg);
    // lists (clsParserLists.cpp)
    ORTANIS_FUNCTION_BODY(FnNoRep);
    ORTANIS_FUNCTION_BODY(FnAny);
    ORTANIS_FUNCTION_BODY(FnMix);
    // texts (clsParserText.cpp)
    ORTANIS_FUNCTION_BODY(FnTrim);
    ORTANIS_FUNCTION_BODY(FnLen);
    ORTANIS_FUNCTION_BODY(FnCase);
    ORTANIS_FUNCTION_BODY(FnText);
    ORTANIS_FUNCTION_BODY(FnChar);
    ORTANIS_FUNCTION_BODY(FnMd5);
    ORTANIS_FUNCTION_BODY(FnDigits);
    ORTANIS_FUNCTION_BODY(FnReverse);
    ORTANIS_FUNCTION_BODY(FnOnlyOne);
    // tokens and text search (clsParserTokens.cpp)
    ORTANIS_FUNCTION_BODY(FnToken);
    ORTANIS_FUNCTION_BODY(FnTokenLR);
    ORTANIS_FUNCTION_BODY(FnInStr);
    ORTANIS_FUNCTION_BODY(FnFill);
    ORTANIS_FUNCTION_BODY(FnNe);
    ORTANIS_FUNCTION_BODY(FnEq);
    ORTANIS_FUNCTION_BODY(FnSelect);
    ORTANIS_FUNCTION_BODY(FnValidate);
    ORTANIS_FUNCTION_BODY(FnParse);
    // numbers and rounding (clsParserNumeric.cpp)
    ORTANIS_FUNCTION_BODY(FnMath);
    ORTANIS_FUNCTION_BODY(FnSqr);
    ORTANIS_FUNCTION_BODY(FnInt);
    ORTANIS_FUNCTION_BODY(FnMod);
    ORTANIS_FUNCTION_BODY(FnRound);
    ORTANIS_FUNCTION_BODY(FnDist);
    ORTANIS_FUNCTION_BODY(FnRoundDecimals);
    ORTANIS_FUNCTION_BODY(FnSum);
    ORTANIS_FUNCTION_BODY(FnCurr);
    ORTANIS_FUNCTION_BODY(FnDpic);
    // table lookups (clsParserLookup.cpp)
    ORTANIS_FUNCTION_BODY(FnTableLookup);
    ORTANIS_FUNCTION_BODY(FnInter);
    ORTANIS_FUNCTION_BODY(FnRowCount);
    // selection, joining and delimited lists (clsParserSelection.cpp)
    ORTANIS_FUNCTION_BODY(FnPick);
    ORTANIS_FUNCTION_BODY(FnNumber);
    ORTANIS_FUNCTION_BODY(FnIndirect);
    ORTANIS_FUNCTION_BODY(FnQuote);
    ORTANIS_FUNCTION_BODY(FnJoin);
    ORTANIS_FUNCTION_BODY(FnSort);
    ORTANIS_FUNCTION_BODY(FnSubst);
    ORTANIS_FUNCTION_BODY(FnMid);
    ORTANIS_FUNCTION_BODY(FnListArithmetic);
    // variables and options (clsParserVariableFunctions.cpp)
    ORTANIS_FUNCTION_BODY(FnVariableValue);
    ORTANIS_FUNCTION_BODY(FnVariableExists);
    ORTANIS_FUNCTION_BODY(FnNota);
    ORTANIS_FUNCTION_BODY(FnVarNames);
    ORTANIS_FUNCTION_BODY(FnSet);
    ORTANIS_FUNCTION_BODY(FnSetVars);
    ORTANIS_FUNCTION_BODY(FnSwap);
    ORTANIS_FUNCTION_BODY(FnOption);
    // macros, formula lines and scripts (clsParserMacros.cpp)
    ORTANIS_FUNCTION_BODY(FnMacro);
    ORTANIS_FUNCTION_BODY(FnMacroEdit);
    ORTANIS_FUNCTION_BODY(FnExecute);
    ORTANIS_FUNCTION_BODY(FnScript);
    // table searches (clsParserSearch.cpp)
    ORTANIS_FUNCTION_BODY(FnSearch);
    ORTANIS_FUNCTION_BODY(FnTableSearch);
#undef ORTANIS_FUNCTION_BODY
    // The value column of lookup tables: the FT_FIELD option, "@0" when it is not set.
    clsString FtField() const;
    bool BuildConditionSelect(int code, const clsString& table, int argc, clsString& sql);
    int ListRows(const clsString& table, int argc, bool textOnly, const clsOperatorEntry& entry);

    bool decimalComma_ = false;
    int level_ = -1;
    clsExpressionState* state_ = nullptr;
    quilbase::clsPCollection<clsExpressionState> states_;
    clsParserArchive* archive_;
    clsStrings macros_;
    clsStrings substitutions_;
    int scopeIndex_ = -1;
    quilbase::clsPCollection<clsVariabili> scopes_;
    clsString ftField_;
    clsStrings options_;
    // Functions added beside the built-in ones, which every parser shares.
    quilbase::clsCollection<Function, clsString> functions_;
    bool smartExpression_ = false;
    bool remoteEvaluation_ = false;

private:
    struct TextHash {
        std::size_t operator()(const clsString& text) const;
    };
    struct TextEqual {
        bool operator()(const clsString& a, const clsString& b) const;
    };
    // Kept tokens by formula text; emptied when full, never while an evaluation runs.
    std::unordered_map<clsString, std::unique_ptr<clsFormulaTokens>, TextHash, TextEqual> kept_;
    const clsString* lastText_ = nullptr;
    const clsFormulaTokens* lastTokens_ = nullptr;
    // Counts the times kept_ was emptied.
    uint64_t keptAge_ = 0;
    int evaluating_ = 0;
    // Set when nesting reaches kMaxLevels; until the outermost evaluation ends, nested formulas
    // refuse at once, so a formula that calls itself twice cannot fan out into 2^64 calls.
    bool levelsRunOut_ = false;
    // Changes whenever a function is added.
    uint64_t functionStamp_ = 1;

private:
    void AddBuiltinFunctions();
    // The tokens of state.formula: kept ones, or the state's own cut afresh; the state remembers
    // which.
    const clsFormulaTokens& TokensOf(clsExpressionState& state);
    const clsFormulaTokens& KeptTokensOf(clsExpressionState& state);
    int Evaluate(clsExpressionState& state, const clsFormulaTokens& program, clsString& result, bool substitute);
    // Evaluate for a formula of operands and + - * / alone, walking its known order of work.
    int EvaluateArithmetic(clsExpressionState& state, const clsFormulaTokens& program, clsString& result,
                           bool substitute);
    // The end of an evaluation: the one operand left, at parenthesis level, is the result.
    int Finish(clsStack& stack, int level, clsString& result, bool substitute);
    // FindFunction for a call token, remembered while the function table stays as it is.
    int FunctionCode(const clsFormulaToken& token) const;
    clsVariabili* FindVariableKey(const clsString& key, int& index) const;
    // FindVariable for a variable token, remembered while the scopes searched stay as they are.
    const clsVariabili* FindVariableToken(const clsFormulaToken& token, int& index) const
    {
        // Most often the name was found in the innermost scope, which is as it was.
        if (token.memoDepth == 1 && token.memoTop == scopeIndex_) {
            const clsVariabili* scope = scopes_.Get(scopeIndex_);
            if (scope && scope == token.memoScopes[0] && scope->Stamp() == token.memoStamps[0]) {
                index = token.memoIndex;
                return scope;
            }
        }
        return LookUpVariableToken(token, index);
    }
    const clsVariabili* LookUpVariableToken(const clsFormulaToken& token, int& index) const;
    int PushVariable(clsStack& stack, const clsFormulaToken& token);
    int ApplyArithmetic(clsStack& stack, const clsOperatorEntry& entry, int argc);
    int ApplyBinaryTest(clsStack& stack, const clsOperatorEntry& entry, int argc);
    int ApplyWord(clsStack& stack, const clsOperatorEntry& entry, int argc);
    int ApplyFunction(clsStack& stack, const clsOperatorEntry& entry, int argc, bool substitute);
};

} // namespace ortanis
