// The text functions through whole formulas: trimming, length, case, FTEXT, FCHAR, FMD5, the
// digit forms of 64-bit values, block reversal and FONLYONE.
#include "FormulaCases.h"
#include "TempDir.h"

#include <sys/stat.h>

using namespace ortanis;
using namespace ortanis::testing;

// A failing row expects "#code message" and then the formula from its failing token, which is the
// whole formula when the outermost function fails. Code 8 marks a wrong number of arguments, code
// 12 an argument the function refuses. Arguments are read as text where a function needs text:
// FTRIM(1200, 0) strips the character 0 from "1200" and leaves "12", FLEN(2.5) counts the three
// characters of "2.5", and FLEN(7/0) takes the failed division as an empty text.
TEST(clsParserText, TransformsOneText)
{
    // Some rows hold a rule that is easy to miss. FCHAR keeps the low eight bits, so 321 - 256 =
    // 65 gives "A", and FCHAR(0) is an empty text, which FTRIML then refuses. FCASE(12, 7)>9 gives
    // 1 only while 12 stays a number, since as text "12" sorts before "9". FREVERSE swaps whole
    // blocks, "ab" "cd" "ef" to "ef" "cd" "ab", and leaves a text alone when its length is no
    // multiple of the block. FONLYONE ignores case and keeps the first of a run, so "aAa" becomes
    // "a".
    const FormulaCase cases[] = {
        {"FTRIM('xxabxx', 'x')", "ab"},
        {"FTRIML('xxabxx', 'x')", "abxx"},
        {"FTRIMR('xxabxx', 'x')", "xxab"},
        {"FTRIM('xxx', 'x')", ""},
        {"FTRIM('axa', 'x')", "axa"},
        {"FTRIM(1200, 0)", "12"},
        {"FTRIM('ab', 'xy')", "#12 Bad parameter 2 for Function: FTRIM('ab', 'xy')"},
        {"FTRIM('ab', '')", "#12 Bad parameter 2 for Function: FTRIM('ab', '')"},
        {"FTRIML('ab', FCHAR(0))", "#12 Bad parameter 2 for Function: FTRIML('ab', FCHAR(0))"},
        {"FTRIMR('ab')", "#8 Too many or missing parameters: FTRIMR('ab')"},

        {"FLEN('')", "0"},
        {"FLEN('abc')", "3"},
        {"FLEN(2.5)", "3"},
        {"FLEN(7/0)", "0"},
        {"FLEN('abc')>9", "0"},  // an unsigned integer compares as one
        {"FLEN()", "#8 Too many or missing parameters: FLEN()"},

        {"FCASE('hello WORLD', 0)", "HELLO WORLD"},
        {"FCASE('hello WORLD', 1)", "hello world"},
        {"FCASE('hello WORLD', 2)", "Hello WORLD"},
        {"FCASE('hello WORLD', 3)", "Hello World"},
        {"FCASE('mary-ann o''neil', 3)", "Mary-Ann O'Neil"},
        {"FCASE('\xe0gua', 0)", "\xc0GUA"},  // the code page's own letters
        {"FCASE('abc', 4)", "abc"},
        {"FCASE('abc', 3.9)", "Abc"},        // the mode is truncated
        {"FCASE(12, 7)>9", "1"},             // an unknown mode keeps the operand, kind included
        {"FCASE('abc')", "#8 Too many or missing parameters: FCASE('abc')"},

        {"FCHAR(65)", "A"},
        {"FCHAR(321)", "A"},
        {"FCHAR(-1)", "\xff"},
        {"FCHAR(0)", ""},
        {"FCHAR(65.9)", "A"},
        {"FCHAR(1e300)", ""},
        {"FCHAR(65, 66)", "#8 Too many or missing parameters: FCHAR(65, 66)"},

        {"FMD5('')", "D41D8CD98F00B204E9800998ECF8427E"},
        {"FMD5('abc')", "900150983CD24FB0D6963F7D28E17F72"},
        {"FMD5(12)", "C20AD4D76FE97759AA27A0C99BFF6710"},
        {"FMD5()", "#8 Too many or missing parameters: FMD5()"},

        {"FHEX(255)", "00000000000000FF"},
        {"FHEX(0)", "0000000000000000"},
        {"FHEX(-1)", "FFFFFFFFFFFFFFFF"},
        {"FHEX('0x1f')", "000000000000001F"},
        {"FHEX(~0)", "FFFFFFFFFFFFFFFF"},
        {"FHEX(1e300)", "0000000000000000"},
        {"FBIN(5)", "101"},
        {"FBIN(0)", "0"},
        {"FBIN('0b1101')", "1101"},
        {"F64(1)",
         "00000000\n00000000\n00000000\n00000000\n00000000\n00000000\n00000000\n00000001\n"},
        {"F64(0x8000000000000001)",
         "10000000\n00000000\n00000000\n00000000\n00000000\n00000000\n00000000\n00000001\n"},
        {"FHEX(1, 2)", "#8 Too many or missing parameters: FHEX(1, 2)"},
        {"F64()", "#8 Too many or missing parameters: F64()"},

        {"FREVERSE('A1B2C3D4', 2)", "D4C3B2A1"},
        {"FREVERSE('abc', 1)", "cba"},
        {"FREVERSE('abcdef', 2)", "efcdab"},
        {"FREVERSE('abc', 2)", "abc"},
        {"FREVERSE('abc', 0)", "abc"},
        {"FREVERSE('abc', -1)", "abc"},
        {"FREVERSE('abcd', 3e9)", "abcd"},
        {"FREVERSE('abc')", "#8 Too many or missing parameters: FREVERSE('abc')"},

        {"FONLYONE('a    b', ' ')", "a b"},
        {"FONLYONE('x--y----z', '--')", "x--y--z"},
        {"FONLYONE('aAaB', 'a')", "aB"},
        {"FONLYONE('abc', '')", "abc"},
        {"FONLYONE('', 'a')", ""},
        {"FONLYONE('aaa')", "#8 Too many or missing parameters: FONLYONE('aaa')"},
    };
    CheckFormulas(cases);
}

