/*
 * Pins down the state an evaluation works on: the operand stack with its fixed capacity, the error
 * texts, and the nested levels of the parser. The stack answers an index or a pop it cannot serve
 * with a "?" operand. An error is a code and a position kept in the current level, and GetError
 * builds its message from that level's formula. PushState and PopState therefore also switch which
 * error is seen.
 */
#include "clsExpressionState.h"
#include "clsParser.h"

#include <gtest/gtest.h>

#include <string>

using namespace ortanis;

TEST(clsStack, HoldsAtMost511OperandsAndPopsQuestionMarkWhenEmpty)
{
    clsStack stack;
    EXPECT_STREQ(stack.Pop().ToString().c_str(), "?");
    EXPECT_EQ(stack.Count(), 0);

    // Each operand holds its own index, so a later check can tell from the value which slot it
    // read.
    for (int i = 0; i < clsStack::kMaxOperands; ++i) ASSERT_TRUE(stack.Push(clsOperando(double(i))));
    EXPECT_FALSE(stack.Push(clsOperando(1.0)));
    // Writing to this slot does not raise the count; index 512 is already outside and yields the
    // question mark.
    EXPECT_EQ(stack.Count(), 511);
    // The slot above the topmost operand exists (a call without arguments writes there).
    stack.At(511).SetText("result");
    EXPECT_STREQ(stack.At(511).ToString().c_str(), "result");
    EXPECT_STREQ(stack.At(512).ToString().c_str(), "?");
    EXPECT_STREQ(stack.At(-1).ToString().c_str(), "?");

    clsOperando& top = stack.Pop();
    EXPECT_STREQ(top.ToString().c_str(), "510");
    EXPECT_EQ(stack.Count(), 510);
    stack.Clear();
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_STREQ(stack.At(3).ToString().c_str(), "3"); // slots keep their values

    // Pop returns a reference, so a caller can write into the operand it gets on an empty stack.
    // The next pop must still give "?".
    clsOperando& question = stack.Pop();
    question.SetText("changed by a caller");
    EXPECT_STREQ(stack.Pop().ToString().c_str(), "?");
}

TEST(clsParserErrors, MessageTable)
{
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {0, "Ok"},
        {2, "clsParser error"},
        {5, "Bad (((...)))"},
        {6, "Missing operator or too many parameters"},
        {16, "Missing some parameter or bad )("},
        {17, "Missing last \""},
        {23, "DefaultIndex>Index in FTOKEN"},
        {25, "Bad use of = and #"},
        {26, "Generic error"},
        {-1, "Generic error"},
    };
    // Codes without a text of their own, here 26 and -1, fall back to the generic one.
    for (const Case& c : cases) EXPECT_STREQ(ParserErrorText(c.code), c.text) << c.code;
}

TEST(clsParserErrors, MessageNamesTheFormulaFromTheErrorPosition)
{
    clsParser parser;
    clsString text;
    EXPECT_EQ(parser.GetError(text), 0);
    EXPECT_STREQ(text.c_str(), "Ok");

    parser.State().formula = "1+abc*2";
    // Code 4 at position 2, counted from zero: the message quotes "1+abc*2" from the "a" to the
    // end.
    EXPECT_EQ(parser.SetError(4, 2), 4);
    EXPECT_EQ(parser.GetError(text), 4);
    EXPECT_STREQ(text.c_str(), "Unknown variable: abc*2");

    EXPECT_EQ(parser.SetErrorCode(5), 5); // the position stays
    parser.GetError(text);
    EXPECT_STREQ(text.c_str(), "Bad (((...))): abc*2");

    // The formula has seven characters, so position 7 leaves nothing to quote and the message ends
    // after the colon and space.
    parser.SetError(6, 7); // past the end
    parser.GetError(text);
    EXPECT_STREQ(text.c_str(), "Missing operator or too many parameters: ");
}

TEST(clsParserErrors, LevelsKeepTheirStateForReuse)
{
    clsParser parser;
    EXPECT_EQ(parser.GetLevel(), 0);
    EXPECT_EQ(parser.PopState(), 0); // level 0 stays

    clsExpressionState* outer = &parser.State();
    EXPECT_EQ(parser.PushState(), 1);
    clsExpressionState* inner = &parser.State();
    EXPECT_NE(inner, outer);
    parser.State().formula = "x";
    // Set on the inner level only: after the pop, level 0 must still report no error.
    parser.SetError(3, 0);

    EXPECT_EQ(parser.PopState(), 0);
    EXPECT_EQ(&parser.State(), outer);
    clsString text;
    EXPECT_EQ(parser.GetError(text), 0);

    EXPECT_EQ(parser.PushState(), 1);
    // The same object comes back at the same depth, so pointers to a level's state stay good
    // across a pop and push.
    EXPECT_EQ(&parser.State(), inner);
    EXPECT_EQ(parser.GetError(text), 3); // kept until this level evaluates again
    EXPECT_STREQ(text.c_str(), "Unknown function: x");
}
