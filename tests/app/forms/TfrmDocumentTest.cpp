// The document window driven as a user drives it: the stored form of a document in its field,
// a formatted document with a table and a picture found again after closing and reopening, the
// page edits, the style conversions of the font controls, find, "Cancella tutto", and the
// closing save into the row it opened, with its refusals and failures.
#include "AppTestSupport.h"
#include "FileSizeLimit.h"
#include "ModalWindows.h"
#include "OrtanisDataSet.h"
#include "PagesOnSheets.h"
#include "PdfTools.h"
#include "PrintDialogSteps.h"
#include "PrivatePrintService.h"
#include "TfrmDocument.h"
#include "UserKeys.h"
#include "Utilitiesgrafiche.h"
#include "WorkedCondominium.h"
#include "clsMibo.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

// Passed as the row when a test plants raw bytes in the field. The window opened next on the
// current row must then read exactly those bytes.
constexpr int kCurrentRow = -3;

// Field contents are compared as byte strings, so a mismatch in binary data is found at the byte
// and not after some text conversion.
std::string Bytes(const clsString& text) { return S(text); }
// The length is passed explicitly because a serialised document may hold zero bytes, and a
// zero-terminated copy would stop at the first of them.
clsString FromBytes(const std::string& bytes)
{
    clsString text;
    text.SetBytes(bytes.data(), static_cast<int>(bytes.size()));
    return text;
}

// An archive whose saving to its file can be made to fail.
class FlakyArchive : public TOrtanisArchive {
public:
    FlakyArchive() : TOrtanisArchive(nullptr) {}
    // Read at each call of Save, so a test can turn the failure on and off while a window is open.
    bool failSave = false;
    // With the flag set the base class is not called at all: the caller gets false and the
    // archive's file stays untouched.
    bool Save(bool updateMode) override { return !failSave && TOrtanisArchive::Save(updateMode); }
};

// Fixture with an archive of two documents and a dataset standing on the first. The second row is
// there to show up a write that lands in the wrong document. Windows live inside the test bodies
// and keep using docs, which as a member of the fixture outlives them.
class DocumentWindow : public ScratchHome {
protected:
    // The order matters: the program gets its archive component before it creates and opens the
    // file, and the rows are added before the dataset runs its query, so that it counts both.
    void SetUp() override
    {
        program.SetArchiveComponent(&archive);
        path = dir.File("documenti.dat");
        program.NewArchive(path);
        program.OpenArchive(path);
        // A fatal failure in SetUp keeps the test body from running against a closed archive.
        ASSERT_TRUE(archive.GetConnected());
        first = AddRow(archive, "Documenti", "idDocumento", {{"Nome", "Perizia"}, {"idCondominio", 1}});
        second = AddRow(archive, "Documenti", "idDocumento", {{"Nome", "Verbale"}, {"idCondominio", 1}});
        docs.SetOrtanisArchive(&archive);
        // The ordering makes row 0 the document in first and row 1 the one in second, which the
        // tests rely on when they move the current row.
        docs.SetSql("select * from Documenti order by idDocumento");
        docs.SetConnected(true);
        ASSERT_EQ(docs.GetRowCount(), 2);
        docs.SetCurrentRow(0);
    }

