// A new archive holds the application's fifteen tables exactly as stored archives carry them,
// at release 37, with the 50 cadastral categories.
#include "AppTestSupport.h"
#include "clsMibo.h"

#include <gtest/gtest.h>

using namespace apptest;

namespace {

// One table's definition as the archive should report it. The texts are compared character by
// character, so the order of names and the commas count too.
struct ExpectedTable {
    const char* name;
    const char* fields;
    // One letter per entry of fields, in the same order: in Coefficienti's LLLTL the T belongs to
    // the fourth field, Nome. A field added to one text needs its letter at the same place in the
    // other.
    const char* types;
    const char* key;
    const char* order;
    // Comma-separated links of the form field=Table.key:shown field. A part after the question
    // mark narrows the rows offered, with #idCondominio# standing for the row's own value, and a
    // list between bars gives fixed values with their labels. It is empty for a table that links
    // to nothing.
    const char* linked;
};

// This has to be a macro for a literal, not a constant: the compiler joins it to the quoted text
// that follows it in the entries below.
#define BY_CONDO "idCondominio=Condomini.idCondominio:Nome"

// The entries stand in the order of creation, which the first test checks as well. Accented
// letters are written as single code page bytes, such as \xE0, so the comparison does not depend
// on the encoding of this source.
const ExpectedTable kExpected[] = {
    {"Coefficienti", "idCoefficiente,idCondominio,Ambito,Nome,Ordine", "LLLTL", "idCoefficiente", "Ordine,Ambito,Nome",
     BY_CONDO ",Ambito=|'0':'Sup. Porzione'|'1':'Sup. Unit\xE0'|'2':'Vol. Porzione'|'3':'Vol. Unit\xE0'|'4':'Sup.Rad. "
              "Porzione'|'5':'Sup.Rad. Unit\xE0'|'6':'Pot.Term. Porzione'|'7':'Pot.Term. Unit\xE0'"},
    {"ValoriCoefficienti", "idValoreCoefficiente,idCoefficiente,Nome,Valore,Ordine", "LLTFL", "idValore",
     "Ordine,Nome", "idCoefficiente=Coefficienti.idCoefficiente:Nome"},
    {"Ragguaglio",
     "idRagguaglio,idCondominio,idCoefficiente,idValoreCoefficiente,idPorzione,idUnita,Formula,Valore,Ordine",
     "LLLLLLTFL", "idRagguaglio", "Ordine,idRagguaglio",
     BY_CONDO ",idPersona=Persone.idPersona:Nominativo,idCoefficiente=Coefficienti.idCoefficiente?idCondominio=#"
              "idCondominio#:Nome,idValoreCoefficiente=ValoriCoefficienti.idValoreCoefficiente?idCoefficiente=#"
              "idCoefficiente#:Nome,idUnita=Unita.idUnita:Interno,idPorzione=Porzioni.idPorzione:Nome"},
    {"Condomini",
     "idCondominio,Nome,Indirizzo,Indirizzo2,CAP,Comune,Provincia,Telefono,Fax,EMail,CF,Note,IBAN,SupVirt,VolVirt,"
     "RadVirt,TrmVirt,Ordine",
     "LTTTTTTTTTTTTFFFFL", "idCondominio", "Ordine,Nome", ""},
    {"Persone",
     "idPersona,idCondominio,Nominativo,Indirizzo,Indirizzo2,CAP,Comune,Provincia,Telefono,Cellulare,Fax,EMail,CF,"
     "Note,IBAN,Ordine,TipoPagamento",
     "LLTTTTTTTTTTTTTLL", "idPersona", "Ordine,Nominativo", BY_CONDO},
    {"Categorie", "idCategoria,Categoria,Descrizione,Informazioni,Ordine", "LTTTL", "idCategoria", "Ordine,Categoria",
     ""},
    {"Unita",
     "idUnita,idCondominio,Interno,Piano,Foglio,Mappale,Subalterno,idCategoria,idPersona,SupCalc,VolCalc,SupRagg,"
     "VolRagg,RadRagg,TrmRagg,SupVirt,VolVirt,RadVirt,TrmVirt,Note,Ordine",
     "LLTTTTTLLFFFFFFFFFFTL", "idUnita", "Ordine,Interno",
     BY_CONDO ",idPersona=Persone.idPersona?idCondominio=#idCondominio#:Nominativo,"
              "idCategoria=Categorie.idCategoria:Categoria"},
    {"Porzioni",
     "idPorzione,idCondominio,idUnita,Nome,SupForm,RadForm,TrmForm,FinForm,AltForm,SupCalc,VolCalc,RadCalc,TrmCalc,"
     "FinCalc,AltCalc,SupRagg,VolRagg,RadRagg,TrmRagg,K,Ordine",
     "LLLTTTTTTFFFFFFFFFFFL", "idPorzione", "Ordine", BY_CONDO ",idUnita=Unita.idUnita:Interno"},
    {"Gruppi", "idGruppo,idBase,idCondominio,Nome,Icona,SupVirt,VolVirt,RadVirt,TrmVirt,Ordine", "LLLTLFFFFL",
     "idGruppo", "Ordine,Nome,idGruppo", BY_CONDO ",idBase=Gruppi.idGruppo?idCondominio=#idCondominio#:Nome"},
    {"UnitaGruppo", "idUnitaGruppo,idGruppo,idUnita,idCondominio,Ordine", "LLLLL", "idUnitaGruppo",
     "idGruppo,Ordine,idUnitaGruppo",
     BY_CONDO ",idUnita=Unita.idUnita?idCondominio=#idCondominio#:Interno,"
              "idGruppo=Gruppi.idGruppo?idCondominio=#idCondominio#:Nome"},
    {"Tabelle",
     "idTabella,idCondominio,idGruppo,Nome,Formula,Codice,Decimali,TotMillesimi,bForza1000,bRapporta1000,Ordine",
     "LLLTTTLFLLL", "idTabella", "Ordine,Nome", BY_CONDO ",idGruppo=Gruppi.idGruppo?idCondominio=#idCondominio#:Nome"},
    {"Millesimi", "idMillesimo,idCondominio,idUnita,idTabella,Millesimi,MillesimiCalc,Ordine", "LLLLFFL",
     "idMillesimo", "Ordine,idUnita",
     BY_CONDO ",idUnita=Unita.idUnita?idCondominio=#idCondominio#:Interno,"
              "idTabella=Tabelle.idTabella?idCondominio=#idCondominio#:Nome"},
    {"Parametri", "idParametro,idCondominio,Codice,SommaParametro,Ordine", "LLTFL", "idParametro", "Ordine,Codice",
     BY_CONDO},
    {"ParametriUnita", "idParametroUnita,idUnita,idCondominio,idParametro,Valore,Ordine", "LLLLFL", "idParametro",
     "Ordine,idParametroUnita",
     BY_CONDO ",idUnita=Unita.idUnita?idCondominio=#idCondominio#:Interno,"
              "idParametro=Parametri.idParametro?idCondominio=#idCondominio#:Codice"},
    {"Documenti", "idDocumento,idCondominio,Nome,Testo,Creato,Modificato,Ordine", "LLTTDDL", "idDocumento",
     "Ordine,Nome", BY_CONDO},
};

// Builds a new archive for each test and reads it back from disk. The call log is not cleared
// after the set-up, because the first test looks in it for the tables NewArchive created.
class NewArchive : public ScratchHome {
protected:
    void SetUp() override
    {
        program.SetArchiveComponent(&archive);
        path = dir.File("nuovo.dat");
        program.NewArchive(path);
        // What was saved is what counts: open the file again.
        program.OpenArchive(archive.GetArchive());
        ASSERT_TRUE(archive.GetConnected());
    }

