/*
 * Checks clsFormula by parsing short formula texts and comparing the outcome, turned into plain
 * strings, with tables of expected results. Parsing with true as second argument gives a nested
 * tree under a root of kind 1, while false leaves a flat postfix sequence under a root of kind 4,
 * which BuildTree later turns into the tree. The helpers at the top render a tree or a name list
 * as text, so a failure shows the whole shape at once. Later tests collect the names a formula
 * refers to, from either form, and cover malformed, very deep and reparsed input.
 */
#include "clsFormula.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quilbase;

namespace {

using Names = clsStrings;

// Copies by length rather than up to the first NUL, so a zero byte inside a text would show in the
// comparison.
std::string Bytes(const clsString& s) { return std::string(s.c_str(), s.Length()); }

// Operators as (op a b), functions as F[args], groups as {args}, operands as written.
std::string Render(const clsOper* node)
{
    // A missing child is spelled out, so it shows as a mismatch in the printed tree instead of
    // being dereferenced.
    if (!node) return "null";
    std::string children;
    for (int i = 0; i < node->Count(); ++i) children += (i ? " " : "") + Render(node->Get(i));
    // The kind chooses the brackets: 2 operand, 3 operator, 4 function, 0 parenthesised group. An
    // operand with children gets a "!" and an unknown kind a "?", marks that no expected tree
    // contains, so either one fails the comparison.
    switch (node->kind) {
    case 2: return Bytes(node->text) + (node->Count() ? "!" + children : "");
    case 3: return "(" + Bytes(node->text) + (children.empty() ? "" : " " + children) + ")";
    case 4: return Bytes(node->text) + "[" + children + "]";
    case 0: return "{" + children + "}";
    default: return "?" + std::to_string(node->kind) + "(" + children + ")";
    }
}

// The root's items, " | " between them.
std::string Tree(const clsFormula& f)
{
    std::string r;
    // The root itself is not rendered, only its items, so the same helper serves a built tree and
    // a flat sequence. An empty root gives an empty string.
    for (int i = 0; i < f.Root().Count(); ++i) r += (i ? " | " : "") + Render(f.Root().Get(i));
    return r;
}

// Turns the list into its keys, in list order. A name collected from a formula is expected to have
// a value equal to its key; any other entry gets a suffix, so one vector comparison checks order,
// spelling and values together.
std::vector<std::string> Keys(const Names& names)
{
    std::vector<std::string> r;
    for (int i = 0; i < names.Count(); ++i) {
        const clsString* key = names.GetKey(i);
        const clsString* value = names.GetValue(i);
        r.push_back(key ? Bytes(*key) : "(no key)");
        if (!key || !value || Bytes(*key) != Bytes(*value)) r.back() += "(value differs)";
    }
    return r;
}

} // namespace

// Operators of equal precedence group to the left, the power operator included: "2 ^ 3 ^ 2" is (2
// ^ 3) ^ 2, which is 64 and not 512. A leading minus binds more loosely than "*", so "-A * B"
// negates the product.
TEST(clsFormula, BuildsTreesWithPrecedenceAndLeftGrouping)
{
    struct Case {
        const char* formula;
        const char* tree;
    } cases[] = {
        {"A + B * 2", "(+ A (* B 2))"},
        {"A * B + 2", "(+ (* A B) 2)"},
        {"2 ^ 3 ^ 2", "(^ (^ 2 3) 2)"},
        {"A - B - C", "(- (- A B) C)"},
        {"A<=B", "(<= A B)"},
        {"A<>B", "(<> A B)"},
        {"A >= B & C", "(>= A (& B C))"},
        {"A#=B", "(#= A B)"},
        {"A*=B", "(*= A B)"},
        {"A<=>B", "(> (<= A) B)"}, // only one pairing character joins
        {"A\\B/C", "(/ (\\ A B) C)"},
        {"-A", "(- A)"},
        {"-A * B", "(- (* A B))"},
        {"(A+B)*C", "(* {(+ A B)} C)"},
        {"F(A, B+1)", "F[A (+ B 1)]"},
        {"F()", "F[]"},
        {"IF(A>1,'x y',\"z\")", "IF[(> A 1) 'x y' \"z\"]"},
        {"F(G(H), 2)", "F[G[H] 2]"},
        {"ORDINE + 1", "(+ ORDINE 1)"},
        {"a and b = 1", "(and a (= b 1))"},
        // AND and OR do not pop what is already stacked: here they bind tighter leftward.
        {"A = 1 OR B", "(= A (OR 1 B))"},
        {"$A1:B2 + x.y_z[0]", "(+ $A1:B2 x.y_z[0])"},
        {"Citt\xE0 + 1", "(+ Citt\xE0 1)"},
        {"\xE8" "A", "A"},
        {"A'b'C", "A | 'b' | C"},
        {"'it''s'", "'it' | 's'"}, // no escapes: a doubled quote splits the literal
        {"A ! B", "A | B"},
    };
    for (const Case& c : cases) {
        const clsFormula f(c.formula, true);
        EXPECT_EQ(f.Root().kind, 1) << c.formula;
        EXPECT_EQ(Tree(f), c.tree) << c.formula;
    }
}

