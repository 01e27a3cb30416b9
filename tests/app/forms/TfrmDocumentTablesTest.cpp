// The document window's tables, ready-made report tables, pictures and output: a report's text
// becomes a table with the report's borders and colours; "Crea tabella..." with its refusals;
// the row and column commands and merges; and RTF, HTML, text and PDF files that say when they
// fail. The print styles joined to the editor's style sheet.
#include "AppTestSupport.h"
#include "DocumentPictures.h"
#include "ModalBoxes.h"
#include "ModalWindows.h"
#include "OpenedUrls.h"
#include "OrtanisDataSet.h"
#include "PdfTools.h"
#include "Printers.h"
#include "Quilprinter.h"
#include "Quilstyle.h"
#include "RichViewPrint.h"
#include "RtfFormat.h"
#include "TextDocuments.h"
#include "TfrmDocument.h"
#include "WorkedCondominium.h"
#include "clsStampaTabelle.h"
#include "clsMibo.h"
#include "clsXML.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolBar>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace apptest;

namespace {

// The module text of a printer with these styles, as a report's export begins.
clsString ModuleText(TQuilPrinter& printer, const char* name)
{
    // The configuration is exported into a throwaway root element. The tests append a form feed
    // and the table rows to the returned text to make a complete ready-made table.
    quilbase::clsXML root(clsString(), nullptr, nullptr);
    printer.ExportConfiguration(&root, name);
    return root.ToString();
}

// Gives each test a new archive in the scratch folder, holding one document row, and a data set
// standing on that row. Windows opened with Open() load and save the "Testo" field of that row, so
// a test can close a window and read its result back through a second one. Files the window would
// hand to the desktop are collected in opened.
class DocumentTables : public ScratchHome {
protected:
    void SetUp() override
    {
        // The program gets the archive component first, since NewArchive and OpenArchive are then
        // expected to leave that same component connected.
        program.SetArchiveComponent(&archive);
        const clsString path = dir.File("documenti.dat");
        program.NewArchive(path);
        program.OpenArchive(path);
        ASSERT_TRUE(archive.GetConnected());
        // The window edits an existing row, so one has to be there before the data set connects
        // and row 0 is made current.
        AddRow(archive, "Documenti", "idDocumento", {{"Nome", "Perizia"}, {"idCondominio", 1}});
        docs.SetOrtanisArchive(&archive);
        docs.SetSql("select * from Documenti order by idDocumento");
        docs.SetConnected(true);
        docs.SetCurrentRow(0);
    }