    clsMibo program;
    RecordingArchive archive;
    clsString path;
};

TEST_F(NewArchive, HoldsTheFifteenTablesExactlyAsDeclared)
{
    EXPECT_EQ(S(archive.GetArchive()), S(path));
    EXPECT_EQ(archive.GetUserRelease(), 37);
    std::vector<std::string> created;
    // rfind with position 0 matches only at the start of the call, and substr(7) drops the seven
    // characters of "create ", so "create Unita" yields "Unita". Other recorded calls are skipped.
    for (const std::string& call : archive.calls)
        if (call.rfind("create ", 0) == 0) created.push_back(call.substr(7));
    std::vector<std::string> names;
    for (const ExpectedTable& table : kExpected) names.push_back(table.name);
    // Comparing whole lists makes a missing, extra, repeated or misplaced table fail, which the
    // loop below could not notice for an extra one.
    EXPECT_EQ(created, names);

    for (const ExpectedTable& table : kExpected) {
        SCOPED_TRACE(table.name);
        ortanis::clsTableInfo info;
        ASSERT_TRUE(archive.GetTableInfo(table.name, info));
        EXPECT_EQ(S(info.GetFieldsText()), table.fields);
        EXPECT_EQ(S(info.Types), table.types);
        EXPECT_EQ(S(info.KeyFields), table.key);
        EXPECT_EQ(S(info.OrderBy), table.order);
        // The links are asked of the archive by table name, while the other properties come from
        // the table info.
        EXPECT_EQ(S(archive.GetLinkedFields(table.name)), table.linked);
        EXPECT_EQ(info.Folder, 2);
        // Column 0 is the numbered key in each table; ANewRowTakesTheNextKeyOfItsTable reads the
        // new key from that column.
        EXPECT_EQ(info.AutoIncIndex, 0);
        EXPECT_FALSE(info.UserTable);
    }
}

TEST_F(NewArchive, SeedsTheFiftyCategoriesInOrderWithTheirCodePageBytes)
{
    const int cursor = archive.SqlQuery("select * from Categorie", "");
    // This is fatal because the loop below reads rows 0 to 49 without checking again.
    ASSERT_EQ(archive.SqlGetRowCount(cursor), 50);
    // The order is that of the categories, not of the text: A/10 comes after A/9, where sorting as
    // text would put it after A/1. Each code's index is its row, and idCategoria is one more, so
    // A/1 has key 1 and F/5 has key 50.
    const char* codes[] = {"A/1", "A/2", "A/3", "A/4", "A/5", "A/6", "A/7", "A/8", "A/9", "A/10", "A/11", "B/1", "B/2",
                           "B/3", "B/4", "B/5", "B/6", "B/7", "B/8", "C/1", "C/2", "C/3", "C/4", "C/5", "C/6", "C/7",
                           "D/1", "D/2", "D/3", "D/4", "D/5", "D/6", "D/7", "D/8", "D/9", "D/10", "E/1", "E/2", "E/3",
                           "E/4", "E/5", "E/6", "E/7", "E/8", "E/9", "F/1", "F/2", "F/3", "F/4", "F/5"};
    int withApostrophe = 0;
    for (int row = 0; row < 50; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(archive.SqlGetIntFieldByNameRow(cursor, row, "idCategoria", -1), row + 1);
        EXPECT_EQ(S(archive.SqlGetTextFieldByNameRow(cursor, row, "Categoria", -1)), codes[row]);
        const std::string information = S(archive.SqlGetTextFieldByNameRow(cursor, row, "Informazioni", -1));
        // The long texts are not repeated here. The bounds, in bytes and inclusive, catch one that
        // is empty, cut short or overgrown.
        EXPECT_GE(information.size(), 23u);
        EXPECT_LE(information.size(), 217u);
        // Byte 0x92 is the curly apostrophe in Windows-1252. A text converted to UTF-8 or given a
        // plain apostrophe would not be counted. The count is of rows, however many apostrophes
        // each holds.
        if (S(archive.SqlGetTextFieldByNameRow(cursor, row, "Descrizione", -1)).find('\x92') != std::string::npos)
            ++withApostrophe;
    }
    EXPECT_EQ(withApostrophe, 5);
    // Row 17 is B/7. The literal is split after \x92 because the next letter, e, is a hexadecimal
    // digit and would otherwise be read as part of the escape.
    EXPECT_EQ(S(archive.SqlGetTextFieldByNameRow(cursor, 17, "Descrizione", -1)),
              "Cappelle ed oratori non destinati all\x92"
              "esercizio pubblico del culto.");
    EXPECT_EQ(S(archive.SqlGetTextFieldByNameRow(cursor, 46, "Descrizione", -1)), "Unit\xE0 collabenti.");
    archive.SqlClose(cursor);
}

TEST_F(NewArchive, ANewRowTakesTheNextKeyOfItsTable)
{
    for (const ExpectedTable& table : kExpected) {
        SCOPED_TRACE(table.name);
        const int cursor = archive.SqlQuery(clsString("select * from ") + table.name, "");
        // Count before adding the row. The keys of a new archive run from 1 without gaps, so the
        // next key is the count plus one: 1 in an empty table, 51 in Categorie with its 50 rows.
        const int before = archive.SqlGetRowCount(cursor);
        ASSERT_GE(archive.SqlNewDataRow(cursor, false), 0);
        EXPECT_EQ(archive.SqlGetIntFieldByColumn(cursor, 0, -1), before + 1);
        archive.SqlClose(cursor);
    }
}

TEST_F(NewArchive, GridColumnsStartWideEnoughForCaptionsNamesAndFormulas)
{
    struct Case {
        const char* table;
        const char* field;
        int width;
    };
    // Widths are compared exactly. The cases cover plain numbers, texts, keys shown as text and
    // formulas, and a caption that needs more than the 130 of a text column.
    const Case cases[] = {
        {"Unita", "SupCalc", 84},                     // the caption " Sup Calc", no text to read
        {"Unita", "Ordine", 80},
        {"Condomini", "Nome", 130},                   // a text
        {"Unita", "idPersona", 130},                  // a key shown as the owner's name
        {"Coefficienti", "Ambito", 130},              // a key shown from its list
        {"Ragguaglio", "idValoreCoefficiente", 172},  // the caption " Valore Coefficiente"
        {"Tabelle", "Formula", 200},
        {"Porzioni", "SupForm", 200},
    };
    for (const Case& c : cases) {
        const int cursor = archive.SqlQuery(clsString("select * from ") + c.table, "");
        ortanis::clsTableInfo info;
        ASSERT_TRUE(archive.GetTableInfo(c.table, info));
        // The width is asked by column number. The field's index in the table serves as that
        // number because select * returns the fields in table order.
        EXPECT_EQ(archive.SqlGetColWidth(cursor, info.GetFieldIndex(c.field)), c.width) << c.table << "." << c.field;
        archive.SqlClose(cursor);
    }
}

// No fixture here, since SetArchiveComponent must not have been called. Each call has to return
// without using a component, and UpgradeArchive reports 0, unlike the 1 it gives for a component
// that is set but disconnected.
TEST(NewArchiveWithout, AComponentDoesNothing)
{
    clsMibo program;
    program.NewArchive("/nonexistent/never.dat");
    program.DefineTables();
    EXPECT_EQ(program.UpgradeArchive(), 0);
    program.CleanArchive();
}

} // namespace