// An operator follows its operands and the tighter one comes out first: in "A + B * 2" the "*"
// with precedence 6 precedes the "+" with 5. A closed group becomes a node of its own with text
// "0". In "F(A OR B, C)" the OR comes out after C and claims three arguments, which leaves F with
// one.
TEST(clsFormula, ParsesToReversePolishWithoutBuilding)
{
    struct Case {
        const char* formula;
        const char* sequence;     // node texts in order
        std::vector<int> details; // kind, argCount, precedence of each node
    } cases[] = {
        {"A + B * 2", "A B 2 * +", {2, 0, 0, 2, 0, 0, 2, 0, 0, 3, 2, 6, 3, 2, 5}},
        {"A<=B", "A B <=", {2, 0, 0, 2, 0, 0, 3, 2, 3}},
        {"(A)", "A 0", {2, 0, 0, 0, 1, 0}},
        {"F(A,B,C)", "A B C F", {2, 0, 0, 2, 0, 0, 2, 0, 0, 4, 3, 0}},
        {"F()", "F", {4, 0, 0}},
        {"F( )", "F", {4, 1, 0}},
        {"A OR B", "A B OR", {2, 0, 0, 2, 0, 0, 3, 2, 0}},
        {"F(A OR B, C)", "A B C OR F", {2, 0, 0, 2, 0, 0, 2, 0, 0, 3, 3, 0, 4, 1, 0}},
    };
    for (const Case& c : cases) {
        const clsFormula f(c.formula, false);
        EXPECT_EQ(f.Root().kind, 4) << c.formula;
        std::string sequence;
        std::vector<int> details;
        for (int i = 0; i < f.Root().Count(); ++i) {
            const clsOper* node = f.Root().Get(i);
            ASSERT_NE(node, nullptr) << c.formula;
            // Nodes of an unbuilt sequence own no children; how many items an operator or function
            // will take is held in argCount alone.
            EXPECT_EQ(node->Count(), 0) << c.formula;
            sequence += (i ? " " : "") + Bytes(node->text);
            // Three numbers are appended per node, so the five nodes of "A + B * 2" give fifteen.
            details.insert(details.end(), {node->kind, node->argCount, node->precedence});
        }
        EXPECT_EQ(sequence, c.sequence) << c.formula;
        EXPECT_EQ(details, c.details) << c.formula;
    }
}

// The kind of the root tells which form is held: 4 before BuildTree, 1 after it. A second
// BuildTree must leave the finished tree alone.
TEST(clsFormula, ReparsingDiscardsTheOldTreeAndBuildingIsDoneOnce)
{
    clsFormula f("A + B", true);
    EXPECT_EQ(f.Parse("C * D", false), 0);
    EXPECT_EQ(f.Root().kind, 4);
    EXPECT_EQ(Tree(f), "C | D | (*)");
    f.BuildTree();
    EXPECT_EQ(Tree(f), "(* C D)");
    f.BuildTree();
    EXPECT_EQ(f.Root().kind, 1);
    EXPECT_EQ(Tree(f), "(* C D)");

    // With nothing to build, the root stays at kind 4 even though building was asked for, the same
    // state as a default-constructed formula.
    f.Parse("", true);
    EXPECT_EQ(f.Root().kind, 4);
    EXPECT_EQ(f.Root().Count(), 0);
    EXPECT_TRUE(f.IsEmpty());

    const clsFormula empty;
    EXPECT_EQ(empty.Root().kind, 4);
    EXPECT_EQ(empty.Root().Count(), 0);
}