    // Opens a shown window on the fixture's document, offering the given ready-made tables in its
    // menu. The caller owns the window, which has to go before the fixture does, because its
    // OpenFile hook keeps a pointer to the fixture.
    std::unique_ptr<TfrmDocument> Open(const quilbase::clsStrings& tables = {})
    {
        auto window = std::make_unique<TfrmDocument>();
        window->OpenDocument(&docs, "Testo", tables);
        // Replaces the desktop opener, so an export adds its path to opened and no outside program
        // starts.
        window->OpenFile = [this](const AnsiString& file) { opened.push_back(file.toStdString()); };
        window->show();
        // The tests send keys and clicks and measure the layout, which needs a window that is
        // really on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // A window offered the condominium's tables report as its ready-made table, inserted.
    std::unique_ptr<TfrmDocument> OpenWithTablesReport(int cond)
    {
        quilbase::clsStrings tables;
        {
            // The report lives in this inner block and is destroyed before the window opens; what
            // goes on is the exported text held in tables.
            clsStampaTabelle report(&archive, "Tabelle", 8);
            tables.Put("Tabelle", report.Export(cond, true, "Mibo"), true, false);
        }
        auto window = Open(tables);
        // Just one table was put in, so the first menu action is the one that inserts it at the
        // caret.
        window->mnuPredefinedTables->actions()[0]->trigger();
        return window;
    }

    static QTextEdit* Editor(TfrmDocument& window) { return window.rve->Editor(); }

    // The answer typed over the question's proposal, then Enter.
    static void TypeAnswer(QInputDialog& question, const char* text)
    {
        // The question's line edit is found by type. An ASSERT leaves this helper alone and not
        // the calling test, which goes on with the failure recorded.
        QLineEdit* edit = question.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // Selects the proposed value so that the typed text replaces it; otherwise typing "2" over
        // a proposed "3" could end up as a two-digit number.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // "Crea tabella..." from its tool button, the sizes typed into the two questions and the
    // borders answered Yes, as a user does it.
    static void CreateTableByKeys(TfrmDocument& window, const char* rows, const char* columns)
    {
        // The handlers are nested in the order the questions appear. Each one arms the next before
        // it confirms its own, because confirming is what brings up the following question; armed
        // afterwards, it would come too late.
        WhenShown<QInputDialog>([=](QInputDialog& first) {
            WhenShown<QInputDialog>([=](QInputDialog& second) {
                WhenBoxShows([](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton); });
                TypeAnswer(second, columns);
            });
            TypeAnswer(first, rows);
        });
        // Clicks the real tool button. The questions are modal and run inside this click, so the
        // table is in the document once it returns.
        QTest::mouseClick(window.tlbTable->widgetForAction(window.actCreateTable), Qt::LeftButton);
    }

    // The window closed, which saves into the archive, and the document opened again from there.
    std::unique_ptr<TfrmDocument> Reopen(std::unique_ptr<TfrmDocument> window)
    {
        // Closing comes before the new window is opened, so what the second window shows has been
        // through the archive and is not left over from the first one's editor.
        window->close();
        window.reset();
        return Open();
    }

    static void CaretIn(TfrmDocument& window, QTextTable* table, int row, int column)
    {
        // Uses the start of the cell, so text typed next goes in front of what the cell already
        // holds.
        Editor(window)->setTextCursor(table->cellAt(row, column).firstCursorPosition());
    }

    clsMibo program;
    TOrtanisArchive archive{nullptr};
    // Declared after archive, whose address SetUp gives it: members are destroyed in reverse
    // order, so the data set goes first.
    TOrtanisDataSet docs{nullptr};
    // Paths passed to the OpenFile hook, in the order of the exports. Tests clear it before a step
    // that must open nothing.
    std::vector<std::string> opened;
};

TEST_F(DocumentTables, PredefinedTableTakesTheReportsRowsBordersAndColours)
{
    TQuilPrinter printer(nullptr);
    // Drops the styles a new printer may start with, so the exported module holds just the two
    // created here.
    printer.ClearStyles();
    printer.CreateStyle("Quadro", "Arial", 12, 340 | 0x10000, 0, clBlack, 1, clBlack, clYellow, bsSolid, 0);
    printer.CreateStyle("Libero", "Arial", 10, static_cast<int>(0x80000000), 0, clBlack, 1, clBlack, clAqua, bsSolid, 0);
    // A cell is a style name, a form feed, its text and a tab; a newline ends the row. The empty
    // line and the one of blanks make no row, which leaves three. "Ignoto" is no style of this
    // printer, and "oltre" is a third cell in a table of two columns.
    const clsString text = ModuleText(printer, "Tabelle") + "\f" +
                           "Quadro\fa\tLibero\fb\t\n\n   \nQuadro\fc\tIgnoto\fd\t\nQuadro\fe\tQuadro\ff\tQuadro\foltre\t\n";
    quilbase::clsStrings tables;
    tables.Put("Tabelle", text, true, false);
    auto window = Open(tables);

    ASSERT_EQ(window->mnuPredefinedTables->actions().size(), 1);
    EXPECT_EQ(window->mnuPredefinedTables->actions()[0]->text(), QStringLiteral("Tabelle"));
    window->mnuPredefinedTables->actions()[0]->trigger();

    QTextTable* table = FirstTable(Editor(*window)->document());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(CellText(table, 0, 0), QStringLiteral("a"));
    EXPECT_EQ(CellText(table, 2, 1), QStringLiteral("f"));
    EXPECT_EQ(Borders(table, 0, 0), "1111");
    EXPECT_EQ(table->cellAt(0, 0).format().background().color(), ColorToQColor(clYellow));
    EXPECT_EQ(Borders(table, 0, 1), "0000");
    EXPECT_EQ(table->cellAt(0, 1).format().background().color(), ColorToQColor(clAqua));
    // The cell with the unknown style keeps its text "d" but gets no borders and a white
    // background, so a bad style name costs the look and not the content.
    EXPECT_EQ(Borders(table, 1, 1), "0000");
    EXPECT_EQ(table->cellAt(1, 1).format().background().color(), QColor(Qt::white));
    EXPECT_EQ(CellText(table, 1, 1), QStringLiteral("d"));
    // The cell's text is in the text style made from its print style: bold, 12 points.
    const TFontInfo& style = window->rvs.TextStyles.at(
        static_cast<size_t>(window->rve->TextStyleAt(table->cellAt(0, 0).firstPosition() + 1)));
    EXPECT_TRUE(style.Style & fsBold);
    EXPECT_EQ(style.Size, 12);
    // A text with no rows inserts nothing.
    tables.Clear();
    // This is the module text alone, without the form feed and the rows that follow it in a full
    // table. The menu entry exists, but inserting it must return false and leave the document
    // without a table.
    tables.Put("Vuota", ModuleText(printer, "Vuota"), true, false);
    auto empty = Open(tables);
    EXPECT_FALSE(empty->InsertPredefinedTable(0));
    EXPECT_EQ(FirstTable(Editor(*empty)->document()), nullptr);
}

// Adds the same two print styles to one sheet twice. The sheet starts with one text and one
// paragraph style, so the first call leaves 3 text and 5 paragraph styles, the second 5 and 9. The
// print styles remember their indexes in Integers(): slot 0 for the text style, slot 1 for the
// paragraph style.
TEST(PrinterStyles, EachCallAddsFourParagraphStylesAndOneTextStyleAPrintStyle)
{
    TQuilPrinter printer(nullptr);
    printer.ClearStyles();
    printer.CreateStyle("Titolo", "Arial", 14, 0x10954, 0, clRed, 1, clBlack, clWhite, bsSolid, 0);
    printer.CreateStyle("Destra", 0x1000 | 0x20000, 0);
    TRVStyle sheet;
    sheet.TextStyles.emplace_back();
    sheet.ParaStyles.emplace_back();
    for (int call = 0; call < 2; ++call) {
        // Read before the call, because the four new paragraph styles are numbered from here: the
        // centred one is at paras + 2, so 3 in the first round and 7 in the second.
        const int paras = static_cast<int>(sheet.ParaStyles.size());
        const int last = AddPrinterStylesToRichView(printer, sheet);
        EXPECT_EQ(static_cast<int>(sheet.ParaStyles.size()), paras + 4);
        EXPECT_EQ(last, static_cast<int>(sheet.TextStyles.size()) - 1);
        EXPECT_EQ(static_cast<int>(sheet.TextStyles.size()), 1 + 2 * (call + 1));
        // Fetched again after each call, since the call writes new indexes into the print style.
        // Stale ones would still point at the styles of the previous round.
        TQuilStyle* title = printer.GetStyleP(clsString("Titolo"));
        const TFontInfo& text = sheet.TextStyles.at(static_cast<size_t>(title->Integers().ValueAt(0)));
        EXPECT_TRUE(text.Style & fsBold);
        EXPECT_FALSE(text.Standard);
        EXPECT_EQ(text.Color, clRed);
        EXPECT_EQ(title->Integers().ValueAt(1), paras + 2);
        EXPECT_EQ(sheet.ParaStyles.at(static_cast<size_t>(paras + 2)).Alignment, rvaCenter);
        TQuilStyle* right = printer.GetStyleP(clsString("Destra"));
        // "Destra" uses the second of the four added paragraph styles, paras + 1, so index 2 and
        // then 6.
        EXPECT_EQ(right->Integers().ValueAt(1), paras + 1);
        EXPECT_TRUE(sheet.TextStyles.at(static_cast<size_t>(right->Integers().ValueAt(0))).Style & fsItalic);
    }
    TQuilPrinter none(nullptr);
    none.ClearStyles();
    // Without print styles the answer is 0 although the sheet holds five text styles by now, so
    // the result is not simply the last index of the sheet.
    EXPECT_EQ(AddPrinterStylesToRichView(none, sheet), 0);
}

// A size typed with decimals is refused with a word, never cut, and makes no table.
TEST_F(DocumentTables, ASizeTypedWithDecimalsIsRefused)
{
    auto window = Open();
    // One refused size. The rows value is typed into the first question and the columns value into
    // the second, and named is the title the warning has to quote.
    struct Case {
        const char* rows;
        const char* columns; // nullptr: the first question is refused
        const char* named;
    };
    // "3,5" fails at the first question. "2" passes there, so "2.5" is refused at the second.
    // Comma and point are both tried as the decimal sign.
    for (const Case& c : {Case{"3,5", nullptr, "Numero di righe"}, Case{"2", "2.5", "Numero di colonne"}}) {
        SCOPED_TRACE(c.named);
        // Made anew in each round, so the count of one below covers this round alone. It also
        // shows that the borders question did not follow the refusal, as that would be a second
        // box.
        ScriptedBoxes boxes;
        WhenShown<QInputDialog>([=](QInputDialog& first) {
            // Armed just for the case that gets as far as the second question.
            if (c.columns) WhenShown<QInputDialog>([=](QInputDialog& second) { TypeAnswer(second, c.columns); });
            TypeAnswer(first, c.rows);
        });
        QTest::mouseClick(window->tlbTable->widgetForAction(window->actCreateTable), Qt::LeftButton);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find(std::string("\"") + c.named + "\" vuole un numero intero"), std::string::npos)
            << boxes.shown[0].text;
        EXPECT_EQ(FirstTable(Editor(*window)->document()), nullptr);
    }
}

TEST_F(DocumentTables, CreateTableAsksSizesAndBordersAndRefusesEmptySizes)
{
    auto window = Open();
    // Arms the answers for one run of the command. A null columns means that the run has to stop
    // at the first question. Values are set directly here and not typed, unlike in
    // CreateTableByKeys.
    const auto answer = [](const char* rows, const char* columns) {
        WhenShown<QInputDialog>([rows, columns](QInputDialog& first) {
            EXPECT_EQ(first.windowTitle(), QStringLiteral("Creazione tabella"));
            // Room for the whole title in a larger bold face beside a title bar's icon and buttons.
            QFont title = first.font();
            title.setBold(true);
            title.setPointSizeF(title.pointSizeF() * 1.3);
            // The bold face at 1.3 times the size stands in for a title bar font, and 4 * 32 = 128
            // pixels for its icon and buttons. A narrower question would cut "Creazione tabella"
            // short.
            EXPECT_GE(first.width(), QFontMetrics(title).horizontalAdvance(first.windowTitle()) + 4 * 32);
            EXPECT_EQ(first.labelText(), QStringLiteral("Numero di righe?"));
            EXPECT_EQ(first.textValue(), QStringLiteral("3"));
            if (columns)
                WhenShown<QInputDialog>([columns](QInputDialog& second) {
                    EXPECT_EQ(second.labelText(), QStringLiteral("Numero di colonne?"));
                    second.setTextValue(QString::fromLatin1(columns));
                    second.accept();
                });
            first.setTextValue(QString::fromLatin1(rows));
            first.accept();
        });
    };
    {
        ScriptedBoxes boxes;
        // Zero rows ends the command quietly: no box, no second question and, as checked further
        // down, no table.
        answer("0", nullptr);
        window->actCreateTable->trigger();
        EXPECT_TRUE(boxes.shown.empty());
        // What is no number is named in a warning and creates nothing.
        answer("tre", nullptr);
        window->actCreateTable->trigger();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("\"Numero di righe\""), std::string::npos) << boxes.shown[0].text;
        answer("-2", "3");
        window->actCreateTable->trigger();
        // The list still holds the box shown for "tre", so a count of two means one new warning
        // for the negative size.
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(FirstTable(Editor(*window)->document()), nullptr);
        // The refusal is in InsertTable as well as in the questions: called directly with zero
        // rows or negative columns, it returns null.
        EXPECT_EQ(window->InsertTable(0, 3, true, "t"), nullptr);
        EXPECT_EQ(window->InsertTable(2, -1, true, "t"), nullptr);
    }
    {
        // The sizes are good this time, and it is the borders question that gets cancelled. That
        // gives up the whole table, while answering No, as below, makes one without borders.
        ScriptedBoxes boxes({IDCANCEL});
        answer("2", "2");
        window->actCreateTable->trigger();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Disegno i bordi?");
        EXPECT_EQ(FirstTable(Editor(*window)->document()), nullptr);
    }
    {
        ScriptedBoxes boxes({IDNO});
        // "4,0" counts as the whole number 4. The fraction decides, not the presence of a comma,
        // which is why "3,5" is refused elsewhere.
        answer("2", "4,0");
        window->actCreateTable->trigger();
        QTextTable* table = FirstTable(Editor(*window)->document());
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rows(), 2);
        EXPECT_EQ(table->columns(), 4);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(Borders(table, r, c), "0000");
    }
}

