// The data grid as a real widget over a dataset of a scratch archive: columns and captions,
// drawing, following the cursor, sizes, editing, keys, pasting and moving.
#include "DataSetTestSupport.h"
#include "Clipbrd.h"
#include "ModalBoxes.h"
#include "OrtanisDataSource.h"
#include "OrtanisGrid.h"
#include "PinnedDecimalSeparator.h"
#include "RecordingCanvas.h"
#include "Utilitiesgrafiche.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace archivetest;

namespace {

std::string T(const AnsiString& text) { return text.toStdString(); }

class GridTest : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        source.SetOrtanisDataSet(&units);
        grid.SetOrtanisDataSource(&source);
        grid.Widget()->resize(600, 400);
    }

    // Connecting rebuilds the grid through the data source.
    void Open(const char* hidden = "")
    {
        grid.SetHiddenColumns(hidden);
        ASSERT_TRUE(Connect(units));
    }

    std::vector<std::string> Row(int row)
    {
        std::vector<std::string> texts;
        for (int col = grid.FixedCols(); col < grid.ColCount(); ++col) texts.push_back(T(grid.GetEditText(col, row)));
        return texts;
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int r = 0; r < units.GetRowCount(); ++r) names.push_back(S(units.GetTextFieldByName("Nome", r, -1)));
        return names;
    }

    QTableView* View() { return static_cast<QTableView*>(grid.Widget()); }

    // Six items "a" to "f" with the order field counting from 0, shown in its order.
    void OpenOrderedItems()
    {
        ASSERT_TRUE(archive.CreateTable(Table("Voci", "idVoce,Nome,Ordine", "LTL", 0)));
        for (int i = 0; i < 6; ++i) {
            const int handle = archive.SqlQuery("select * from Voci", "");
            ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
            archive.SqlSetTextFieldByName(handle, "Nome", std::string(1, static_cast<char>('a' + i)).c_str(), -1);
            archive.SqlSetIntFieldByName(handle, "Ordine", i, -1);
            archive.SqlClose(handle);
        }
        units.SetSql("select * from Voci order by Ordine");
        Open("idVoce");
    }

    // The texts below are those of a session with a decimal point.
    PinnedDecimalSeparator point{QLatin1Char('.')};
    TOrtanisDataSource source{nullptr};
    TOrtanisGrid grid{nullptr};
};

TEST(GridCaptionTest, IdPrefixDroppedAndABlankBeforeEveryCapitalRun)
{
    const std::vector<std::pair<const char*, const char*>> cases{
        {"idUnita", " Unita"},       {"SupVol", " Sup Vol"}, {"TotMillesimi", " Tot Millesimi"},
        {"EMail", " EMail"},         {"CAP", " CAP"},        {"idParametroUnita", " Parametro Unita"},
        {"idGruppo", " Gruppo"},     {"nome", "nome"},       {"descrizioneBreve", "descrizione Breve"},
    };
    for (const auto& [name, caption] : cases) EXPECT_EQ(S(TOrtanisGrid::Caption(name)), caption) << name;
}

TEST_F(GridTest, ColumnsFollowTheDataSetWithoutTheHiddenOnes)
{
    Open(" idCondominio ,Gruppo");
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(Row(0), (std::vector<std::string>{" Unita", " Nome"}));
    EXPECT_EQ(Row(2), (std::vector<std::string>{"2", "b"}));
    EXPECT_EQ(T(grid.GetEditText(0, 2)), "");
    grid.SetShowRowNumber(true);
    EXPECT_EQ(T(grid.GetEditText(0, 2)), "2");

    // A new list shows only at the next rebuild.
    grid.SetHiddenColumns("");
    EXPECT_EQ(grid.ColCount(), 3);
    grid.ShowData();
    EXPECT_EQ(Row(0), (std::vector<std::string>{" Unita", " Condominio", " Nome", " Gruppo"}));
}

