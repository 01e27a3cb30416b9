#include "clsSqlRowSet.h"

#include "FieldConversions.h"
#include "clsArchivio.h"
#include "clsFormulaTokens.h"
#include "clsLikePattern.h"
#include "clsRowData.h"
#include "clsTField.h"
#include "clsUser.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

namespace ortanis {

using quilbase::clsPCollection;

namespace {

// Deeper chains of views than this are taken for a loop.
constexpr int kMaxViewDepth = 64;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsWord(const clsString& text, const char* word) { return text.CompareNoCase(word) == 0; }

bool SameText(const clsString& a, const clsString& b)
{
    return a.Length() == b.Length() && (a.Length() == 0 || std::memcmp(a.Buffer(), b.Buffer(), a.Length()) == 0);
}

clsString Trimmed(const clsString& text)
{
    clsString copy = text;
    copy.Trim(' ', true, false);
    return copy;
}

// The position of keyword at or after from, outside single and double quotes; -1 when absent.
int FindKeyword(const clsString& text, const char* keyword, int from)
{
    return text.FindOutsideQuotes(clsString(keyword), from, '\'', '"', false);
}

// As FindKeyword for a keyword that opens a condition. Normalising drops the blank after it when
// the condition starts with a quote, an operator, a brace or the "@" of a value column; the keyword is still found there, so
// that a condition is never taken for part of the clause before it.
int FindConditionKeyword(const clsString& text, const char* keyword, int from)
{
    const int at = FindKeyword(text, keyword, from);
    const clsString bare = clsString(keyword).Left(static_cast<int>(std::strlen(keyword)) - 1);
    for (int start = from;;) {
        const int found = FindKeyword(text, bare.c_str(), start);
        if (found < 0 || (at >= 0 && found >= at)) return at;
        const char before = found > 0 ? text[found - 1] : ' ';
        const char next = text[found + bare.Length()];
        const bool wordStart = !IsAsciiLetter(before) && !(before >= '0' && before <= '9') && before != '_' && before != '.';
        if (wordStart && next != 0 && std::strchr("'\"!=<>#%/{(-:;^|@", next)) return found;
        start = found + 1;
    }
}

// A statement cut into its clauses. The head keywords are searched in their order, each after
// the one before; the tail keywords ("where " and "order by ") anywhere after the head, so that
// either order is understood, and "having " after the last of those.
struct Clauses {
    bool ok = false;
    std::vector<clsString> head;
    clsString where, orderBy, having;
    bool hasWhere = false, hasOrderBy = false, hasHaving = false;
};

Clauses Cut(const clsString& text, std::initializer_list<const char*> headKeywords, bool withHaving)
{
    Clauses out;
    struct Found {
        int at, end, slot;
    };
    std::vector<Found> found;
    int from = 0;
    int slot = 0;
    for (const char* keyword : headKeywords) {
        const int at = FindKeyword(text, keyword, from);
        if (at < 0) return out;
        from = at + static_cast<int>(std::strlen(keyword));
        found.push_back({at, from, slot++});
    }
    const int where = FindConditionKeyword(text, "where ", from);
    const int order = FindKeyword(text, "order by ", from);
    int tailEnd = from;
    if (where >= 0) {
        const int end = where + (text[where + 5] == ' ' ? 6 : 5);
        found.push_back({where, end, -1});
        tailEnd = std::max(tailEnd, end);
    }
    if (order >= 0) {
        found.push_back({order, order + 9, -2});
        tailEnd = std::max(tailEnd, order + 9);
    }
    if (withHaving) {
        const int having = FindConditionKeyword(text, "having ", tailEnd);
        if (having >= 0) found.push_back({having, having + (text[having + 6] == ' ' ? 7 : 6), -3});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at < b.at; });
    out.head.resize(static_cast<size_t>(slot));
    for (size_t i = 0; i < found.size(); ++i) {
        const int stop = i + 1 < found.size() ? found[i + 1].at : text.Length();
        // A tail keyword found inside another tail keyword's text cannot overlap it.
        const int count = std::max(0, stop - found[i].end);
        const clsString clause = Trimmed(text.SubString(found[i].end, count));
        switch (found[i].slot) {
        case -1:
            out.where = clause;
            out.hasWhere = true;
            break;
        case -2:
            out.orderBy = clause;
            out.hasOrderBy = true;
            break;
        case -3:
            out.having = clause;
            out.hasHaving = true;
            break;
        default:
            out.head[static_cast<size_t>(found[i].slot)] = clause;
        }
    }
    out.ok = true;
    return out;
}

// Items of a comma-separated list; single-quoted items keep their commas.
std::vector<clsString> SplitList(const clsString& text)
{
    std::vector<clsString> items;
    int pos = 0;
    do {
        items.push_back(Trimmed(clsString::NextToken(text, ',', pos, true, false, '\'')));
    } while (pos >= 0);
    return items;
}

// Removes every occurrence of prefix (letter case ignored).
clsString WithoutPrefix(const clsString& text, const clsString& prefix)
{
    return text.Replaced(prefix, clsString(), false, false, false);
}

// The column of name in rowSet; a name written with the row set's own name and "." in front
// is the bare field name.
int ResolveColumn(const clsRowSet& rowSet, const clsString& name)
{
    const int column = rowSet.GetFieldIndex(name);
    if (column >= 0) return column;
    const clsString prefix = rowSet.GetName() + ".";
    if (rowSet.GetName().IsEmpty() || !name.Compare(prefix, quilbase::scStartsWith)) return -1;
    return rowSet.GetFieldIndex(name.Mid(prefix.Length()));
}

// Binds the evaluator's innermost scope, opened for the purpose, to a row set while its rows are
// scanned: the scope reads the row set's current row, which is moved to each scanned row and put
// back afterwards.
class RowBinding {
public:
    RowBinding(clsUser* user, clsRowSet* rows, bool active)
        : user_(active ? user : nullptr), rows_(rows->GetLiveToken())
    {
        if (!user_) return;
        saved_ = rows->GetCurrentRow();
        user_->PushVariables();
        user_->SetRowSet(rows, -1);
    }
    ~RowBinding()
    {
        if (!user_) return;
        if (*rows_) (*rows_)->SetCurrentRow(saved_);
        user_->PopVariables();
    }
    RowBinding(const RowBinding&) = delete;
    RowBinding& operator=(const RowBinding&) = delete;

    void MoveTo(int row)
    {
        if (user_ && *rows_) (*rows_)->SetCurrentRow(row);
    }

private:
    clsUser* user_;
    // Formulas run during the scan; the row set is reached through its token in case one removes it.
    std::shared_ptr<clsRowSet*> rows_;
    int saved_ = -1;
};

// Opens an innermost variable scope for a piece of work and closes it however the work ends.
class VariableScope {
public:
    explicit VariableScope(clsUser* user) : user_(user)
    {
        if (user_) user_->PushVariables();
    }
    ~VariableScope()
    {
        if (user_) user_->PopVariables();
    }
    VariableScope(const VariableScope&) = delete;
    VariableScope& operator=(const VariableScope&) = delete;

private:
    clsUser* user_;
};

// A variable of the user's innermost scope set again and again, as AddVariable2 sets it; where
// the name is in the scope is kept while the scope keeps its stamp.
class RepeatedVariable {
public:
    explicit RepeatedVariable(const clsString& name) : name_(name) {}

