// clsFormula: takes a formula apart into a syntax tree of clsOper nodes and lists the names it
// refers to. Parsing is a shunting-yard pass to a reverse Polish sequence (held by the root),
// then, on request, a conversion of that sequence into a tree. Nothing is evaluated, checked or
// printed back; malformed text simply gives a tree of what was read.
//
// Node kinds: 0 group "(", 1 built root, 2 operand (name, number or quoted string as written),
// 3 operator (one or two characters, or AND / OR), 4 function call, and the root while it holds
// the reverse Polish sequence.
#pragma once

#include "clsPCollection.h"
#include "clsString.h"
#include "clsStrings.h"

namespace quilbase {

// One node; its items are its children in argument order, owned and destroyed with it.
class clsOper : public clsPCollection<clsOper> {
public:
    clsOper();
    clsOper(int kind, int argCount, int precedence, const clsString& text);
    clsOper(int kind, int argCount, int precedence, const char* text, int length);
    ~clsOper() override;

    // The names of the subtree as ", "-separated text; with functionArguments the quoted first
    // argument of FE, FNOTA, FVAR and FVAROK is given as a name too.
    clsString NameText(bool functionArguments) const;

    int kind;
    int argCount;   // operands or arguments the node takes when the tree is built
    int precedence; // operators only; 0 for every other node
    clsString text;
};

class clsFormula : public clsString {
public:
    explicit clsFormula(const clsString& formula = EmptyString, bool buildTree = false);

    // Always 0; an empty formula leaves the root empty.
    int Parse(const clsString& formula, bool buildTree);
    void BuildTree();
    // Adds every name the formula refers to, once each, keyed by itself; returns the list's count.
    int Names(clsStrings& names, bool functionArguments) const;

    // Kind 4 holding the reverse Polish sequence, or kind 1 holding the built tree's top node
    // (behind whatever nodes the top did not consume).
    const clsOper& Root() const { return root_; }

private:
    clsOper root_;
};

} // namespace quilbase