    // A shown window on the dataset's current document.
    std::unique_ptr<TfrmDocument> Open()
    {
        auto window = std::make_unique<TfrmDocument>();
        // The window is bound to the dataset's current row at this moment; a test that wants the
        // other document must move the row before calling Open.
        window->OpenDocument(&docs, "Testo", {});
        window->show();
        // The key and mouse events of the tests need a window that is really on screen, so the
        // helper waits for that before handing it over.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Looks the row up by its id with a find that does not move the dataset, so a check between
    // two steps leaves the current row as the test had set it.
    std::string Stored(int id)
    {
        const int row = docs.FindRowByIntName("idDocumento", id, dsFindFirstNoMove);
        return Bytes(docs.GetTextFieldByName("Testo", row, -1));
    }

    // The document in the field as the editor reads it.
    QString StoredPlainText(int id)
    {
        // Turns the stored form back into the serialised document: the escapes are undone and,
        // where the text was compressed, the compression too.
        const clsString bytes = TfrmDocument::DocumentBytesOf(FromBytes(Stored(id)));
        TMemoryStream stream;
        stream.Write(bytes.c_str(), bytes.Length());
        // Writing leaves the position at the end of the stream; without going back to the start,
        // the load would find nothing to read.
        stream.SetPosition(0);
        // A window of its own, not shown, does the reading, so what is compared comes from the
        // stored bytes and not from styles or text still held by the window under test.
        TfrmDocument reader;
        // A text that no test expects, so a failed load shows up in the comparison as what it is
        // instead of as an empty document.
        if (!reader.rve->LoadRVFFromStream(stream)) return QStringLiteral("(unreadable)");
        return reader.rve->Editor()->toPlainText();
    }

    static QTextEdit* Editor(TfrmDocument& window) { return window.rve->Editor(); }

    // Types at the caret, and over the selection if there is one. Tests that have selected text
    // must first move the caret to where the new text belongs.
    static void Type(TfrmDocument& window, const char* text)
    {
        Editor(window)->setFocus();
        QTest::keyClicks(Editor(window), QString::fromUtf8(text));
    }

    // The positions count characters from the start of the document, a paragraph break being one
    // of them. With from equal to to, nothing is selected and the caret simply lands there.
    static void Select(TfrmDocument& window, int from, int to)
    {
        QTextCursor cursor(Editor(window)->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        Editor(window)->setTextCursor(cursor);
    }

    // The editor gives a style number for a position, and the number indexes the window's style
    // table. The style is that of the character before the position: with "ab" and a bold b,
    // position 1 is plain and position 2 bold. The reference points into the table, so read it
    // before the next style change.
    static const TFontInfo& StyleAt(TfrmDocument& window, int position)
    {
        return window.rvs.TextStyles.at(static_cast<size_t>(window.rve->TextStyleAt(position)));
    }

    // Members are destroyed in reverse order, so the dataset goes before the archive it was given.
    clsMibo program;
    FlakyArchive archive;
    clsString path;
    // Has no archive until SetUp gives it one.
    TOrtanisDataSet docs{nullptr};
    int first = 0, second = 0;
};

TEST(DocumentStoredForm, EscapesLowBytesOverTheCompressedBlockAndReadsBothForms)
{
    // The explicit length of 3 keeps the leading zero byte, at which a plain literal would end.
    const clsString raw = FromBytes(std::string("\x00\x01\x41", 3));
    // A zero byte becomes 01 80 and a one becomes 01 81, while 41 stays as it is. The byte 01 must
    // itself be escaped, since it is the mark that opens an escape.
    EXPECT_EQ(Bytes(raw.EscapeLowBytes()), "\x01\x80\x01\x81\x41");
    // Stored without compression, the escaped bytes still read back.
    EXPECT_EQ(Bytes(TfrmDocument::DocumentBytesOf(FromBytes("\x01\x80\x01\x81\x41"))), std::string("\x00\x01\x41", 3));

    // Compresses first and escapes afterwards, so the escapes cover the bytes of the compressed
    // block and its header.
    const std::string stored = Bytes(TfrmDocument::StoredText(raw));
    // The LZ header: kind 2, seven zero bytes, each escaped, then the length 3.
    EXPECT_EQ(stored.substr(0, 15), "\x02\x01\x80\x01\x80\x01\x80\x01\x80\x01\x80\x01\x80\x01\x80");
    // The header's first fifteen bytes are the kind and seven pairs, 1 + 7 * 2, so the length
    // comes at index 15. Being 3 it needs no escape, just as the kind 2 did not.
    EXPECT_EQ(stored.substr(15, 1), "\x03");
    // The point of the escaping: what goes into the text field holds no zero byte that could end
    // the text early.
    EXPECT_EQ(stored.find('\0'), std::string::npos);
    // Walks the escapes as pairs. The extra step skips the second byte of a pair, so that it is
    // not examined as a byte of its own.
    for (size_t i = 0; i < stored.size(); ++i)
        if (stored[i] == '\x01') {
            // Should the last byte be a lone 01, i + 1 equals the size, where a std::string yields
            // a zero character; the check then fails without reading out of bounds.
            EXPECT_TRUE(stored[i + 1] == '\x80' || stored[i + 1] == '\x81') << i;
            ++i;
        }
    EXPECT_EQ(Bytes(TfrmDocument::DocumentBytesOf(FromBytes(stored))), Bytes(raw));
}

// Builds the document partly by keys and buttons and partly through the text cursor, takes its
// text and style count as the reference, and compares them after the archive has been read again
// from its file.
TEST_F(DocumentWindow, AFormattedDocumentWithTableAndPictureSurvivesCloseAndReopen)
{
    auto window = Open();
    Type(*window, "Perizia tecnica");
    // Positions 0 to 7 cover "Perizia", so later position 3 must be bold and position 10, inside
    // "tecnica", must not.
    Select(*window, 0, 7);
    window->actFontBold->trigger();
    // The first word is still selected here. Without moving the caret to the end, the Return that
    // follows would replace it.
    QTextCursor end(Editor(*window)->document());
    end.movePosition(QTextCursor::End);
    Editor(*window)->setTextCursor(end);
    QTest::keyClick(Editor(*window), Qt::Key_Return);
    Type(*window, "Centrato");
    // Centres the paragraph that holds the caret. "Perizia tecnica" takes 15 characters and the
    // break one, so "Centrato" starts at 16 and position 18 lies inside it.
    QTest::mouseClick(window->btnCenter, Qt::LeftButton);
    QTextCursor cursor = Editor(*window)->textCursor();
    cursor.insertBlock();
    QTextTable* table = cursor.insertTable(2, 3);
    // Rows and columns count from zero, so this is the last cell of the table; losing a row or a
    // column would lose the text as well.
    table->cellAt(1, 2).firstCursorPosition().insertText(QStringLiteral("cella"));
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(QColor(200, 10, 30));
    // The picture is registered under its name before it is inserted, because the inserted image
    // refers to it just by that name.
    Editor(*window)->document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("foto.png")), picture);
    QTextCursor after(Editor(*window)->document());
    after.movePosition(QTextCursor::End);
    after.insertImage(QStringLiteral("foto.png"));
    // Taken before closing, as the reference. The plain text also holds a placeholder character
    // for the picture, so a lost picture changes it.
    const QString text = Editor(*window)->toPlainText();
    const int styles = static_cast<int>(window->rvs.TextStyles.size());

    // Closing saves the document into its row; no explicit save comes before it.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(Stored(second).empty());
    // What was written to the file is what counts: open the archive again.
    program.OpenArchive(path);
    // Makes the dataset fetch its rows from the reopened archive instead of answering from those
    // it had read before.
    docs.Reload(true);
    // The row is found by its id, since the current row is not to be relied on after a reload.
    docs.SetCurrentRow(docs.FindRowByIntName("idDocumento", first, dsFindFirstNoMove));

    // Twice: what a reopening reads is what the next one reads again.
    Open()->close();
    auto reopened = Open();
    QTextDocument* document = Editor(*reopened)->document();
    EXPECT_EQ(Editor(*reopened)->toPlainText(), text);
    // An equal count shows that two rounds of saving and loading neither dropped styles nor added
    // copies of them.
    EXPECT_EQ(static_cast<int>(reopened->rvs.TextStyles.size()), styles);
    EXPECT_TRUE(StyleAt(*reopened, 3).Style & fsBold);
    EXPECT_FALSE(StyleAt(*reopened, 10).Style & fsBold);
    EXPECT_EQ(reopened->rvs.ParaStyles.at(static_cast<size_t>(reopened->rve->ParaStyleAt(18))).Alignment, rvaCenter);
    // The first paragraph must have stayed left-aligned, so the centring was kept with its own
    // paragraph and did not spread.
    EXPECT_EQ(reopened->rvs.ParaStyles.at(static_cast<size_t>(reopened->rve->ParaStyleAt(1))).Alignment, rvaLeft);
    // In a Qt text document a table is a frame below the root frame, and the cast picks the tables
    // out of the child frames.
    QTextTable* found = nullptr;
    for (QTextFrame* frame : document->rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(frame)) found = t;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->rows(), 2);
    EXPECT_EQ(found->columns(), 3);
    QTextCursor cell = found->cellAt(1, 2).firstCursorPosition();
    // Extends the selection to the end of the cell's paragraph, which is the whole text of the
    // cell.
    cell.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    EXPECT_EQ(cell.selectedText(), QStringLiteral("cella"));
    // No picture was written to disk under this name, so the image can come just from what was
    // stored with the document.
    const QImage back =
        document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("foto.png"))).value<QImage>();
    ASSERT_EQ(back.size(), picture.size());
    // The colour is compared exactly, so the picture has to be stored without loss.
    EXPECT_EQ(back.pixelColor(3, 3), QColor(200, 10, 30));
    EXPECT_FALSE(reopened->rve->ReadOnly());
}