TEST_F(GridTest, EmptyOrAllHiddenShowsOneEmptyCell)
{
    units.SetSql("select * from Unita where idUnita > 100");
    Open();
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(Row(1), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_FALSE(grid.EditorMode());

    grid.SetHiddenColumns("idUnita,idCondominio,Nome,Gruppo");
    grid.ShowData();
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(Row(0), (std::vector<std::string>{""}));
}

TEST_F(GridTest, WithoutAConnectedDataSetNothingIsShownOrSelected)
{
    grid.ShowData();
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_FALSE(grid.SelectCell(1, 1));
    EXPECT_EQ(grid.MergeFromText("x\r\n", false), 0);
    EXPECT_FALSE(grid.AppendDataRow());
}

TEST_F(GridTest, LinkedFieldsShowTheirTextsItalicAndLeftAligned)
{
    archive.SetLinkedFields("Unita", "idCondominio=Unita.idUnita:Nome");
    Open("idUnita");
    EXPECT_EQ(Row(4), (std::vector<std::string>{"b", "d", "1"}));

    RecordingCanvas linked;
    const TRect cell{0, 0, 200, 24};
    grid.DrawCell(1, 4, cell, 0, linked);
    EXPECT_TRUE(linked.Font.Style & fsItalic);
    ASSERT_FALSE(linked.Calls("TextOut").empty());
    EXPECT_LT(std::stoi(linked.Calls("TextOut")[0].substr(8)), 20);

    // Numbers stand on the right, plain.
    RecordingCanvas number;
    grid.DrawCell(3, 4, cell, 0, number);
    EXPECT_FALSE(number.Font.Style & fsItalic);
    ASSERT_FALSE(number.Calls("TextOut").empty());
    EXPECT_GT(std::stoi(number.Calls("TextOut")[0].substr(8)), 150);
}

// Shown texts are kept between repaints; whatever the grid hears of a change reads them again.
TEST_F(GridTest, KeptTextsFollowEveryChangeTheGridHears)
{
    archive.SetLinkedFields("Unita", "idCondominio=Unita.idUnita:Nome");
    Open("idUnita");
    EXPECT_EQ(Row(4), (std::vector<std::string>{"b", "d", "1"}));

    // A change of the current row through the dataset is heard.
    EXPECT_EQ(Row(2)[1], "b");
    units.SetCurrentRow(1);
    units.SetTextFieldByName("Nome", "bb", 1, -1);
    EXPECT_EQ(Row(2)[1], "bb");

    // Behind the grid's back the text stays until the grid hears of it.
    EXPECT_EQ(Row(3)[1], "c");
    archive.SqlExecute("update Unita set Nome='c2' where idUnita=3");
    EXPECT_EQ(Row(3)[1], "c");
    units.Refresh(nmDataChanged);
    EXPECT_EQ(Row(3)[1], "c2");

    // An edit in the grid shows at once.
    grid.SetEditText(3, 1, "7");
    EXPECT_EQ(Row(1)[2], "7");
}

TEST_F(GridTest, EvenRowsCarryTheStripeExceptTheCurrentCell)
{
    Open();
    const TRect cell{0, 0, 100, 24};
    RecordingCanvas even;
    even.Brush.Color = clWhite;
    grid.DrawCell(2, 2, cell, 0, even);
    EXPECT_EQ(even.Calls("FillRect"), (std::vector<std::string>{"FillRect 1,1,98,22 f6f6f6"}));
    EXPECT_EQ(even.Brush.Color, clWhite);

    RecordingCanvas odd;
    odd.Brush.Color = 0x123456;
    grid.DrawCell(2, 3, cell, 0, odd);
    EXPECT_EQ(odd.Calls("FillRect"), (std::vector<std::string>{"FillRect 1,1,98,22 123456"}));

    ASSERT_TRUE(grid.FocusCell(2, 2));
    RecordingCanvas current;
    current.Brush.Color = 0x123456;
    grid.DrawCell(2, 2, cell, 0, current);
    EXPECT_EQ(current.Calls("FillRect"), (std::vector<std::string>{"FillRect 1,1,98,22 123456"}));

    // The widget paints through the same drawing: a blank spot of an even row is grey.
    grid.SetColWidths(3, 200);
    grid.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.Widget()));
    const QImage image = View()->viewport()->grab().toImage();
    const TRect striped = grid.CellRect(3, 4);
    EXPECT_EQ(image.pixelColor(striped.Right - 20, striped.Top + 5).rgb() & 0xFFFFFF, 0xF6F6F6u);
    const TRect plain = grid.CellRect(3, 3);
    EXPECT_EQ(image.pixelColor(plain.Right - 20, plain.Top + 5).rgb() & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(GridTest, WidthsAreStoredInPixelsAndHeightsInTenths)
{
    const int widths[] = {50, 60, 70};
    ASSERT_TRUE(archive.CreateTable(ortanis::clsTableInfo(nullptr, "Misure", "idMisura,Nome,Valore", "LTL", nullptr,
                                                          nullptr, clsString(), 0, widths, 2, 0, 0, 0, nullptr,
                                                          clsString(), 0)));
    for (int i = 0; i < 3; ++i) {
        const int handle = archive.SqlQuery("select * from Misure", "");
        ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
        archive.SqlClose(handle);
    }
    units.SetSql("select * from Misure");
    Open("idMisura");
    EXPECT_EQ(grid.ColWidths(1), 60);
    EXPECT_EQ(grid.ColWidths(2), 70);

    grid.SetColWidths(1, 2);
    EXPECT_EQ(units.GetColWidth(1), 60);
    grid.SetColWidths(1, 90);
    EXPECT_EQ(units.GetColWidth(1), 90);

    grid.SetRowHeights(2, 48);
    RecordingCanvas screen(View()->logicalDpiY());
    EXPECT_EQ(units.GetRowHeight(1), PixelsToDmm(&screen, 48));

    // The stored sizes come back at the next rebuild, and the rebuild stores nothing.
    grid.ShowData();
    EXPECT_EQ(grid.ColWidths(1), 90);
    EXPECT_EQ(grid.ColWidths(2), 70);
    EXPECT_EQ(grid.RowHeights(2), DmmToPixels(&screen, PixelsToDmm(&screen, 48)));
    EXPECT_EQ(units.GetColWidth(2), 70);
}

// A table of documents: a name and two date-time columns stored far too narrow (40 pixels).
void AddDocuments(TOrtanisArchive& archive, const std::vector<std::string>& names)
{
    const int widths[] = {0, 40, 40, 40};
    ASSERT_TRUE(archive.CreateTable(ortanis::clsTableInfo(nullptr, "Documenti", "idDocumento,Nome,Creato,Modificato",
                                                          "LTDD", nullptr, nullptr, clsString(), 0, widths, 2, 0, 0, 0,
                                                          nullptr, clsString(), 0)));
    for (const std::string& name : names) {
        const int handle = archive.SqlQuery("select * from Documenti", "");
        ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
        archive.SqlSetTextFieldByName(handle, "Nome", name.c_str(), -1);
        archive.SqlSetTextFieldByName(handle, "Creato", "28/12/2026 23:58:59", -1);
        archive.SqlClose(handle);
    }
}

TEST_F(GridTest, DateColumnsAreWideEnoughForADateWithItsTime)
{
    AddDocuments(archive, {"Regolamento"});
    units.SetSql("select * from Documenti");
    Open("idDocumento");
    // The name keeps its stored width; both date columns grow, also the empty one.
    EXPECT_EQ(grid.ColWidths(1), 40);
    // Measured in the font the view hands to the cells.
    RecordingCanvas canvas(View()->logicalDpiX());
    canvas.Font.Name = View()->font().family();
    canvas.Font.Size = TFont().Size;
    const int textWidth = canvas.TextWidth(QStringLiteral("28/12/2026 23:58:59"));
    for (const int col : {2, 3}) {
        EXPECT_GT(grid.ColWidths(col), textWidth + 3) << col;
        EXPECT_LT(grid.ColWidths(col), textWidth + 20) << col;
    }
    // Drawn in its cell, the date takes one line.
    grid.DrawCell(2, 1, {0, 0, grid.ColWidths(2), 24}, 0, canvas);
    EXPECT_EQ(canvas.Calls("TextOut"), (std::vector<std::string>{"TextOut 1,1 [28/12/2026 23:58:59] 000000"}));
    // A width the user sets wider is kept; the rebuild stores none of its own.
    grid.SetColWidths(3, 300);
    grid.ShowData();
    EXPECT_EQ(grid.ColWidths(3), 300);
    EXPECT_EQ(grid.ColWidths(1), 40);
}

TEST_F(GridTest, ALongTextPaintsNothingOutsideItsCell)
{
    // The long text is in the last row, so nothing drawn after it would hide what runs over.
    AddDocuments(archive, {"breve", std::string(270, 'M')});
    units.SetSql("select * from Documenti");
    Open("idDocumento");
    grid.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.Widget()));
    const QImage image = View()->viewport()->grab().toImage();
    const TRect cell = grid.CellRect(1, 2);
    ASSERT_GT(cell.Bottom, cell.Top);
    int dark = 0, darkInside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = cell.Left; x < cell.Right; ++x) {
            if (qGray(image.pixel(x, y)) > 100) continue;
            if (y >= cell.Top && y < cell.Bottom) ++darkInside;
            else if (y >= cell.Bottom) ++dark;
        }
    EXPECT_GT(darkInside, 0);
    EXPECT_EQ(dark, 0);
}