TEST_F(DocumentTables, TabMovesBetweenCellsAndCtrlTabTypesATab)
{
    auto window = Open();
    // Creating the table leaves the caret in its first cell, so the "a" typed next lands at row 0,
    // column 0 without a click.
    CreateTableByKeys(*window, "2", "2");
    ASSERT_NE(FirstTable(Editor(*window)->document()), nullptr);
    QTextEdit* editor = Editor(*window);
    QTest::keyClicks(editor, QStringLiteral("a"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClicks(editor, QStringLiteral("b"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClicks(editor, QStringLiteral("c"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClicks(editor, QStringLiteral("d"));
    // Past the last cell the caret stays where it is.
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClicks(editor, QStringLiteral("e"));
    // Shift+Tab goes back a cell, to its beginning.
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClicks(editor, QStringLiteral("x"));
    // The caret stands between the "x" just typed and the "c" that was there, so the tab character
    // goes in the middle: "x\tc".
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);

    // The texts are checked on the reopened document, which also proves that a tab inside a cell
    // survives being saved.
    window = Reopen(std::move(window));
    QTextTable* table = FirstTable(Editor(*window)->document());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CellText(table, 0, 0), QStringLiteral("a"));
    EXPECT_EQ(CellText(table, 0, 1), QStringLiteral("b"));
    EXPECT_EQ(CellText(table, 1, 0), QStringLiteral("x\tc"));
    EXPECT_EQ(CellText(table, 1, 1), QStringLiteral("de"));
}

TEST_F(DocumentTables, ANewTablesColumnsShareThePageWidth)
{
    auto window = Open();
    CreateTableByKeys(*window, "3", "3");
    ASSERT_NE(FirstTable(Editor(*window)->document()), nullptr);

    window = Reopen(std::move(window));
    QTextTable* table = FirstTable(Editor(*window)->document());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columns(), 3);
    // The left edge of the caret at the start of a cell in row 0. The distance between two
    // neighbours is the width of one column, including whatever spacing lies between the cells.
    const auto left = [&](int column) {
        return Editor(*window)->cursorRect(table->cellAt(0, column).firstCursorPosition()).left();
    };
    const int first = left(1) - left(0), second = left(2) - left(1);
    // The text area of the A4 page less its margins is over 600 pixels wide.
    EXPECT_GT(first, 150);
    // Widths are rounded to whole pixels, so equal columns may differ by a pixel or two.
    EXPECT_NEAR(second, first, 2);
}

TEST_F(DocumentTables, RowColumnMergeAndBorderCommands)
{
    auto window = Open();
    // Without a table at the caret nothing happens.
    window->ModifyTable(0);
    window->actMergeCellsExecute();
    QTextTable* table = window->InsertTable(2, 2, true, "table");
    ASSERT_NE(table, nullptr);
    CaretIn(*window, table, 0, 0);
    // Codes 0 and 2 together take the table from 2 by 2 to 3 by 3. No box is scripted yet, because
    // adding asks nothing.
    window->ModifyTable(0);
    window->ModifyTable(2);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 3);
    {
        // The answers are used in order: No for code 5, which asks about the rows and leaves all
        // three, then Yes for code 4, which asks about the columns and brings them from 3 to 2.
        ScriptedBoxes boxes({IDNO, IDYES});
        window->ModifyTable(5);
        EXPECT_EQ(table->rows(), 3);
        window->ModifyTable(4);
        EXPECT_EQ(table->columns(), 2);
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[0].text, "Cancello le righe selezionate?");
        EXPECT_EQ(boxes.shown[1].text, "Cancello le colonne selezionate?");
    }
    // Two cells of the first row merged: one undo step gives them back.
    QTextCursor both = table->cellAt(0, 0).firstCursorPosition();
    // KeepAnchor leaves the start in the first cell and moves just the end, so the selection spans
    // both cells, which is what the merge command works on.
    both.setPosition(table->cellAt(0, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    Editor(*window)->setTextCursor(both);
    window->actMergeCellsExecute();
    // In a merged pair, asking for position (0, 1) gives the joined cell, which reports the column
    // where it starts, 0. When the cells are apart again the same call reports 1.
    EXPECT_EQ(table->cellAt(0, 1).column(), 0);
    window->rve->Undo();
    EXPECT_EQ(table->cellAt(0, 1).column(), 1);
    window->actMergeCellsExecute();
    // Splitting needs no selection, just a plain caret inside the joined cell.
    Editor(*window)->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    window->actUnMergeCellsExecute();
    EXPECT_EQ(table->cellAt(0, 1).column(), 1);
    // Borders and colour go to the edited cell only.
    CaretIn(*window, table, 1, 1);
    window->SetCellBorders(true, false, false, true);
    window->SetCellColor(Qt::green);
    // The two sides switched on show as ones in the string. The neighbour at (1, 0) keeps the four
    // borders it got from InsertTable, so the command did not spread.
    EXPECT_EQ(Borders(table, 1, 1), "1001");
    EXPECT_EQ(Borders(table, 1, 0), "1111");
    EXPECT_EQ(table->cellAt(1, 1).format().background().color(), QColor(Qt::green));
}

// The three answers of "Crea tabella...": rows, columns, and the borders question.
void AnswerCreateTable(const char* rows, const char* columns)
{
    // Answers the two size questions alone. The borders question is a message box, so the caller
    // needs a ScriptedBoxes with that answer in place before triggering the command.
    WhenShown<QInputDialog>([rows, columns](QInputDialog& first) {
        WhenShown<QInputDialog>([columns](QInputDialog& second) {
            second.setTextValue(QString::fromLatin1(columns));
            second.accept();
        });
        first.setTextValue(QString::fromLatin1(rows));
        first.accept();
    });
}

QByteArray FileBytes(const QString& name)
{
    QFile file(name);
    // A file that cannot be opened reads as empty, so a search in it simply fails. Two missing
    // files would compare equal, so in a comparison one side has to be known to exist.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a table with a cell joined across, one joined downwards and a picture, then sends it out
// to RTF, back into a second window, and out to HTML. Each stage is compared with the first table
// or with the JPEG file itself.
TEST_F(DocumentTables, BordersMergedCellsAndAJpegGoToRtfAndComeBack)
{
    auto window = Open();
    QTextEdit* editor = Editor(*window);
    {
        ScriptedBoxes boxes({IDYES});
        AnswerCreateTable("3", "3");
        window->actCreateTable->trigger();
    }
    QTextTable* table = FirstTable(editor->document());
    ASSERT_NE(table, nullptr);
    // Two cells of the first row joined, then two of the last column.
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("unite"));
    // After "unite" the caret is at the end of the cell's text, so one more step to the right
    // extends the selection into the next cell. The pair (0, 0) and (0, 1) is then joined.
    QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
    window->actMergeCells->trigger();
    CaretIn(*window, table, 1, 2);
    QTest::keyClicks(editor, QStringLiteral("sotto"));
    // The same idea downwards: the selection grows from (1, 2) into (2, 2), and those two become
    // one cell two rows high.
    QTest::keyClick(editor, Qt::Key_Down, Qt::ShiftModifier);
    window->actMergeCells->trigger();
    // Joining changes the spans and not the grid, so the table still counts three rows and three
    // columns.
    ASSERT_EQ(table->rows(), 3);
    ASSERT_EQ(table->columns(), 3);
    ASSERT_EQ(table->cellAt(0, 0).columnSpan(), 2);
    ASSERT_EQ(table->cellAt(1, 2).rowSpan(), 2);
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(QColor(30, 120, 200));
    const QString jpegFile = QString::fromUtf8(dir.File("foto.jpg").c_str());
    ASSERT_TRUE(photo.save(jpegFile, "JPEG"));
    // Row 2, column 0 is in neither joined cell, so the picture's place can be checked on its own
    // after the round trip.
    CaretIn(*window, table, 2, 0);
    ASSERT_TRUE(window->InsertImage(jpegFile));

    const QString rtfFile = QString::fromUtf8(dir.File("tabella.rtf").c_str());
    {
        // A finished export reports with a message box. ScriptedBoxes takes it, so the test does
        // not stop at a box waiting for an answer.
        ScriptedBoxes boxes;
        ASSERT_TRUE(window->ExportDocument(rtfFile));
    }
    EXPECT_TRUE(FileBytes(rtfFile).contains("\\clbrdrt\\brdrs"));

    auto other = Open();
    ASSERT_TRUE(other->LoadDocumentFile(rtfFile));
    QTextTable* back = FirstTable(Editor(*other)->document());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->rows(), 3);
    ASSERT_EQ(back->columns(), 3);
    EXPECT_EQ(back->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(back->cellAt(1, 2).rowSpan(), 2);
    EXPECT_EQ(CellText(back, 0, 0), QStringLiteral("unite"));
    EXPECT_EQ(CellText(back, 1, 2), QStringLiteral("sotto"));
    // Nine places less the two swallowed by joins leave seven real cells. Those are listed here,
    // and each has to come back with its four borders.
    for (const auto& [r, c] : {std::pair{0, 0}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}})
        EXPECT_EQ(Borders(back, r, c), "1111") << r << "," << c;
    const std::vector<QTextImageFormat> pictures = Pictures(Editor(*other)->document());
    ASSERT_EQ(pictures.size(), 1u);
    // Qt keeps an inline picture in the text as the object replacement character, so searching for
    // that character finds the picture, and the table then tells in which row it stands.
    EXPECT_EQ(back->cellAt(Editor(*other)->document()->find(QString(QChar::ObjectReplacementCharacter))).row(), 2);
    // Compared byte for byte with the file on disk: the JPEG has to travel through the RTF as it
    // is, since compressing it again would change the bytes.
    EXPECT_EQ(DocumentPictureJpeg(*Editor(*other)->document(), pictures[0].name()), FileBytes(jpegFile));

    // The web page shows the same picture from a file beside it.
    const QString htmlFile = QString::fromUtf8(dir.File("tabella.html").c_str());
    {
        ScriptedBoxes boxes;
        ASSERT_TRUE(window->ExportDocument(htmlFile));
    }
    EXPECT_TRUE(FileBytes(htmlFile).contains("src=\"tabella1.jpg\""));
    EXPECT_EQ(FileBytes(QString::fromUtf8(dir.File("tabella1.jpg").c_str())), FileBytes(jpegFile));
}

TEST_F(DocumentTables, AReportStylesTextBackgroundReachesThePrintedPageAndTheExports)
{
    TQuilPrinter printer(nullptr);
    printer.ClearStyles();
    printer.CreateStyle("Evidenza", "Arial", 16, 340, 0, clBlack, 1, clBlack, clYellow, bsSolid, 0);
    quilbase::clsStrings tables;
    tables.Put("Evidenze", ModuleText(printer, "Evidenze") + "\f" + "Evidenza\fevidenziato\t\n", true, false);
    auto window = Open(tables);
    window->mnuPredefinedTables->actions()[0]->trigger();
    QTextTable* table = FirstTable(Editor(*window)->document());
    ASSERT_NE(table, nullptr);
    // The cell takes another colour: what stays yellow is the text's own background.
    CaretIn(*window, table, 0, 0);
    // Covers the yellow the cell took from its print style. Yellow found from here on can come
    // just from the background of the characters.
    window->SetCellColor(Qt::green);

    QPrinter page(QPrinter::HighResolution);
    page.setOutputFormat(QPrinter::PdfFormat);
    const std::string printed = dir.File("stampa.pdf").c_str();
    page.setOutputFileName(QString::fromStdString(printed));
    ASSERT_TRUE(PrintRichView(*window->rve, page, page.resolution()));
    QProcess render;
    // Draws the printed PDF as a picture to count colours in. With -singlefile the tool adds just
    // ".png" to the given name, which is why "-page.png" is loaded below without a page number.
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                  QString::fromStdString(printed), QString::fromStdString(printed + "-page")});
    // Also false when the tool could not be started, so the test stops here and not at a missing
    // picture.
    ASSERT_TRUE(render.waitForFinished(30000));
    const QImage image(QString::fromStdString(printed + "-page.png"));
    ASSERT_FALSE(image.isNull());
    int yellow = 0, green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A comparison adds 1 or 0. The limits leave out the pixels blended at the edges of
            // letters and areas, so what is counted is nearly pure yellow or green.
            yellow += c.red() > 240 && c.green() > 240 && c.blue() < 30;
            green += c.red() < 30 && c.green() > 240 && c.blue() < 30;
        }
    EXPECT_GT(yellow, 200);
    EXPECT_GT(green, 50);

    ScriptedBoxes boxes;
    const QString html = QString::fromUtf8(dir.File("evidenze.html").c_str());
    ASSERT_TRUE(window->ExportDocument(html));
    EXPECT_TRUE(FileBytes(html).contains("background-color:#ffff00;\">evidenziato"));
    const QString rtfFile = QString::fromUtf8(dir.File("evidenze.rtf").c_str());
    ASSERT_TRUE(window->ExportDocument(rtfFile));
    EXPECT_TRUE(FileBytes(rtfFile).contains("\\chcbpat"));
    // The RTF is read into a bare document, without a window, so its colours come from the file
    // and not from a window's style sheet.
    QTextDocument back;
    QTextCursor cursor(&back);
    ASSERT_TRUE(rtf::Read(FileBytes(rtfFile), cursor));
    QTextCursor at(&back);
    // A cursor's charFormat describes the character before it, so the position is one past the
    // start of the word, on its first letter.
    at.setPosition(back.toPlainText().indexOf(QStringLiteral("evidenziato")) + 1);
    EXPECT_EQ(at.charFormat().background().color(), QColor(Qt::yellow));
    EXPECT_EQ(FirstTable(&back)->cellAt(0, 0).format().background().color(), QColor(Qt::green));
}

