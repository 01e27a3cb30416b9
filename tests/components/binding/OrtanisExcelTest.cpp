// The spreadsheet export over a recording automation server: the range it names, the block it
// writes to the .tsv file and the clipboard, its events, and its failures.
#include "Clipbrd.h"
#include "DataSetTestSupport.h"
#include "OrtanisExcel.h"
#include "ScopedEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace archivetest;

namespace {

// Writes down every automation call; the paste also reads the block's file.
class RecordingSpreadsheet : public TSpreadsheetApplication {
public:
    explicit RecordingSpreadsheet(std::vector<std::string>& calls) : calls_(calls) {}
    bool refusePaste = false;

    void SetVisible(bool visible) override { calls_.push_back(visible ? "Visible=1" : "Visible=0"); }
    void OpenWorkbook(const AnsiString& fileName) override { calls_.push_back("Open " + fileName.toStdString()); }
    // Reads the file while the call runs, so the recording holds what was on disk at the moment of
    // the paste. A file that can't be opened is recorded as "no file", which then fails the
    // comparison with the expected block.
    void PasteSpecial(const AnsiString& first, const AnsiString& last, const AnsiString& tsvFile) override
    {
        // Thrown before anything is recorded, so a refused paste leaves no Range entry in the
        // list.
        if (refusePaste) throw EOleError("range refused");
        calls_.push_back("Range " + first.toStdString() + ":" + last.toStdString() + " PasteSpecial");
        QFile file(tsvFile);
        calls_.push_back(file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "no file");
    }

private:
    // Refers to the fixture's list, because the server itself is given away to whoever calls the
    // factory; the list has to outlive the server.
    std::vector<std::string>& calls_;
};

class ExcelTest : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        ASSERT_TRUE(archive.CreateTable(Table("Righe", "Uno,Due,Tre,Quattro,Cinque", "TTTTT")));
        // Each pass opens its own query, appends one row and closes it. A cell's text names its
        // place, "r1c2" for row 1 and column 2, so a swapped or shifted cell shows up in the
        // block.
        for (int r = 0; r < 3; ++r) {
            const int handle = archive.SqlQuery("select * from Righe", "");
            ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
            for (int k = 0; k < 5; ++k)
                archive.SqlSetTextFieldByColumn(handle, k, ("r" + std::to_string(r) + "c" + std::to_string(k)).c_str(), -1);
            archive.SqlClose(handle);
        }
        rows.SetOrtanisArchive(&archive);
        rows.SetSql("select * from Righe");
        ASSERT_TRUE(Connect(rows));
        excel.SetOrtanisDataSet(&rows);
        excel.CreateApplication = [this](const AnsiString& id) {
            calls.push_back("Create " + id.toStdString());
            auto server = std::make_unique<RecordingSpreadsheet>(calls);
            // The flag is copied when the server is created, so a test has to set refusePaste
            // before OleOpen; a later change doesn't reach a server already made.
            server->refusePaste = refusePaste;
            return server;
        };
    }

    // The block's file goes into the test's own folder.
    ScopedEnv tmpdir{"TMPDIR", dir.path.c_str()};
    TOrtanisDataSet rows{nullptr};
    TOrtanisExcel excel{nullptr};
    std::vector<std::string> calls;
    bool refusePaste = false;
};

// Tabs stand between cells and a newline ends every row, the last included.
const char* const kBlock = "r0c0\tr0c1\tr0c2\tr0c3\tr0c4\nr1c0\tr1c1\tr1c2\tr1c3\tr1c4\nr2c0\tr2c1\tr2c2\tr2c3\tr2c4\n";

TEST_F(ExcelTest, ThreeRowsOfFiveColumnsArePastedOverA1ToE3)
{
    ASSERT_TRUE(excel.OleOpen("modello.xls"));
    EXPECT_TRUE(excel.GetOleConnected());
    ASSERT_TRUE(excel.OleSendData());
    // The application stays hidden while the workbook opens and is shown afterwards; sending then
    // pastes and shows it once more.
    const std::vector<std::string> expected = {
        "Create Excel.Application", "Visible=0", "Open modello.xls", "Visible=1", "Range A1:E3 PasteSpecial", kBlock,
        "Visible=1"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(Clipboard()->AsText().toStdString(), kBlock);
    EXPECT_TRUE(excel.OleSave("ignorato.xls"));
}

TEST_F(ExcelTest, TheLastCellNamesColumnsInLetters)
{
    const struct {
        int rows, columns;
        const char* cell;
    } cases[] = {{3, 5, "E3"}, {1, 1, "A1"}, {1, 26, "Z1"}, {1, 27, "AA1"}, {1, 52, "AZ1"}, {1, 53, "BA1"}, {0, 5, "E0"}};
    // Letters count from 1 with no zero digit: 26 is Z, 27 = 1*26 + 1 is AA, 53 = 2*26 + 1 is BA.
    // No rows gives row number 0, "E0".
    for (const auto& c : cases) EXPECT_EQ(TOrtanisExcel::LastCell(c.rows, c.columns).toStdString(), c.cell);
}

TEST_F(ExcelTest, EventsSeeEveryRowAndMayChangeEveryCell)
{
    std::vector<std::string> seen;
    excel.OnSendRow = [&](TObject* sender, int row, int count) {
        EXPECT_EQ(sender, &excel);
        seen.push_back(std::to_string(row) + "/" + std::to_string(count));
    };
    // The text comes by reference, so what the handler leaves in it is what goes into the block.
    excel.OnSendColumn = [](TObject*, int, int, AnsiString& text) { text = text.toUpper(); };
    ASSERT_TRUE(excel.OleOpen("modello.xls"));
    ASSERT_TRUE(excel.OleSendData());
    EXPECT_EQ(seen, (std::vector<std::string>{"0/3", "1/3", "2/3"}));
    // Entry 5 is the block, after Create, Visible=0, Open, Visible=1 and Range.
    EXPECT_EQ(calls.at(5), QString(kBlock).toUpper().toStdString());
}

TEST_F(ExcelTest, FailuresAnswerFalse)
{
    EXPECT_FALSE(excel.OleSendData()) << "before opening";

    refusePaste = true;
    ASSERT_TRUE(excel.OleOpen("modello.xls"));
    EXPECT_FALSE(excel.OleSendData()) << "the range refused";
    refusePaste = false;
    // Opening again makes a new server, which takes the cleared flag.
    ASSERT_TRUE(excel.OleOpen("modello.xls"));
    {
        // Destroyed at the end of this block while still assigned; the export must then hold null,
        // not a dangling pointer.
        TOrtanisDataSet passing{nullptr};
        excel.SetOrtanisDataSet(&passing);
    }
    EXPECT_EQ(excel.GetOrtanisDataSet(), nullptr);
    EXPECT_FALSE(excel.OleSendData()) << "without a dataset";

    // Replaces the recording factory with the real CreateOleObject, so this open depends on the
    // file existing.
    excel.CreateApplication = [](const AnsiString& id) { return CreateOleObject(id); };
    EXPECT_FALSE(excel.OleOpen("manca.xls")) << "the desktop stand-in opens existing workbooks only";
    EXPECT_FALSE(excel.GetOleConnected());
    EXPECT_THROW(CreateOleObject("Word.Application"), EOleError);
}

} // namespace