TEST_F(GridTest, SelectingACellMovesTheCursorAndTheCursorMovesTheGrid)
{
    Open();
    ASSERT_TRUE(grid.FocusCell(2, 3));
    EXPECT_EQ(units.GetCurrentRow(), 2);
    EXPECT_FALSE(grid.FocusCell(2, 0));
    EXPECT_EQ(grid.Row(), 3);

    units.SetCurrentRow(0);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);

    // A row added at the end grows the grid by one row and becomes current.
    ASSERT_GE(units.NewDataRow(true, false), 0);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.Row(), 5);

    // Further away than one row past the end, the grid stays as it is.
    grid.EnableUpdates(false);
    units.NewDataRow(true, false);
    units.NewDataRow(true, false);
    EXPECT_FALSE(grid.EnableUpdates(true));
    units.SetCurrentRow(6);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.Row(), 5);
}

TEST_F(GridTest, EditedCellIsWrittenAndAVisitWritesNothing)
{
    Open("idUnita,idCondominio");
    int saved = 0;
    units.OnAfterSaveField = [&](TOrtanisDataSet*, const quilbase::clsString&) { ++saved; };
    ASSERT_TRUE(grid.FocusCell(1, 2));
    grid.SetEditorMode(true);
    ASSERT_TRUE(grid.EditorMode());
    grid.SetEditorMode(false);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(Names()[1], "b");

    grid.SetEditorMode(true);
    auto* editor = qobject_cast<QLineEdit*>(grid.InplaceEditor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "bb");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Names()[1], "bb");
    // Enter went on to the next column.
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Row(), 2);
}