// Follows one style through its stages. Bold comes from the frame value 0x10000 even without a
// font, while the background stays clNone until a font is set; then it is the brush colour, white
// at first and yellow after SetBrush. A null style gives clNone too.
TEST(PrinterStyles, TheTextBackgroundIsTheBrushOfAStyleWithAFont)
{
    TQuilStyle style("Giallo");
    style.Frame = 0x10000;
    EXPECT_EQ(StyleToFontInfo(&style).BackColor, clNone);
    EXPECT_EQ(StyleToFontInfo(&style).Style, fsBold);
    style.SetFont(QStringLiteral("Arial"), 10, 0, clBlack);
    EXPECT_EQ(StyleToFontInfo(&style).BackColor, clWhite);
    style.SetBrush(clYellow, bsSolid);
    EXPECT_EQ(StyleToFontInfo(&style).BackColor, clYellow);
    EXPECT_EQ(StyleToFontInfo(nullptr).BackColor, clNone);
}

TEST_F(DocumentTables, PictureThatCannotBeReadSaysSo)
{
    auto window = Open();
    const clsString bad = dir.File("rotta.jpg");
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The file exists but holds no picture, so the refusal is about its content and
    // not a missing path.
    QFile(QString::fromUtf8(bad.c_str())).open(QIODevice::WriteOnly);
    ScriptedBoxes boxes;
    EXPECT_FALSE(window->InsertImage(QString::fromUtf8(bad.c_str())));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Immagine non valida '" + std::string(bad.c_str()) + "'");
    EXPECT_EQ(boxes.shown[0].caption, "Errore");
    EXPECT_TRUE(boxes.shown[0].flags & MB_ICONERROR);

    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString good = QString::fromUtf8(dir.File("buona.png").c_str());
    ASSERT_TRUE(image.save(good));
    EXPECT_TRUE(window->InsertImage(good));
    // The first picture accepted is called picture1 in the document, after the refused file has
    // already been tried.
    EXPECT_TRUE(Editor(*window)->toHtml().contains(QStringLiteral("picture1")));
    // The picture is on the PDF's page.
    const clsString pdf = dir.File("foto.pdf");
    ASSERT_TRUE(window->ExportPdf(QString::fromUtf8(pdf.c_str())));
    const QImage page = PdfPageImage(pdf, 1, 72);
    ASSERT_FALSE(page.isNull());
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Limits on each channel and not equality with pure red, since drawing the page can
            // shift colours a little and blend the edges.
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_GT(red, 100);
}