TEST(clsParserText, ReadsRegularFilesOnly)
{
    TempDir dir;
    WriteAll(dir.File("a.txt"), "line 1\r\nline 2");
    WriteAll(dir.File("empty.txt"), "");
    // The explicit length 5 keeps the bytes after the zero; built from the literal alone, the
    // string would end at "ab" and the file would not test the cut.
    WriteAll(dir.File("bin.dat"), std::string("ab\0cd", 5));
    ::mkfifo(dir.File("fifo").c_str(), 0600); // would block a plain open for reading
    FormulaEvaluator e;
    // The path goes into a single-quoted literal as it is, so a folder name with an apostrophe
    // would end the literal early.
    auto text = [&](const char* name) {
        return Evaluate(e.parser, std::string("FTEXT('") + dir.File(name).c_str() + "')");
    };
    EXPECT_EQ(text("a.txt"), "line 1\r\nline 2");
    EXPECT_EQ(text("empty.txt"), "");
    EXPECT_EQ(text("bin.dat"), "ab"); // up to the first zero byte
    // The message goes on with the formula, which holds the temporary path, so only its fixed
    // first 20 characters are compared.
    EXPECT_EQ(text("missing.txt").substr(0, 20), "#22 File not found: ");
    EXPECT_EQ(text("fifo").substr(0, 4), "#22 ");
    EXPECT_EQ(text("").substr(0, 4), "#22 "); // the folder itself
    EXPECT_EQ(Evaluate(e.parser, "FTEXT('')"), "#22 File not found: FTEXT('')");
    EXPECT_EQ(Evaluate(e.parser, "FTEXT()"), "#8 Too many or missing parameters: FTEXT()");

    // A file beyond the string limit gives its first kMaxStringLength bytes.
    WriteAll(dir.File("big.txt"), std::string(quilbase::kMaxStringLength + 10, 'z'));
    // The file is 10 bytes over the limit and is cut without an error. FLEN keeps a failure
    // message down to a number instead of the whole text.
    EXPECT_EQ(Evaluate(e.parser, std::string("FLEN(FTEXT('") + dir.File("big.txt").c_str() + "'))"),
              std::to_string(quilbase::kMaxStringLength));

    // Formulas evaluated for a remote client never read local files; an IF does not protect,
    // since every argument is evaluated.
    e.parser.SetRemoteEvaluation(true);
    // The file exists, yet the refusal reads the same as for a missing one.
    EXPECT_EQ(text("a.txt").substr(0, 20), "#22 File not found: ");
    // Choosing only the needed argument would give 1 here; the refused FTEXT fails the whole
    // formula instead.
    EXPECT_EQ(Evaluate(e.parser, std::string("IF(0, FTEXT('") + dir.File("a.txt").c_str() + "'), 1)").substr(0, 4),
              "#22 ");
    e.parser.SetRemoteEvaluation(false);
    // The same file reads again, so the refusals came from the flag and left nothing behind in the
    // parser.
    EXPECT_EQ(text("a.txt"), "line 1\r\nline 2");
}