// Writes a document into the field with the escapes but without the compression step, the second
// form that the loader must accept.
TEST_F(DocumentWindow, AnUncompressedStoredDocumentLoads)
{
    TfrmDocument writer;
    writer.rve->Editor()->setPlainText(QStringLiteral("senza compressione"));
    TMemoryStream stream;
    writer.rve->SaveRVFToStream(stream);
    clsString bytes;
    // The serialised form is binary, so its size comes from the stream and not from a terminating
    // zero.
    bytes.SetBytes(stream.Memory(), stream.Size());
    // Bypasses StoredText on purpose, since that would compress the bytes.
    docs.SetTextFieldByName("Testo", bytes.EscapeLowBytes(), kCurrentRow, -1);

    auto window = Open();
    EXPECT_EQ(Editor(*window)->toPlainText(), QStringLiteral("senza compressione"));
    EXPECT_FALSE(window->Unreadable());
}

// The edits hold tenths of a millimetre while the page keeps whole millimetres, so 2100 stands for
// 210 and the last digit is dropped: 2105 gives 210 and 59 gives 5.
TEST_F(DocumentWindow, PageEditsBecomeWholeMillimetres)
{
    auto window = Open();
    // The edits of a document without a page format of its own show the standard page: 210 by 297
    // millimetres with margins of 10.
    EXPECT_EQ(window->txtPageWidth->text(), QStringLiteral("2100"));
    EXPECT_EQ(window->txtPageHeight->text(), QStringLiteral("2970"));
    EXPECT_EQ(window->txtLeftMargin->text(), QStringLiteral("100"));
    // One attempt: what is typed in two of the edits, the page expected afterwards and the number
    // of refusals shown.
    struct Case {
        const char* width;
        const char* margin;
        double pageWidth;
        double leftMargin;
        size_t warnings;
    };
    // Empty edits take the defaults; what is no number is refused and keeps the page's length.
    const Case cases[] = {
        {"2100", "50", 210, 5, 0},  {"2105", "59", 210, 5, 0},       {"", "", 210, 5, 0},
        {"1480", "0", 148, 0, 0},   {"abc", "1.000,5", 148, 0, 2},   {"2109,9", " 50,5", 148, 0, 2},
        {"-20", "-50", 210, 5, 0},
    };
    // The order of the cases matters, because a refused edit keeps the value left by the case
    // before it: "abc" still gives 148 from the preceding 1480. Negative numbers take the defaults
    // as empty edits do, while a margin of 0 is accepted as it is.
    for (const Case& c : cases) {
        window->txtPageWidth->setText(QString::fromLatin1(c.width));
        window->txtLeftMargin->setText(QString::fromLatin1(c.margin));
        // Created anew for each case, so the count covers the boxes of this one attempt; each
        // refused edit shows its own.
        ScriptedBoxes boxes;
        window->actApplyPageFormat->trigger();
        EXPECT_EQ(boxes.shown.size(), c.warnings) << c.width;
        const TRVDocParameters& page = window->rve->DocParameters;
        EXPECT_EQ(page.PageWidth, c.pageWidth) << c.width;
        EXPECT_EQ(page.LeftMargin, c.leftMargin) << c.margin;
        EXPECT_EQ(page.ZoomMode, rvzmPageWidth);
        EXPECT_EQ(page.Units, rvuMillimeters);
    }
    // An image with the window's resolution stands in for the screen when millimetres are
    // converted. Qt wants dots per metre, hence the division by 0.0254 and the 0.5 for rounding:
    // 96 dots per inch become 3780.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(static_cast<int>(window->logicalDpiX() / 0.0254 + 0.5));
    QPainter painter(&probe);
    TCanvas canvas(&painter);
    // The last case left the page at 210 millimetres, so the editor must be as wide as that length
    // on screen, roughly 794 pixels at 96 dots per inch.
    EXPECT_EQ(window->rve->Widget()->width(), MmToPixels(&canvas, 210));

    // The page format travels with the document.
    window->txtPageWidth->setText(QStringLiteral("1480"));
    window->txtTopMargin->setText(QStringLiteral("250"));
    // Typing alone does not change the page; the action carries the edits over, and closing then
    // saves them.
    window->actApplyPageFormat->trigger();
    window->close();
    auto reopened = Open();
    EXPECT_EQ(reopened->txtPageWidth->text(), QStringLiteral("1480"));
    EXPECT_EQ(reopened->txtTopMargin->text(), QStringLiteral("250"));
    // Another document without a page of its own starts from the standard page.
    reopened->close();
    docs.SetCurrentRow(1);
    // The same window is used again, so a width of 1480 left over from the first document would
    // show here.
    reopened->OpenDocument(&docs, "Testo", {});
    EXPECT_EQ(reopened->txtPageWidth->text(), QStringLiteral("2100"));
    EXPECT_EQ(reopened->txtTopMargin->text(), QStringLiteral("100"));
}