TEST_F(GridTest, NumberCellsReadACommaOrAPointAndRefuseWhatIsNoNumber)
{
    ASSERT_TRUE(CreateMeasures(archive));
    units.SetSql("select * from Misure");
    Open("idMisura");
    ASSERT_EQ(T(grid.GetEditText(2, 0)), " Valore");

    struct Case {
        int col;
        const char* typed; // "": the cell emptied
        const char* stored;
        const char* warning; // what the box shows, null when none
    } cases[] = {
        {2, "1,05", "1.05", nullptr},
        {2, " -2.5 ", "-2.5", nullptr},
        {2, "abc", "-2.5", "Il campo \"Valore\" vuole un numero"},
        {2, "1.000,5", "-2.5", "\"1.000,5\""},
        {2, "1.000", "1", nullptr},
        {2, "", "0", nullptr},
        {3, "12,34", "12.34", nullptr},
        {4, "4,0", "4", nullptr},
        // An integer takes no decimals: refused, never cut.
        {4, "3,7", "4", "Il campo \"Pezzi\" vuole un numero intero"},
        {4, "1e3", "4", "Il campo \"Pezzi\""},
        // A text column takes the text as typed.
        {1, "1,05", "1,05", nullptr},
    };
    const char* const fields[] = {"", "Nome", "Valore", "Quota", "Pezzi"};
    // Each case ended by Enter, then each again ended by Tab.
    for (const Qt::Key ending : {Qt::Key_Return, Qt::Key_Tab}) {
        for (const Case& c : cases) {
            ASSERT_TRUE(grid.FocusCell(c.col, 1));
            grid.SetEditorMode(true);
            auto* editor = qobject_cast<QLineEdit*>(grid.InplaceEditor());
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            if (*c.typed) QTest::keyClicks(editor, QString::fromLatin1(c.typed));
            else QTest::keyClick(editor, Qt::Key_Backspace);
            QString warning;
            const int rows = grid.RowCount();
            if (c.warning) {
                WhenBoxShows([&warning](QMessageBox& box) {
                    // As under a window manager, the box takes the focus: the grid closes its editor
                    // while the view is still handing the editor's text over.
                    QApplication::setActiveWindow(&box);
                    QTest::qWait(20);
                    warning = box.text();
                    box.button(QMessageBox::Ok)->click();
                });
            }
            QTest::keyClick(editor, ending);
            const std::string query = std::string("select ") + fields[c.col] + " from Misure";
            EXPECT_EQ(S(archive.QueryStr(query.c_str(), "", false)), c.stored) << c.typed;
            if (c.warning) {
                EXPECT_TRUE(warning.contains(QString::fromLatin1(c.warning))) << c.typed << ": " << T(warning);
                // The Enter or Tab that was refused moves nowhere and adds no row: the cell is there
                // to be typed again.
                EXPECT_EQ(grid.Col(), c.col) << c.typed;
                EXPECT_EQ(grid.Row(), 1) << c.typed;
                EXPECT_LE(grid.RowCount(), rows) << c.typed;
            }
            // The grid shows what is stored.
            EXPECT_EQ(T(grid.GetEditText(c.col, 1)), c.stored) << c.typed;
        }
    }
}

