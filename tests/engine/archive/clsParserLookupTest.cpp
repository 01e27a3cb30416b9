// The table lookup functions of the formula language against a real archive: each formula is
// checked for its result and for leaving no cursor open.
#include "SqlFixture.h"

#include "clsParser.h"

using namespace sqltest;
using ortanis::clsParser;

namespace {

class ParserLookup : public SqlFixture {
protected:
    void SetUp() override
    {
        SqlFixture::SetUp();
        // Lookup table: value by X, and by X and Y.
        clsRowSet* tab = Make(Table("Tab", "X,Y,Valore", "LLT"));
        // X=3 occurs with two values of Y, X=5 has an empty value, and 4, 6 and 7 are missing. The
        // exact and nearest lookups depend on these gaps and repeats.
        Add(tab, {"1", "1", "10"});
        Add(tab, {"3", "1", "30"});
        Add(tab, {"3", "5", "35"});
        Add(tab, {"5", "1", ""});
        Add(tab, {"8", "1", "80"});
        clsRowSet* scala = Make(Table("Scala", "X,Valore", "LF"));
        Add(scala, {"10", "100"});
        Add(scala, {"20", "150"});
        Add(scala, {"30", "150"});
        Add(scala, {"40", "200.5"});
        Make(Table("Vuota", "X,Valore", "LF"));
        // The last argument names Codice and Anno, the same two fields, in the same order, that
        // FGETF and FGETV put into their conditions.
        clsRowSet* codici = Make(clsTableInfo(nullptr, "Codici", "Codice,Anno,Nome", "TLT", nullptr, nullptr,
                                              clsString(), 0, nullptr, 1, -1, 0, 0, nullptr, clsString(), 0,
                                              nullptr, nullptr, "Codice, Anno"));
        Add(codici, {"A", "2020", "Alfa"});
        Add(codici, {"A", "2021", "Alfa nuova"});
        Add(codici, {"D'Angelo", "2021", "Dante"});
        clsRowSet* nomi = Make(Table("Nomi", "X,Valore", "TT"));
        Add(nomi, {"Bianchi", "b"});
        Add(nomi, {"D'Angelo", "d"});
        // The tables are row sets too, so the count is taken once they exist. A test that makes
        // more tables must take it again, or Eval would report them as open cursors.
        baseline = archive.GetRowSetCount();
    }

    struct Case {
        const char* formula;
        const char* result;
    };

    // Gives the result text, or "#code message" when Compute does not return 0, so one table of
    // cases covers both outcomes. Row sets are counted while the parser still exists and before
    // either return: Compute itself must have closed its cursors, on failure as well.
    std::string Eval(const std::string& formula)
    {
        clsParser parser(&archive);
        clsString result;
        const int r = parser.Compute(formula.c_str(), result);
        EXPECT_EQ(archive.GetRowSetCount(), baseline) << "cursor left open by " << formula;
        if (r == 0) return S(result);
        clsString message;
        parser.GetError(message);
        return "#" + std::to_string(r) + " " + S(message);
    }

    template <size_t N>
    void Check(const Case (&cases)[N])
    {
        for (const Case& c : cases) EXPECT_EQ(Eval(c.formula), c.result) << c.formula;
    }

    int baseline = 0;
};

} // namespace

