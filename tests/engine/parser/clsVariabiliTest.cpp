/*
 * Checks a variable scope that keeps named values sorted by name and can also expose the fields of
 * a bound row set. Both share one index range: the named values come first, the fields after them,
 * and Find, GetName, GetValue and List all use it. A small fake row set supplies the fields and
 * records which row and element it was asked for, so the tests can see how the scope reads it.
 */
#include "clsVariabili.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ortanis;

namespace {

// A table "T" with the fields Code and Name and one current row.
class TableT : public clsParserRowSet {
public:
    clsString GetName() const override { return "T"; }
    int GetFieldCount() const override { return 2; }
    int GetFieldIndex(const clsString& name) const override
    {
        if (name.CompareNoCase("Code") == 0) return 0;
        if (name.CompareNoCase("Name") == 0) return 1;
        // -1 tells the scope that the row set has no such field, so the search goes on among the
        // named values.
        return -1;
    }
    clsString GetFieldName(int column) const override { return column == 0 ? "Code" : column == 1 ? "Name" : ""; }
    clsString GetTextFieldByColumn(int column, int row, int element) override
    {
        // Kept so that a test can check the arguments of the last read.
        lastRow = row;
        lastElement = element;
        return column == 0 ? "A7" : column == 1 ? "Rossi" : "";
    }
    int lastRow = 0;
    int lastElement = 0;
};

// Builds from the length, so a zero byte inside the text would not cut it short.
std::string Text(const clsString& s) { return std::string(s.c_str(), s.Length()); }

} // namespace

TEST(clsVariabili, NamesIgnoreCaseAndKeepNameOrder)
{
    clsVariabili scope;
    EXPECT_EQ(scope.Set("beta", clsOperando("1")), 0);
    // Set returns the index where the value now stands. Alpha sorts before beta, takes 0 and moves
    // beta to 1, which is why the later BETA returns 1.
    EXPECT_EQ(scope.Set("Alpha", clsOperando(2.0)), 0);
    EXPECT_EQ(scope.Set("gamma", clsOperando("3")), 2);
    EXPECT_EQ(scope.Set("BETA", clsOperando("4")), 1); // replaces, keeps the first spelling
    EXPECT_EQ(scope.Count(), 3);
    EXPECT_EQ(scope.Find("ALPHA"), 0);
    EXPECT_EQ(scope.Find("delta"), -1);
    EXPECT_EQ(Text(scope.GetName(1)), "beta");
    EXPECT_EQ(Text(scope.GetValue(1).ToString()), "4");
    EXPECT_EQ(scope.GetValue(0).kind, clsOperando::kNumber);
    // An index out of range, above or below, gives an empty name or value.
    EXPECT_EQ(Text(scope.GetName(3)), "");
    EXPECT_EQ(Text(scope.GetValue(-1).ToString()), "");

    EXPECT_EQ(Text(scope.List(",", "", true, false)), "Alpha=2,beta=4,gamma=3");
    EXPECT_EQ(Text(scope.List(";", "A", false, false)), "Alpha;beta;gamma");
    // Only gamma contains MM in any letter case; with the last argument true, the same filter
    // leaves nothing out.
    EXPECT_EQ(Text(scope.List(";", "MM", false, false)), "gamma");
    EXPECT_EQ(Text(scope.List(";", "MM", false, true)), "Alpha;beta;gamma");

    scope.Clear();
    EXPECT_EQ(scope.Count(), 0);
}

TEST(clsVariabili, BoundRowSetFieldsComeAfterTheNamedValues)
{
    TableT table;
    clsVariabili scope;
    scope.Set("T.Code", clsOperando("named"));
    scope.Set("x", clsOperando(1.0));
    scope.SetRowSet(&table, 4);
    EXPECT_EQ(Text(scope.GetPrefix()), "T.");
    // Two named values at 0 and 1, then the two fields at 2 and 3.
    EXPECT_EQ(scope.Count(), 4);

    EXPECT_EQ(scope.Find("t.code"), 2); // the field wins over the named value
    EXPECT_EQ(scope.Find("T.Name"), 3);
    EXPECT_EQ(scope.Find("T.Other"), -1);
    EXPECT_EQ(scope.Find("x"), 1);
    // Find needs the prefix for a field, but GetName returns the bare field name.
    EXPECT_EQ(Text(scope.GetName(3)), "Name");
    const clsOperando code = scope.GetValue(2);
    EXPECT_EQ(code.kind, clsOperando::kText);
    EXPECT_EQ(Text(code.ToString()), "A7");
    EXPECT_EQ(table.lastRow, -3); // the current row
    EXPECT_EQ(table.lastElement, -1);
    EXPECT_EQ(Text(scope.List(",", "", true, false)), "T.Code=named,x=1,Code=A7,Name=Rossi");

    // Unbinding removes the fields from the range, so the named T.Code they hid is found again at
    // 0.
    scope.SetRowSet(nullptr, -1);
    EXPECT_EQ(scope.Count(), 2);
    EXPECT_EQ(scope.Find("T.Code"), 0);
    EXPECT_EQ(Text(scope.GetPrefix()), "T."); // kept, unused

    // Bound again so that Clear has a row set to drop; unlike unbinding, it also empties the
    // prefix.
    scope.SetRowSet(&table, 0);
    scope.Clear();
    EXPECT_EQ(scope.Count(), 0);
    EXPECT_EQ(scope.GetRowSet(), nullptr);
    EXPECT_EQ(Text(scope.GetPrefix()), "");
}
