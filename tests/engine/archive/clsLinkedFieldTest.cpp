// Linked fields (table and code-list forms), master sources and row variables of cursors.
#include "SqlFixture.h"

#include "clsLinkedField.h"
#include "clsMaster.h"
#include "clsOperando.h"

namespace sqltest {
namespace {

using ortanis::clsLinkedField;
using ortanis::clsMaster;
using quilbase::clsStrings;

// The text before "=" is the field; then come table.key, an optional condition after "?" and the
// shown field after ":". A "|" right after "=" makes the rest a code list and leaves table, key
// and shown field empty. In the first case the "=" inside the condition splits nothing, and the
// #idCondominio# marker is kept as written.
TEST(LinkedFieldParse, DefinitionsGiveTheirParts)
{
    struct Case {
        const char* definition;
        const char* field;
        const char* table;
        const char* key;
        const char* condition;
        const char* shown;
        const char* enumeration;
    };
    const Case cases[] = {
        {"idCoefficiente=Coefficienti.idCoefficiente?idCondominio=#idCondominio#:Nome", "idCoefficiente",
         "Coefficienti", "idCoefficiente", "idCondominio=#idCondominio#", "Nome", ""},
        {"idCondominio=Condomini.idCondominio:Nome", "idCondominio", "Condomini", "idCondominio", "", "Nome", ""},
        {"Protection=|'0':'locked'|'1':'unlocked'", "Protection", "", "", "", "", "'0':'locked'|'1':'unlocked'"},
        {"x=", "x", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        clsLinkedField f(nullptr, c.definition);
        EXPECT_EQ(S(f.GetFieldName()), c.field) << c.definition;
        EXPECT_EQ(S(f.GetTable()), c.table) << c.definition;
        EXPECT_EQ(S(f.GetKeyField()), c.key) << c.definition;
        EXPECT_EQ(S(f.GetCondition()), c.condition) << c.definition;
        EXPECT_EQ(S(f.GetShownField()), c.shown) << c.definition;
        EXPECT_EQ(S(f.GetEnumeration()), c.enumeration) << c.definition;
    }
    // Without an archive a table form stays empty and unloaded; nothing raises.
    clsLinkedField empty(nullptr, "x=");
    EXPECT_EQ(S(empty.GetValue("1")), "");
    EXPECT_FALSE(empty.IsLoaded());
}

TEST(LinkedFieldParse, CodeListAnswersBothWays)
{
    // Code 1 occurs twice: looking up the code gives the first text, unlocked, while the text
    // "again" still leads back to 1 through the second pair. Texts match regardless of case, and
    // an unknown code or text gives an empty string.
    clsLinkedField f(nullptr, "Protection=|'0':'locked'|'1':'unlocked'|'2':'hidden'|noquotes|'1':'again'");
    struct Case {
        bool byKey;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {true, "1", "unlocked"}, {true, "3", ""},      {false, "HIDDEN", "2"},
        {false, "again", "1"},   {false, "none", ""},  {true, "0", "locked"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(c.byKey ? f.GetValue(c.in) : f.GetKey(c.in)), c.out) << c.in;
    // Every item is a pair, repeated codes and an item without quotes included.
    EXPECT_EQ(f.GetCache().Count(), 5);
    // A reload rebuilds the cache; adding to it would have made ten pairs of the five.
    EXPECT_EQ(f.Reload(-2), 5);
}

TEST(LinkedFieldParse, ValuesEnterSqlAsLiteralsOrCheckedNumbers)
{
    struct Case {
        const char* value;
        const char* literal;
    };
    // A text goes into SQL bare when it reads as one whole number: an optional minus, digits, at
    // most one point. Anything else is quoted with its inner quotes doubled, so 1.2.3, a lone
    // minus and the empty text become literals too.
    const Case cases[] = {
        {"4", "4"},           {"-12.5", "-12.5"},      {"D'Angelo", "'D''Angelo'"},
        {"", "''"},           {"1 or 1=1", "'1 or 1=1'"}, {"x' or 'a'='a", "'x'' or ''a''=''a'"},
        {"1.2.3", "'1.2.3'"}, {"-", "'-'"},
    };
    for (const Case& c : cases) EXPECT_EQ(S(clsLinkedField::SqlLiteral(c.value)), c.literal) << c.value;
}

class LinkedFixture : public SqlFixture {
protected:
    void SetUp() override
    {
        SqlFixture::SetUp();
        // The quote in the name runs through the lookups, conditions and variables below. Id is
        // left empty for the table to number, and the tests rely on it becoming 6.
        Add(persone, {"", "D'Angelo", "7", "4"}); // Id 6
        contratti = Make(Table("Contratti", "Id,idPersona,Cognome,Tipo", "LLTT", 0));
        contratti->SetLinkedFields("idPersona=Persone.Id:Nome");
        Add(contratti, {"", "6", "D'Angelo", "1"});
        Add(contratti, {"", "1", "Rossi", "2"});
        Add(contratti, {"", "6", "D'Angelo", "2"});
    }

    // Gives the cursor's handle, 0 or more on success; the caller closes it with SqlClose.
    int Open(const char* sql) { return archive.SqlQuery(sql, clsArchivio::omQuery, clsString()); }

    clsRowSet* contratti = nullptr;
};

TEST_F(LinkedFixture, CursorShowsTheLinkedTablesText)
{
    const int h = Open("select * from Contratti");
    ASSERT_GE(h, 0);
    EXPECT_EQ(S(archive.SqlGetLinkedFieldValue(h, "idPersona", "6")), "D'Angelo");
    EXPECT_EQ(S(archive.SqlGetLinkedFieldValue(h, "IDPERSONA", "1")), "Rossi");
    EXPECT_EQ(S(archive.SqlGetLinkedFieldKey(h, "idPersona", "d'angelo")), "6");
    EXPECT_EQ(S(archive.SqlGetLinkedFieldKey(h, "idPersona", "Nessuno")), "");
    EXPECT_EQ(S(archive.SqlGetLinkedFieldValue(h, "Tipo", "1")), "");
    // The list is ordered by the shown text.
    clsStrings list;
    // The lookups above have loaded the cache, so the list holds all six persons, even those
    // without a contract.
    EXPECT_EQ(archive.SqlGetLinkedFieldValues(h, "idPersona", list), 6);
    EXPECT_EQ(S(list.ValueAt(0)), "Bianchi");
    EXPECT_EQ(S(list.ValueAt(1)), "D'Angelo");
    EXPECT_EQ(S(list.KeyAt(1)), "6");
    // Unknown handles answer neutrally.
    EXPECT_EQ(S(archive.SqlGetLinkedFieldValue(99, "idPersona", "6")), "");
    EXPECT_EQ(archive.SqlReloadLinkedField(99, "idPersona", 0), 0);
    archive.SqlClose(h);
}

TEST_F(LinkedFixture, ReloadForARowQuotesItsValues)
{
    // Each condition takes a value from the cursor's own row. The definitions must be set before
    // Open, because a cursor takes them over at its select.
    contratti->SetLinkedFields("idPersona=Persone.Id?Nome=#Cognome#:Nome,Tipo=Persone.Id?Soglia=#Tipo#:Nome");
    const int h = Open("select * from Contratti");
    ASSERT_GE(h, 0);
    clsRowSet* cursor = archive.GetRowSet(h);
    clsLinkedField* linked = cursor->GetLinkedField("idPersona");
    ASSERT_NE(linked, nullptr);
    // Row -2 supplies no value: the marker becomes "=0", which turns Nome=#Cognome# into Nome==0.
    // Row 0 puts in its own Cognome as a quoted literal.
    EXPECT_EQ(S(linked->BuildQuery(-2)), "select Id,Nome from Persone where Nome==0 order by Nome");
    EXPECT_EQ(S(linked->BuildQuery(0)), "select Id,Nome from Persone where Nome='D''Angelo' order by Nome");
    EXPECT_EQ(archive.SqlReloadLinkedField(h, "idPersona", 0), 1);
    EXPECT_EQ(S(archive.SqlGetLinkedFieldValue(h, "idPersona", "6")), "D'Angelo");
    // Row 1 holds Rossi. The count is again 1 and not 2, since the D'Angelo entry is dropped
    // before the cache is filled.
    EXPECT_EQ(archive.SqlReloadLinkedField(h, "idPersona", 1), 1);
    EXPECT_EQ(S(archive.SqlGetLinkedFieldKey(h, "idPersona", "Rossi")), "1");
    // A value that tries to widen the query stays one literal.
    cursor->SetTextFieldByName("Cognome", "x' or 'a'='a", 1, 0);
    // With the inner quotes doubled, Nome is compared with the whole text, and no person has that
    // name, so nothing is loaded.
    EXPECT_EQ(archive.SqlReloadLinkedField(h, "idPersona", 1), 0);
    // A number is used as a number: Soglia=4 for the row whose Tipo is 4.
    cursor->SetTextFieldByName("Tipo", "4", 0, 0);
    EXPECT_EQ(S(cursor->GetLinkedField("Tipo")->BuildQuery(0)),
              "select Id,Nome from Persone where Soglia=4 order by Nome");
    EXPECT_EQ(archive.SqlReloadLinkedField(h, "Tipo", 0), 2);
    archive.SqlClose(h);
}

TEST_F(LinkedFixture, MergedDefinitionsStayWithTheCursor)
{
    const int h = Open("select * from Contratti");
    ASSERT_GE(h, 0);
    EXPECT_EQ(archive.SqlMergeLinkedFields(h, "Tipo=|'1':'Affitto'|'2':'Vendita',idPersona=|'6':'altro'"), 0);
    clsStrings list;
    // The cache is filled on first use only.
    EXPECT_EQ(archive.SqlGetLinkedFieldValues(h, "Tipo", list), 0);
    EXPECT_EQ(S(archive.SqlGetLinkedFieldValue(h, "Tipo", "2")), "Vendita");
    EXPECT_EQ(archive.SqlGetLinkedFieldValues(h, "Tipo", list), 2);
    EXPECT_EQ(S(list.KeyAt(0)), "1");
    EXPECT_EQ(S(list.ValueAt(0)), "Affitto");
    // The table's definition comes first and wins.
    EXPECT_EQ(S(archive.SqlGetLinkedFieldValue(h, "idPersona", "6")), "D'Angelo");
    // The cursor's own definitions are not the table's.
    EXPECT_EQ(S(archive.SqlGetLinkedFields(h)), "idPersona=Persone.Id:Nome");
    // The result is not the number of entries: it is 0 while the list holds one. The two Tipo
    // pairs from before are gone, so the call empties the list first.
    EXPECT_EQ(archive.SqlGetLinkedFields(h, list), 0);
    EXPECT_EQ(list.Count(), 1);
    // Table definitions reach a cursor at its next select.
    archive.SetLinkedFields("Contratti", "Tipo=|'1':'Uno'");
    EXPECT_EQ(S(archive.GetLinkedFields("Contratti")), "Tipo=|'1':'Uno'");
    EXPECT_EQ(S(archive.SqlGetLinkedFieldValue(h, "Tipo", "1")), "Affitto");
    archive.SqlClose(h);
    const int again = Open("select * from Contratti");
    EXPECT_EQ(S(archive.SqlGetLinkedFieldValue(again, "Tipo", "1")), "Uno");
    EXPECT_EQ(S(archive.SqlGetLinkedFieldValue(again, "idPersona", "6")), "");
    archive.SqlClose(again);
}

TEST_F(LinkedFixture, DetailFollowsTheMasterRow)
{
    const int master = Open("select * from Persone order by Id");
    const int detail = Open("select * from Contratti");
    ASSERT_GE(master, 0);
    ASSERT_GE(detail, 0);
    ASSERT_TRUE(archive.SqlAddMasterSource(detail, clsMaster(master, "Id", "idPersona")));
    EXPECT_FALSE(archive.SqlAddMasterSource(99, clsMaster(master, "Id", "idPersona")));
    archive.SqlLast(master); // D'Angelo, Id 6

    // The key is read from the master's current row at each reload: on Id 6 the condition finds
    // two of the three contracts, and after SqlFirst, on Id 1, it finds one. Ordering the master
    // by Id fixes which row is first and last.
    EXPECT_EQ(archive.SqlReloadFromMasterSources(detail, "select * from Contratti", ""), 2);
    EXPECT_EQ(S(archive.SqlGetQueryWhere(detail)), "idPersona=6");
    archive.SqlFirst(master); // Rossi, Id 1
    EXPECT_EQ(archive.SqlReloadFromMasterSources(detail, "select * from Contratti", ""), 1);

    // New rows take the master's key.
    int row = archive.SqlNewDataRow(detail, false);
    EXPECT_EQ(archive.SqlGetIntFieldByNameRow(detail, row, "idPersona", 0), 1);
    // With the master cursor closed the key reads 0.
    archive.SqlClose(master);
    row = archive.SqlNewDataRow(detail, false);
    EXPECT_EQ(archive.SqlGetIntFieldByNameRow(detail, row, "idPersona", 0), 0);
    // Cleared sources leave new rows alone.
    archive.SqlClearMasterSources(detail);
    // With no source left no condition is added, so the select returns the three contracts of
    // SetUp plus the two rows added above.
    EXPECT_EQ(archive.SqlReloadFromMasterSources(detail, "select * from Contratti", ""), 5);
    archive.SqlClose(detail);
}

TEST_F(LinkedFixture, AddVariablesPublishesTheCurrentRow)
{
    const int h = Open("select * from Persone order by Id");
    ASSERT_GE(h, 0);
    // The variables are taken from the current row, so the cursor must be moved before they are
    // published.
    archive.SqlLast(h);
    // The result counts the four fields of Persone; $ROW_INDEX is published beside them,
    // uncounted, and starts at 0, hence 5 for the sixth row.
    EXPECT_EQ(archive.SqlAddVariables(h, "P"), 4);
    EXPECT_EQ(archive.SqlAddVariables(99, "P"), -1);
    ortanis::clsUser* user = archive.GetCurrentUser();
    EXPECT_EQ(S(user->SolveText("P.Nome", false, true)), "D'Angelo");
    EXPECT_EQ(S(user->SolveText("P.Valore*2", false, true)), "14");
    EXPECT_EQ(S(user->SolveText("P.$ROW_INDEX", false, true)), "5");
    archive.SqlClose(h);
}

} // namespace
} // namespace sqltest