    void Set(clsUser& user, const clsString& text)
    {
        clsVariabili* scope = user.InnermostScope();
        if (!scope || name_.IsEmpty()) return;
        if (scope == scope_ && scope->Stamp() == stamp_) {
            scope->SetTextAt(index_, text);
            return;
        }
        scope->Set(name_, clsOperando(text));
        scope_ = scope;
        stamp_ = scope->Stamp();
        index_ = scope->IndexOf(name_);
    }

private:
    clsString name_;
    const clsVariabili* scope_ = nullptr;
    uint64_t stamp_ = 0;
    int index_ = -1;
};

// An update's formula when it is arithmetic (+ - * /) on number columns of the cursor and number
// literals, with one operator at least: the parser's own tokens of it, put in reverse Polish once,
// then worked on each row's values as the parser works them, without publishing the row or
// reading the text again. A column's variable is its value's text, made and read as the row's
// publication makes it and the parser reads it; every operation of the parser on a text and a
// number, or two numbers, works in doubles.
class RowArithmetic {
public:
    enum Outcome { kWorked, kFailed, kUnworkable };
    // False for any other formula: the parser evaluates it then.
    bool Compile(const clsString& formula, const clsRowSet& columns);
    // The value for the row; kFailed where the parser fails (a division by zero), kUnworkable
    // for a field this class does not read as a publication would (the parser must then work
    // every row).
    Outcome Evaluate(const clsRowSet& rows, int row, double& value);

private:
    struct Step {
        int column; // -1 for a literal or an operator
        double number;
        char op; // 0 for an operand
    };
    static int Priority(char op) { return op == '+' || op == '-' ? 14 : 16; }
    std::vector<Step> program_;
    std::vector<double> stack_;
    clsOperando operand_;
};

bool RowArithmetic::Compile(const clsString& formula, const clsRowSet& columns)
{
    // Longer formulas are rare and would need the parser's limits on pending operators.
    constexpr size_t kLongest = 32;
    clsFormulaTokens cut;
    cut.Cut(formula);
    const std::vector<clsFormulaToken>& tokens = cut.tokens;
    if (tokens.size() < 2 || tokens.size() > kLongest || cut.unreadAt != -1) return false;
    std::vector<char> pending;
    program_.clear();
    for (size_t i = 0; i < tokens.size(); ++i) {
        const clsFormulaToken& t = tokens[i];
        if (t.missingQuote || t.unreadAt != -1) return false;
        if (t.kind == clsFormulaToken::kVariable) {
            // A column is published under its own name in the innermost scope, where the parser
            // looks first; a name two columns share in another letter case is left to it.
            int column = -1;
            for (int c = 0; c < columns.GetFieldCount(); ++c) {
                const clsString name = columns.GetFieldName(c);
                if (name.CompareNoCase(t.name) != 0) continue;
                if (column >= 0 || !SameText(clsParser::VariableKey(name), t.name)) return false;
                column = c;
            }
            const char letter = column >= 0 ? columns.GetFieldType(column) : 0;
            if ((letter != ftDouble && letter != ftInt) || columns.IsArray(column)) return false;
            program_.push_back({column, 0, 0});
        } else if (t.kind == clsFormulaToken::kPush && t.operand.kind == clsOperando::kNumber) {
            program_.push_back({-1, t.operand.number, 0});
        } else {
            return false;
        }
        if (t.atEnd) {
            if (i + 1 != tokens.size()) return false;
            break;
        }
        const char op = t.opChar;
        if (t.unaryMinus || t.code != op || op == 0 || !std::strchr("+-*/", op)) return false;
        // Pending operators of the same or a higher priority are applied first: left to right.
        while (!pending.empty() && Priority(pending.back()) >= Priority(op)) {
            program_.push_back({-1, 0, pending.back()});
            pending.pop_back();
        }
        pending.push_back(op);
    }
    if (!tokens.back().atEnd || pending.empty()) return false;
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) program_.push_back({-1, 0, *it});
    return true;
}

RowArithmetic::Outcome RowArithmetic::Evaluate(const clsRowSet& rows, int row, double& value)
{
    const clsRow* data = rows.GetRow(row);
    stack_.clear();
    for (const Step& step : program_) {
        if (!step.op) {
            if (step.column < 0) {
                stack_.push_back(step.number);
                continue;
            }
            // A double or an int field is published as the text DecimalText or IntegerText
            // writes, which the parser reads as the number those know.
            // Read through a field lent for the read: a packed row makes none of its own.
            bool workable = false;
            if (data)
                data->WithField(step.column, [&](const clsField* field) {
                    const std::type_info* type = field ? &typeid(*field) : nullptr;
                    if (type == &typeid(clsTField<double>)) {
                        SetDecimalText(*static_cast<const clsTField<double>*>(field)->GetValuePtr(), operand_);
                        workable = true;
                    } else if (type == &typeid(clsTField<int>)) {
                        const int v = *static_cast<const clsTField<int>*>(field)->GetValuePtr();
                        SetIntegerText(v < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(v)) : static_cast<uint64_t>(v),
                                       v < 0, operand_);
                        workable = true;
                    }
                });
            if (!workable) return kUnworkable;
            stack_.push_back(operand_.AsDouble());
            continue;
        }
        const double right = stack_.back();
        stack_.pop_back();
        double& left = stack_.back();
        switch (step.op) {
        case '+': left = left + right; break;
        case '-': left = left - right; break;
        case '*': left = left * right; break;
        default:
            // Neither below nor above zero: zero of either sign, and NaN.
            if (!(right < 0) && !(right > 0)) return kFailed;
            left = left / right;
        }
    }
    value = stack_.back();
    return kWorked;
}

// Whether a formula the parser would evaluate may be worked by RowArithmetic instead, its result
// then read back as the variable name: nothing is logged or taken as plain text, operators are
// worked, and the name reads as the variable set under it.
bool WorkedAsTheParserWould(const clsArchivio* archive, clsUser& user, const clsString& name)
{
    if (!archive || (archive->GetDebugLogLevel() & 2) || user.GetSmartExpression() || !user.GetArchive()) return false;
    if (!SameText(clsParser::VariableKey(name), name)) return false;
    clsFormulaTokens cut;
    cut.Cut(name);
    return cut.tokens.size() == 1 && cut.tokens[0].kind == clsFormulaToken::kVariable && cut.tokens[0].atEnd &&
           SameText(cut.tokens[0].name, name) && cut.unreadAt == -1 && !cut.tokens[0].missingQuote;
}

// A where clause compiled against the columns of one row set: comparisons of a column or an
// operand with another, joined left to right. Operands are fields of a scratch row, typed like
// the column they are compared with; operand k is addressed as -(k + 1).
class SqlCondition {
public:
    // False for a malformed condition or one that names an unknown column. With a prefix every
    // column must be written with it in front of a name of columns, as a join's first table
    // names its columns in the joined cursor.
    bool Compile(const clsString& where, const clsRowSet& columns, const clsString& prefix = clsString());
    bool HasFormulas() const { return !formulas_.empty(); }
    bool IsEmpty() const { return comparisons_.empty(); }
    // A formula operand that fails to evaluate fails the row.
    bool Matches(const clsRow& row, clsUser* evaluator);
    // An integer column that must equal a constant for any row to pass (the comparisons are all
    // joined by and); false when there is none.
    bool KeyEquality(const clsRowSet& columns, int& column, int& value) const;

private:
    enum Connective : int { kNone, kAnd, kOr, kXor };
    struct Comparison {
        int left, right, flags;
        Connective connective;
    };
    struct Pending {
        bool isColumn = false;
        int index = 0;       // column, or operand number once made
        bool made = false;   // an operand already in the list (a repeated left side)
        bool formula = false;
        clsString text;
        char lastType = ftText; // the type of the column named last when the operand was read
    };
    struct Token {
        clsString text;
        int start, end;
    };

