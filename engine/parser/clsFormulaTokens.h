// clsFormulaTokens: a formula text as the tokenizer cuts it, one entry per operand token and the
// operator character after it. Cutting depends on the text alone, so the same text always gives
// the same entries and a parser keeps them for the formulas it evaluates again and again; what
// depends on the moment (variables, the function table, the operators' ordering and work) is
// left to the evaluation that walks the entries.
#pragma once

#include "clsOperando.h"

#include <cstdint>
#include <vector>

namespace ortanis {

class clsVariabili;

struct clsFormulaToken {
    enum Operand : unsigned char {
        kNoOperand,
        kPush,     // operand holds the value: a literal, a range name or a number
        kVariable, // name is the variable's key
        kWord,     // a word operator: wordCode and wordOffset
        kCall,     // name is the function's name; code is '('
    };
    // Scopes a remembered variable lookup looks through, innermost first.
    static constexpr int kMemoScopes = 4;

    // The text ended inside a literal: the evaluation stops here with peMissingQuote.
    bool missingQuote = false;
    Operand kind = kNoOperand;
    bool atEnd = false;
    // A "-" the ordering takes as a unary minus.
    bool unaryMinus = false;
    char opChar = 0;
    int code = 0;
    int start = 0;
    int wordCode = 0;
    int wordOffset = 0;
    // Where the reading of a number or literal stopped short of the token's end ("4x5" at 1,
    // "'a'b" at 3), an index in the text; -1 when it read everything.
    int unreadAt = -1;
    clsOperando operand;
    clsString name;

    // The function code found for name while the function table had this stamp.
    mutable uint64_t functionStamp = 0;
    mutable int functionCode = -1;
    // Where the variable was last found: the scope level then innermost, the scopes searched
    // with their stamps (the last one holds the name) and the index in it. Valid while the
    // same scopes with the same stamps are searched.
    mutable int memoDepth = 0;
    mutable int memoTop = -1;
    mutable int memoIndex = -1;
    mutable const clsVariabili* memoScopes[kMemoScopes] = {};
    mutable uint64_t memoStamps[kMemoScopes] = {};
};

// One step of a formula made only of operands joined by + - * /, in the order the evaluation
// pushes operands and applies operators: a token's operand, or an operator with what the
// ordering would have given its pending entry.
struct clsArithmeticStep {
    int token = -1; // the token whose operand is pushed; -1 for an operator
    char code = 0;
    int position = 0;
    int depth = 0;
};

struct clsFormulaTokens {
    std::vector<clsFormulaToken> tokens;
    // The first token's unreadAt that is not -1, or -1.
    int unreadAt = -1;
    // Filled only for a formula of operands and + - * / alone, whose order of work is known
    // from its tokens.
    std::vector<clsArithmeticStep> arithmetic;

    // Cuts text (the formula as Evaluate receives it) into tokens.
    void Cut(const clsString& text);

private:
    void CutTokens(const clsString& text);
    void OrderArithmetic();
};

} // namespace ortanis