TEST_F(DocumentTables, ExportsByExtensionAndRefusesTheUnknownOne)
{
    auto window = Open();
    Editor(*window)->setFocus();
    QTest::keyClicks(Editor(*window), QStringLiteral("Verbale"));
    window->InsertTable(2, 3, true, "table");
    // Builds a path in the scratch folder. A name such as "manca/doc.rtf" points into a folder
    // that is not created here, which makes the write fail.
    const auto file = [&](const char* name) { return QString::fromUtf8(dir.File(name).c_str()); };
    const auto read = [](const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    ScriptedBoxes boxes;
    // The upper-case extension checks that the format is chosen without regard to case.
    EXPECT_TRUE(window->ExportDocument(file("doc.HTML")));
    EXPECT_TRUE(read(file("doc.HTML")).contains("<html"));
    EXPECT_TRUE(window->ExportDocument(file("doc.txt")));
    EXPECT_TRUE(read(file("doc.txt")).startsWith("Verbale"));
    EXPECT_TRUE(window->ExportDocument(file("doc.rtf")));
    QTextDocument back;
    QTextCursor cursor(&back);
    ASSERT_TRUE(rtf::Read(read(file("doc.rtf")), cursor));
    EXPECT_EQ(back.toPlainText(), Editor(*window)->document()->toPlainText());
    ASSERT_NE(FirstTable(&back), nullptr);
    EXPECT_EQ(FirstTable(&back)->rows(), 2);
    EXPECT_EQ(FirstTable(&back)->columns(), 3);
    EXPECT_TRUE(window->ExportDocument(file("doc.rvf")));
    // The .rvf export succeeds but is not in this list: of the four files written, three are
    // handed to the desktop, while the four message boxes below cover them all.
    const std::vector<std::string> expected{file("doc.HTML").toStdString(), file("doc.txt").toStdString(),
                                            file("doc.rtf").toStdString()};
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(boxes.shown.size(), 4u);
    EXPECT_EQ(boxes.shown.back().text, "Fatto");

    opened.clear();
    // Both lists are emptied so that the checks below see the two refusals alone.
    boxes.shown.clear();
    EXPECT_FALSE(window->ExportDocument(file("doc.doc")));
    // An unknown extension must be refused before anything is written, so not even an empty file
    // may be left behind.
    EXPECT_FALSE(QFile::exists(file("doc.doc")));
    EXPECT_FALSE(window->ExportDocument(file("manca/doc.rtf")));
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_NE(boxes.shown[1].text.find("manca/doc.rtf"), std::string::npos);

    // The RTF loads back into a window.
    auto other = Open();
    EXPECT_TRUE(other->LoadDocumentFile(file("doc.rtf")));
    EXPECT_EQ(Editor(*other)->toPlainText(), Editor(*window)->toPlainText());
    // The text file exists and was just exported, so it is the format that is refused here, not a
    // missing file.
    EXPECT_FALSE(other->LoadDocumentFile(file("doc.txt")));
}

TEST_F(DocumentTables, PdfPagesAreA4At600DpiAndAFailureSaysSo)
{
    // A4 is 210 by 297 mm and an inch is 25.4 mm: 210 / 25.4 * 600 = 4960.6 and 297 / 25.4 * 600 =
    // 7015.7, each rounded to the nearest pixel.
    EXPECT_EQ(PagePixelsAt600(210), 4961);
    EXPECT_EQ(PagePixelsAt600(297), 7016);
    auto window = Open();
    Editor(*window)->setFocus();
    QTest::keyClicks(Editor(*window), QStringLiteral("Pagina di prova"));
    const clsString file = dir.File("doc.pdf");
    ASSERT_TRUE(window->ExportPdf(QString::fromUtf8(file.c_str())));
    const PdfInfo info = ReadPdfInfo(file);
    EXPECT_EQ(info.pages, 1);
    EXPECT_TRUE(info.IsA4()) << info.sizes.join(',').toStdString();
    EXPECT_TRUE(PdfText(file).contains(QStringLiteral("Pagina di prova")));
    // A successful PDF is handed on exactly once, under the path it was written to.
    EXPECT_EQ(opened, std::vector<std::string>{file.c_str()});
    // Printing draws the same pages on the printer.
    QPrinter printer(QPrinter::HighResolution);
    // Makes the printer write a file, so the printing path runs without a real printer and its
    // text can be read back.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const clsString printed = dir.File("stampa.pdf");
    printer.setOutputFileName(QString::fromUtf8(printed.c_str()));
    ASSERT_TRUE(PrintRichView(*window->rve, printer, printer.resolution()));
    EXPECT_TRUE(PdfText(printed).contains(QStringLiteral("Pagina di prova")));

    ScriptedBoxes boxes;
    // Emptied first, so that a failed export which still tried to open its file would show up.
    opened.clear();
    EXPECT_FALSE(window->ExportPdf(QString::fromUtf8(dir.File("manca/doc.pdf").c_str())));
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("manca/doc.pdf"), std::string::npos);
}