    static std::vector<Token> Tokens(const clsString& where);
    int Make(const Pending& operand, const Pending& other, const clsRowSet& columns);
    void ReadPatterns();

    clsRowData scratch_{nullptr, false};
    clsPCollection<clsField> operands_{0};
    std::vector<Comparison> comparisons_;
    std::vector<std::pair<int, clsString>> formulas_;
    // For each comparison, a constant pattern tested against a column's text, read once.
    std::vector<std::optional<quilbase::clsLikePattern>> patterns_;
};

std::vector<SqlCondition::Token> SqlCondition::Tokens(const clsString& where)
{
    static const char kSeparators[] = " =#%<>!/:;^{}|";
    std::vector<Token> out;
    const int n = where.Length();
    int pending = 0;
    auto flush = [&](int from, int to) {
        while (from < to && where[from] == ' ') ++from;
        while (to > from && where[to - 1] == ' ') --to;
        if (to > from) out.push_back({where.SubString(from, to - from), from, to});
    };
    for (int i = 0; i < n;) {
        const char c = where[i];
        if (c == '\'' || c == '"') {
            // Squeezing leaves no blank between a keyword and the quote after it: "and'x'" gives
            // "and" and 'x'.
            flush(pending, i);
            pending = i;
            int j = i + 1;
            while (j < n) {
                if (where[j] == c) {
                    if (where[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // A quoted run is a piece of its own, so that "'x'and" gives 'x' and "and".
            i = j < n ? j + 1 : n;
            flush(pending, i);
            pending = i;
            continue;
        }
        if (c != 0 && std::strchr(kSeparators, c)) {
            flush(pending, i);
            if (c != ' ') out.push_back({where.SubString(i, 1), i, i + 1});
            pending = i + 1;
        }
        ++i;
    }
    flush(pending, n);
    return out;
}

int SqlCondition::Make(const Pending& operand, const Pending& other, const clsRowSet& columns)
{
    if (operand.isColumn || operand.made) return operand.index;
    // A constant takes the type of the column it is compared with, else of the column named last.
    char letter = other.isColumn ? columns.GetFieldType(other.index) : operand.lastType;
    if (letter == ftFormula) letter = ftText;
    clsField* field = scratch_.NewField(letter, clsString());
    if (!field || operands_.Add(field) < 0) quilbase::ThrowRuntimeError("clsPCollection: not enough memory");
    const int k = operands_.Count() - 1;
    if (operand.formula) formulas_.emplace_back(k, operand.text);
    else field->SetText(operand.text, 0);
    return -(k + 1);
}

bool SqlCondition::Compile(const clsString& where, const clsRowSet& columns, const clsString& prefix)
{
    const std::vector<Token> tokens = Tokens(where);
    int flags = 0;
    bool haveFlags = false;
    bool haveLeft = false;
    bool operatorAfterLeft = false;
    Pending left;
    Connective connective = kNone;
    int connectives = 0;
    char lastType = ftText;
    for (size_t t = 0; t < tokens.size(); ++t) {
        const clsString& token = tokens[t].text;
        const char first = token[0];
        if (token.Length() == 1 && std::strchr("!=<>#%/", first)) {
            switch (first) {
            case '!': flags |= rmNegate; break;
            case '=': flags |= (flags & rmEqual) ? int(rmAlways) : int(rmEqual); break;
            case '<': flags |= rmLess; break;
            case '>': flags |= rmGreater; break;
            case '#': flags |= rmText; break;
            case '%': flags |= rmPattern; break;
            default: flags |= rmSwap; break;
            }
            haveFlags = true;
            operatorAfterLeft = haveLeft;
            continue;
        }
        if (token.Length() == 1 && first == '|') continue;
        if (IsWord(token, "and") || IsWord(token, "or") || IsWord(token, "xor")) {
            if (haveLeft || haveFlags) return false;
            ++connectives;
            connective = IsWord(token, "and") ? kAnd : IsWord(token, "or") ? kOr : kXor;
            continue;
        }
        if (token.Length() == 1 && (first == ':' || first == ';' || first == '^')) {
            // Repeats the comparison just completed with a new right side; ignored elsewhere.
            if (haveLeft || haveFlags || connective != kNone || comparisons_.empty()) continue;
            ++connectives;
            connective = first == ':' ? kAnd : first == ';' ? kOr : kXor;
            const Comparison& last = comparisons_.back();
            left = Pending();
            left.index = last.left;
            left.isColumn = last.left >= 0;
            left.made = last.left < 0;
            haveLeft = true;
            flags = last.flags;
            haveFlags = true;
            operatorAfterLeft = true;
            continue;
        }

        Pending operand;
        operand.lastType = lastType;
        if (token.Length() == 1 && first == '{') {
            size_t close = t + 1;
            while (close < tokens.size() && !(tokens[close].text.Length() == 1 && tokens[close].text[0] == '}')) ++close;
            if (close >= tokens.size()) return false;
            operand.formula = true;
            operand.text = where.SubString(tokens[t].end, tokens[close].start - tokens[t].end);
            t = close;
        } else if (token.Length() == 1 && first == '}') {
            return false;
        } else if (IsAsciiLetter(first) || first == '@' || first == '_') {
            int column = -1;
            if (prefix.IsEmpty()) {
                column = ResolveColumn(columns, token);
            } else if (token.Compare(prefix, quilbase::scStartsWith) && columns.GetFieldIndex(token) < 0 &&
                       token[prefix.Length()] != '@') {
                column = columns.GetFieldIndex(token.Mid(prefix.Length()));
            }
            if (column < 0) return false;
            operand.isColumn = true;
            operand.index = column;
            lastType = columns.GetFieldType(column);
        } else {
            operand.text = token;
            if (first == '\'' || first == '"') operand.text.Unquote(true, 0);
        }

        if (!haveLeft) {
            // Operator characters before the left side (a leading "!") belong to this comparison.
            left = operand;
            haveLeft = true;
            operatorAfterLeft = false;
            continue;
        }
        if (!operatorAfterLeft) return false;
        if ((flags & rmEqual) && (flags & (rmText | rmPattern))) return false;
        if (comparisons_.empty() != (connective == kNone)) return false;
        const int l = Make(left, operand, columns);
        const int r = Make(operand, left, columns);
        comparisons_.push_back({l, r, flags, connective});
        haveLeft = haveFlags = false;
        flags = 0;
        connective = kNone;
    }
    if (haveLeft || haveFlags || connective != kNone) return false;
    if (comparisons_.empty() || static_cast<int>(comparisons_.size()) != connectives + 1) return false;
    ReadPatterns();
    return true;
}

void SqlCondition::ReadPatterns()
{
    patterns_.assign(comparisons_.size(), std::nullopt);
    for (size_t i = 0; i < comparisons_.size(); ++i) {
        const Comparison& c = comparisons_[i];
        // As clsRow::Match reads the flags, starts-with and ends-with win over the pattern.
        if ((c.flags & (rmText | rmPattern)) != (rmText | rmPattern) || (c.flags & (rmLess | rmGreater | rmAlways)))
            continue;
        const int pattern = (c.flags & rmSwap) ? c.right : c.left;
        const int column = (c.flags & rmSwap) ? c.left : c.right;
        if (pattern >= 0 || column < 0) continue;
        const int k = -pattern - 1;
        if (std::any_of(formulas_.begin(), formulas_.end(), [k](const auto& f) { return f.first == k; })) continue;
        if (const clsField* operand = operands_.Get(k))
            patterns_[i].emplace(operand->GetText(0), quilbase::scIgnoreTrailingBlanks);
    }
}

bool SqlCondition::Matches(const clsRow& row, clsUser* evaluator)
{
    for (const auto& [k, formula] : formulas_) {
        clsString value;
        if (!evaluator || evaluator->Solve(formula, value, true, true) != 0) return false;
        operands_.Get(k)->SetText(value, 0);
    }
    bool result = false;
    for (size_t i = 0; i < comparisons_.size(); ++i) {
        const Comparison& c = comparisons_[i];
        if (i > 0 && c.connective == kAnd && !result) continue;
        if (i > 0 && c.connective == kOr && result) continue;
        bool match;
        const char* data = nullptr;
        int length = 0;
        const int column = (c.flags & rmSwap) ? c.left : c.right;
        if (patterns_[i] && row.PeekText(column, data, length)) {
            // Tested where the row holds it; an empty text is an absent one, as its copy would be.
            match = patterns_[i]->Matches(length > 0 ? data : nullptr, length) != ((c.flags & rmNegate) != 0);
        } else {
            match = row.Match(c.left, c.right, c.flags, &operands_);
        }
        result = (i > 0 && c.connective == kXor) ? result != match : match;
    }
    return result;
}

bool SqlCondition::KeyEquality(const clsRowSet& columns, int& column, int& value) const
{
    if (!formulas_.empty()) return false;
    for (size_t i = 1; i < comparisons_.size(); ++i)
        if (comparisons_[i].connective != kAnd) return false;
    for (const Comparison& c : comparisons_) {
        if (c.flags != rmEqual || (c.left >= 0) == (c.right >= 0)) continue;
        const int candidate = c.left >= 0 ? c.left : c.right;
        const clsField* operand = operands_.Get(-(c.left >= 0 ? c.right : c.left) - 1);
        if (columns.GetFieldType(candidate) != ftInt || !operand || typeid(*operand) != typeid(clsTField<int>)) continue;
        column = candidate;
        value = operand->GetInt(0);
        return true;
    }
    return false;
}

// Whether the chain of source tables behind table reaches rowSet.
bool Shows(const clsRowSet* table, const clsRowSet* rowSet)
{
    for (int depth = 0; table; ++depth) {
        if (table == rowSet || depth >= kMaxViewDepth) return true;
        table = table->GetSourceTable();
    }
    return false;
}

} // namespace

class clsSqlRowSet::Constants {
public:
    Constants(const std::vector<Assignment>& assignments, clsUser& user) : assignments_(assignments), user_(user) {}

    bool Failed() const { return failed_; }
    // The assignments' columns in cursor; reads nothing but names.
    void TakeColumns(const clsSqlRowSet& cursor)
    {
        columns_.clear();
        for (const Assignment& a : assignments_) columns_.push_back(cursor.GetFieldIndex(a.name));
    }
    // Sets the values into a row of the cursor. The values are computed at the first row; once
    // they could not be, nothing is set.
    void SetRow(clsRowSet& rows, int row)
    {
        if (!computed_) Compute();
        if (failed_) return;
        const clsRow* r = rows.GetRow(row);
        if (!r) return;
        for (size_t i = 0; i < values_.size(); ++i) {
            const int column = columns_[i];
            const std::type_info* type = nullptr;
            r->WithField(column, [&type](const clsField* field) { type = field ? &typeid(*field) : nullptr; });
            if (type == &typeid(clsTField<double>)) rows.SetDoubleFieldByColumn(column, numbers_[i], row, -1);
            else if (type == &typeid(clsTField<int>)) rows.SetIntFieldByColumn(column, integers_[i], row, -1);
            else rows.SetTextFieldByColumn(column, values_[i], row, -1);
        }
    }

private:
    void Compute()
    {
        computed_ = true;
        // Arithmetic on number literals reads no variable: every row would compute the same values.
        VariableScope scope(&user_);
        for (const Assignment& a : assignments_) {
            clsString value;
            if (user_.Solve(a.formula, value, true, true) != 0) {
                failed_ = true;
                return;
            }
            // A double or int field takes a text as the number the text parses to: parsed here
            // once, the number is set in place of the text.
            numbers_.push_back(0);
            integers_.push_back(0);
            ValueFromText(value, numbers_.back());
            ValueFromText(value, integers_.back());
            values_.push_back(value);
        }
    }

    const std::vector<Assignment>& assignments_;
    clsUser& user_;
    bool computed_ = false;
    bool failed_ = false;
    std::vector<int> columns_;
    std::vector<clsString> values_;
    std::vector<double> numbers_;
    std::vector<int> integers_;
};

clsSqlRowSet::clsSqlRowSet(clsArchivio* owner) : clsRowSet(owner, kQuery) {}

clsSqlRowSet::~clsSqlRowSet() = default;

clsString clsSqlRowSet::Normalize(const clsString& sql)
{
    clsString text;
    text.Assign(sql, 1 | 2 | 4);
    if (text.Compare("select*", quilbase::scStartsWith)) text = text.Left(6) + " * " + text.Mid(7);
    // Squeezing drops the blank before "@", which starts the value-column names of lookup tables.
    if (text.Compare("select@", quilbase::scStartsWith)) text = text.Left(6) + " " + text.Mid(6);
    return text;
}

int clsSqlRowSet::Fail(int result)
{
    const clsString name = GetName();
    Clear();
    SetName(name);
    return result;
}

int clsSqlRowSet::Execute(const clsString& sql, bool firstOnly)
{
    const clsArchivio::RunningStatement running(GetArchive());
    try {
        if (sql.IsEmpty()) return Fail(-1);
        const clsString text = Normalize(sql);
        const char kind = static_cast<char>(text.FirstChar() | 0x20);
        callerText_ = kind == 's' ? sql : clsString();
        int result = ForwardToLinkedDatabase(text, sql);
        if (result == kNotLinked) {
            switch (kind) {
            case 'd': result = ExecuteDelete(text); break;
            case 'i': result = ExecuteInsert(text); break;
            case 's':
                result = countOnly_ ? Select(text, kCount | (firstOnly ? kFirstOnly : 0))
                                    : ExecuteSelect(text, false, firstOnly);
                break;
            case 'u': result = ExecuteUpdate(text); break;
            default: return Fail(-1);
            }
        }
        if (result < 0) return Fail(result);
        if (kind != 's' && GetArchive()) GetArchive()->SetModified();
        return result;
    } catch (const std::exception&) {
        return Fail(-1);
    }
}

int clsSqlRowSet::Count(const clsString& sql)
{
    counted_ = -1;
    countOnly_ = true;
    const int result = Execute(sql, true);
    countOnly_ = false;
    if (result < 0) return result;
    return counted_ >= 0 ? counted_ : GetRowCount();
}

int clsSqlRowSet::ExecuteSelect(const clsString& sql, bool deleteMode, bool firstOnly)
{
    return Select(sql, (deleteMode ? kDelete | kStrict : 0) | (firstOnly ? kFirstOnly : 0));
}

int clsSqlRowSet::Select(const clsString& sql, int mode)
{
    const Clauses clauses = Cut(sql, {"select ", "from "}, true);
    if (!clauses.ok) return Fail(-1);
    Fail(0);
    SetQuery(sql);
    const clsString& from = clauses.head[1];
    const int blank = from.IndexOf(' ', 0);
    // A delete names its table alone and its rows by its where clause: an alias, a join or a
    // having clause could only widen what it deletes.
    if ((mode & kDelete) && (blank >= 0 || clauses.hasHaving)) return Fail(-1);
    if (blank >= 0) {
        // The rows of a linked table come from its database, which joins nothing here.
        clsRowSet* first = GetArchive() ? GetArchive()->FindRowSet(from.Left(blank)) : nullptr;
        const int result = first && !first->GetTableInfo().OdbcLink.IsEmpty()
                               ? SelectTable(first, clauses.head[0], clauses.where, clauses.orderBy, mode)
                               : SelectJoin(from, clauses.head[0], clauses.where, clauses.orderBy, clauses.having,
                                            mode & ~kCount);
        BuildLinkedFields();
        return result;
    }
    clsRowSet* table = GetArchive() ? GetArchive()->FindRowSet(from) : nullptr;
    if (!table) return Fail(-1);
    const int result = SelectTable(table, clauses.head[0], clauses.where, clauses.orderBy, mode);
    BuildLinkedFields();
    return result;
}

bool clsSqlRowSet::OrderKeysResolve(const clsString& orderBy) const
{
    for (const clsString& item : SplitList(orderBy)) {
        const int blank = item.IndexOf(' ', 0);
        if (GetFieldIndex(blank < 0 ? item : item.Left(blank)) < 0) return false;
    }
    return true;
}

int clsSqlRowSet::SelectTable(clsRowSet* table, const clsString& columns, const clsString& where,
                              const clsString& orderBy, int mode, Pushdown* pushdown)
{
    // A row set that shows this one, however indirectly, would be emptied while it is read.
    if (Shows(table, this)) return Fail(-1);
    // A linked table has no rows of its own: its rows are copies of what its database answers.
    const bool linked = !table->GetTableInfo().OdbcLink.IsEmpty();

    std::vector<int> sourceColumns;
    std::vector<int> elements;
    const clsString list = Trimmed(columns);
    if (list.Length() == 1 && list[0] == '*') {
        for (int c = 0; c < table->GetFieldCount(); ++c) {
            sourceColumns.push_back(c);
            elements.push_back(0);
        }
    } else {
        for (clsString item : SplitList(WithoutPrefix(list, table->GetName() + "."))) {
            if (item.Compare("count(*)as ", quilbase::scStartsWith)) item = Trimmed(item.Mid(item.IndexOf(' ', 0) + 1));
            int element = 0;
            const int open = item.IndexOf('[', 0);
            if (open >= 0) {
                const clsString index = item.SubString(open + 1, item.Length() - open - 2);
                if (item.LastChar() != ']' || index.IsEmpty()) return Fail(-1);
                for (int i = 0; i < index.Length(); ++i)
                    if (index[i] < '0' || index[i] > '9') return Fail(-1);
                element = static_cast<int>(std::min<int64_t>(index.ToInt64(0), kMaxArrayElements));
                item.Truncate(open);
            }
            const int column = table->GetFieldIndex(item);
            if (column < 0) return Fail(-1);
            sourceColumns.push_back(column);
            elements.push_back(element);
        }
    }

    clsTableInfo& info = GetTableInfo();
    for (size_t i = 0; i < sourceColumns.size(); ++i) {
        const clsString name = table->GetFieldName(sourceColumns[i]);
        info.Fields.Put(name, name, false, false);
        info.Types.AppendChar(table->GetFieldType(sourceColumns[i]));
        if (linked) continue;
        // The rows forward to the data rows behind the table, so a view's own map is composed in.
        GetColumnMap().AddValue(table->GetSourceColumn(sourceColumns[i]));
        GetElementIndexes().AddValue(elements[i]);
    }
    info.OrderBy = orderBy;
    if (!linked) {
        SetSourceTable(table);
        if (GetSourceTable() != table) return Fail(-1);
    }
    if (!orderBy.IsEmpty() && !OrderKeysResolve(orderBy)) return Fail(-1);

    clsUser* user = GetArchive() ? GetArchive()->GetCurrentUser() : nullptr;
    clsString condition = where;
    const clsTableInfo& tableInfo = table->GetTableInfo();
    if (tableInfo.RowFilterOn && !tableInfo.RowFilter.IsEmpty()) {
        clsString filter;
        // A filter that cannot be computed selects nothing rather than everything.
        if (!user || user->Solve(tableInfo.RowFilter, filter, true, true) != 0) {
            SetCurrentRow(-1);
            return 0;
        }
        if (!filter.IsEmpty()) condition = condition.IsEmpty() ? filter : filter + " and " + condition;
    }
    if (linked) return SelectLinked(*table, condition, orderBy);

    SqlCondition compiled;
    const bool conditional = !condition.IsEmpty();
    if (conditional && !compiled.Compile(condition, *table)) return Fail(-1);
    // Formulas are evaluated for every row in turn, so their rows are never skipped or pushed past.
    SqlCondition pushed;
    const bool pushing = pushdown && !compiled.HasFormulas() && !pushdown->where.IsEmpty() &&
                         pushed.Compile(pushdown->where, *table, pushdown->prefix) && !pushed.HasFormulas();
    if (pushdown) pushdown->applied = pushing;
    const bool stopAtFirst = (mode & kFirstOnly) && conditional && orderBy.IsEmpty();
    // Ordering never changes how many rows there are, but a failing sort fails the statement.
    const bool countOnly = (mode & kCount) && !(mode & kDelete) && orderBy.IsEmpty();
    // A key that must equal a constant reads only the rows holding it.
    std::vector<int> slots;
    bool keyed = false;
    if (!(mode & kDelete) && !compiled.HasFormulas()) {
        int column = -1, value = 0;
        const std::vector<int>* found = nullptr;
        if (compiled.KeyEquality(*table, column, value)) found = table->FindKeySlots(column, value);
        if (!found && pushing && pushed.KeyEquality(*table, column, value)) found = table->FindKeySlots(column, value);
        if (found) {
            slots = *found;
            keyed = true;
        }
    }
    int counted = 0;
    const int kept = countOnly && !conditional && !pushing ? table->CountLiveRows() : -1;
    if (kept >= 0) {
        SetCurrentRow(-1);
        counted_ = kept;
        return kept;
    }
    // Without a condition every row may be taken: the list is sized for them at once.
    if (!(mode & kDelete) && !countOnly && !stopAtFirst && !conditional && !pushing)
        ReserveRows(GetRowCount() + table->GetRowCount());
    const std::shared_ptr<clsRowSet*> alive = table->GetLiveToken();
    {
        RowBinding binding(user, table, compiled.HasFormulas());
        for (int k = 0; *alive && k < (keyed ? static_cast<int>(slots.size()) : table->GetRowCount()); ++k) {
            const int i = keyed ? slots[static_cast<size_t>(k)] : k;
            clsRow* row = table->GetRow(i);
            if (!row || row->IsDeleted() || row->IsMarked()) continue;
            binding.MoveTo(i);
            if (conditional && !compiled.Matches(*row, user)) continue;
            if (pushing && !pushed.Matches(*row, user)) continue;
            // A formula of the condition may have changed the table.
            if (compiled.HasFormulas() && (!*alive || !(row = table->GetRow(i)))) continue;
            if (mode & kDelete) {
                table->DeleteRow(i);
                continue;
            }
            if (countOnly) {
                ++counted;
                if (stopAtFirst) break;
                continue;
            }
            if (AddReference(row) < 0) quilbase::ThrowRuntimeError("clsPCollection: not enough memory");
            if (stopAtFirst) break;
        }
    }
    if (mode & kDelete) {
        // Kept until the archive is read again, the rows deleted time after time would stay in
        // every scan. Those that no file written or read holds need no deleted-row record.
        clsArchivio* archive = GetArchive();
        if (*alive && archive && archive->RunsAlone()) table->DropDeletedRows(archive->GetFileIdLimit());
        SetCurrentRow(-1);
        return 0;
    }
    if (countOnly) {
        SetCurrentRow(-1);
        counted_ = counted;
        return counted;
    }
    if (pushing) {
        pushdown->anyRow = GetRowCount() > 0;
        for (int i = 0; !pushdown->anyRow && i < table->GetRowCount(); ++i) {
            const clsRow* row = table->GetRow(i);
            pushdown->anyRow = row && !row->IsDeleted() && !row->IsMarked() && (!conditional || compiled.Matches(*row, user));
        }
    }
    if (GetRowCount() > 0) {
        // Nothing holds the rows just made: they may keep their memory order.
        if (!SortInPlace(orderBy)) return Fail(-1);
        SetCurrentRow(0);
    } else {
        SetCurrentRow(-1);
    }
    // The cursor's linked fields are rebuilt here from the table's definitions once linked
    // fields exist.
    return GetRowCount();
}

int clsSqlRowSet::SelectJoin(const clsString& from, const clsString& columns, const clsString& where,
                             const clsString& orderBy, const clsString& having, int mode)
{
    std::vector<clsString> words;
    int pos = 0;
    do {
        const clsString word = clsString::NextToken(from, ' ', pos, false, true, '\'');
        if (!word.IsEmpty()) words.push_back(word);
    } while (pos >= 0);
    if (words.empty()) return Fail(-1);

    clsRowSet* first = GetArchive() ? GetArchive()->FindRowSet(words[0]) : nullptr;
    if (!first) return Fail(-1);
    // Outer and inner joins keep a first-table row's values in each of its joined rows, so a where
    // clause on those values alone selects the same rows before joining as after; a right join
    // or a second reading of the first table could make them differ.
    Pushdown pushdown{where, words[0] + "."};
    const clsString list = Trimmed(columns);
    bool push = !where.IsEmpty() && list.Length() == 1 && list[0] == '*';
    for (size_t i = 1; push && i < words.size(); ++i) push = !IsWord(words[i], "right") && !IsWord(words[i], words[0].c_str());
    const int found = SelectTable(first, columns, having, clsString(), mode & ~kFirstOnly, push ? &pushdown : nullptr);
    if (found < 0) return found;
    GetTableInfo().SetFieldPrefix(words[0] + ".", true);

    const bool anyRow = pushdown.applied ? pushdown.anyRow : found > 0;
    for (size_t i = 1; anyRow && i < words.size();) {
        const clsString& type = words[i++];
        if (!IsWord(type, "left") && !IsWord(type, "right") && !IsWord(type, "inner")) continue;
        if (i < words.size() && IsWord(words[i], "join")) ++i;
        if (i + 1 >= words.size() || !IsWord(words[i + 1], "on")) return Fail(-3);
        const clsString table = words[i];
        i += 2;
        std::vector<clsString> keys;
        while (i < words.size() && words[i].IndexOf('=', 0) > 0) keys.push_back(words[i++]);
        clsString keyText;
        for (const clsString& key : keys) keyText.AppendSeparated(key, " ");
        if (keys.empty() || Join(type, table, keyText, columns) < 0) return Fail(-1);
    }

    GetTableInfo().OrderBy = orderBy;
    const bool strict = (mode & kStrict) != 0;
    if (!where.IsEmpty() && !FilterByCondition(where) && strict) return Fail(-1);
    if (!orderBy.IsEmpty()) {
        if (OrderKeysResolve(orderBy)) Sort(orderBy);
        else if (strict) return Fail(-1);
    }
    SetCurrentRow(GetRowCount() > 0 ? 0 : -1);
    return GetRowCount();
}

int clsSqlRowSet::Join(const clsString& type, const clsString& table, const clsString& keys,
                       const clsString& columns)
{
    std::vector<int> leftColumns;
    std::vector<clsString> rightNames;
    clsString leftOrder, rightOrder;
    const clsString rightPrefix = table + ".";
    int pos = 0;
    do {
        const clsString pair = clsString::NextToken(keys, ' ', pos, false, true, '\'');
        if (pair.IsEmpty()) continue;
        const int equal = pair.IndexOf('=', 0);
        const clsString leftName = pair.Left(equal);
        const clsString rightName = pair.Mid(equal + 1);
        const int column = GetFieldIndex(leftName);
        if (equal <= 0 || rightName.IsEmpty() || column < 0) return -1;
        leftColumns.push_back(column);
        rightNames.push_back(rightName);
        leftOrder.AppendSeparated(leftName, ",");
        rightOrder.AppendSeparated(WithoutPrefix(rightName, rightPrefix), ",");
    } while (pos >= 0);
    if (leftColumns.empty() || !Sort(leftOrder)) return -1;

    clsSqlRowSet right(GetArchive());
    const clsString select =
        "select " + WithoutPrefix(Trimmed(columns), rightPrefix) + " from " + table + " order by " + rightOrder;
    if (right.Select(select, 0) < 0) return -1;
    right.GetTableInfo().SetFieldPrefix(rightPrefix, true);
    std::vector<int> rightColumns;
    for (const clsString& name : rightNames) {
        const int column = right.GetFieldIndex(name);
        if (column < 0) return -1;
        rightColumns.push_back(column);
    }

    std::vector<const clsRow*> lefts, rights;
    for (int i = 0; i < GetRowCount(); ++i)
        if (const clsRow* row = GetRow(i)) lefts.push_back(row);
    for (int i = 0; i < right.GetRowCount(); ++i)
        if (const clsRow* row = right.GetRow(i)) rights.push_back(row);

    const int leftCount = GetFieldCount();
    const int rightCount = right.GetFieldCount();
    const clsString leftTypes = GetFieldTypes();
    const clsString rightTypes = right.GetFieldTypes();
    std::vector<std::unique_ptr<clsRowData>> made;
    auto copyInto = [](clsRowData& row, const clsRow* from, int count, const clsString& types) {
        for (int c = 0; c < count; ++c) {
            const char letter = types[c] == ftFormula ? static_cast<char>(ftText) : types[c];
            clsField* copy = nullptr;
            if (from) from->WithField(c, [&copy](const clsField* field) { copy = field ? field->Clone() : nullptr; });
            if (!copy) copy = NewFieldForLetter(letter);
            if (!copy || row.AddField(copy) < 0) {
                delete copy;
                quilbase::ThrowRuntimeError("clsPCollection: not enough memory");
            }
        }
    };
    auto emit = [&](const clsRow* l, const clsRow* r) {
        auto row = std::make_unique<clsRowData>(this, false);
        copyInto(*row, l, leftCount, leftTypes);
        copyInto(*row, r, rightCount, rightTypes);
        made.push_back(std::move(row));
    };
    // Three-way order of a row of one side against a row of the other on the key pairs.
    auto compare = [&](const clsRow* a, const std::vector<int>& aColumns, const clsRow* b,
                       const std::vector<int>& bColumns) {
        for (size_t k = 0; k < aColumns.size(); ++k) {
            const int c = a->CompareField(aColumns[k], b, bColumns[k]);
            if (c != 0) return c;
        }
        return 0;
    };
    // Walks the outer side in key order; each outer row is paired with the run of inner rows of
    // equal key, which is read again for the next outer row of the same key.
    const bool rightOuter = IsWord(type, "right");
    const std::vector<const clsRow*>& outer = rightOuter ? rights : lefts;
    const std::vector<const clsRow*>& inner = rightOuter ? lefts : rights;
    const std::vector<int>& outerColumns = rightOuter ? rightColumns : leftColumns;
    const std::vector<int>& innerColumns = rightOuter ? leftColumns : rightColumns;
    const bool keepAlone = !IsWord(type, "inner");
    size_t start = 0;
    for (const clsRow* o : outer) {
        while (start < inner.size() && compare(o, outerColumns, inner[start], innerColumns) > 0) ++start;
        bool paired = false;
        for (size_t k = start; k < inner.size() && compare(o, outerColumns, inner[k], innerColumns) == 0; ++k) {
            rightOuter ? emit(inner[k], o) : emit(o, inner[k]);
            paired = true;
        }
        if (!paired && keepAlone) rightOuter ? emit(nullptr, o) : emit(o, nullptr);
    }

    // The joined rows hold copies: the cursor no longer shows a table.
    clsTableInfo& info = GetTableInfo();
    for (int c = 0; c < rightCount; ++c) {
        const clsString name = right.GetFieldName(c);
        info.Fields.Put(name, name, false, false);
        info.Types.AppendChar(right.GetFieldType(c));
        GetElementIndexes().PutValue(leftCount + c, right.GetElementIndexes().ValueAt(c));
    }
    ClearRows();
    GetColumnMap().Clear();
    SetSourceTable(nullptr);
    for (auto& row : made)
        if (AppendRow(row.release()) < 0) quilbase::ThrowRuntimeError("clsPCollection: not enough memory");
    return 0;
}

int clsSqlRowSet::JoinTable(int joinType, const clsString& fields, const clsString& cursorField,
                            const clsString& tableField, const clsString& table)
{
    static const char* const kTypes[] = {"inner", "left", "right"};
    if (joinType < 0 || joinType > 2 || cursorField.IsEmpty() || tableField.IsEmpty()) return -1;
    try {
        return Join(kTypes[joinType], table, cursorField + "=" + tableField, fields.IsEmpty() ? clsString("*") : fields);
    } catch (const std::exception&) {
        return -1;
    }
}

bool clsSqlRowSet::FilterByCondition(const clsString& where)
{
    SqlCondition compiled;
    if (!compiled.Compile(where, *this)) return false;
    clsUser* user = GetArchive() ? GetArchive()->GetCurrentUser() : nullptr;
    {
        RowBinding binding(user, this, compiled.HasFormulas());
        for (int i = 0; i < GetRowCount(); ++i) {
            const clsRow* row = GetRow(i);
            if (!row) continue;
            binding.MoveTo(i);
            if (!compiled.Matches(*row, user)) RemoveRow(i);
        }
    }
    CompactRows();
    return true;
}

int clsSqlRowSet::ExecuteDelete(const clsString& sql)
{
    if (!sql.Compare("delete from ", quilbase::scStartsWith)) return Fail(-1);
    return Select("select * from " + sql.Mid(12), kDelete | kStrict);
}

int clsSqlRowSet::ExecuteInsert(const clsString& sql)
{
    Fail(0);
    if (!sql.Compare("insert into ", quilbase::scStartsWith)) return -1;
    const int open = FindKeyword(sql, "(", 12);
    const int close = open < 0 ? -1 : FindKeyword(sql, ")", open + 1);
    const int values = close < 0 ? -1 : FindKeyword(sql, "values(", close + 1);
    if (values < 0) return -1;
    int end = FindKeyword(sql, ")", values + 7);
    if (end < 0) end = sql.Length();
    clsRowSet* table = GetArchive() ? GetArchive()->FindRowSet(Trimmed(sql.SubString(12, open - 12))) : nullptr;
    if (!table || !table->GetTableInfo().OdbcLink.IsEmpty()) return -1;

    std::vector<clsString> fields = SplitList(sql.SubString(open + 1, close - open - 1));
    if (fields.size() == 1 && fields[0].IsEmpty()) {
        fields.clear();
        for (int c = 0; c < table->GetFieldCount(); ++c) fields.push_back(table->GetFieldName(c));
    }
    std::vector<clsString> texts = SplitList(sql.SubString(values + 7, end - values - 7));
    const size_t count = std::min(fields.size(), texts.size());
    int id = 0;
    for (size_t i = 0; i < count; ++i) {
        clsString& text = texts[i];
        if (text.CompareNoCase("NULL") == 0) text.Clear();
        else text.Unquote(true, 0);
        if (fields[i].CompareNoCase("DummyROWID") != 0) continue;
        const int64_t value = text.ToInt64(0);
        if (value > 0 && value <= INT32_MAX) id = static_cast<int>(value);
    }
    // Row ids identify rows across archives: a second row under the same id is refused.
    if (id != 0 && table->FindRowByIdObj(id) >= 0) return -1;
    // So is a text no file carries, before any row is made.
    for (size_t i = 0; i < count; ++i)
        if (texts[i].Length() > quilbase::kMaxStringLength) return -1;

    const int row = table->NewDataRow(false);
    if (row < 0) return -1;
    for (size_t i = 0; i < count; ++i) {
        if (fields[i].CompareNoCase("DummyROWID") == 0) {
            clsRow* made = table->GetRow(row);
            if (id != 0 && made && made->GetRowData()) made->GetRowData()->SetId(id);
            continue;
        }
        const int column = table->GetFieldIndex(fields[i]);
        if (column >= 0) table->SetTextFieldByColumn(column, texts[i], row, -1);
    }
    return 1;
}

bool clsSqlRowSet::AllLiteral(const std::vector<Assignment>& assignments) const
{
    // Every evaluation is logged at this level: each row must still evaluate its own.
    if (GetArchive() && (GetArchive()->GetDebugLogLevel() & 2)) return false;
    for (const Assignment& a : assignments) {
        bool digit = false;
        for (int i = 0; i < a.formula.Length(); ++i) {
            const char c = a.formula[i];
            if (c >= '0' && c <= '9') digit = true;
            else if (!std::strchr(".+-*/() ", c) || c == 0) return false;
        }
        if (!digit) return false;
    }
    return true;
}

int clsSqlRowSet::UpdateWithConstants(Constants& constants, int selected)
{
    // The values are computed once, when there is a row to take them.
    constants.TakeColumns(*this);
    for (int row = 0; row < GetRowCount(); ++row) {
        if (!GetRow(row)) continue;
        constants.SetRow(*this, row);
        if (constants.Failed()) return Fail(-1);
    }
    return selected;
}

int clsSqlRowSet::ExecuteUpdate(const clsString& sql)
{
    const Clauses clauses = Cut(sql, {"update ", "set "}, false);
    if (!clauses.ok || clauses.head[0].IsEmpty()) return Fail(-1);
    clsString select = "select * from " + clauses.head[0];
    if (clauses.hasWhere) select += " where " + clauses.where;
    if (clauses.hasOrderBy) select += " order by " + clauses.orderBy;

    const int selected = Select(select, kStrict);
    if (selected < 0) return selected;

    std::vector<Assignment> assignments;
    for (const clsString& item : SplitList(clauses.head[1])) {
        const int equal = FindKeyword(item, "=", 0);
        if (equal <= 0) return Fail(-1);
        const clsString name = Trimmed(item.Left(equal));
        if (name.IsEmpty()) return Fail(-1);
        assignments.push_back({name, item.Mid(equal + 1)});
    }
    clsUser* user = GetArchive() ? GetArchive()->GetCurrentUser() : nullptr;
    if (!user) return Fail(-1);

    if (AllLiteral(assignments)) {
        Constants constants(assignments, *user);
        return UpdateWithConstants(constants, selected);
    }

    // Every assignment of every row is computed before any row changes, so that one that fails
    // leaves the table as it was. The rows' results go one after the other into texts, each
    // ending where ends says: a million rows make no million strings.
    std::vector<int> rows;
    std::string texts;
    std::vector<size_t> ends;
    // Room a number's text mostly fits: growing a buffer of millions of bytes copies it all.
    constexpr size_t kTypicalText = 16;
    rows.reserve(static_cast<size_t>(GetRowCount()));
    ends.reserve(static_cast<size_t>(GetRowCount()) * assignments.size());
    texts.reserve(ends.capacity() * kTypicalText);
    {
        VariableScope scope(user);
        const clsString noPrefix;
        std::vector<RepeatedVariable> results;
        for (const Assignment& a : assignments) results.emplace_back(a.name);
        clsString value;
        RowArithmetic arithmetic;
        const bool compiled = assignments.size() == 1 && WorkedAsTheParserWould(GetArchive(), *user, assignments[0].name) &&
                              arithmetic.Compile(assignments[0].formula, *this);
        bool worked = compiled;
        if (compiled) {
            clsOperando number;
            for (int row = 0; worked && row < GetRowCount(); ++row) {
                if (!GetRow(row)) continue;
                double computed = 0;
                const RowArithmetic::Outcome outcome = arithmetic.Evaluate(*this, row, computed);
                if (outcome == RowArithmetic::kFailed) return Fail(-1);
                if (outcome == RowArithmetic::kUnworkable) {
                    // Nothing is set yet: the parser starts over on every row.
                    worked = false;
                    texts.clear();
                    ends.clear();
                    rows.clear();
                    break;
                }
                number.SetDouble(computed);
                number.ToText(value);
                // Read back through the parser, which gives a result its substitution; without
                // any, the name reads as the text just set.
                results[0].Set(*user, value);
                if (user->HasSubstitutions() && user->Solve(assignments[0].name, value, true, true) != 0) return Fail(-1);
                texts.append(value.Buffer(), static_cast<size_t>(value.Length()));
                ends.push_back(texts.size());
                rows.push_back(row);
            }
        }
        for (int row = 0; !worked && row < GetRowCount(); ++row) {
            if (!GetRow(row)) continue;
            AddRowVariables(noPrefix, row);
            for (size_t i = 0; i < assignments.size(); ++i) {
                // A text no file carries fails the statement before any row changes.
                if (user->Solve(assignments[i].formula, value, true, true) != 0 ||
                    value.Length() > quilbase::kMaxStringLength)
                    return Fail(-1);
                results[i].Set(*user, value);
                texts.append(value.Buffer(), static_cast<size_t>(value.Length()));
                ends.push_back(texts.size());
            }
            rows.push_back(row);
        }
    }
    // Setting values changes no name: each assignment's column is the same for every row.
    std::vector<int> columns;
    for (const Assignment& a : assignments) columns.push_back(GetFieldIndex(a.name));
    const size_t n = assignments.size();
    clsString value;
    size_t begin = 0;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t i = 0; i < n; ++i) {
            const size_t end = ends[r * n + i];
            value.Assign(static_cast<int>(end - begin), texts.data() + begin, 0);
            begin = end;
            SetTextFieldByColumn(columns[i], value, rows[r], -1);
        }
    return selected;
}

int clsSqlRowSet::Requery(const clsString& select, const clsString& where)
{
    if ((select.FirstChar() | 0x20) != 's') return Fail(-1);
    const clsString text = Normalize(select);
    const Clauses clauses = Cut(text, {"select "}, false);
    clsString condition = where;
    for (int i = 0; i < GetMasterSources().Count(); ++i) {
        const clsMaster* master = GetMasterSources().Get(i);
        if (!master) continue;
        clsRowSet* cursor = GetArchive() ? GetArchive()->GetRowSet(master->MasterCursor) : nullptr;
        clsString value;
        value.SetInt(cursor ? cursor->GetIntFieldByName(master->MasterField, -3, -1) : 0);
        if (!condition.IsEmpty()) condition += " and ";
        condition += master->DetailField + "=" + value;
    }
    clsString query = text;
    if (clauses.ok) {
        query = "select " + clauses.head[0];
        if (!condition.IsEmpty()) query += " where " + condition;
        if (clauses.hasOrderBy) query += " order by " + clauses.orderBy;
    }
    SetQueryWhere(condition);
    SetCurrentRow(-1);
    callerText_.Clear();
    try {
        return Select(Normalize(query), 0);
    } catch (const std::exception&) {
        return Fail(-1);
    }
}

int clsSqlRowSet::Rerun()
{
    const clsString text = GetQuery();
    if ((text.FirstChar() | 0x20) != 's') return Fail(-1);
    SetCurrentRow(-1);
    try {
        return Select(text, 0);
    } catch (const std::exception&) {
        return Fail(-1);
    }
}

clsString clsSqlRowSet::SqlSplitClauses(const clsString& text, quilbase::clsStrings& clauses)
{
    clauses.Clear(true);
    const clsString compact = text.Compacted(false);
    const Clauses cut = Cut(compact, {"select ", "from "}, true);
    if (cut.ok) {
        clauses.Put("select ", cut.head[0], false, false);
        clauses.Put("from ", cut.head[1], false, false);
    }
    if (cut.hasWhere) clauses.Put("where ", cut.where, false, false);
    if (cut.hasOrderBy) clauses.Put("order by ", cut.orderBy, false, false);
    if (!cut.having.IsEmpty()) clauses.Put("having ", cut.having, false, false);
    return compact;
}

clsString clsSqlRowSet::SqlJoinClauses(const quilbase::clsStrings& clauses)
{
    clsString text;
    for (const char* keyword : {"select ", "from ", "where ", "order by ", "having "}) {
        const clsString clause = clauses.Value(keyword);
        if (clause.IsEmpty()) continue;
        text += keyword;
        text += clause;
        text += " ";
    }
    return Trimmed(text);
}

} // namespace ortanis