// A number with decimals shows the engine's text with the session's decimal separator, every
// digit kept; whole numbers and texts show as stored. Its editor opens with the shown text and
// Enter on it stores the same number; Ctrl+C copies the shown text, which pastes as that number.
TEST_F(GridTest, NumberCellsShowTheSessionsSeparatorAndTakeTheirTextBack)
{
    ASSERT_TRUE(CreateMeasures(archive));
    archive.SqlExecute("update Misure set Nome='1.5', Valore=1234.0123456789, Quota=12.34, Pezzi=1000");
    units.SetSql("select * from Misure order by idMisura");
    Open("idMisura");
    const std::string stored = S(archive.QueryStr("select Valore from Misure", "", false));
    ASSERT_EQ(stored, "1234.0123456789");
    const double value = archive.QueryDouble("select Valore from Misure", 0, false);
    const std::string quota = S(archive.QueryStr("select Quota from Misure", "", false));

    struct Case {
        QChar separator;
        std::vector<std::string> shown;
    } cases[] = {
        {QLatin1Char('.'), {"1.5", "1234.0123456789", quota, "1000"}},
        {QLatin1Char(','), {"1.5", "1234,0123456789", QString::fromStdString(quota).replace('.', ',').toStdString(),
                            "1000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.separator).toStdString());
        PinnedDecimalSeparator session(c.separator);
        units.Reload(true);
        EXPECT_EQ(Row(1), c.shown);
        const QModelIndex cell = View()->model()->index(1, 2);
        EXPECT_EQ(T(View()->model()->data(cell, Qt::DisplayRole).toString()), c.shown[1]);

        ASSERT_TRUE(grid.FocusCell(2, 1));
        grid.SetEditorMode(true);
        auto* editor = qobject_cast<QLineEdit*>(grid.InplaceEditor());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(T(editor->text()), c.shown[1]);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(S(archive.QueryStr("select Valore from Misure where idMisura=1", "", false)), stored);
        EXPECT_EQ(archive.QueryDouble("select Valore from Misure where idMisura=1", 0, false), value);

        ASSERT_TRUE(grid.FocusCell(2, 1));
        QApplication::clipboard()->clear();
        QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();
        EXPECT_EQ(T(copied), c.shown[1]);
        grid.MergeFromText(ToClsString(QStringLiteral("copia\t") + copied), false);
        EXPECT_EQ(archive.QueryDouble("select Valore from Misure where Nome='copia'", 0, false), value);
        archive.SqlExecute("delete from Misure where Nome='copia'");
    }
}

TEST_F(GridTest, LinkedCellsPickTextsAndStoreKeys)
{
    archive.SetLinkedFields("Unita", "idCondominio=Unita.idUnita:Nome");
    Open("idUnita");
    EXPECT_EQ(grid.GetEditStyle(1, 1), esPickList);
    EXPECT_EQ(grid.GetEditStyle(2, 1), esSimple);

    ASSERT_TRUE(grid.FocusCell(1, 1));
    grid.SetEditorMode(true);
    auto* list = qobject_cast<QComboBox*>(grid.InplaceEditor());
    ASSERT_NE(list, nullptr);
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(T(list->itemText(i)));
    EXPECT_EQ(items, (std::vector<std::string>{"a", "b", "c", "d"}));
    grid.SetEditorMode(false);

    EXPECT_EQ(grid.SetLinkedFieldValue(&units, 0, "c", 0), 1);
    EXPECT_EQ(units.GetIntFieldByName("idCondominio", 0, -1), 3);
    EXPECT_EQ(T(grid.GetEditText(1, 1)), "c");
    // A text that is not in the list is refused and the key stays; an empty one clears it.
    EXPECT_EQ(grid.SetLinkedFieldValue(&units, 0, "zz", 0), -1);
    EXPECT_EQ(units.GetIntFieldByName("idCondominio", 0, -1), 3);
    EXPECT_EQ(grid.SetLinkedFieldValue(&units, 0, "", 0), 1);
    EXPECT_EQ(units.GetIntFieldByName("idCondominio", 0, -1), 0);
    EXPECT_EQ(grid.SetLinkedFieldValue(&units, 0, "c", -1), 0);

    // A grid with rows whose cursor is on none (a find that failed) reads the list and writes the
    // row asked for, and makes no row of its own.
    ASSERT_TRUE(grid.FocusCell(1, 3));
    units.SetCurrentRow(-1);
    grid.SetEditorMode(true);
    list = qobject_cast<QComboBox*>(grid.InplaceEditor());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 4);
    grid.SetEditorMode(false);
    EXPECT_EQ(grid.SetLinkedFieldValue(&units, 0, "b", 2), 1);
    EXPECT_EQ(units.GetIntFieldByName("idCondominio", 2, -1), 2);
    EXPECT_EQ(units.GetRowCount(), 4);
}

TEST_F(GridTest, EnterOnTheLastCellAppendsARowAndDownOnlyMovesElsewhere)
{
    Open("idUnita,idCondominio");
    ASSERT_TRUE(grid.FocusCell(2, 4));
    QTest::keyClick(View(), Qt::Key_Return);
    EXPECT_EQ(units.GetRowCount(), 5);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_TRUE(grid.EditorMode());
    grid.SetEditorMode(false);

    // Enter on the last column of another row goes to the first data column of the next.
    ASSERT_TRUE(grid.FocusCell(2, 1));
    QTest::keyClick(View(), Qt::Key_Return);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 2);

    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(units.GetCurrentRow(), 2);
    // The row appended and left with nothing typed is gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(units.GetRowCount(), 4);
    EXPECT_EQ(units.GetCurrentRow(), 2);
}