// A page break put in from the toolbar starts a new page in the PDF and on paper, and is still
// there when the document is opened again from the archive.
TEST_F(DocumentTables, APageBreakStartsANewPageInThePdfAndOnPaper)
{
    // Sends one window both to a PDF export and to a printer writing to a file, checks that the
    // two have the same number of pages, and returns that number. The printed copy gets the prefix
    // "stampa-", so "salto.pdf" is not overwritten by it.
    const auto pages = [&](TfrmDocument& window, const char* name) {
        const clsString file = dir.File(name);
        EXPECT_TRUE(window.ExportPdf(QString::fromUtf8(file.c_str())));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const clsString printed = dir.File((std::string("stampa-") + name).c_str());
        printer.setOutputFileName(QString::fromUtf8(printed.c_str()));
        EXPECT_TRUE(PrintRichView(*window.rve, printer, printer.resolution()));
        EXPECT_EQ(ReadPdfInfo(printed).pages, ReadPdfInfo(file).pages);
        return ReadPdfInfo(file).pages;
    };
    auto window = Open();
    Editor(*window)->setFocus();
    QTest::keyClicks(Editor(*window), QStringLiteral("Prima pagina"));
    // The break goes in at the caret, after "Prima pagina", and the text typed next falls behind
    // it on the second page.
    QTest::mouseClick(window->ToolBar2->widgetForAction(window->actPageBreak), Qt::LeftButton);
    QTest::keyClicks(Editor(*window), QStringLiteral("Seconda pagina"));
    EXPECT_EQ(pages(*window, "salto.pdf"), 2);
    EXPECT_EQ(PrintPageCount(*window->rve), 2);
    window = Reopen(std::move(window));
    EXPECT_EQ(pages(*window, "riaperto.pdf"), 2);

    Editor(*window)->setFocus();
    QTextCursor caret = Editor(*window)->textCursor();
    // The reopened window does not have its caret where the first one left it. Moving to the end
    // puts it on the second page, behind the break that is to be removed.
    caret.movePosition(QTextCursor::End);
    Editor(*window)->setTextCursor(caret);
    QTest::mouseClick(window->ToolBar2->widgetForAction(window->actRemovePageBreak), Qt::LeftButton);
    EXPECT_EQ(pages(*window, "tolto.pdf"), 1);
}

TEST_F(DocumentTables, AnExportTheDesktopCannotOpenSaysWhereItWasWritten)
{
    // The window's own opener, which Open() replaces.
    TfrmDocument window;
    window.OpenDocument(&docs, "Testo", {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Notes each address it is asked to open and answers that opening failed, which leads the
    // window to its message.
    RecordingOpener opener(false);
    ScriptedBoxes boxes;
    const clsString file = dir.File("doc.pdf");
    // The export still counts as a success, since the file was written; failing to open it just
    // adds the box that says where it is.
    ASSERT_TRUE(window.ExportPdf(QString::fromUtf8(file.c_str())));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].toLocalFile().toStdString(), file.c_str());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, std::string("Il documento è stato scritto in\r\r") + file.c_str() +
                                       "\r\rma non riesco ad aprirlo.");
}

TEST_F(DocumentTables, TheTablesReportsCaptionBreaksItsLineAndNoCellSpreadsALoneWord)
{
    // The tables report of a condominium, as the document button hands it over; the owner's name
    // takes two lines of its cell, the first of one word, which justified text would spread.
    const int cond = AddRow(archive, "Condomini", "idCondominio", {{"Nome", "Aurora"}});
    const int person = AddRow(archive, "Persone", "idPersona",
                              {{"idCondominio", cond}, {"Nominativo", "Massimiliano Bartolomeo Santangelo"}});
    const int unit = AddRow(archive, "Unita", "idUnita",
                            {{"idCondominio", cond}, {"Interno", "1"}, {"idPersona", person}, {"Ordine", 1}});
    // One unit with 1000 in each of three tables is enough to give the report its columns. The
    // long owner's name is what forces a line break inside a cell.
    for (const char* name : {"Generale", "Scale", "Ascensore"}) {
        const int table = AddRow(archive, "Tabelle", "idTabella", {{"idCondominio", cond}, {"Nome", name}});
        AddRow(archive, "Millesimi", "idMillesimo",
               {{"idCondominio", cond}, {"idTabella", table}, {"idUnita", unit}, {"Millesimi", 1000.0}});
    }
    auto window = OpenWithTablesReport(cond);
    QTextTable* table = FirstTable(Editor(*window)->document());
    ASSERT_NE(table, nullptr);
    int captions = 0, names = 0;
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
            const QString text = CellText(table, r, c);
            // The report marks the caption's break with a "|". In the editor that has to be a line
            // separator inside one paragraph, so the cell's text is compared with that character
            // in the middle.
            captions += text == QStringLiteral("Superficie") + QChar(QChar::LineSeparator) + QStringLiteral("Virtuale m2");
            names += text.startsWith(QStringLiteral("Massimiliano"));
            // Justified text stretches a wrapped line to the full width of its cell, and a line of
            // one word would be pulled apart. Hence no cell may carry that alignment.
            EXPECT_FALSE(table->cellAt(r, c).firstCursorPosition().blockFormat().alignment() & Qt::AlignJustify)
                << text.toStdString();
        }
    EXPECT_EQ(captions, 1);
    EXPECT_EQ(names, 1);
    EXPECT_FALSE(Editor(*window)->document()->toPlainText().contains(QChar('|')));

    const QString rtfFile = QString::fromUtf8(dir.File("tabelle.rtf").c_str());
    const QString htmlFile = QString::fromUtf8(dir.File("tabelle.html").c_str());
    const QString pdfFile = QString::fromUtf8(dir.File("tabelle.pdf").c_str());
    {
        ScriptedBoxes boxes;
        ASSERT_TRUE(window->ExportDocument(rtfFile));
        ASSERT_TRUE(window->ExportDocument(htmlFile));
        ASSERT_TRUE(window->ExportPdf(pdfFile));
    }
    for (const QString& file : {rtfFile, htmlFile}) EXPECT_FALSE(FileBytes(file).contains("Superficie|"));
    // The line separator takes the form of each format: \line in RTF, a br element in HTML.
    // Neither starts a new paragraph.
    EXPECT_TRUE(FileBytes(rtfFile).contains("Superficie\\line Virtuale m2"));
    EXPECT_TRUE(FileBytes(htmlFile).contains("Superficie<br />Virtuale m2"));

    // On the page: the caption on two lines, the name's lone first word whole on its line.
    const std::vector<PdfWord> words = ReadPdfWords(dir.File("tabelle.pdf"));
    // Returns the first word with exactly this text, as a pointer into words. When there is none
    // it records a failure and returns null without stopping the test, so the callers check the
    // pointers before using them.
    const auto at = [&](const QString& text) {
        for (const PdfWord& word : words)
            if (word.text == text) return &word;
        ADD_FAILURE() << "no word " << text.toStdString();
        return static_cast<const PdfWord*>(nullptr);
    };
    for (const PdfWord& word : words) EXPECT_FALSE(word.text.contains(QChar('|'))) << word.text.toStdString();
    const PdfWord* surface = at(QStringLiteral("Superficie"));
    const PdfWord* virtualOne = at(QStringLiteral("Virtuale"));
    ASSERT_TRUE(surface && virtualOne);
    // Positions grow downwards here, so the second half of the caption has to stand clearly below
    // the first, not just a fraction of a point off.
    EXPECT_GT(virtualOne->y, surface->y + 5);
    const PdfWord* first = at(QStringLiteral("Massimiliano"));
    const PdfWord* second = at(QStringLiteral("Bartolomeo"));
    const PdfWord* third = at(QStringLiteral("Santangelo"));
    ASSERT_TRUE(first && second && third);
    EXPECT_LT(first->y, second->y);
    // Two words on one line may differ slightly in height, so within one point counts as the same
    // line.
    EXPECT_NEAR(second->y, third->y, 1);
}

} // namespace