TEST_F(DocumentWindow, TheSizeBoxAppliesItsNumberOrTenIgnoresAnEmptyBoxAndRefusesText)
{
    auto window = Open();
    Type(*window, "testo");
    QLineEdit* size = window->cmbFontSize->lineEdit();
    // Each attempt selects the word again, since the style goes to the selection, and then fills
    // the box as a user would, ending with Return.
    const auto enter = [&](const char* text) {
        Select(*window, 0, 5);
        size->setFocus();
        size->selectAll();
        // Typing no keys would leave the old number standing in the box, so the empty case has to
        // clear it explicitly.
        if (*text) QTest::keyClicks(size, QString::fromLatin1(text));
        else size->clear();
        QTest::keyClick(size, Qt::Key_Return);
    };
    enter("14");
    EXPECT_EQ(StyleAt(*window, 2).Size, 14);
    // The style number and the table size serve as the reference: an entry that is ignored or
    // refused must change neither.
    const int styleNo = window->rve->TextStyleAt(2);
    const size_t styles = window->rvs.TextStyles.size();
    enter("");
    EXPECT_EQ(window->rve->TextStyleAt(2), styleNo);
    EXPECT_EQ(window->rvs.TextStyles.size(), styles);
    {
        ScriptedBoxes boxes;
        enter("abc");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("\"dimensione del carattere\""), std::string::npos) << boxes.shown[0].text;
    }
    EXPECT_EQ(window->rve->TextStyleAt(2), styleNo);
    // After the refusal the box goes back to the size of the selected text, so it does not go on
    // showing "abc".
    EXPECT_EQ(window->cmbFontSize->currentText(), QStringLiteral("14"));
    // A size with decimals is refused, never cut.
    {
        ScriptedBoxes boxes;
        enter("16,5");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("\"dimensione del carattere\" vuole un numero intero"), std::string::npos)
            << boxes.shown[0].text;
    }
    EXPECT_EQ(StyleAt(*window, 2).Size, 14);
    // Zero falls back to 10, the size of the standard style. The text then equals style 0 again
    // and must get that number rather than a new entry.
    enter("0");
    EXPECT_EQ(StyleAt(*window, 2).Size, 10);
    EXPECT_EQ(window->rve->TextStyleAt(2), 0);
    // The Enter key is the box's: the window stays open.
    EXPECT_TRUE(window->isVisible());
}

// The page's lengths are whole tenths of a millimetre: one typed with decimals is refused with a
// word naming its field, and the page keeps the length it had.
TEST_F(DocumentWindow, APageLengthTypedWithDecimalsIsRefusedAndTheOldOneKept)
{
    auto window = Open();
    // A reference to the live parameters, so the pointers in the table below see each change that
    // the action makes.
    TRVDocParameters& page = window->rve->DocParameters;
    // Pairs each edit with the page length it sets, so a refusal that touched the wrong length
    // would be noticed.
    const std::pair<QLineEdit*, double*> fields[] = {
        {window->txtPageWidth, &page.PageWidth},     {window->txtPageHeight, &page.PageHeight},
        {window->txtLeftMargin, &page.LeftMargin},   {window->txtRightMargin, &page.RightMargin},
        {window->txtTopMargin, &page.TopMargin},     {window->txtBottomMargin, &page.BottomMargin}};
    for (const auto& [field, length] : fields) {
        SCOPED_TRACE(field->accessibleName().toStdString());
        // Both the length and the text shown are kept: the first for the comparison, the second to
        // restore the edit.
        const double before = *length;
        const QString shown = field->text();
        TypeIntoField(field, QStringLiteral("3,5"));
        ScriptedBoxes boxes;
        // Goes through the toolbar button rather than the action, so the focus and the click are
        // those of a real user.
        ClickToolButton(window->tlbPrint, window->actApplyPageFormat);
        ASSERT_EQ(boxes.shown.size(), 1u);
        // The message must name the field by its accessible name, which tells the user which of
        // the six edits is meant.
        EXPECT_NE(boxes.shown[0].text.find("\"" + field->accessibleName().toStdString() + "\" vuole un numero intero"),
                  std::string::npos)
            << boxes.shown[0].text;
        EXPECT_EQ(*length, before);
        // Puts a valid text back, so the single box expected in the next turn can come from the
        // next field alone.
        TypeIntoField(field, shown);
    }
}

// Switches each attribute on, off and on again. The second time on must return the number of the
// first time, and the table must not grow, or a long editing session would fill the document with
// equal styles.
TEST_F(DocumentWindow, FontChangesReuseAnEqualStyle)
{
    auto window = Open();
    Type(*window, "parola");
    struct Case {
        const char* name;
        QAction* action;
        int flag;
    };
    const Case cases[] = {
        {"bold", window->actFontBold, fsBold},
        {"italic", window->actFontItalic, fsItalic},
        {"underline", window->actFontUnderline, fsUnderline},
    };
    for (const Case& c : cases) {
        // The selection is set anew before each trigger, so the result does not depend on what the
        // previous one did to it.
        Select(*window, 0, 6);
        c.action->trigger();
        const int changed = window->rve->TextStyleAt(3);
        EXPECT_TRUE(StyleAt(*window, 3).Style & c.flag) << c.name;
        // Counted after the first change, which may add a style; the two switches that follow must
        // find existing ones.
        const size_t styles = window->rvs.TextStyles.size();
        Select(*window, 0, 6);
        c.action->trigger();
        // Without the attribute the text equals the standard style again, which is number 0.
        EXPECT_EQ(window->rve->TextStyleAt(3), 0) << c.name;
        Select(*window, 0, 6);
        c.action->trigger();
        EXPECT_EQ(window->rve->TextStyleAt(3), changed) << c.name;
        EXPECT_EQ(window->rvs.TextStyles.size(), styles) << c.name;
        // A fourth switch takes the attribute off, so the next case starts from plain text and the
        // attributes do not add up.
        Select(*window, 0, 6);
        c.action->trigger();
    }
    // Blue bold is the sheet's own "Heading".
    Select(*window, 0, 6);
    window->actFontBold->trigger();
    const size_t styles = window->rvs.TextStyles.size();
    Select(*window, 0, 6);
    // The answer is prepared before the action runs, because the colour dialog is modal and the
    // trigger does not return until it has closed.
    WhenShown<QColorDialog>([](QColorDialog& dialog) {
        dialog.setCurrentColor(QColor(0, 0, 255));
        dialog.accept();
    });
    window->actFontColor->trigger();
    // Bold together with blue equals style 1, which is in the table from the start, so that one is
    // used and the count stays.
    EXPECT_EQ(window->rve->TextStyleAt(3), 1);
    EXPECT_EQ(window->rvs.TextStyles.size(), styles);
}