TEST_F(ParserLookup, KeyColumnFunctionsFindExactAndNearestRows)
{
    // FT needs an exact row, FMIN takes the nearest at or below the keys, FMAX the nearest at or
    // above. FMIN('Tab', 3, 4) limits both columns, so row 3,5 is out and 3,1 gives 30;
    // FMAX('Tab', 2, 2) passes over 3,1 and gives 35. An empty value in a found row is a result, a
    // missing row is error 14. A "?" after the table name returns the query text instead of
    // running it.
    const Case cases[] = {
        {"FT('Tab', 1)", "10"},
        {"FT('Tab', 3, 5)", "35"},
        {"FT('Tab', 5)", ""}, // the row is there, its value empty
        {"FT('Tab', 4)", "#14 Error in Function: FT('Tab', 4)"},
        {"FT('Tab?', 1)", "select @0,X from Tab where X='1'"},
        {"FT('Tab?', 1, 2)", "select @0,X,Y from Tab where X='1' and Y='2'"},
        {"FT('Tab?', 'D''Angelo')", "select @0,X from Tab where X='D''Angelo'"},
        {"FT('', 1)", "#14 Error in Function: FT('', 1)"},
        {"FT('Tab')", "#14 Error in Function: FT('Tab')"},
        {"FT('Nessuna', 1)", "#14 Error in Function: FT('Nessuna', 1)"},
        {"FT('Tab', 1/0)", "#14 Error in Function: FT('Tab', 1/0)"},
        {"FMIN('Tab', 4)", "30"},
        {"FMIN('Tab', 3, 4)", "30"},
        {"FMIN('Tab', 0)", "#14 Error in Function: FMIN('Tab', 0)"},
        {"FMAX('Tab', 6)", "80"},
        {"FMAX('Tab', 2, 2)", "35"},
        {"FMAX('Tab', 9)", "#14 Error in Function: FMAX('Tab', 9)"},
        {"FMIN('Tab?', 4, 2)", "select @0,X,Y from Tab where X<='4' and Y<='2' order by X desc,Y desc"},
        {"FTY('Tab?', 2, 1)", "select @0[2],X from Tab where X='1'"},
        {"FTY('Tab?', 'x]', 1)", "select @0[0],X from Tab where X='1'"}, // the index enters as a number
        {"FTY('Tab', 1)", "#14 Error in Function: FTY('Tab', 1)"},
        {"FT('Tab', 1) & '!'", "10!"},
        {"FT('Nomi', 'D''Angelo')", "d"},
        {"FMIN('Nomi', 'D''Angelo zz')", "d"},
        {"FMAX('Nomi', 'C')", "d"},
        {"FT('Nomi', 'x'' or X<>''')", "#14 Error in Function: FT('Nomi', 'x'' or X<>''')"},
    };
    Check(cases);
}

