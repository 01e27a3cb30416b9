// What one evaluation of a formula works on, one per expression level of a parser: the formula's
// text for error messages, its tokens when the parser keeps none for it, the pending operators
// and the operand stack; plus the evaluator's numbered errors and their messages.
//
// Both arrays are fixed and allocated once per level, so an evaluation allocates nothing for
// its bookkeeping. The stack has one slot more than it holds operands: a function called
// without arguments writes its result into the slot just above the topmost operand.
#pragma once

#include "clsFormulaTokens.h"
#include "clsOperando.h"

namespace ortanis {

// Evaluator error codes; the message of each is ParserErrorText(code).
enum tagParserError {
    peOk = 0,
    peGeneric = 1,
    peParser = 2,
    peUnknownFunction = 3,
    peUnknownVariable = 4,
    peParentheses = 5,
    peMissingOperator = 6,
    peArchiveClosed = 7,
    peParameterCount = 8,
    peFE = 9,
    peFEParameters = 10,
    peParameter1 = 11,
    peParameter2 = 12,
    peParameter3 = 13,
    peFunction = 14,
    peFINTER = 15,
    peMissingParameter = 16,
    peMissingQuote = 17,
    peMacro = 18,
    peSqrt = 19,
    peDivisionByZero = 20,
    peKeyOption = 21,
    peFileNotFound = 22,
    peDefaultIndex = 23,
    peEmptyList = 24,
    peEqualAndHash = 25,
};

// The message of an error code; a code outside the table reads as "Generic error".
const char* ParserErrorText(int code);

// One pending operator.
struct clsOperatorEntry {
    int code = 0;     // operator character, function code or word-operator code
    int priority = 0; // parenthesis level included
    int depth = 0;    // operands on the stack when the entry was added
    int position = 0; // index in the working text of the token that produced it
};

class clsStack {
public:
    static constexpr int kSlots = 512;
    static constexpr int kMaxOperands = kSlots - 1;

    clsStack();
    virtual ~clsStack();

    clsStack(const clsStack&) = delete;
    clsStack& operator=(const clsStack&) = delete;

    // Copies the operand into the next slot; false when the stack already holds kMaxOperands.
    bool Push(const clsOperando& operand)
    {
        if (count_ >= kMaxOperands) return false;
        slots_[count_++] = operand;
        return true;
    }
    // The next slot, now counted as holding an operand for the caller to write; null when the
    // stack already holds kMaxOperands.
    clsOperando* PushSlot() { return count_ < kMaxOperands ? &slots_[count_++] : nullptr; }
    // The topmost operand, removed; valid until the next push. An empty stack gives the text "?".
    clsOperando& Pop()
    {
        if (count_ > 0) return slots_[--count_];
        count_ = 0;
        return Empty();
    }
    int Count() const { return count_; }
    // The slots keep their values until overwritten.
    void Clear() { count_ = 0; }
    // Slot i (0..kSlots-1), whether or not it holds an operand; any other index gives a scratch
    // operand, so a miscounted frame can never write outside the array.
    clsOperando& At(int index) { return index >= 0 && index < kSlots ? slots_[index] : Empty(); }

private:
    // The scratch operand, reset to "?".
    clsOperando& Empty();

    int count_ = 0;
    clsOperando* slots_;
    clsOperando empty_;
};

class clsExpressionState {
public:
    static constexpr int kMaxOperators = 512;

    clsExpressionState() = default;
    ~clsExpressionState() = default;

    clsExpressionState(const clsExpressionState&) = delete;
    clsExpressionState& operator=(const clsExpressionState&) = delete;

    int errorCode = 0;
    int errorPos = 0;
    // Where the last evaluation's reading of a token stopped short (clsParser::ReadingStop).
    int unreadAt = -1;
    // While an operator is applied: the topmost operand and the first one that belongs to it.
    int top = 0;
    int first = 0;
    clsString formula;
    clsFormulaTokens tokens;
    // The tokens TokensOf last gave for formula, kept or the state's own, good while the parser's
    // kept tokens are those of keptAge.
    const clsFormulaTokens* formulaTokens = nullptr;
    uint64_t keptAge = 0;
    clsOperatorEntry operators[kMaxOperators];
    clsStack stack;
    // An evaluation is running on this level; another on the same level would overwrite it.
    bool busy = false;
};

} // namespace ortanis