// Down on the last row appends one row; while nothing is typed into it Down appends no more, and
// leaving it drops it without a question. A row typed into stays.
TEST_F(GridTest, ARowAppendedAndLeftBlankIsDropped)
{
    Open("idUnita,idCondominio");
    bool asked = false;
    units.OnBeforeDelete = [&asked](TOrtanisDataSet*, TOrtanisDataSet::clsCInts&, bool& cancel) {
        asked = true;
        cancel = true;
    };
    // Where the user sees it, a row being typed into stays while events run.
    grid.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.Widget()));
    ASSERT_TRUE(grid.FocusCell(1, 4));
    for (int i = 0; i < 10; ++i) QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(units.GetRowCount(), 5);
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_TRUE(grid.EditorMode());
    QTest::keyClick(View(), Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(units.GetRowCount(), 4);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_FALSE(asked);

    ASSERT_TRUE(grid.FocusCell(1, 4));
    QTest::keyClick(View(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(units.GetRowCount(), 5);
    QTest::keyClicks(grid.InplaceEditor(), "e");
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Down);
    EXPECT_EQ(units.GetRowCount(), 6);
    QTest::keyClick(View(), Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

// A click on another row's cell while on the blank row lands there: dropping the blank row keeps
// the column clicked, and what is typed next goes to that cell.
TEST_F(GridTest, AClickThatLeavesTheBlankRowLandsOnTheCellClicked)
{
    Open("idUnita,idCondominio");
    grid.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.Widget()));
    ASSERT_TRUE(grid.FocusCell(1, 4));
    QTest::keyClick(View(), Qt::Key_Down);
    ASSERT_EQ(units.GetRowCount(), 5);
    ASSERT_EQ(grid.Row(), 5);
    const TRect cell = grid.CellRect(2, 2);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {},
                      QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(units.GetRowCount(), 4);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 2);

    QTest::keyClick(View(), Qt::Key_F2);
    ASSERT_NE(grid.InplaceEditor(), nullptr);
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(grid.InplaceEditor(), "7");
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(S(units.GetTextFieldByName("Gruppo", 1, -1)), "7");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// A grid that selects whole rows edits nothing: no call, key or double click opens an editor, and
// Down or Enter on its last row appends no row.
TEST_F(GridTest, ARowSelectingGridOpensNoEditorAndAppendsNothing)
{
    Open("idUnita,idCondominio");
    grid.SetRowSelect(true);
    ASSERT_TRUE(grid.FocusCell(1, 4));
    grid.SetEditorMode(true);
    EXPECT_FALSE(grid.EditorMode());
    QTest::keyClick(View(), Qt::Key_F2);
    QTest::keyClick(View(), Qt::Key_X);
    QTest::keyClick(View(), Qt::Key_Down, Qt::AltModifier);
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, View()->visualRect(View()->currentIndex()).center());
    EXPECT_EQ(grid.InplaceEditor(), nullptr);
    ASSERT_TRUE(grid.FocusCell(2, 4));
    QTest::keyClick(View(), Qt::Key_Down);
    QTest::keyClick(View(), Qt::Key_Return);
    EXPECT_EQ(units.GetRowCount(), 4);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d"}));

    grid.SetRowSelect(false);
    grid.SetEditorMode(true);
    EXPECT_TRUE(grid.EditorMode());
}