TEST_F(ParserLookup, RangedListKeepsRowsWhoseKeyLiesInARange)
{
    // Ranges of a code (the FT_FIELD column): X..Y spans of keys.
    clsRowSet* fasce = Make(Table("Fasce", "Codice,X,Y", "TLL"));
    // Code A has two separate ranges, and a key needs to lie in just one of them. The range 12 to
    // 12 of D'Angelo lets a single key through.
    Add(fasce, {"A", "20", "26"});
    Add(fasce, {"A", "1", "5"});
    Add(fasce, {"B", "0", "100"});
    Add(fasce, {"D'Angelo", "12", "12"});
    clsRowSet* conti = Make(Table("Conti", "Nome,Chiave", "TT"));
    Add(conti, {"a", "3"});
    Add(conti, {"b", ""});
    Add(conti, {"c", "9"});
    Add(conti, {"d", "26"});
    baseline = archive.GetRowSetCount();
    // The last three arguments are the key field, the range table and the code. For A, Soglia 4,
    // 25 and 1 fall in 1..5 or 20..26 and stay, while Rosi's 12 drops out; both ends count, as key
    // 26 shows. The key field is added to the select but not to the output. If the ranges remove
    // every row the result is empty, whereas a condition that selects no row is error 14.
    const Case cases[] = {
        {"FLIST('Persone', 'Nome', 'Valore>0', ';', 'Soglia', 'Fasce', 'A')", "Rossi;Verdi;rossini"},
        {"FLIST('Persone', 'Nome,Soglia', 'Valore>0', '/', 'Soglia', 'Fasce', 'A')", "Rossi/4/Verdi/25/rossini/1"},
        {"FLIST('Persone', 'Nome', 'Valore>0', ';', 'Soglia', 'Fasce', 'B')", "Rossi;Rosi;Bianchi;Verdi;rossini"},
        {"FLIST('Persone', 'Nome', 'Valore>0', ';', 'Soglia', 'Fasce', 'D''Angelo')", "Rosi"},
        {"FLIST('Persone', 'Nome', 'Valore>0', ';', 'Soglia', 'Fasce', 'Z')", ""},          // no range: every row out
        {"FLIST('Persone', 'Nome', 'Valore>0', ';', 'Soglia', 'Nessuna', 'A')",             // refused: no range test
         "Rossi;Rosi;Bianchi;Verdi;rossini"},
        {"FLIST('Conti', 'Nome', 'Nome>''''', ',', 'Chiave', 'Fasce', 'A')", "a,b,d"},      // an empty key stays in
        {"FLIST('Persone', 'Nome', 'Valore=7', ';', 'Soglia', 'Fasce', 'A')",
         "#14 Error in Function: FLIST('Persone', 'Nome', 'Valore=7', ';', 'Soglia', 'Fasce', 'A')"},
        {"FLIST('Persone', 'Nome', 'Valore>0', ';', 'Soglia', 'Fasce')",
         "#14 Error in Function: FLIST('Persone', 'Nome', 'Valore>0', ';', 'Soglia', 'Fasce')"},
        {"FLIST('Persone?', 'Nome', 'Valore=7', ';', 'Soglia', 'Fasce', 'A')",
         "select Nome,Soglia from Persone where Valore=7"},
    };
    for (const Case& c : cases) {
        clsParser parser(&archive);
        // FT_FIELD names the column of Fasce that holds the code. It is set on the parser, so this
        // loop makes its own parser for each case instead of going through Eval.
        parser.SetOption("FT_FIELD", "Codice");
        clsString result;
        const int r = parser.Compute(c.formula, result);
        std::string got = S(result);
        if (r != 0) {
            clsString message;
            parser.GetError(message);
            got = "#" + std::to_string(r) + " " + S(message);
        }
        EXPECT_EQ(got, c.result) << c.formula;
        EXPECT_EQ(archive.GetRowSetCount(), baseline) << "cursor left open by " << c.formula;
    }
}

TEST_F(ParserLookup, InterpolatesAndCountsRows)
{
    // Between two rows the value is taken on the straight line: for 33, 150 + 50.5 * 3 / 10 =
    // 165.15, cut to 165. Outside the table the nearest end's value holds, and an empty table
    // gives 0. FRCOUNT answers 0 when no row matches, where the lookup functions raise an error.
    const Case cases[] = {
        {"FINTER('Scala', 20)", "150"},
        {"FINTER('Scala', 40)", "200.5"}, // a row's own value is not truncated
        {"FINTER('Scala', 15)", "125"},
        {"FINTER('Scala', 33)", "165"}, // 165.15 truncated
        {"FINTER('Scala', 25)", "150"}, // equal values on both sides
        {"FINTER('Scala', 5)", "100"},
        {"FINTER('Scala', 50)", "200.5"},
        {"FINTER('Vuota', 5)", "0"},
        {"FINTER('Nessuna', 5)", "#15 Error in FINTER: FINTER('Nessuna', 5)"},
        {"FINTER('Scala')", "#8 Too many or missing parameters: FINTER('Scala')"},
        {"FRCOUNT('Tab', '')", "5"},
        {"FRCOUNT('Tab', 'X=3')", "2"},
        {"FRCOUNT('Vuota', '')", "0"},
        {"FRCOUNT('Tab', 'X=99')", "0"},
        {"FRCOUNT('Nessuna', '')", "#8 Too many or missing parameters: FRCOUNT('Nessuna', '')"},
        {"FRCOUNT('Tab')", "#8 Too many or missing parameters: FRCOUNT('Tab')"},
    };
    Check(cases);
}

