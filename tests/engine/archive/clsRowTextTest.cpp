// Export of cursor rows as tab-separated lines and their import back.
#include "SqlFixture.h"

#include "TempDir.h"
#include "clsCStrings.h"

#include <algorithm>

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
