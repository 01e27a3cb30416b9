/*
 * Turns the evaluator's error codes into messages and gives the operand stack its slots and its
 * scratch operand.
 */
#include "clsExpressionState.h"

namespace ortanis {

namespace {

// Indexed by tagParserError, so the order must follow the enum: peDivisionByZero is 20 and finds
// its message at index 20.
const char* const kMessages[] = {
    "Ok",
    "Generic error",
    "clsParser error",
    "Unknown function",
    "Unknown variable",
    "Bad (((...)))",
    "Missing operator or too many parameters",
    "Archive is closed",
    "Too many or missing parameters",
    "Error in FE",
    "Bad parameters for FE",
    "Bad parameter 1 for Function",
    "Bad parameter 2 for Function",
    "Bad parameter 3 for Function",
    "Error in Function",
    "Error in FINTER",
    "Missing some parameter or bad )(",
    "Missing last \"",
    "Error in macro",
    "Value<0 in sqrt",
    "Division by zero",
    "Bad key option",
    "File not found",
    "DefaultIndex>Index in FTOKEN",
    "Empty list/item",
    "Bad use of = and #",
};

} // namespace

const char* ParserErrorText(int code)
{
    constexpr int count = static_cast<int>(sizeof(kMessages) / sizeof(kMessages[0]));
    if (code < 0 || code >= count) return kMessages[peGeneric];
    return kMessages[code];
}

clsStack::clsStack() : slots_(new clsOperando[kSlots]), empty_("?") {}

clsStack::~clsStack() { delete[] slots_; }

clsOperando& clsStack::Empty()
{
    // Reset on each call because callers get a writable reference and may have changed it; two
    // references taken this way are the same operand.
    empty_.SetText("?");
    return empty_;
}

} // namespace ortanis
