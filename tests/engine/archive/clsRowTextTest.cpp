// Export of cursor rows as tab-separated lines and their import back.
#include "SqlFixture.h"

#include "TempDir.h"
#include "clsCStrings.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace sqltest {
namespace {

using quilbase::clsCStrings;

class RowTextFixture : public SqlFixture {
protected:
    int Open(const char* sql) { return archive.SqlQuery(sql, clsArchivio::omQuery, clsString()); }

    static std::string Lines(const clsCStrings& list)
    {
        std::string out;
        for (int i = 0; i < list.Count(); ++i) out += S(list.ValueAt(i)) + "|";
        return out;
    }
};

TEST_F(RowTextFixture, ExportWritesHeaderAndLines)
{
    clsRowSet* t = Make(Table("Voci", "Nome,Valore", "TF"));
    Add(t, {"Acqua \"fredda\"", "1.5"});
    Add(t, {"Luce", "2"});
    Add(t, {"Gas", "3"});
    Add(t, {"Temp", "4"});
    t->DeleteRow(2);
    t->GetRow(3)->SetMarked(); // temporary

    struct Case {
        int separator;
        bool header;
        const char* lines;
    };
    const Case cases[] = {
        {0, true, "\"Nome\"\t\"Valore\"|\"Acqua \"\"fredda\"\"\"\t1.5|\"Luce\"\t2|"},
        {1, true, "\"Nome\"\t\"Valore\"|\"Acqua \"\"fredda\"\"\";1.5|\"Luce\";2|"},
        {0, false, "\"Acqua \"\"fredda\"\"\"\t1.5|\"Luce\"\t2|"},
        {7, false, "||"},
    };
    const int h = Open("select * from Voci");
    ASSERT_GE(h, 0);
    for (const Case& c : cases) {
        clsCStrings list;
        EXPECT_TRUE(archive.SqlSaveToList(h, list, false, c.separator, false, nullptr, c.header));
        EXPECT_EQ(Lines(list), c.lines) << c.separator;
    }
    // Only the listed rows, in list order.
    quilbase::clsCInts rows;
    rows.AddValue(1);
    rows.AddValue(0);
    clsCStrings list;
    EXPECT_TRUE(archive.SqlSaveToList(h, list, false, 0, true, &rows, false));
    EXPECT_EQ(Lines(list), "\"Luce\"\t2|\"Acqua \"\"fredda\"\"\"\t1.5|");
    EXPECT_FALSE(archive.SqlSaveToList(99, list, false, 0, false, nullptr, false));
    archive.SqlClose(h);
    // The table itself holds the deleted and the temporary row: neither is written.
    clsCStrings direct;
    EXPECT_TRUE(t->SaveToList(direct, true, 0, false, nullptr, false, "\n"));
    EXPECT_EQ(Lines(direct), "\"Acqua \"\"fredda\"\"\"\t1.5|\"Luce\"\t2|");
}

TEST_F(RowTextFixture, EveryFieldTypeSurvivesTheFileRoundTrip)
{
    const char* names = "Id,Testo,Flag,Importo,Data,Reale,Car,Corto,Singolo,Grande,Numeri";
    clsRowSet* t = Make(Table("Tutti", names, "LTBCDFHISUl", 0));
    Add(t, {"", "Riga uno\r\nriga \"due\"", "1", "12.34", "05/03/2024", "-1.25", "x", "-7", "0.5",
            "18446744073709551615", "42"});
    Add(t, {"", "D'Angelo\tcon tab?", "0", "-0.01", "", "1e10", "", "32000", "-3", "0", "3"});
    Add(t, {"", "cancellata", "1", "1", "", "1", "a", "1", "1", "1", "1"});
    t->DeleteRow(2);
    // Tabs inside a value have no escape in the line format: keep them out of the round trip.
    t->SetTextFieldByColumn(1, "D'Angelo, \"citato\"", 1, 0);

    std::vector<std::vector<std::string>> before;
    for (int r = 0; r < 2; ++r) {
        before.emplace_back();
        for (int c = 0; c < t->GetFieldCount(); ++c) before.back().push_back(S(t->GetTextFieldByColumn(c, r, 0)));
    }
    TempDir dir;
    const clsString file = dir.File("tutti.txt");
    const int h = Open("select * from Tutti");
    ASSERT_GE(h, 0);
    ASSERT_TRUE(archive.SqlSaveToTxt(h, file, false, 0, false, nullptr, true));
    archive.SqlClose(h);
    // The line break of the text is written as a line feed inside its quotes; lines end in CR LF.
    const std::string text = ReadAll(file);
    EXPECT_NE(text.find("\"Riga uno\nriga \"\"due\"\"\""), std::string::npos);
    EXPECT_EQ(text.find("cancellata"), std::string::npos);
    EXPECT_EQ(text.substr(0, 12), "\"Id\"\t\"Testo\"");

    // Back into the emptied table: the same rows, keys included.
    const int back = Open("select * from Tutti");
    ASSERT_TRUE(archive.SqlMergeFromTxt(back, file, false, true, true, false));
    EXPECT_EQ(archive.SqlGetRowCount(back), 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < t->GetFieldCount(); ++c)
            EXPECT_EQ(S(archive.SqlGetTextFieldByColumnRow(back, r, c, 0)), before[r][c]) << r << "," << c;
    EXPECT_TRUE(archive.GetModified());
    archive.SqlClose(back);
}

TEST_F(RowTextFixture, AUtf8FileAndAWindows1252FileImportTheSameText)
{
    struct Case { const char* table; std::string bytes; const char* names; } cases[] = {
        {"Nomi1252", "\"Nome\"\r\n\"Unit\xE0 D'Angelo\"\r\n", "Unit\xE0 D'Angelo"},
        // As a spreadsheet saves it: the mark, LF line ends, and a character the code page lacks.
        {"NomiUtf8", "\xEF\xBB\xBF\"Nome\"\n\"Unit\xC3\xA0 D'Angelo\"\n\"\xE2\x82\xAC \xE3\x81\x82\"\n",
         "Unit\xE0 D'Angelo,\x80 ?"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const clsString file = dir.File(c.table);
        WriteAll(file, c.bytes);
        clsRowSet* t = Make(Table(c.table, "Nome", "T"));
        ASSERT_GT(t->MergeFromTxt(file, false, "\n", true, false, false), 0) << c.table;
        EXPECT_EQ(Names(t, 0), c.names) << c.table;
    }
}

// Every value of every field type the line form can carry comes back equal through export and
// import: each scalar column takes its values row by row, and its array column holds all but the
// first as elements (an element cannot hold a line break nor be an empty last one).
TEST_F(RowTextFixture, EveryCarriedValueOfEveryTypeSurvivesTheRoundTrip)
{
    struct Column {
        const char* name;
        char type;
        std::vector<const char*> values;
    };
    const std::vector<Column> columns = {
        {"Flag", 'B', {"0", "1"}},
        {"Importo", 'C', {"0", "-0.01", "12.34", "-123456789.1234", "922337203685477.5807"}},
        {"Data", 'D', {"", "05/03/2024", "29/02/2024 13:45:10", "01/01/0100", "31/12/9999 23:59:59"}},
        {"Reale", 'F', {"0", "-1.25", "10000000000", "0.0000001", "123456.789012"}},
        {"Car", 'H', {"x", "'", "9"}},
        {"Corto", 'I', {"-32768", "0", "32767"}},
        {"Intero", 'L', {"-2147483648", "1", "2147483647"}},
        {"Singolo", 'S', {"0.5", "-3.25", "1024"}},
        {"Testo", 'T', {"riga uno\r\nriga due", "D'Angelo", "\"citato\"", "", "a;b", "  spazi  ", "\xE8"}},
        {"Grande", 'U', {"0", "1", "18446744073709551615"}},
    };
    std::string names = "Id", types = "L";
    for (const Column& c : columns) {
        names += std::string(",") + c.name + "," + c.name + "Lista";
        types += {c.type, static_cast<char>(c.type + 32)};
    }
    clsRowSet* t = Make(Table("Ogni", names.c_str(), types.c_str(), 0));
    // The cell as text, array elements joined by "|".
    const auto cell = [t](int row, int column) {
        std::string out;
        for (int e = 0; e < std::max(1, t->GetFieldArrayCount(column, row)); ++e)
            out += (e ? "|" : "") + S(t->GetTextFieldByColumn(column, row, e));
        return out;
    };
    for (size_t r = 0; r < 7; ++r) {
        const int row = t->NewDataRow(false);
        for (size_t i = 0; i < columns.size(); ++i) {
            const std::vector<const char*>& values = columns[i].values;
            const int column = 1 + 2 * static_cast<int>(i);
            t->SetTextFieldByColumn(column, values[r % values.size()], row, 0);
            for (size_t e = 1; e < values.size(); ++e)
                t->SetTextFieldByColumn(column + 1, values[e], row, static_cast<int>(e - 1));
        }
    }
    std::vector<std::string> before;
    for (int r = 0; r < t->GetRowCount(); ++r)
        for (int c = 0; c < t->GetFieldCount(); ++c) before.push_back(cell(r, c));

    const int h = Open("select * from Ogni");
    clsCStrings lines;
    ASSERT_TRUE(archive.SqlSaveToList(h, lines, false, 0, false, nullptr, true));
    ASSERT_TRUE(archive.SqlMergeFromList(h, lines, false, true, true, false));
    ASSERT_EQ(t->GetRowCount(), 7);
    for (int r = 0, k = 0; r < t->GetRowCount(); ++r)
        for (int c = 0; c < t->GetFieldCount(); ++c, ++k)
            EXPECT_EQ(cell(r, c), before[k]) << "row " << r << " " << S(t->GetFieldName(c));
    archive.SqlClose(h);
}

// What the line form cannot carry, each changed the way the format makes it: a tab cuts the
// item, a bare line feed comes back as CR LF, a year below 100 is read into 1940-2039, an
// element holding a line break splits, a trailing empty element goes, an empty array comes back
// with one element.
TEST_F(RowTextFixture, ValuesTheLineFormCannotCarryChangeAsTheFormSays)
{
    using quilbase::clsDateTime;
    struct Case {
        const char* types; // of the columns V and W; W starts as "w" when it is a text
        std::function<void(ortanis::clsRow&)> set;
        const char* after; // V's elements joined by "|", then "," and W
    };
    const Case cases[] = {
        {"TT", [](ortanis::clsRow& r) { r.SetText(0, "prima\tdopo", 0); }, "prima,dopo"},
        {"TT", [](ortanis::clsRow& r) { r.SetText(0, "uno\ndue", 0); }, "uno\r\ndue,w"},
        {"DT", [](ortanis::clsRow& r) { r.SetDateTime(0, clsDateTime(50, 3, 5, 0, 0), 0); }, "05/03/1950,w"},
        {"DT", [](ortanis::clsRow& r) { r.SetDateTime(0, clsDateTime(5, 3, 5, 0, 0), 0); }, "05/03/2005,w"},
        {"tT", [](ortanis::clsRow& r) { r.SetText(0, "a\r\nb", 0); }, "a\r|b,w"},
        {"tT", [](ortanis::clsRow& r) { r.SetText(0, "a", 0), r.SetText(0, "", 1); }, "a,w"},
        {"lT", [](ortanis::clsRow&) {}, "0,w"}, // a new row's array has no element
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "Limite" + std::to_string(n++);
        clsRowSet* t = Make(Table(name.c_str(), "V,W", c.types));
        const int row = t->NewDataRow(false);
        t->SetTextFieldByColumn(1, "w", row, 0);
        c.set(*t->GetRow(row));
        clsCStrings lines;
        ASSERT_TRUE(t->SaveToList(lines, false, 0, false, nullptr, false, "\n"));
        ASSERT_EQ(t->MergeFromList(lines, false, "\n", false, true, false), 1) << name;
        std::string after;
        for (int e = 0; e < t->GetFieldArrayCount(0, 0); ++e)
            after += (e ? "|" : "") + S(t->GetTextFieldByColumn(0, 0, e));
        EXPECT_EQ(after + "," + S(t->GetTextFieldByColumn(1, 0, 0)), c.after) << name;
    }
}

TEST_F(RowTextFixture, ArrayElementsJoinWithTheArraySeparator)
{
    clsRowSet* t = Make(Table("Liste", "Nome,Numeri", "Tl"));
    const int row = t->NewDataRow(false);
    t->SetTextFieldByColumn(0, "a", row, 0);
    t->SetIntFieldByColumn(1, 4, row, 0);
    t->SetIntFieldByColumn(1, 5, row, 1);
    const int h = Open("select * from Liste");
    clsCStrings list;
    ASSERT_TRUE(archive.SqlSaveToList(h, list, false, 0, false, nullptr, false));
    EXPECT_EQ(Lines(list), "\"a\"\t4\n5|");
    ASSERT_TRUE(archive.SqlMergeFromList(h, list, false, false, true, false));
    EXPECT_EQ(archive.SqlGetIntFieldByColumn(h, 1, 1), 5);
    archive.SqlClose(h);
}

// Under an array separator of "|": the windows' files keep a text's line breaks inside its quotes,
// so the separator parts array elements only and a "|" in a text stays one; the engine's own form
// turns a line break into the separator, and reads the separator in a text as a line break.
TEST_F(RowTextFixture, TheWindowsFormKeepsTextBreaksAndTheSeparatorPartsArraysOnly)
{
    using ortanis::TextBreaks;
    struct Case {
        TextBreaks breaks;
        const char* second; // the second row's line
        const char* first;  // the first row's text read back
    };
    const Case cases[] = {
        {TextBreaks::Kept, "\"uno\r\ndue\"\t6", "Scala A|B"},
        {TextBreaks::AsSeparator, "\"uno|due\"\t6", "Scala A\r\nB"},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        clsRowSet* t = Make(Table(("Note" + std::to_string(n++)).c_str(), "Testo,Numeri", "Tl"));
        int row = t->NewDataRow(false);
        t->SetTextFieldByColumn(0, "Scala A|B", row, 0);
        t->SetIntFieldByColumn(1, 4, row, 0);
        t->SetIntFieldByColumn(1, 5, row, 1);
        row = t->NewDataRow(false);
        t->SetTextFieldByColumn(0, "uno\r\ndue", row, 0);
        t->SetIntFieldByColumn(1, 6, row, 0);
        clsCStrings lines;
        ASSERT_TRUE(t->SaveToList(lines, false, 0, false, nullptr, true, "|", c.breaks));
        ASSERT_EQ(lines.Count(), 3);
        EXPECT_EQ(S(lines.ValueAt(1)), "\"Scala A|B\"\t4|5");
        EXPECT_EQ(S(lines.ValueAt(2)), c.second);

        // Through a file, whose lines cut a text at its line breaks.
        const clsString file = dir.File("note.txt");
        ASSERT_TRUE(lines.SaveToFile(file, "\r\n", true));
        clsCStrings read;
        ASSERT_TRUE(read.LoadTextLines(file));
        t->ClearRows();
        const std::vector<ortanis::clsTextRow> rows =
            clsRowSet::ReadTextRows(read, 1, c.breaks == TextBreaks::Kept ? "\r\n" : "|", true);
        ASSERT_EQ(t->MergeTextRows(read.ValueAt(0), rows, false, "|", nullptr, c.breaks), 2);
        EXPECT_EQ(S(t->GetTextFieldByColumn(0, 0, 0)), c.first);
        EXPECT_EQ(S(t->GetTextFieldByColumn(0, 1, 0)), "uno\r\ndue");
        EXPECT_EQ(t->GetFieldArrayCount(1, 0), 2);
        EXPECT_EQ(t->GetIntFieldByColumn(1, 0, 1), 5);
        EXPECT_EQ(t->GetIntFieldByColumn(1, 1, 0), 6);
    }
}

TEST_F(RowTextFixture, KeyedImportUpdatesOrAdds)
{
    // Persone: Id 1..5 Rossi, Rosi, Bianchi, Verdi, rossini.
    clsCStrings list("\"Id\"\t\"Nome\"\t\"Sconosciuto\"", '\0');
    for (const char* line : {"2\t\"Rosa\"\tx", "0\t\"Nuovo\"", "\t'Altro'", "9\t\"Nono\"", "", "\"3\"\tBianca"})
        list.AddValue(line);
    const int h = Open("select * from Persone");
    EXPECT_EQ(archive.GetRowSet(h)->MergeFromList(list, false, "\n", true, false, false), 5);
    EXPECT_EQ(Names(persone), "Rossi,Rosa,Bianca,Verdi,rossini,Nuovo,Altro,Nono");
    // New rows take the next keys, unless the line gives one of its own.
    EXPECT_EQ(Column("select Id from Persone where Nome='Nono'", "Id"), "9");
    EXPECT_EQ(Column("select Id from Persone where Nome='Altro'", "Id"), "7");
    EXPECT_EQ(Column("select Id from Persone where Nome='Nuovo'", "Id"), "6");
    // The cursor runs its select again and shows the new rows.
    EXPECT_EQ(archive.SqlGetRowCount(h), 8);
    archive.SqlClose(h);

    // On the table itself the rows come in too, and the result says so.
    clsCStrings one("\"Nome\"", '\0');
    one.AddValue("\"Ultimo\"");
    EXPECT_EQ(persone->MergeFromList(one, false, "\n", true, false, false), 1);
    EXPECT_EQ(persone->GetRowCount(), 9);
}

TEST_F(RowTextFixture, AnItemLeftOpenTakesEveryFollowingLine)
{
    // Each appended line is read once: 100,000 lines behind an open quote import in one pass.
    constexpr int kLines = 100000;
    clsRowSet* t = Make(Table("Note", "Testo,Numero", "TL"));
    clsCStrings list("\"aperta", '\0');
    for (int i = 0; i < kLines; ++i) list.AddValue("x");
    ASSERT_EQ(t->MergeFromList(list, false, "\n", false, false, false), 1);
    const std::string text = S(t->GetTextFieldByColumn(0, 0, 0));
    EXPECT_EQ(text.substr(0, 8), "aperta\r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), 'x'), kLines);

    // A doubled quote at a line's end keeps the item open; a single one closes it.
    clsCStrings doubled("\"a\"\"", '\0');
    doubled.AddValue("b\"\t7");
    doubled.AddValue("\"c\"");
    doubled.AddValue("\"d\"\t8");
    ASSERT_EQ(t->MergeFromList(doubled, false, "\n", false, true, false), 3);
    EXPECT_EQ(S(t->GetTextFieldByColumn(0, 0, 0)), "a\"\r\nb");
    EXPECT_EQ(Names(t, 0), "a\"\r\nb,c,d");
}

// One reader of the row form: the lines of a quoted text joined (CR LF and LF files read alike),
// empty lines no rows, each row numbered among the rows; a tab inside a quoted text is cut as the
// engine's import has it, or kept for the caller that asks.
TEST_F(RowTextFixture, RowsAreReadOnceWithTheirQuotedTextsWhole)
{
    struct Case {
        const char* text;
        bool keepTabs;
        std::vector<std::string> rows; // the pieces of each row joined by "|"
    };
    const Case cases[] = {
        {"1\t\"prima\r\nseconda\"\t2,5\r\n\r\n3\t\"x\"\r\n", false, {"1|\"prima\nseconda\"|2,5", "3|\"x\""}},
        {"1\t\"prima\nseconda\"\t2,5\n\n3\t\"x\"\n", false, {"1|\"prima\nseconda\"|2,5", "3|\"x\""}},
        {"\"a\tb\"\tc\r\n", false, {"\"a|b\"|c"}},
        {"\"a\tb\"\tc\r\n", true, {"\"a\tb\"|c"}},
        {"\"d\"\"\tx\"\"\"\t\t9\t\r\n", true, {"\"d\"\"\tx\"\"\"||9"}},
        {"\"aperta\tma\r\nchiusa\"\t1\r\n2\r\n", true, {"\"aperta\tma\nchiusa\"|1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const clsCStrings lines{clsString(c.text)};
        std::vector<std::string> rows;
        int number = 0;
        for (const ortanis::clsTextRow& row : clsRowSet::ReadTextRows(lines, 0, "\n", c.keepTabs)) {
            EXPECT_EQ(row.number, ++number);
            std::string joined;
            for (size_t p = 0; p < row.pieces.size(); ++p) joined += (p ? "|" : "") + S(row.pieces[p]);
            rows.push_back(joined);
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(RowTextFixture, KeyedImportFindsEveryRowByItsKey)
{
    // 20,000 keyed rows updated in reverse order, each line finding its row through the key.
    constexpr int kRows = 20000;
    clsRowSet* t = Make(Table("Molte", "Id,Nome", "LT", 0));
    for (int i = 0; i < kRows; ++i) Add(t, {"", "vecchio"});
    clsCStrings list("\"Id\"\t\"Nome\"", '\0');
    for (int id = kRows; id >= 1; --id) list.AddValue((std::to_string(id) + "\tn" + std::to_string(id)).c_str());
    // A new row under a key of its own, then found by that key.
    list.AddValue("50000\tnuovo");
    list.AddValue("50000\tnuovo e ritrovato");
    ASSERT_EQ(t->MergeFromList(list, false, "\n", true, false, false), kRows + 2);
    ASSERT_EQ(t->GetRowCount(), kRows + 1);
    for (int r = 0; r < kRows; r += 997) EXPECT_EQ(S(t->GetTextFieldByColumn(1, r, 0)), "n" + std::to_string(r + 1));
    EXPECT_EQ(S(t->GetTextFieldByColumn(1, kRows, 0)), "nuovo e ritrovato");
}

TEST_F(RowTextFixture, PivotSpreadsAGridOverRows)
{
    clsRowSet* t = Make(Table("Griglia", "Colonna,Riga,Valore", "TTT"));
    clsCStrings list("\tA\tB", '\0');
    list.AddValue("r1\t1\t2");
    ASSERT_EQ(t->MergeFromList(list, false, "\n", false, false, true), 2);
    EXPECT_EQ(Names(t, 0) + ";" + Names(t, 1) + ";" + Names(t, 2), "A,B;r1,r1;1,2");
}

TEST_F(RowTextFixture, MalformedTextNeverCrashes)
{
    clsRowSet* t = Make(Table("Voci", "Id,Nome,Valore,Numeri", "LTFl", 0));
    const char* lines[] = {
        "\"non chiuso\t3",
        "\"\"\"\t\"\t\"",
        "\t\t\t\t\t\t\t\t",
        "abc\tdef\tghi\t1\n2\n\n",
        "-5\t\"x\"\t1e999999\t99999999999999999999",
        "\"",
        "2147483648\t''\t-\t,",
    };
    for (bool header : {false, true}) {
        for (const char* line : lines) {
            clsCStrings list(line, '\0');
            list.AddValue(line);
            list.AddValue("");
            EXPECT_GE(t->MergeFromList(list, true, "\n", header, false, false), 0) << line;
            EXPECT_GE(t->MergeFromList(list, false, "\n", header, false, true), 0) << line;
        }
    }
    clsCStrings empty;
    EXPECT_EQ(t->MergeFromList(empty, false, "\n", true, false, true), 0);
    // A file that cannot be read changes nothing.
    const int rows = t->GetRowCount();
    EXPECT_EQ(t->MergeFromTxt("/nonexistent/voci.txt", false, "\n", true, true, false), -1);
    EXPECT_EQ(t->GetRowCount(), rows);
    EXPECT_FALSE(archive.SqlMergeFromTxt(archive.SqlQuery("select * from Voci", 2, ""), "/nonexistent/v.txt",
                                         false, true, false, false));
    // An export to a folder that does not exist reports it.
    EXPECT_FALSE(t->SaveToTxt("/nonexistent/voci.txt", false, 0, false, nullptr, true, "\n"));
}

} // namespace
} // namespace sqltest