// Broken input is not reported as an error: Parse still returns 0 and the tree holds whatever
// could be read. Unclosed brackets are closed by the end of the text, surplus closing ones are
// ignored, and an operator short of operands keeps those it has, so "A +" gives "(+ A)".
TEST(clsFormula, MalformedTextGivesATreeOfWhatWasRead)
{
    struct Case {
        const char* formula;
        const char* tree;
    } cases[] = {
        {"", ""},
        {"   \t\r\n", ""},
        {"(", "{}"},
        {")", ""},
        {"((", "{{}}"},
        {"))", ""},
        {"(()", "{{}}"},
        {"(A", "{A}"},
        {"A)", "A"},
        {"A))+B", "(+ A B)"},
        {")A(", "A[]"},
        {"+", "(+)"},
        {"A +", "(+ A)"},
        {"+ A", "(+ A)"},
        {"* /", "(/ (*))"},
        {",", ""},
        {",,A", "A"},
        {"F(,,)", "F[]"},
        {"F(", "F[]"},
        {"AND", "(AND)"},
        {"AND(A)", "(AND {A})"},
        {"A AND", "(AND A)"},
        {"'unterminated", "'unterminated"},
        {"\"", "\""},
        {"\x01\x7f\xff~!?", ""},
        {"(A OR B)", "{(OR A B)}"}, // the ")" pops OR in place of the group
    };
    for (const Case& c : cases) {
        for (const bool functionArguments : {false, true}) {
            // Parsing and building are separate calls here, unlike the one-step constructor used
            // for the precedence table.
            clsFormula f(c.formula, false);
            f.BuildTree();
            EXPECT_EQ(Tree(f), c.tree) << c.formula;
            Names names;
            // The returned count is not checked; what matters is that collecting names from such
            // trees completes with either flag.
            f.Names(names, functionArguments);
            EXPECT_EQ(f.Parse(c.formula, true), 0);
        }
    }

    // A NUL inside the text is one more skipped byte.
    const clsString withNul(clsString().SetBytes("A\0+B", 4));
    // The length is passed explicitly because a plain C string would end at the NUL and leave only
    // "A".
    EXPECT_EQ(Tree(clsFormula(withNul, true)), "(+ A B)");
}

TEST(clsFormula, DeepFormulasParseNameAndDestroyWithoutRecursion)
{
    // Each chain nests one level per term: deep enough to overflow a recursive walk.
    const int n = 200000;
    struct Case {
        const char* head;
        const char* repeat;
        const char* tail;
        int names;
    } cases[] = {
        {"", "A+", "B", 2},
        {"", "-(", "X", 1},
        {"", "F(", "", 0},
    };
    // Repeated names count once, so the 200000 A's and the final B give 2. Function names are not
    // listed, so the chain of unclosed "F(" gives 0.
    for (const Case& c : cases) {
        std::string text = c.head;
        for (int i = 0; i < n; ++i) text += c.repeat;
        text += c.tail;
        clsFormula f(clsString(text.c_str()), true);
        EXPECT_EQ(f.Root().kind, 1) << c.repeat;
        // Only the root is inspected while the tree is deep, because Render calls itself for each
        // level and could exhaust the stack. Tree is used again once the formula is a single
        // operand.
        EXPECT_GE(f.Root().Count(), 1) << c.repeat;
        Names names;
        EXPECT_EQ(f.Names(names, true), c.names) << c.repeat;
        f.Parse("A", true); // the deep tree is destroyed here
        EXPECT_EQ(Tree(f), "A");
    }
}