TEST_F(ParserLookup, GetFunctionsBuildTheirConditions)
{
    // FGET accepts a whole select and gives the first column of its first row; other statements
    // are refused. FGETX joins each piece to the value after it; "_" marks where the value goes
    // instead, and '_<=Y' without a value of its own reuses the last one, so 5 gives 5<=Y. FGETF
    // expects the operator inside each argument, which is why a bare 'A' fails. FGETV takes plain
    // values, quotes them and reads the field after the keys, Nome; a third value is one too many.
    const Case cases[] = {
        {"FGET('select Nome from Persone where Soglia>20')", "Bianchi"},
        {"FGET('select*from Persone where Soglia>20')", "3"},
        {"FT()", "#14 Error in Function: FT()"},
        {"FGET('delete from Persone')", "#14 Error in Function: FGET('delete from Persone')"},
        {"FGET('update Persone set Nome=''x''')", "#14 Error in Function: FGET('update Persone set Nome=''x''')"},
        {"FGET('Persone', 'Nome', 'Valore=40')", "Verdi"},
        {"FGET('Persone?', 'Nome', 'Valore=40', 0, 'Soglia')", "select Nome,Soglia from Persone where Valore=40"},
        {"FGET('Persone', 'Nome')", "#14 Error in Function: FGET('Persone', 'Nome')"},
        {"FGET('Persone', 'Nome', 'Valore=41')", "#14 Error in Function: FGET('Persone', 'Nome', 'Valore=41')"},
        {"FGETX('Persone', 'Nome', 'Valore>', 10, 'Soglia<', 20)", "Rosi"},
        {"FGETX('Tab?', 'Valore', 'X<=', 5, '_<=Y')", "select Valore from Tab where X<=5 and 5<=Y"},
        {"FGETX('Tab', 'Valore', 'X<=', 3, '_<=Y')", "35"},
        {"FGETF('Codici', 'Nome', '''A''', 2021)", "#14 Error in Function: FGETF('Codici', 'Nome', '''A''', 2021)"},
        {"FGETF('Codici', 'Nome', '=''A''', '=2021')", "Alfa nuova"},
        {"FGETF('Codici?', 'Nome', '=''A''', '=2021')", "select Nome from Codici where Codice='A' and Anno=2021"},
        {"FGETF('Codici?', 'Nome', '=''A''')", "select Nome from Codici where Codice='A'"},
        {"FGETV('Codici', 'A', 2020)", "Alfa"},
        {"FGETV('Codici', 'D''Angelo', 2021)", "Dante"},
        {"FGETV('Codici?', 'D''Angelo', 2021)", "select Nome from Codici where Codice='D''Angelo' and Anno='2021'"},
        {"FGETV('Codici', 'A', 2020, 'Alfa')", "#14 Error in Function: FGETV('Codici', 'A', 2020, 'Alfa')"},
        {"FGETV('Nessuna', 'A')", "#14 Error in Function: FGETV('Nessuna', 'A')"},
        {"FGETX('Persone', 'Nome')", "#14 Error in Function: FGETX('Persone', 'Nome')"},
    };
    Check(cases);
}

TEST_F(ParserLookup, ListJoinsEveryValueOfEveryRow)
{
    // One separator stands between fields and between rows alike, so two fields of three rows give
    // six items in a flat list. No matching row, an unknown field and a missing separator are each
    // error 14.
    const Case cases[] = {
        {"FLIST('Persone', 'Nome,Soglia', 'Valore<=20', ';')", "Rossi;4;Rosi;12;rossini;1"},
        {"FLIST('Persone', 'Nome,Nessuno', 'Valore=100', ';')",
         "#14 Error in Function: FLIST('Persone', 'Nome,Nessuno', 'Valore=100', ';')"},
        {"FLIST('Persone', 'Valore', 'Soglia>20', '+')", "100+40"},
        {"FLIST('Persone', 'Nome', 'Valore=7', ';')", "#14 Error in Function: FLIST('Persone', 'Nome', 'Valore=7', ';')"},
        {"FLIST('Persone?', 'Nome', 'Valore=7', ';')", "select Nome from Persone where Valore=7"},
        {"FLIST('Persone', 'Nome', 'Valore=7')", "#14 Error in Function: FLIST('Persone', 'Nome', 'Valore=7')"},
    };
    Check(cases);
}