TEST_F(DocumentWindow, TheFontBoxShowsTheFaceOfTheTextAtTheCaret)
{
    auto window = Open();
    Type(*window, "testo");
    // Moves the caret by a key, so the box is updated the way it is when a user moves through the
    // text.
    QTest::keyClick(Editor(*window), Qt::Key_Home);
    // The face of the standard text style is an installed one, so the box names it.
    EXPECT_TRUE(QFontDatabase::families().contains(StyleAt(*window, 1).FontName));
    // A combo box has the index -1 when nothing in its list is chosen, so this tells a real entry
    // from mere text in the box.
    EXPECT_GE(window->cmbFont->currentIndex(), 0);
    EXPECT_EQ(window->cmbFont->currentText(), StyleAt(*window, 1).FontName);
}

// Moving the caret updates the buttons and boxes. That update must not act like a user's click, or
// reading the text would restyle it.
TEST_F(DocumentWindow, TheCaretInBoldTextPressesBoldWithoutChangingAStyle)
{
    auto window = Open();
    Type(*window, "ab");
    // Makes just the b bold, so the two ends of the line differ in style.
    Select(*window, 1, 2);
    window->actFontBold->trigger();
    Select(*window, 0, 0);
    EXPECT_FALSE(window->btnBold->isChecked());
    const size_t styles = window->rvs.TextStyles.size();
    const int bold = window->rve->TextStyleAt(2);

    // The caret now stands after the bold b, and the button has to follow.
    QTest::keyClick(Editor(*window), Qt::Key_End);
    EXPECT_TRUE(window->btnBold->isChecked());
    EXPECT_EQ(window->cmbFontSize->currentText(), QStringLiteral("10"));
    // Neither the table nor the numbers at the two letters may have changed through the caret's
    // move.
    EXPECT_EQ(window->rvs.TextStyles.size(), styles);
    EXPECT_EQ(window->rve->TextStyleAt(2), bold);
    EXPECT_EQ(window->rve->TextStyleAt(1), 0);
    QTest::keyClick(Editor(*window), Qt::Key_Home);
    EXPECT_FALSE(window->btnBold->isChecked());
}

TEST_F(DocumentWindow, FindSelectsTheTextOrSaysItIsNotThere)
{
    auto window = Open();
    Type(*window, "Il lastrico solare");
    // The caret is put at the start, so the word lies ahead of it when the search begins.
    QTest::keyClick(Editor(*window), Qt::Key_Home);
    window->actSearch->trigger();
    ASSERT_TRUE(window->dlgFind->isVisible());
    window->dlgFindText->setText(QStringLiteral("solare"));
    ScriptedBoxes boxes;
    // Calls the handler of the search directly; the dialog is already open and its text filled in.
    window->dlgFindFind();
    EXPECT_EQ(Editor(*window)->textCursor().selectedText(), QStringLiteral("solare"));
    EXPECT_TRUE(boxes.shown.empty());
    window->dlgFindText->setText(QStringLiteral("tetto"));
    window->dlgFindFind();
    // The boxes have been collected since before the first search, so a count of one also shows
    // that the successful search stayed silent.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Testo non trovato");
    EXPECT_EQ(boxes.shown[0].caption, "Ricerca completata");
    // The mask keeps the bits of the message box flags that choose the icon and leaves out those
    // for the buttons.
    EXPECT_EQ(boxes.shown[0].flags & 0xF0, MB_ICONWARNING);
}

// Reaches the question by two ways, the button and an action, and answers No the first time and
// Yes the second.
TEST_F(DocumentWindow, CancellaTuttoAsksFirst)
{
    auto window = Open();
    Type(*window, "da tenere");
    {
        ScriptedBoxes boxes({IDNO});
        QTest::mouseClick(window->cmdNew, Qt::LeftButton);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Vuoi cancellare il testo del documento?");
        EXPECT_EQ(boxes.shown[0].flags & 0xF0, MB_ICONQUESTION);
    }
    // With No as the answer the text must be as it was.
    EXPECT_EQ(Editor(*window)->toPlainText(), QStringLiteral("da tenere"));
    ScriptedBoxes yes({IDYES});
    window->actNew2->trigger();
    EXPECT_TRUE(Editor(*window)->toPlainText().isEmpty());
}

// The print dialog's file box filled in and the dialog confirmed.
void PrintToFile(TfrmDocument& window, const fs::path& file)
{
    // Prepared before the trigger, since the print dialog is modal and holds the call until it is
    // closed.
    WhenShown<QPrintDialog>([&](QPrintDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        // Selects the file name that the dialog proposes, so the typed path replaces it instead of
        // being added to it.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QString::fromStdString(file.string()));
        dialog.accept();
    });
    window.actPrint->trigger();
}

// The title in the printed PDF must be the "Nome" of the row, here "Perizia", which is how the job
// can be recognised in a queue. The document itself may be empty.
TEST_F(DocumentWindow, APrintJobIsCalledAfterTheDocument)
{
    auto window = Open();
    // With no printer queue in the test, the print dialog offers a file.
    const fs::path file = dir.path / "perizia.pdf";
    PrintToFile(*window, file);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(file.string())});
    // Waits at most 30 seconds. If the tool cannot be run its output is empty and the check below
    // fails.
    info.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Title: +Perizia\\n")));
}