TEST_F(GridTest, DeletingKeepsAnAdjacentRowCurrent)
{
    Open();
    ASSERT_TRUE(grid.FocusCell(1, 2));
    QTest::keyClick(View(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(grid.Row(), 2);

    ASSERT_TRUE(grid.FocusCell(1, 3));
    EXPECT_TRUE(grid.DeleteCurrentRow());
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(units.GetCurrentRow(), 1);

    ASSERT_TRUE(grid.FocusCell(1, 2));
    EXPECT_TRUE(grid.DeleteCurrentRow());
    ASSERT_TRUE(grid.FocusCell(1, 1));
    EXPECT_TRUE(grid.DeleteCurrentRow());
    EXPECT_EQ(units.GetRowCount(), 0);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_FALSE(grid.FocusCell(1, 0));
}

TEST_F(GridTest, PastedLinesBecomeRows)
{
    Open("idUnita,idCondominio");
    EXPECT_EQ(grid.MergeFromText("x\t5\r\ny\t6\r\n", false), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d", "x", "y"}));
    EXPECT_EQ(units.GetIntFieldByName("Gruppo", 5, -1), 6);
    EXPECT_EQ(grid.RowCount(), 7);

    // A blank line adds no row; an empty piece leaves the field; a lone LF ends a line too.
    EXPECT_EQ(grid.MergeFromText("p\t7\r\n\r\n \t \r\n\t8\tignored\r\nq\nr", false), 4);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d", "x", "y", "p", "", "q", "r"}));
    EXPECT_EQ(units.GetIntFieldByName("Gruppo", 7, -1), 8);
    EXPECT_EQ(grid.MergeFromText("", false), 0);
}

TEST_F(GridTest, AHeaderLineMapsPiecesByFieldName)
{
    archive.SetLinkedFields("Unita", "idCondominio=Unita.idUnita:Nome");
    Open("idUnita");
    EXPECT_EQ(grid.MergeFromText("Gruppo\tidUnita\tNome\tidCondominio\tAltro\r\n9\t77\tz\tb\tw\r\n", true), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d", "z"}));
    EXPECT_EQ(units.GetIntFieldByName("Gruppo", 4, -1), 9);
    EXPECT_NE(units.GetIntFieldByName("idUnita", 4, -1), 77);
    EXPECT_EQ(units.GetIntFieldByName("idCondominio", 4, -1), 2);
}

TEST_F(GridTest, PastingIntoAnEmptyTableFillsItsFirstRow)
{
    units.SetSql("select * from Unita where idUnita > 100");
    Open("idUnita,idCondominio");
    EXPECT_EQ(grid.MergeFromText("x\t5\r\ny\t6\r\n", false), 2);
    EXPECT_EQ(units.GetRowCount(), 2);
    EXPECT_EQ(S(units.GetTextFieldByName("Nome", 0, -1)), "x");
    EXPECT_EQ(Row(1), (std::vector<std::string>{"x", "5"}));
}

// Pasted text whose lines end in CR LF or in a lone LF gives a row a line; numbers are read as
// typed ones, and a piece that is no number of its column's kind is named in one box, unwritten.
TEST_F(GridTest, PastedLinesAndNumbersAreReadAsTyped)
{
    Open("idUnita,idCondominio");
    for (const char* text : {"x\t3,0\r\ny\tabc\r\nz\t2,5\r\n", "x\t3,0\ny\tabc\nz\t2,5\n"}) {
        SCOPED_TRACE(text);
        const int before = units.GetRowCount();
        QString shown;
        WhenBoxShows([&](QMessageBox& box) {
            shown = box.text();
            box.button(QMessageBox::Ok)->click();
        });
        grid.MergeFromText(text, false);
        ASSERT_EQ(units.GetRowCount(), before + 3);
        EXPECT_EQ(Names().back(), "z");
        EXPECT_EQ(units.GetIntFieldByName("Gruppo", before, -1), 3);
        EXPECT_EQ(units.GetIntFieldByName("Gruppo", before + 1, -1), 0);
        EXPECT_EQ(units.GetIntFieldByName("Gruppo", before + 2, -1), 0);
        EXPECT_EQ(T(shown), "Questi valori non sono numeri adatti alla loro colonna e non sono stati scritti:\n"
                            "riga 2, colonna \"Gruppo\": \"abc\"\nriga 3, colonna \"Gruppo\": \"2,5\"");
    }
}

TEST_F(GridTest, ClipboardTextIsPasted)
{
    Clipboard()->SetAsText("x\t5\r\n");
    if (!Clipboard()->HasText()) GTEST_SKIP() << "no clipboard on this platform";
    Open("idUnita,idCondominio");
    // The user's paste says what it wrote.
    QString shown;
    WhenBoxShows([&](QMessageBox& box) {
        shown = box.text();
        box.button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(grid.MergeFromClipboard(), 1);
    EXPECT_EQ(T(shown), "Importata 1 riga.");
    EXPECT_EQ(Names().back(), "x");
    Clipboard()->Clear();
    EXPECT_EQ(grid.MergeFromClipboard(), 0);
}

TEST_F(GridTest, DraggingARowRenumbersTheOrderField)
{
    OpenOrderedItems();
    if (HasFatalFailure()) return;

    // Without an order field nothing changes.
    grid.MoveRow(5, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));

    grid.SetRowMovingField("Ordine");
    grid.MoveRow(5, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "e", "b", "c", "d", "f"}));
    std::vector<int> order;
    for (int r = 0; r < 6; ++r) order.push_back(units.GetIntFieldByName("Ordine", r, -1));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Row(3), (std::vector<std::string>{"b", "2"}));
}

TEST_F(GridTest, DraggingAColumnMovesTheField)
{
    Open("idUnita");
    grid.MoveColumn(3, 1);
    EXPECT_EQ(Row(0), (std::vector<std::string>{" Gruppo", " Condominio", " Nome"}));
}

TEST_F(GridTest, AGoneDataSourceIsForgotten)
{
    auto own = std::make_unique<TOrtanisDataSource>(nullptr);
    own->SetOrtanisDataSet(&units);
    grid.SetOrtanisDataSource(own.get());
    Open();
    own.reset();
    EXPECT_EQ(grid.GetOrtanisDataSource(), nullptr);
    units.SetCurrentRow(2);
    EXPECT_EQ(T(grid.GetEditText(1, 1)), "");

    // A destroyed grid hears nothing more.
    auto other = std::make_unique<TOrtanisGrid>(nullptr);
    other->SetOrtanisDataSource(&source);
    EXPECT_EQ(source.Notifier()->ClientCount(), 1);
    other.reset();
    EXPECT_EQ(source.Notifier()->ClientCount(), 0);
    units.SetCurrentRow(1);
}

} // namespace

namespace {

TEST_F(GridTest, DoubleClickOnATitleBorderFitsTheColumn)
{
    Open("idUnita");
    grid.SetColWidths(2, 200);
    grid.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.Widget()));
    QWidget* area = View()->viewport();
    const TRect title = grid.CellRect(2, 0);

    // Away from both borders only the ordinary double-click happens.
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(title.Left + 50, title.Top + 5));
    EXPECT_EQ(grid.ColWidths(2), 200);

    // On the right border the longest name ("a" to "d", one letter) or the caption decides.
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(title.Right - 3, title.Top + 5));
    const int expected = std::max(grid.CanvasTextWidth(" Nomex"),
                                  (grid.CanvasTextWidth("AA") + grid.CanvasTextWidth("aa")) / 2);
    EXPECT_EQ(grid.ColWidths(2), expected);

    // Just right of the left edge of the next title, the border meant is the same one.
    grid.SetColWidths(2, 200);
    const TRect next = grid.CellRect(3, 0);
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(next.Left + 3, next.Top + 5));
    EXPECT_EQ(grid.ColWidths(2), expected);
}

