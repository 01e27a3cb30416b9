// Query scripts, the macro and script functions, the table searches FSEARCH and FTSEARCH, and
// SqlJoin, against a real archive: every case also checks that no cursor is left open.
#include "SqlFixture.h"

#include "clsParser.h"
#include "clsStrings.h"
#include "clsWorkBudget.h"

#include <chrono>
#include <thread>

using namespace sqltest;
using ortanis::clsParser;
using quilbase::clsStrings;

namespace {

// Every script and formula here runs as the archive's current user, whose variables and macros
// outlive a single call. Run and Eval both compare the row set count with the one taken at the end
// of SetUp, so a cursor left open fails the call that leaked it.
class Scripts : public SqlFixture {
protected:
    void SetUp() override
    {
        SqlFixture::SetUp();
        clsRowSet* patch = Make(Table("Patch", "Tipo,Testo", "LT"));
        Add(patch, {"0", "A"});
        Add(patch, {"2", "B"});
        clsRowSet* lookup = Make(Table("Cognomi", "X,Valore", "LT"));
        Add(lookup, {"1", "D'Angelo"});
        Add(lookup, {"2", "Rossi"});
        // The count covers tables as well as cursors, so it is taken after the last Make. A test
        // that makes another table must take it again or allow for one more.
        baseline = archive.GetRowSetCount();
    }

    clsParser& User() { return *archive.GetCurrentUser(); }

    // The output lines joined by "|", keyed ones as key=value; then the script's result.
    std::string Run(std::initializer_list<const char*> lines, int* result = nullptr)
    {
        clsStrings script, output;
        for (const char* line : lines) script.AddCopy(line);
        const int r = archive.ExecuteScript(script, output);
        if (result) *result = r;
        EXPECT_EQ(archive.GetRowSetCount(), baseline) << "cursor left open";
        std::string out;
        for (int i = 0; i < output.Count(); ++i) {
            if (i) out += "|";
            const clsString* key = output.GetKey(i);
            // Entries from set on a variable carry the variable's name as key and come out as
            // "n=0"; printed lines have no key and stand alone.
            if (key && !key->IsEmpty()) out += S(*key) + "=";
            out += S(output.ValueAt(i));
        }
        return out;
    }

    std::string Eval(const std::string& formula)
    {
        clsString result;
        const int r = User().Compute(formula.c_str(), result);
        EXPECT_EQ(archive.GetRowSetCount(), baseline) << "cursor left open by " << formula;
        // A failed formula becomes "#" and its code, so "#18" in a case table means that Compute
        // returned 18, while a plain "4" is an ordinary result.
        return r == 0 ? S(result) : "#" + std::to_string(r);
    }

    struct Case {
        const char* formula;
        const char* result;
    };
    template <size_t N>
    void Check(const Case (&cases)[N])
    {
        // Cases run in array order against the same user, so a row may depend on what an earlier
        // row defined or deleted.
        for (const Case& c : cases) EXPECT_EQ(Eval(c.formula), c.result) << c.formula;
    }