// With the flag set, quoted arguments of certain functions yield names too: FE("X") gives FE_X,
// FNOTA('Y') gives NOTA_Y, and FVAR gives the bare names, split at commas and spaces. Names
// differing only in case are one entry that keeps the last spelling, so "a + A + b" lists A and b.
TEST(clsFormula, ListsEveryReferredNameOnce)
{
    struct Case {
        const char* formula;
        bool functionArguments;
        std::vector<std::string> names;
    } cases[] = {
        {"A + B * 2", false, {"A", "B", "2"}},
        {"FE(\"X\") + FNOTA('Y')", true, {"FE_X", "NOTA_Y"}},
        {"FE(\"X\") + FNOTA('Y')", false, {}},
        {"fe(\"X\") + fnota('Y')", true, {"FE_X", "NOTA_Y"}},
        {"FVAR(\"Price\")", true, {"Price"}},
        {"FVAROK('a b')", true, {"a", "b"}},
        {"FVAR(\"a,b\") + c", true, {"a", "b", "c"}},
        {"FVAR('it''s')", true, {"s"}}, // no escapes: the argument is 's' alone
        {"FVAR(Price)", true, {"Price"}},
        {"FVAR(\"$x\", Q)", true, {"$x", "Q"}},
        {"FVAR(\"-x\")", true, {}},
        {"FVAR('')", true, {}},
        {"FE('", true, {}}, // a lone quote is no quoted argument
        {"FE(\"X') + 1", true, {}}, // unterminated: the literal runs to the end
        {"FVARN(\"X\")", true, {}},
        {"a + A + b", false, {"A", "b"}},
        {"ORDINE OR X", false, {"ORDINE", "X"}},
        {"F(G(H))", false, {"H"}},
        {"$A1 + Sheet:B2 + [x] + .5 + _k", false, {"$A1", "Sheet:B2", "[x]", ".5", "_k"}},
        {"IF(A = 'x y', \"b, c\", D)", false, {"A", "D"}},
        {"'hello world'", false, {}},
        {"Citt\xE0 * 2", false, {"Citt\xE0", "2"}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        const clsFormula f(c.formula, true);
        Names names;
        EXPECT_EQ(f.Names(names, c.functionArguments), static_cast<int>(c.names.size())) << c.formula;
        EXPECT_EQ(Keys(names), c.names) << c.formula;
    }
}

TEST(clsFormula, NamesAddToTheListAndWorkOnTheSequenceToo)
{
    Names names;
    const clsString z("Z"), a("a");
    // The value deliberately differs from its key, so the suffix added by Keys proves that an
    // entry the formula does not mention is left untouched. The entry for "a" is there to be
    // replaced by "A".
    names.Set(&z, new clsString("zeta"));
    names.Set(&a, new clsString("a"));

    const clsFormula sequence("A + B + FE('k')", false);
    // Replacement keeps the position and takes the last spelling; the function node of an
    // unbuilt sequence has no argument to name.
    EXPECT_EQ(sequence.Names(names, true), 3);
    EXPECT_EQ(Keys(names), (std::vector<std::string>{"Z(value differs)", "A", "B"}));

    const clsFormula tree("A + B + FE('k')", true);
    // The result is the size of the whole list, not the number of names found: this formula refers
    // to A, B and FE_k, and the fourth entry is the Z put there beforehand.
    EXPECT_EQ(tree.Names(names, true), 4);
    EXPECT_EQ(Keys(names), (std::vector<std::string>{"Z(value differs)", "A", "B", "FE_k"}));
}

// Each child's text is followed by a comma and a space, and commas inside a child's own text turn
// into spaces. In "A + B * 2" the product contributes "B  2", with two spaces where its comma
// stood. Operator texts are left out, and a function adds its derived name first only when the
// flag is set.
TEST(clsFormula, NameTextJoinsTheSubtreeWithCommas)
{
    struct Case {
        const char* formula;
        bool functionArguments;
        const char* text;
    } cases[] = {
        {"A + B * 2", false, "A, B  2, "},
        {"FE(\"X\")", true, "FE_X, \"X\", "},
        {"FE(\"X\")", false, "\"X\", "},
        {"FVAR('a,b')", true, "a,b, 'a b', "},
        {"F(G(A, B), C)", false, "A  B, C, "},
        {"Q", false, "Q, "},
        {"F()", true, ""},
    };
    for (const Case& c : cases) {
        const clsFormula f(c.formula, true);
        // Stops the test before item 0 is used if the formula did not reduce to a single item.
        ASSERT_EQ(f.Root().Count(), 1) << c.formula;
        EXPECT_EQ(Bytes(f.Root().Get(0)->NameText(c.functionArguments)), c.text) << c.formula;
    }
}