namespace {

// One line of the editor's layout: its words and where its text begins, in layout pixels.
struct EditorLine {
    QStringList words;
    double x;
};

QStringList Words(QString text)
{
    // A forced line break counts as a space, and empty parts are dropped, so double or trailing
    // spaces make no words. That lets the lists be compared with the words found in a PDF.
    text.replace(QChar(QChar::LineSeparator), QChar(' '));
    return text.split(QChar(' '), Qt::SkipEmptyParts);
}

// Every line of every paragraph, table cells included, as the editor lays them out on screen;
// a line that ends inside a word fails.
std::vector<EditorLine> EditorLines(QTextDocument& document)
{
    std::vector<EditorLine> lines;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* text = block.layout();
        const QString content = block.text();
        // Line positions are relative to their paragraph. The difference between the paragraph's
        // place in the document and its own rectangle is the shift that turns them into document
        // positions, for text in cells too.
        const QPointF origin = layout->blockBoundingRect(block).topLeft() - text->boundingRect().topLeft();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            const int end = line.textStart() + line.textLength();
            // The last line of a paragraph ends where the text ends, so just the earlier ones are
            // checked. Such a line has to end with a space or a forced break; "Casti" followed by
            // "glioni" would fail.
            if (i + 1 < text->lineCount()) {
                const QChar last = content.at(end - 1);
                EXPECT_TRUE(last == QChar(' ') || last == QChar(QChar::LineSeparator))
                    << "\"" << content.mid(line.textStart(), line.textLength()).toStdString() << "\" cuts \""
                    << content.toStdString() << "\"";
            }
            const QStringList words = Words(content.mid(line.textStart(), line.textLength()));
            // Lines without words are left out, because they have no counterpart in a PDF. The
            // natural rectangle starts at the text itself, so centred or right-aligned lines give
            // their true beginning.
            if (!words.isEmpty()) lines.push_back({words, origin.x() + line.naturalTextRect().left()});
        }
    }
    return lines;
}

// Each editor line stands in the PDF with its words in order on one line, beginning where the
// page's left margin puts it (points are layout pixels times 72/96), and the PDF has no others.
void ExpectEditorLinesIn(const std::vector<EditorLine>& lines, const clsString& file, double leftMargin, double scale)
{
    const std::vector<PdfWord> words = ReadPdfWords(file);
    // Marks the words already claimed as the start of a line. The same figure often repeats down a
    // column at the same x, and without this two lines could match one word.
    std::vector<bool> used(words.size(), false);
    size_t count = 0;
    for (const EditorLine& line : lines) {
        count += static_cast<size_t>(line.words.size());
        // The margin is not shrunk, while the place inside the text is. With a margin of 100
        // pixels, a line at 40 and a scale of 0.5, the word is expected at (100 + 20) * 0.75 = 90
        // points.
        const double x = (leftMargin + line.x * scale) * 0.75;
        size_t first = words.size();
        // Looks for an unclaimed word with the right text within 1.5 points of that place. Ending
        // with first at words.size() means that none was found.
        for (size_t i = 0; i < words.size() && first == words.size(); ++i)
            if (!used[i] && words[i].text == line.words.front() && std::abs(words[i].x - x) < 1.5) first = i;
        if (first == words.size()) {
            // Collects where the same word does stand, so the failure tells a shifted line from a
            // missing one.
            std::string seen;
            for (const PdfWord& word : words)
                if (word.text == line.words.front()) seen += " " + std::to_string(word.x);
            ADD_FAILURE() << "no line \"" << line.words.join(' ').toStdString() << "\" at " << x << ":" << seen;
            continue;
        }
        used[first] = true;
        std::vector<const PdfWord*> onLine;
        // Takes the words at the same height from the matched one rightwards. The page is compared
        // as well, since the same height occurs on every page.
        for (const PdfWord& word : words)
            if (word.page == words[first].page && std::abs(word.y - words[first].y) < 1 && word.x >= words[first].x)
                onLine.push_back(&word);
        // The order of words in the file need not follow the page, so they are sorted from left to
        // right first.
        std::sort(onLine.begin(), onLine.end(), [](const PdfWord* a, const PdfWord* b) { return a->x < b->x; });
        QStringList found;
        // Stops after as many words as the editor's line has, because further right on the same
        // height come the words of the neighbouring cells.
        for (size_t i = 0; i < onLine.size() && found.size() < line.words.size(); ++i) found << onLine[i]->text;
        EXPECT_EQ(found, line.words);
    }
    // Equal totals rule out extra text in the PDF, such as a word split in two or a row drawn
    // twice.
    EXPECT_EQ(words.size(), count);
}

} // namespace

TEST_F(DocumentTables, TheReadyMadeTablesBreakOnlyBetweenWordsAlikeOnScreenInThePdfAndOnPaper)
{
    const int cond = AddRow(archive, "Condomini", "idCondominio", {{"Nome", "Aurora"}});
    // Apostrophes, full stops and an accented letter are places where a line could wrongly be
    // broken inside a word, and the names are long enough to need several lines.
    const char* const owners[] = {"Maria Grazia Dell'Orso Castiglioni", "Pasquale D'Alessandro e Figli S.r.l.",
                                  "Niccol\xF2 Dell'Acqua Bianchi Santangelo", "Anna Maria D'Ambrosio Lo Iacono"};
    std::vector<int> units;
    for (int i = 0; i < 4; ++i) {
        const int person = AddRow(archive, "Persone", "idPersona", {{"idCondominio", cond}, {"Nominativo", owners[i]}});
        units.push_back(AddRow(archive, "Unita", "idUnita",
                               {{"idCondominio", cond}, {"Interno", std::to_string(i + 1).c_str()},
                                {"Piano", "Terra"}, {"idPersona", person}, {"Ordine", i}, {"SupVirt", 80.5}}));
    }
    for (const char* name : {"Generale", "Riscaldamento", "Scale e ascensore", "Manutenzione tetto", "Portineria"}) {
        const int table = AddRow(archive, "Tabelle", "idTabella",
                                 {{"idCondominio", cond}, {"Nome", name}, {"Decimali", 2}, {"TotMillesimi", 1000.0}});
        // Four units with 250 each add up to the 1000 stored as the total of the table.
        for (const int unit : units)
            AddRow(archive, "Millesimi", "idMillesimo",
                   {{"idCondominio", cond}, {"idTabella", table}, {"idUnita", unit}, {"Millesimi", 250.0}});
    }
    auto window = OpenWithTablesReport(cond);
    QTextDocument& document = *Editor(*window)->document();
    ASSERT_NE(FirstTable(&document), nullptr);

    // On screen: no word is cut, and the totals stand whole.
    const std::vector<EditorLine> lines = EditorLines(document);
    int totals = 0;
    for (const EditorLine& line : lines) totals += static_cast<int>(line.words.count(QStringLiteral("1000,00")));
    // One total for each of the five tables. A figure cut by a line break would not count as the
    // word "1000,00".
    EXPECT_EQ(totals, 5);

    // The PDF and the printed page at 1200 dpi break every line where the screen does; the
    // table, wider than the page, is shrunk to fit it whole.
    const double scale = PrintScale(*window->rve);
    // Below 1 means that the table is wider than the page and has to shrink. Otherwise the
    // comparisons below would not test the shrinking at all.
    EXPECT_LT(scale, 1);
    const double leftMargin = TRVDocParameters::LayoutPixels(window->rve->DocParameters.LeftMargin);
    const clsString pdfFile = dir.File("tabelle.pdf");
    {
        ScriptedBoxes boxes;
        ASSERT_TRUE(window->ExportPdf(QString::fromUtf8(pdfFile.c_str())));
    }
    ExpectEditorLinesIn(lines, pdfFile, leftMargin, scale);
    TPrinter paper;
    paper.Device()->setOutputFormat(QPrinter::PdfFormat);
    // A resolution other than that of the PDF export: the line breaks must not depend on how
    // finely the device draws.
    paper.Device()->setResolution(1200);
    const clsString printed = dir.File("stampa.pdf");
    paper.Device()->setOutputFileName(QString::fromUtf8(printed.c_str()));
    ASSERT_TRUE(PrintRichView(*window->rve, paper));
    ExpectEditorLinesIn(lines, printed, leftMargin, scale);
    // Printing gave the editor its screen layout back.
    std::vector<QStringList> before, after;
    for (const EditorLine& line : lines) before.push_back(line.words);
    // The lines are measured a second time from the live document. Printing that left the editor
    // laid out for paper would change where they break.
    for (const EditorLine& line : EditorLines(document)) after.push_back(line.words);
    EXPECT_EQ(after, before);
}