// The older file is longer than the limit on file sizes, so the print is sure to fail on writing
// and any damage to the old content would show.
TEST_F(DocumentWindow, AFileThatCannotTakeThePrintKeepsItsOlderContent)
{
    auto window = Open();
    Type(*window, "Verbale dell'assemblea");
    const fs::path file = dir.path / "verbale.pdf";
    const std::string older(5000, 'v');
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the limit applies and the print begins.
    std::ofstream(file, std::ios::binary) << older;
    ScriptedBoxes boxes;
    {
        // The limit of 1000 bytes holds inside this block; the second print below needs it gone.
        FileSizeLimit full(1000);
        PrintToFile(*window, file);
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "Stampa non riuscita.\n" + file.string() + "\n\nIl file supera la dimensione massima consentita.");
    EXPECT_EQ(ReadAll(file.c_str()), older);
    // A temporary file left behind by the failed print would begin with this prefix; rfind from
    // position 0 returns 0 just for such names.
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_NE(entry.path().filename().string().rfind(".mibo-stampa-", 0), 0u) << entry.path();

    PrintToFile(*window, file);
    // Still the one box from the failure, so the second print had nothing to report.
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(ReadPdfInfo(file.c_str()).pages, 1);
}

// The copies chosen in the dialog are the job's; the next dialog starts again from one.
TEST_F(DocumentWindow, TheJobTakesTheCopiesOfItsDialogAndTheNextStartsFromOne)
{
    PrivatePrintService service;
    ASSERT_TRUE(service.Running());
    auto window = Open();
    Type(*window, "Verbale");
    // Filled from inside the dialog with the count it shows on opening, so it can be checked after
    // the dialog has gone.
    int offered = 0;
    const auto print = [&](int copies) {
        WhenShown<QPrintDialog>([&](QPrintDialog& dialog) {
            auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
            ASSERT_NE(printers, nullptr);
            EXPECT_EQ(printers->currentText(), QLatin1String(PrivatePrintService::kQueue));
            auto* count = dialog.findChild<QSpinBox*>(QStringLiteral("copies"));
            ASSERT_NE(count, nullptr);
            // The copies lie in a part of the dialog that may be folded away; the button whose
            // text ends in ">>" unfolds it.
            if (!count->isVisible())
                for (QPushButton* button : dialog.findChildren<QPushButton*>())
                    if (button->text().endsWith(QLatin1String(">>"))) QTest::mouseClick(button, Qt::LeftButton);
            // Read before the new count is typed, as afterwards it would just show the test's own
            // input.
            offered = count->value();
            count->setFocus();
            QTest::keyClick(count, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(count, QString::number(copies));
            dialog.accept();
        });
        ScriptedBoxes boxes;
        window->actPrint->trigger();
        EXPECT_TRUE(boxes.shown.empty());
    };
    print(2);
    EXPECT_EQ(offered, 1);
    std::vector<int> jobs = service.Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(service.Copies(jobs.back()), 2);
    print(1);
    // The job before asked for two copies, so a count carried over would appear here as 2.
    EXPECT_EQ(offered, 1);
    jobs = service.Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(service.Copies(jobs.back()), 1);
}

// The print dialog's queue chosen by keys.
void ChooseQueue(QPrintDialog& dialog, const char* queue)
{
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    printers->setFocus();
    QTest::keyClick(printers, Qt::Key_Home);
    // Steps down from the first entry at most as many times as there are entries, so a missing
    // queue ends the loop and is reported by the check after it.
    for (int i = 0; i < printers->count() && printers->currentText() != QLatin1String(queue); ++i)
        QTest::keyClick(printers, Qt::Key_Down);
    ASSERT_EQ(printers->currentText().toStdString(), queue);
}

// Lines typed one under the other, each followed by Return.
void TypeLines(TfrmDocument& window, int count)
{
    QTextEdit* editor = window.rve->Editor();
    editor->setFocus();
    for (int i = 1; i <= count; ++i) {
        // The number makes each line different, so a line lost or repeated at a page break can be
        // told from its neighbours.
        QTest::keyClicks(editor, QStringLiteral("Riga %1 Castiglioni").arg(i));
        QTest::keyClick(editor, Qt::Key_Return);
    }
}

// Adds a private print service with one queue of four sheet sizes, and the two ways of output that
// are compared: a job sent to that queue and the document's own PDF.
class DocumentPrinting : public DocumentWindow {
protected:
    void SetUp() override
    {
        // Checked first, since without the service no job could arrive and the remaining
        // preparation would be pointless.
        ASSERT_TRUE(service.Running());
        DocumentWindow::SetUp();
    }
    // "Stampa" to the queue given, the dialog confirmed after act.
    void Print(TfrmDocument& window, const char* queue, std::function<void(QPrintDialog&)> act)
    {
        // The queue is chosen before act runs, so that act works on the settings of that queue.
        WhenShown<QPrintDialog>([&](QPrintDialog& dialog) {
            ChooseQueue(dialog, queue);
            if (act) act(dialog);
            // The step passed in may already have closed the dialog, and then it must not be
            // accepted a second time.
            if (dialog.isVisible()) dialog.accept();
        });
        ScriptedBoxes boxes;
        window.actPrint->trigger();
        // A job that goes through shows no message, so any box here is a failure.
        EXPECT_TRUE(boxes.shown.empty());
    }
    // The document's own PDF through "Stampa su PDF".
    fs::path OwnPdf(TfrmDocument& window)
    {
        // The counter gives each PDF a new name, so a test may ask for several without one
        // replacing another.
        const fs::path file = dir.path / ("proprio" + std::to_string(++pdfs) + ".pdf");
        // Replaces the step that opens the finished PDF, so no viewer starts during the test.
        window.OpenFile = [](const AnsiString&) {};
        AnswerFileDialog(file.string());
        window.actPDF->trigger();
        return file;
    }
    int LastJob() const
    {
        const std::vector<int> jobs = service.Jobs(nullptr);
        // Returns 0 when no job has arrived, which the callers check with a test for greater than
        // zero.
        return jobs.empty() ? 0 : jobs.back();
    }

    PrivatePrintService service{{{"Grande", {"A4", "A3", "A5", "Letter"}}}};
    int pdfs = 0;
};

// A document of two pages on the sheet chosen for it: the job is on that sheet and holds every
// word of the document's own PDF where the page scaled whole onto the sheet puts it, so no line
// is lost between the pages; the dialog opens at the document's page.
TEST_F(DocumentPrinting, ThePagesArePrintedWholeOnTheSheetChosen)
{
    auto window = Open();
    // Eighty lines are enough to fill more than one A4 page, so the break between the pages is
    // tested too.
    TypeLines(*window, 80);
    struct Case {
        const char* name;
        const char* width;
        const char* height;
        SheetChoice choice;
    };
    // Where the second sheet name is null, the sheet offered by the dialog is kept and the job
    // must come out on that one.
    const Case cases[] = {
        {"A4 su A4", "2100", "2970", {"A4", nullptr, false, "A4", kA4}},
        {"A4 su Letter", "2100", "2970", {"A4", "Letter", false, "Letter", kLetter}},
        {"A4 su A5", "2100", "2970", {"A4", "A5", false, "A5", kA5}},
        {"A4 su A4 orizzontale", "2100", "2970", {"A4", "A4", true, "A4", kA4Lying}},
        {"A3 su A3", "2970", "4200", {"A3", nullptr, false, "A3", kA3}},
        {"A3 su A4", "2970", "4200", {"A3", "A4", false, "A4", kA4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->txtPageWidth->setText(QLatin1String(c.width));
        window->txtPageHeight->setText(QLatin1String(c.height));
        // The new page size has to be applied before printing, because the dialog opens at the
        // page the document has.
        window->actApplyPageFormat->trigger();
        ShownSheet shown;
        Print(*window, "Grande", [&](QPrintDialog& dialog) { shown = ChooseSheet(dialog, c.choice); });
        EXPECT_EQ(shown.size, c.choice.opensAt);
        // The state is read before the choice is made, so this holds even in the case that goes on
        // to choose landscape.
        EXPECT_FALSE(shown.landscape);
        const int job = LastJob();
        ASSERT_GT(job, 0);
        // Made from the same document and page as the job, it is the reference for where each word
        // belongs.
        const fs::path own = OwnPdf(*window);
        // On A4 the document takes two pages.
        if (std::string(c.height) == "2970") {
            EXPECT_EQ(ReadPdfInfo(own.c_str()).pages, 2);
        }
        ExpectJobOnSheet(service, job, c.choice, own);
    }
}

// The dialog's choices reach the job as the service reads them back: a range of pages, the
// copies, the collation, the order and the orientation; the next dialog opens afresh at all
// pages, one copy, the collation and the order of a fresh printer of the queue, and the sheet the
// printer set-up chose last.
TEST_F(DocumentPrinting, TheDialogsChoicesReachTheJobAndTheNextOpensAfresh)
{
    auto window = Open();
    TypeLines(*window, 150);
    const fs::path ownPdf = OwnPdf(*window);
    // Taken from the document's own PDF rather than fixed, since the number of lines on a page
    // depends on the fonts.
    const int pages = ReadPdfInfo(ownPdf.c_str()).pages;
    ASSERT_GE(pages, 3);
    // The collation that a queue starts with depends on its set-up, so the expected value is read
    // from an untouched printer and not assumed.
    const QPrinter fresh(QPrinterInfo::printerInfo(QStringLiteral("Grande")));
    Print(*window, "Grande", [&](QPrintDialog& dialog) {
        // Two copies, not collated, in reverse order, and just page 2. Each differs from what the
        // next dialog must show, so any choice carried over would be seen.
        ChooseJob(dialog, 2, false, true, 2, 2);
        ChooseSheet(dialog, nullptr, true);
    });
    int job = LastJob();
    ASSERT_GT(job, 0);
    // Page 2 of the document's own PDF, and nothing else.
    const std::vector<PdfWord> own = ReadPdfWords(ownPdf.c_str());
    const std::vector<PdfWord> printed = ReadPdfWords(service.Document(job).c_str());
    ASSERT_FALSE(printed.empty());
    // Pages count from zero here: the job has the single page 0, which must hold the words of page
    // 1 in the document's own PDF, its second page.
    EXPECT_TRUE(std::all_of(printed.begin(), printed.end(), [](const PdfWord& word) { return word.page == 0; }));
    EXPECT_EQ(printed.size(), static_cast<size_t>(std::count_if(own.begin(), own.end(), [](const PdfWord& word) {
                                  return word.page == 1;
                              })));
    // Reads straight from the position found, so the page asked for must hold at least one word.
    const auto firstOf = [](const std::vector<PdfWord>& words, int page) {
        return std::find_if(words.begin(), words.end(), [&](const PdfWord& word) { return word.page == page; })->text;
    };
    EXPECT_EQ(firstOf(printed, 0), firstOf(own, 1));
    EXPECT_EQ(service.Copies(job), 2);
    EXPECT_EQ(service.JobAttribute(job, "multiple-document-handling"), "separate-documents-uncollated-copies");
    EXPECT_EQ(service.JobAttribute(job, "outputorder"), "reverse");
    EXPECT_EQ(service.JobAttribute(job, "orientation-requested"), "landscape");

    // The printer set-up's sheet is where the next dialog opens.
    ShownSheet shown;
    WhenShown<QPageSetupDialog>([&](QPageSetupDialog& dialog) { shown = ChooseSheet(dialog, "Letter", false); });
    window->actPrntSetup->trigger();
    // The set-up still opens at the document's A4, before Letter is chosen in it.
    EXPECT_EQ(shown.size, "A4");
    DialogOpening opening;
    Print(*window, "Grande", [&](QPrintDialog& dialog) {
        // Read before the sheet step touches the dialog, so the values are those it opened with.
        opening = ReadOpening(dialog);
        shown = ChooseSheet(dialog, nullptr);
    });
    EXPECT_TRUE(opening.allPages);
    EXPECT_EQ(opening.from, 1);
    EXPECT_EQ(opening.to, pages);
    EXPECT_EQ(opening.copies, 1);
    EXPECT_EQ(opening.collated, fresh.collateCopies());
    EXPECT_FALSE(opening.reversed);
    EXPECT_EQ(shown.size, "Letter");
    EXPECT_FALSE(shown.landscape);
    job = LastJob();
    // All pages are printed again, so the range of the earlier job has not stuck.
    EXPECT_EQ(ReadPdfInfo(service.Document(job).c_str()).pages, pages);
    EXPECT_EQ(service.JobAttribute(job, "media"), "Letter");
    EXPECT_EQ(service.JobAttribute(job, "outputorder"), "normal");
}

TEST_F(DocumentWindow, ClosingSavesIntoTheDocumentOpenedEvenWhenTheDataSetMoved)
{
    auto window = Open();
    Type(*window, "primo documento");
    // Moves the dataset while the window is open. Saving into whatever row is current would put
    // the text into the second document.
    docs.SetCurrentRow(1);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(Stored(second).empty());
    // Saving into the first document must not move the dataset back to it.
    EXPECT_EQ(docs.GetCurrentRow(), 1);
    EXPECT_EQ(StoredPlainText(first), QStringLiteral("primo documento"));

    // "Salva" writes the same way, and the window stays.
    window->show();
    // The window is the same one, with its caret still after the text, so these keys continue it.
    Type(*window, " salvato");
    window->actOk->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(StoredPlainText(first), QStringLiteral("primo documento salvato"));
}

TEST_F(DocumentWindow, ClosingRefusesWhenTheRowIsGoneAndAFailedSaveKeepsTheWindowOpen)
{
    auto window = Open();
    Type(*window, "perso?");
    // The archive now refuses to save, so the write into the row cannot reach the file.
    archive.failSave = true;
    {
        ScriptedBoxes boxes;
        window->actOk->trigger();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("non è stato salvato"), std::string::npos);
    }
    {
        // A disk that is full for real: the box names the archive's file and why.
        archive.failSave = false;
        ScriptedBoxes boxes;
        // Here the real Save runs and fails on the size of the file, so the message has a true
        // reason from the system to report.
        FileSizeLimit full(1024);
        window->actOk->trigger();
        // Lifted before the checks, so that the limit applies to nothing but the save.
        full.Lift();
        // The next block needs the save to fail again, now without the limit.
        archive.failSave = true;
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find(S(path)), std::string::npos) << boxes.shown[0].text;
        EXPECT_NE(boxes.shown[0].text.find("Il file supera la dimensione massima consentita"), std::string::npos)
            << boxes.shown[0].text;
    }
    {
        // No is the answer that keeps the window, and with it the text that could not be saved.
        ScriptedBoxes boxes({IDNO});
        window->close();
        EXPECT_TRUE(window->isVisible());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("archivio"), std::string::npos);
        // The second button must be the default, so that a hasty Enter does not give up the
        // unsaved text.
        EXPECT_EQ(boxes.shown[0].flags & MB_DEFBUTTON2, MB_DEFBUTTON2);
    }
    archive.failSave = false;
    // Saving works again from here on, so the refusal that follows comes from the missing row
    // alone.
    archive.SqlExecute(clsString("delete from Documenti where idDocumento=") + first);
    docs.Reload(true);
    {
        ScriptedBoxes boxes({IDNO});
        // Escape must ask the same question as closing does, and not slip past it.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        EXPECT_TRUE(window->isVisible());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("non esiste più"), std::string::npos);
    }
    // With its own row gone, the text must not end up in the row that is left.
    EXPECT_TRUE(Stored(second).empty());
    // Yes gives up the text: the window closes and nothing is written anywhere.
    ScriptedBoxes leave({IDYES});
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(Stored(second).empty());
}