// Real presses on the fixed cells, moves and releases, as a user drags.
TEST_F(GridTest, MouseDragsOnTheFixedCellsMoveRowsAndColumns)
{
    OpenOrderedItems();
    if (HasFatalFailure()) return;
    grid.SetRowMovingField("Ordine");
    grid.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.Widget()));
    QWidget* area = View()->viewport();
    const auto centre = [this](int col, int row) {
        const TRect r = grid.CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    const auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        QTest::mouseMove(area, to);
        QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    };

    // Without the options a press on a row number only selects, as before.
    drag(centre(0, 5), centre(0, 2));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));

    grid.SetOptions(goRowMoving | goColMoving);
    drag(centre(0, 5), centre(0, 2));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "e", "b", "c", "d", "f"}));
    std::vector<int> order;
    for (int r = 0; r < 6; ++r) order.push_back(units.GetIntFieldByName("Ordine", r, -1));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // A release past the last row lands on the last row; a release where it started moves nothing.
    drag(centre(0, 1), QPoint(centre(0, 1).x(), area->height() - 1));
    EXPECT_EQ(Names(), (std::vector<std::string>{"e", "b", "c", "d", "f", "a"}));
    drag(centre(0, 3), centre(0, 3));
    EXPECT_EQ(Names(), (std::vector<std::string>{"e", "b", "c", "d", "f", "a"}));

    // A title dragged onto another moves the field; a data cell starts no drag.
    drag(centre(2, 0), centre(1, 0));
    EXPECT_EQ(Row(0), (std::vector<std::string>{" Ordine", " Nome"}));
    drag(centre(1, 3), centre(2, 3));
    EXPECT_EQ(Row(0), (std::vector<std::string>{" Ordine", " Nome"}));
}

} // namespace
