// Formula syntax tree. Trees of long operator chains nest as deep as the formula is long, so
// every walk here (building, naming, destroying) keeps its own stack instead of recursing.
#include "clsFormula.h"

#include <new>
#include <vector>

namespace quilbase {

namespace {

// Blanks and control characters; on signed bytes also every byte of 128 or more.
bool IsSkipped(char c) { return static_cast<signed char>(c) <= 32; }

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Bytes of 128 or more continue a name (accented letters of the code page), as the evaluator
// reads them, though they cannot start one.
bool IsNameChar(char c)
{
    if (IsAsciiAlnum(c)) return true;
    switch (c) {
    case '.': case '_': case '[': case ']': case ':': case '$': return true;
    default: return static_cast<unsigned char>(c) >= 128;
    }
}

// A name's first character, for the names list.
bool StartsName(char c)
{
    if (IsAsciiAlnum(c)) return true;
    switch (c) {
    case '$': case '.': case ':': case '[': case ']': case '_': return true;
    default: return false;
    }
}

// -1 for a character that is not an operator.
int Precedence(char c)
{
    switch (c) {
    case '^': return 7;
    case '*': case '/': case '\\': return 6;
    case '+': case '-': return 5;
    case '&': return 4;
    case '#': case '<': case '=': case '>': return 3;
    default: return -1;
    }
}

bool PairsWithOperator(char c) { return c == '#' || c == '<' || c == '=' || c == '>'; }

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool IsWordOperator(const char* s, int n)
{
    const clsString word(clsString().SetBytes(s, n));
    return word.CompareNoCase("AND") == 0 || word.CompareNoCase("OR") == 0;
}

// The name that the quoted first argument of FE, FNOTA, FVAR or FVAROK stands for ("FE_x",
// "NOTA_x", "x"); false for any other node.
bool ArgumentName(const clsOper& node, clsString& name)
{
    if (node.kind != 4) return false;
    const char* prefix = nullptr;
    if (node.text.CompareNoCase("FE") == 0) prefix = "FE_";
    else if (node.text.CompareNoCase("FNOTA") == 0) prefix = "NOTA_";
    else if (node.text.CompareNoCase("FVAR") == 0 || node.text.CompareNoCase("FVAROK") == 0) prefix = "";
    if (!prefix) return false;
    const clsOper* first = node.Get(0);
    if (!first || first->kind != 2) return false;
    const clsString& t = first->text;
    // A lone quote is an unterminated literal, not a quoted argument.
    if (t.Length() < 2 || !IsQuote(t.FirstChar()) || t.LastChar() != t.FirstChar()) return false;
    clsString unquoted(t);
    unquoted.Unquote(true, 0);
    name = clsString(prefix) + unquoted;
    return true;
}

// The node's own part of NameText, before its children's.
clsString OwnNameText(const clsOper& node, bool functionArguments)
{
    if (node.kind == 2) return node.text + ", ";
    clsString name;
    if (functionArguments && ArgumentName(node, name)) return name + ", ";
    return clsString();
}

} // namespace

// ---- clsOper ----

clsOper::clsOper() : clsPCollection<clsOper>(1), kind(0), argCount(0), precedence(0) {}

clsOper::clsOper(int kind, int argCount, int precedence, const clsString& text)
    : clsPCollection<clsOper>(1), kind(kind), argCount(argCount), precedence(precedence), text(text)
{
}

clsOper::clsOper(int kind, int argCount, int precedence, const char* text, int length)
    : clsPCollection<clsOper>(1), kind(kind), argCount(argCount), precedence(precedence)
{
    this->text.SetBytes(text, length);
}

clsOper::~clsOper()
{
    if (!owns_) return;
    // Move every descendant up into this node's own list, so that each node deleted by the list
    // is already childless; i runs on as the list grows.
    for (int i = 0; i < count_; ++i) {
        clsOper* child = items_[i];
        if (!child) continue;
        while (child->owns_ && child->count_ > 0) {
            clsOper* grandchild = child->Pop();
            if (grandchild && Add(grandchild) < 0) delete grandchild;
        }
    }
}

clsString clsOper::NameText(bool functionArguments) const
{
    struct Frame {
        const clsOper* node;
        int next;
        clsString text;
    };
    std::vector<Frame> frames;
    frames.push_back({this, 0, OwnNameText(*this, functionArguments)});
    for (;;) {
        Frame& top = frames.back();
        if (top.node->kind != 2 && top.next < top.node->Count()) {
            const clsOper* child = top.node->Get(top.next++);
            if (child) frames.push_back({child, 0, OwnNameText(*child, functionArguments)});
            continue;
        }
        if (frames.size() == 1) return std::move(top.text);
        clsString done = top.text.ReplaceChar(',', ' ');
        frames.pop_back();
        done.Trim(' ');
        frames.back().text += done;
        frames.back().text += ", ";
    }
}

// ---- clsFormula ----

clsFormula::clsFormula(const clsString& formula, bool buildTree) { Parse(formula, buildTree); }

int clsFormula::Parse(const clsString& formula, bool buildTree)
{
    root_.Clear();
    root_.kind = 4;
    const char* s = formula.c_str();
    const int n = formula.Length();
    clsPCollection<clsOper> stack(0);
    bool failed = false;

    // An allocation failure ends the scan; the node that could not be placed is dropped.
    auto output = [&](clsOper* node) {
        if (node && root_.Add(node) < 0) {
            delete node;
            failed = true;
        }
    };
    auto push = [&](clsOper* node) {
        if (!node || stack.Add(node) < 0) {
            delete node;
            failed = true;
        }
    };
    auto popOperators = [&]() {
        while (stack.Last() && stack.Last()->precedence > 0) output(stack.Pop());
    };

    int pos = 0;
    while (!failed) {
        while (pos < n && IsSkipped(s[pos])) ++pos;
        if (pos >= n) break;

        const int start = pos;
        if (IsQuote(s[pos])) {
            // No escapes: the literal ends at the next same quote, or runs to the end.
            const char quote = s[pos++];
            while (pos < n && s[pos] != quote) ++pos;
            if (pos < n) ++pos;
        } else {
            while (pos < n && IsNameChar(s[pos])) ++pos;
        }
        const bool tokenRead = pos > start;
        bool operandRead = false;
        if (tokenRead) {
            if (IsWordOperator(s + start, pos - start)) {
                push(new (std::nothrow) clsOper(3, 2, 0, s + start, pos - start));
            } else {
                output(new (std::nothrow) clsOper(2, 0, 0, s + start, pos - start));
                operandRead = true;
            }
            if (failed) break;
        }

        while (pos < n && IsSkipped(s[pos])) ++pos;
        if (pos >= n) break;

        const char c = s[pos];
        if (c == '(') {
            const bool empty = pos + 1 < n && s[pos + 1] == ')';
            if (operandRead) {
                clsOper* function = root_.Pop();
                function->kind = 4;
                function->precedence = 0;
                function->argCount = empty ? 0 : 1;
                push(function);
            } else {
                push(new (std::nothrow) clsOper(0, 1, 0, "0", 1));
            }
            ++pos;
        } else if (c == ')') {
            popOperators();
            output(stack.Pop());
            ++pos;
        } else if (c == ',') {
            popOperators();
            if (clsOper* top = stack.Last()) ++top->argCount;
            ++pos;
        } else if (const int precedence = Precedence(c); precedence >= 0) {
            const int length = pos + 1 < n && PairsWithOperator(s[pos + 1]) ? 2 : 1;
            clsOper* op = new (std::nothrow) clsOper(3, 2, precedence, s + pos, length);
            // Equal precedence pops too: every operator, "^" included, groups to the left.
            while (stack.Last() && stack.Last()->precedence >= precedence) output(stack.Pop());
            push(op);
            pos += length;
        } else if (!tokenRead) {
            ++pos;
        }
    }
    while (stack.Count() > 0) output(stack.Pop());

    if (buildTree) BuildTree();
    return 0;
}

void clsFormula::BuildTree()
{
    // Only a sequence is built; a second call leaves the tree as it is.
    if (root_.kind != 4 || root_.Count() == 0) return;
    clsOper* top = root_.Pop();
    struct Frame {
        clsOper* node;
        int remaining;
    };
    std::vector<Frame> frames;
    try {
        frames.push_back({top, top ? top->argCount : 0});
        while (!frames.empty()) {
            Frame& frame = frames.back();
            // Missing operands are simply absent.
            if (frame.remaining <= 0 || root_.Count() == 0) {
                frames.pop_back();
                continue;
            }
            --frame.remaining;
            clsOper* child = root_.Pop();
            if (!child) continue;
            // Children are taken last first, so each goes in front of those already placed.
            const int before = frame.node->Count();
            frame.node->Insert(0, child);
            if (frame.node->Count() == before) {
                delete child;
                break;
            }
            frames.push_back({child, child->argCount});
        }
    } catch (const std::bad_alloc&) {
        // Every node taken so far already hangs in the tree: stop building, lose nothing.
    }
    // The slot just vacated by Pop is still allocated, so this cannot fail.
    if (top && root_.Add(top) < 0) delete top;
    root_.kind = 1;
}

int clsFormula::Names(clsStrings& names, bool functionArguments) const
{
    // The pieces NameText would give, in the same order, gathered in one walk. Quoted literals
    // give nothing at all: the words inside "a b" are not names.
    auto store = [&names](const clsString& text) {
        const int n = text.Length();
        int i = 0;
        while (i < n) {
            while (i < n && (text[i] == ' ' || text[i] == ',')) ++i;
            const int start = i;
            while (i < n && text[i] != ' ' && text[i] != ',') ++i;
            if (i == start || !StartsName(text[start])) continue;
            const clsString piece(text.SubString(start, i - start));
            clsString* value = new (std::nothrow) clsString(piece);
            if (value && names.Set(&piece, value) < 0) delete value;
        }
    };

    struct Frame {
        const clsOper* node;
        int next;
    };
    std::vector<Frame> frames;
    for (int r = 0; r < root_.Count(); ++r) {
        const clsOper* item = root_.Get(r);
        if (!item) continue;
        frames.push_back({item, -1});
        while (!frames.empty()) {
            Frame& frame = frames.back();
            const clsOper* node = frame.node;
            if (frame.next < 0) {
                frame.next = 0;
                if (node->kind == 2) {
                    if (!IsQuote(node->text.FirstChar())) store(node->text);
                    frames.pop_back();
                    continue;
                }
                clsString name;
                if (functionArguments && ArgumentName(*node, name)) store(name);
            }
            if (frame.next < node->Count()) {
                const clsOper* child = node->Get(frame.next++);
                if (child) frames.push_back({child, -1});
                continue;
            }
            frames.pop_back();
        }
    }
    return names.Count();
}

} // namespace quilbase