TEST_F(DocumentWindow, AnUnreadableTextOpensReadOnlyAndIsOverwrittenOnlyAfterCancellaTutto)
{
    // Text in a format other than the editor's own, so loading it must fail.
    const std::string unreadable = "{\\rtf1\\ansi testo di un altro programma}";
    docs.SetTextFieldByName("Testo", unreadable.c_str(), kCurrentRow, -1);
    std::unique_ptr<TfrmDocument> window;
    {
        // In place before the window opens, since the message appears while the document is being
        // loaded.
        ScriptedBoxes boxes;
        window = Open();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("sola lettura"), std::string::npos);
    }
    EXPECT_TRUE(window->Unreadable());
    EXPECT_TRUE(window->rve->ReadOnly());
    {
        ScriptedBoxes boxes;
        // Neither the save action nor closing may write here, or the content the editor could not
        // read would be replaced by an empty document.
        window->actOk->trigger();
        window->close();
    }
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Stored(first), unreadable);

    {
        ScriptedBoxes boxes;
        window = Open();
    }
    ScriptedBoxes yes({IDYES});
    // Emptying the document after the question ends the read-only state, and from then on saving
    // may replace the old content.
    window->actNew->trigger();
    EXPECT_FALSE(window->rve->ReadOnly());
    Type(*window, "nuovo testo");
    window->close();
    EXPECT_NE(Stored(first), unreadable);
    // Makes sure that the window opens on the first document again.
    docs.SetCurrentRow(0);
    auto reopened = Open();
    EXPECT_EQ(Editor(*reopened)->toPlainText(), QStringLiteral("nuovo testo"));
}

TEST_F(DocumentWindow, ADoubleClickOnTheTopToolbarOpensAPictureOfTheWindow)
{
    const fs::path tmp = dir.path / "tmp";
    fs::create_directories(tmp);
    // Sends temporary files into the test's own folder, where the picture can be found and is
    // cleared away with the rest.
    ScopedEnv tmpdir{"TMPDIR", tmp.c_str()};
    QTextBrowser opened;
    // Requests to open a file go to this browser's setSource instead of to a viewer, and its
    // source then tells which file was asked for.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "setSource");
    auto window = Open();
    // Two pixels from the right edge and the top, so the double click meets the toolbar itself
    // rather than one of its buttons.
    QTest::mouseDClick(window->tlbPrint, Qt::LeftButton, {}, QPoint(window->tlbPrint->width() - 2, 2));
    // The handler refers to a local object, so it has to be removed before that object goes out of
    // scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    const fs::path picture = opened.source().toLocalFile().toStdString();
    EXPECT_EQ(picture.parent_path(), tmp);
    // Read explicitly as BMP. A size equal to the window's shows that the picture is of the whole
    // window and not just of the toolbar.
    EXPECT_EQ(QImage(QString::fromStdString(picture.string()), "BMP").size(), window->size());
}

} // namespace