    int baseline = 0;
};

// In the last script, next gets row 0 only when n is 2. The cursor goes back to rossini and moves
// on, so Rossi is printed a second time; n is 3 by then and the loop runs out normally.
TEST_F(Scripts, ALoopPrintsEveryRowOfItsQuery)
{
    int result = -1;
    // The leading tab does not keep the print line from running, unlike the leading line feed
    // tried in SetPrintAndPrintlFillTheOutput.
    EXPECT_EQ(Run({"query q as 'select * from Persone'", "loop on q", "\tprint q.Nome", "next q"}, &result),
              "Rossi|Rosi|Bianchi|Verdi|rossini");
    EXPECT_EQ(result, 0);
    // A loop over no rows runs its body once; next then ends it.
    EXPECT_EQ(Run({"query q as 'select * from Persone where Soglia=999'", "loop on q", "print 'body'", "next q",
                   "print 'after'"}),
              "body|after");
    // A second query of a name waits until the first is closed.
    EXPECT_EQ(Run({"query q as 'select * from Persone where Soglia<5'", "query q as 'select * from Persone where Soglia>25'",
                   "loop on q", "print q.Nome", "next q", "close q", "loop on q", "print q.Nome", "next q"}),
              "Rossi|rossini|Bianchi");
    // next with a row number goes back to that row before moving on.
    EXPECT_EQ(Run({"set n = 0", "query q as 'select * from Persone order by Valore'", "loop on q", "print q.Nome",
                   "set n = n+1", "next q IF(n=2, 0, '')"}),
              "n=0|rossini|n=1|Rossi|n=2|Rossi|n=3|Rosi|n=4|Verdi|n=5|Bianchi|n=6");
}

TEST_F(Scripts, SetPrintAndPrintlFillTheOutput)
{
    EXPECT_EQ(Run({"set x = 1+1", "print x*10"}), "x=2|20");
    // The variable set by the script is still there for a formula evaluated after the script has
    // ended.
    EXPECT_EQ(Eval("x"), "2");
    // printl adds its text to the last output line, giving one line "ab"; with no line yet, as in
    // the next check, it starts one.
    EXPECT_EQ(Run({"print 'a'", "printl 'b'"}), "ab");
    EXPECT_EQ(Run({"printl 'b'"}), "b");
    // Unknown keywords, a missing "as" or "on", and lines beginning with a control character
    // are skipped; a failing formula gives its code as the result.
    int result = 0;
    EXPECT_EQ(Run({"\nprint 'skipped'", "query q 'select * from Persone'", "loop q", "next q", "bogus 1",
                   "print nowhere"},
                  &result),
              "");
    // The 4 comes from "print nowhere", the one line here that reaches a formula, and that formula
    // names nothing defined.
    EXPECT_EQ(result, 4);
}

// Verdi's Soglia goes from 25 to 26 before the copy is made, so the copied row, renamed Verdi2,
// holds 26 as well. Setting a field gives an output line without a key, hence "26" and not
// "q.Soglia=26".
TEST_F(Scripts, UpdateCopyAndNewWriteThroughTheWriteCursor)
{
    EXPECT_EQ(Run({"query q as 'select * from Persone where Nome=''Verdi'''", "loop on q", "update q",
                   "set q.Soglia = q.Soglia+1", "copy q", "set q.Nome = q$.Nome&'2'", "new q", "set q.Nome = 'Neri'",
                   "next q"}),
              "26|Verdi2|Neri");
    // The copied and the new row come after the existing ones, in the order in which the script
    // made them.
    EXPECT_EQ(Names(persone), "Rossi,Rosi,Bianchi,Verdi,rossini,Verdi2,Neri");
    EXPECT_EQ(Column("select * from Persone where Nome='Verdi'", "Soglia"), "26");
    EXPECT_EQ(Column("select * from Persone where Nome='Verdi2'", "Soglia"), "26");
}

TEST_F(Scripts, AScriptThatNeverMovesItsCursorStops)
{
    // The script has no next, so its cursor stays on the one row. It must end with peParser, and
    // Run also requires q to be closed although no line closes it.
    int result = 0;
    Run({"query q as 'select Id from Persone where Id=1'", "loop on q", "seek q"}, &result);
    EXPECT_EQ(result, ortanis::peParser);
}

TEST_F(Scripts, ASpentWorkBudgetEndsTheScriptBeforeItsNextLine)
{
    int result = 0;
    {
        const quilbase::clsWorkBudget budget(std::chrono::nanoseconds(1));
        // The sleep outlasts the one nanosecond budget, so it is spent before the first line
        // whatever the speed of the machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(Run({"set x = 1", "print 2"}, &result), "");
        EXPECT_EQ(result, ortanis::peParser);
    }
    // The budget object is gone at the end of the block above, and the same script then runs in
    // full: a spent budget leaves nothing behind in the user or the archive.
    EXPECT_EQ(Run({"set x = 1", "print 2"}, &result), "x=1|2");
    EXPECT_EQ(result, 0);
}

TEST_F(Scripts, FScriptRunsLinesSeparatedByCarriageReturns)
{
    EXPECT_EQ(Eval("FSCRIPT('set a = 5' & CR & 'set b = a*2')"), "0");
    EXPECT_EQ(Eval("b"), "10");
    // After CR LF every later line begins with a line feed and is skipped.
    EXPECT_EQ(Eval("FSCRIPT('set c = 1' & CRLF & 'set d = 2')"), "0");
    EXPECT_EQ(Eval("FVAROK('d')"), "0");
    // FSCRIPT itself succeeds and returns the script's code as its value. Had the failure passed
    // through to Compute, Eval would give "#4".
    EXPECT_EQ(Eval("FSCRIPT('print nowhere')"), "4");
    // With 2 as second argument the call still returns 0, but the script's line has no effect: the
    // next check finds e undefined.
    EXPECT_EQ(Eval("FSCRIPT('set e = 1', 2)"), "0");
    EXPECT_EQ(Eval("FVAROK('e')"), "0");
}

TEST_F(Scripts, MacrosExpandTheirParameters)
{
    // FMACROGET only fills in the parameters, giving 3*3, while FMACRO also evaluates the text,
    // giving 9. Arguments are evaluated before they are filled in: 1+1 becomes 2, so
    // 1+FMACRO('sq', 1+1) is 1+2*2 = 5, where pasting the raw text would give 1+1+1*1+1 = 4. An
    // undefined macro yields its own name.
    const Case cases[] = {
        {"FMACROADD('sq', '#1#*#1#')", "sq"},
        {"FMACRO('sq', 3)", "9"},
        {"FMACROGET('sq', 3)", "3*3"},
        {"FMACROGET('sq')", "#1#*#1#"},
        {"1+FMACRO('sq', 1+1)", "5"},
        {"FMACRO('none', 1)", "none"},
        {"FMACRO()", "#18"},
        {"FMACROADD('q', '^^ab^^')", "q"},
        {"FMACRO('q')", "ab"},
        {"FMACROADD('a', 'FS(\xC2\xB0it\xC2\xB0, #1#)')", "a"},
        {"FMACRO('a', 2)", "it2"},
        {"FMACROADD('', 'x')", ""},
        {"FMACRODEL('missing')", "missing"},
        {"FMACRODEL('sq')", "sq"},
        {"FMACRO('sq', 3)", "sq"},
        {"FMACROCLEAR(1)", "#18"},
        {"FMACROADD('bad', '1+')", "bad"},
        {"FMACRO('bad')&'!'", "!"},
    };
    Check(cases);
    Eval("FMACROCLEAR()");
    // The macro gave "ab" before the clearing; getting its bare name back shows that it is gone.
    EXPECT_EQ(Eval("FMACRO('q')"), "q");
}

TEST_F(Scripts, AMacroThatCallsItselfStopsAtTheDepthLimit)
{
    EXPECT_EQ(Eval("FMACROADD('r', 'FMACRO(^^r^^)')"), "r");
    EXPECT_EQ(Eval("FMACRO('r')"), "");
    // Each level that still runs adds its x after the innermost one fails.
    Eval("FMACROADD('x', 'FMACRO(^^x^^)&^^x^^')");
    const std::string xs = Eval("FMACRO('x')");
    EXPECT_FALSE(xs.empty());
    // Only bounds are checked, not the exact depth: at least one level must finish, and fewer than
    // kMaxLevels may add an x.
    EXPECT_LT(xs.size(), static_cast<size_t>(clsParser::kMaxLevels));
    EXPECT_EQ(xs.find_first_not_of('x'), std::string::npos);
    // The running evaluation is untouched.
    EXPECT_EQ(Eval("2*FLEN(FMACRO('r'))+1"), "1");
}

TEST_F(Scripts, ExecuteEvaluatesLinesAndPatchesTheOutput)
{
    // Results are joined by line feeds. A failing line before the last is dropped, a failing last
    // line fails the whole call, and an empty line in the middle stays. The patch text replaces
    // the results, even failed ones, if the keyword is PATCH in any case and the query works. The
    // expected string is split before B because a hex escape would otherwise take B as another
    // digit.
    const Case cases[] = {
        {"FEXECUTE('1+1' & LF & '2*3')", "2\n6"},
        {"FEXECUTE('1+1' & CRLF & '2*3')", "2\n6"},
        {"FEXECUTE('nope' & LF & '2*3')", "6"},
        {"FEXECUTE('1+1' & LF & 'nope')", "#18"},
        {"FEXECUTE('')", ""},
        {"FEXECUTE()", "#18"},
        {"FEXECUTE('1' & LF & LF & '3' & LF)", "1\n\n3"},
        {"FEXECUTE('1+1', 'patch', 'select * from Patch')", "A\xA6" "B"},
        {"FEXECUTE('nope', 'PATCH', 'select * from Patch')", "A\xA6" "B"},
        {"FEXECUTE('1+1', 'OTHER', 'select * from Patch')", "2"},
        {"FEXECUTE('1+1', 'PATCH')", "2"},
        {"FEXECUTE('1+1', 'PATCH', 'select * from Missing')", "2"},
    };
    Check(cases);
    SqlFixture::Add(archive.FindRowSet("Patch"), {"1", ""});
    // With a row of Tipo 1 and empty Testo in the table, the call that gave the patch text above
    // returns the computed 2 again.
    EXPECT_EQ(Eval("FEXECUTE('1+1', 'PATCH', 'select * from Patch')"), "2");
}

TEST_F(Scripts, SearchFunctionsFindTablesAndValues)
{
    clsRowSet* people = Make(Table("Clienti", "Nome", "T"));
    Add(people, {"D'Angelo"});
    // Clienti was added after SetUp, so the count is taken again; otherwise every Eval below would
    // report an open cursor.
    baseline = archive.GetRowSetCount();
    // The current user's tables, then the main user's: the system tables first.
    const std::string tables = Eval("FSEARCH('TABLES')");
    EXPECT_EQ(tables.rfind("ZSYSOPTIONS,", 0), 0u) << tables;
    // The tail ",Persone,Patch,Cognomi,Clienti" is exactly 30 characters long, so the number must
    // change along with the tables made here or in SetUp.
    EXPECT_EQ(tables.substr(tables.size() - 30), ",Persone,Patch,Cognomi,Clienti") << tables;
    // FTSEARCH names Cognomi alone, although Clienti also holds D'Angelo and Persone also holds
    // Rossi. FSEARCH looks through those tables too.
    const Case cases[] = {
        {"FSEARCH('Folder')", "#Folder#"},
        {"FSEARCH('tables formula', 'Persone.Soglia>25')", "Persone"},
        {"FSEARCH('tables formula', 'Patch.Tipo=2')", "Patch"},
        {"FSEARCH('value', 'Nome', 'd''angelo')", "Clienti"},
        // Values compare equal ignoring case; an empty field name searches every field.
        {"FSEARCH('value', '', 'd''ANGELO')", "Cognomi,Clienti"},
        {"FSEARCH('value', '', 'bianchi')", "Persone"},
        {"FSEARCH('value', 'Nome', 'nobody')", ""},
        {"FTSEARCH('D''Angelo')", "Cognomi"},
        {"FTSEARCH('rossi')", "Cognomi"},
        {"FTSEARCH('nobody')", ""},
        {"FSEARCH()", "#8"},
        {"FSEARCH('table')", "#8"},
        {"FSEARCH('tables formula')", "#8"},
        {"FSEARCH('value', 'Nome')", "#8"},
        {"FSEARCH('bogus')", "#8"},
        {"FTSEARCH()", "#8"},
    };
    Check(cases);
}

TEST_F(Scripts, SqlJoinJoinsATableIntoAnOpenCursor)
{
    clsRowSet* notes = Make(Table("Note", "IdPersona,Testo", "LT"));
    Add(notes, {"2", "seconda"});
    Add(notes, {"4", "quarta"});
    Add(notes, {"4", "quarta bis"});
    const int h = archive.SqlQuery("select * from Persone", clsArchivio::omQuery, clsString());
    ASSERT_GE(h, 0);
    // The prefix turns Nome into Persone.Nome, which is how the join and the reads below address
    // the fields of the first table.
    ASSERT_TRUE(archive.SqlSetPrefix(h, "Persone.", false));
    EXPECT_EQ(archive.SqlJoin("", 1, "*", "Persone.Id", "Note.IdPersona", "Note", h), h);
    std::string rows;
    for (int r = archive.SqlFirst(h); r >= 0; r = archive.SqlNext(h))
        rows += S(archive.SqlGetTextFieldByName(h, "Persone.Nome", -1)) + ":" +
                S(archive.SqlGetTextFieldByName(h, "Note.Testo", -1)) + ";";
    // Join kind 1 keeps persons without a note, with empty text, and repeats a person for each
    // note: Verdi, Id 4, appears twice.
    EXPECT_EQ(rows, "Rossi:;Rosi:seconda;Bianchi:;Verdi:quarta;Verdi:quarta bis;rossini:;");
    // An inner join keeps only the pairs: the rows left without a note read IdPersona 0.
    EXPECT_EQ(archive.SqlJoin("", 0, "*", "Note.IdPersona", "Patch.Tipo", "Patch", h), h);
    // IdPersona now reads 0, 2, 0, 4, 4, 0 down the rows. Patch has Tipo 0 and 2, so the three
    // zeros and the 2 find a partner and the two rows with 4 drop out, leaving four.
    EXPECT_EQ(archive.SqlGetRowCount(h), 4);
    archive.SqlClose(h);
    // The one extra row set is the table Note, made after the baseline; the cursor itself is gone.
    EXPECT_EQ(archive.GetRowSetCount(), baseline + 1);

    // A failed join closes the cursor, also one it opened itself.
    const int other = archive.SqlQuery("select * from Persone", clsArchivio::omQuery, clsString());
    EXPECT_EQ(archive.SqlJoin("", 1, "*", "Persone.Missing", "Note.IdPersona", "Note", other), -1);
    // The handle was opened by the caller, yet the failed join has closed it, so a caller must not
    // go on using it after -1.
    EXPECT_EQ(archive.GetRowSet(other), nullptr);
    EXPECT_EQ(archive.SqlJoin("j", 1, "*", "Persone.Id", "Note.IdPersona", "Note", -1), -1);
    EXPECT_EQ(archive.FindRowSet("j"), nullptr);
    EXPECT_EQ(archive.SqlJoin("", 7, "*", "Persone.Id", "Note.IdPersona", "Note", -1), -1);
    EXPECT_EQ(archive.GetRowSetCount(), baseline + 1);
}

} // namespace