namespace {

// Where the text of a table cell stands in the viewport of the editor's scroll area, through the
// editor's own scrolling; null when the cell holds no text.
QRect CellTextInArea(TfrmDocument& window, QScrollArea& area, QTextTable* table, int row, int column)
{
    QTextEdit* editor = window.rve->Editor();
    QAbstractTextDocumentLayout* layout = editor->document()->documentLayout();
    const QTextTableCell cell = table->cellAt(row, column);
    // Grows line by line into the smallest rectangle around the cell's text. It stays empty when
    // the cell has none, which gives the null result below.
    QRectF text;
    // A cell can hold several paragraphs, so the walk goes on until a paragraph starts beyond the
    // cell's last position.
    for (QTextBlock block = cell.firstCursorPosition().block();
         block.isValid() && block.position() <= cell.lastPosition(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        const QPointF origin = layout->blockBoundingRect(block).topLeft() - lines->boundingRect().topLeft();
        for (int i = 0; i < lines->lineCount(); ++i) text |= lines->lineAt(i).naturalTextRect().translated(origin);
    }
    if (text.isEmpty()) return {};
    const QRect inEditor =
        text.toAlignedRect().translated(-editor->horizontalScrollBar()->value(), -editor->verticalScrollBar()->value());
    // Text the editor's own viewport cuts is not shown, wherever the area stands.
    if (!editor->viewport()->rect().contains(inEditor)) return {};
    // The editor sits inside the scroll area, so this last step adds the area's own scrolling. The
    // result can be compared directly with the area's visible rectangle.
    return QRect(editor->viewport()->mapTo(area.viewport(), inEditor.topLeft()), inEditor.size());
}

// Dark pixels of the area's viewport as it paints itself, inside the rectangle.
int DarkPixels(QScrollArea& area, const QRect& rect)
{
    // Taken from the viewport's own painting, so text that has a place in the layout but is not
    // drawn gives no dark pixels.
    const QImage shot = area.viewport()->grab().toImage();
    int dark = 0;
    // Keeps the reading inside the picture. A null rectangle leaves nothing to loop over, and the
    // count is 0.
    const QRect inside = rect.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) dark += qGray(shot.pixel(x, y)) < 100;
    return dark;
}

} // namespace

TEST_F(DocumentTables, AReadyMadeTableWiderThanThePageShowsFromItsFirstColumnAndScrollsToItsLast)
{
    // Sixteen units in two staircases and five tables: nine columns, wider than the text.
    const int cond = AddRow(archive, "Condomini", "idCondominio", {{"Nome", "Aurora"}});
    std::vector<int> units;
    for (int i = 1; i <= 16; ++i) {
        const std::string owner = "Pierfrancesco Castiglioni " + std::to_string(i);
        const int person =
            AddRow(archive, "Persone", "idPersona", {{"idCondominio", cond}, {"Nominativo", owner.c_str()}});
        units.push_back(AddRow(archive, "Unita", "idUnita",
                               {{"idCondominio", cond}, {"Interno", std::to_string(i).c_str()},
                                {"Piano", "Seminterrato"}, {"idPersona", person}, {"Ordine", i},
                                {"SupVirt", 1275.25}}));
    }
    const char* const names[] = {"Generale", "Scala 1", "Scala 2", "Ascensore", "Riscaldamento"};
    // Columns as wide as their widest words (long names, four-digit thousandths) reach past the text.
    for (int t = 0; t < 5; ++t) {
        const int table = AddRow(archive, "Tabelle", "idTabella",
                                 {{"idCondominio", cond}, {"Nome", names[t]}, {"Decimali", 2}, {"Ordine", t + 1},
                                  {"TotMillesimi", 100000.0}});
        for (size_t u = 0; u < units.size(); ++u) {
            // The second table serves the first eight units and the third the other eight; the
            // remaining tables serve all sixteen. Unit 3, for example, has a share in "Scala 1"
            // and none in "Scala 2".
            const bool served = (t != 1 || u < 8) && (t != 2 || u >= 8);
            if (served)
                AddRow(archive, "Millesimi", "idMillesimo",
                       {{"idCondominio", cond}, {"idTabella", table}, {"idUnita", units[u]}, {"Millesimi", 6250.5}});
        }
    }
    quilbase::clsStrings tables;
    {
        clsStampaTabelle report(&archive, "Tabelle", 8);
        tables.Put("Tabelle", report.Export(cond, true, "Mibo"), true, false);
    }

    // The round with an empty string keeps the standard margins. The other types "600" into both
    // side margins, which becomes 60 in the document's parameters and leaves an even narrower page
    // for the same table.
    for (const char* margins : {"", "600"}) {
        SCOPED_TRACE(*margins ? "margins of 60 mm" : "the standard margins");
        auto window = Open(tables);
        auto* area = window->findChild<QScrollArea*>(QStringLiteral("panEditor"));
        ASSERT_NE(area, nullptr);
        if (*margins) {
            for (QLineEdit* edit : {window->txtLeftMargin, window->txtRightMargin}) {
                // Selects the present margin first, so that the new figure replaces it. The values
                // take effect just when the page format button is clicked.
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, QString::fromLatin1(margins));
            }
            QTest::mouseClick(window->tlbPrint->widgetForAction(window->actApplyPageFormat), Qt::LeftButton);
            ASSERT_EQ(window->rve->DocParameters.LeftMargin, 60);
        }
        window->mnuPredefinedTables->actions()[0]->trigger();
        // Lets pending layout and scrolling events run, so that the places measured next are
        // final.
        QCoreApplication::processEvents();
        QTextTable* table = FirstTable(Editor(*window)->document());
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->columns(), 9);
        EXPECT_LT(PrintScale(*window->rve), 1);

        // Right after the insert, the first column's text stands whole in the view.
        const QRect first = CellTextInArea(*window, *area, table, 0, 0);
        // A rectangle never contains a null one, so text cut off by the editor's own viewport
        // fails here too.
        EXPECT_TRUE(area->viewport()->rect().contains(first))
            << "first column at " << first.x() << "," << first.y() << " " << first.width() << "x" << first.height();

        // Scrolled right as far as the bar goes, the last column's caption is painted in the view.
        QScrollBar* bar = area->horizontalScrollBar();
        // Clicks near the right end of the bar, as a user would, until it reaches its maximum. The
        // limit of 500 ends the loop if the clicks do not move it, and a hidden bar means there is
        // nothing to scroll.
        for (int click = 0; click < 500 && bar->isVisible() && bar->value() < bar->maximum(); ++click)
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
        // Measured after the scrolling, because the rectangle is relative to what the area shows
        // at that moment.
        const QRect last = CellTextInArea(*window, *area, table, 0, 8);
        EXPECT_EQ(CellText(table, 0, 8), QStringLiteral("Riscaldamento"));
        EXPECT_TRUE(!last.isEmpty() && area->viewport()->rect().contains(last))
            << "last column at " << last.x() << "," << last.y() << " " << last.width() << "x" << last.height()
            << " in " << area->viewport()->width() << "x" << area->viewport()->height();
        // Being inside the view is not enough: the caption must also be painted, so its place has
        // to hold more than a few dark pixels.
        EXPECT_GT(DarkPixels(*area, last), 20);

        // The PDF keeps the whole table, shrunk onto the page, lines as the screen breaks them.
        const clsString pdfFile = dir.File(*margins ? "margini.pdf" : "tabelle.pdf");
        {
            ScriptedBoxes boxes;
            ASSERT_TRUE(window->ExportPdf(QString::fromUtf8(pdfFile.c_str())));
        }
        // The lines are read afresh in each round, since another margin moves their starting
        // points and changes the scale.
        ExpectEditorLinesIn(EditorLines(*Editor(*window)->document()), pdfFile,
                            TRVDocParameters::LayoutPixels(window->rve->DocParameters.LeftMargin),
                            PrintScale(*window->rve));
        // Closing saves the document, as Reopen relies on, so the second round opens it with this
        // round's table already in it.
        window->close();
    }
}
