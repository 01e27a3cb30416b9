/*
 * Tests the helpers that work on windows and controls: message boxes, the wait cursor, filling a
 * grid from text, enabling and aligning controls, number fields that warn, and the Italian wording
 * of write errors. Boxes are handled in two ways: AnswerAndLook presses a button in a real box,
 * while BoxLog swaps the presenter so that the calls are just noted. The application's title and
 * presenter and the screen cursor are shared by the process, so BoxLog puts the former presenter
 * back and the cursor test ends on the default cursor.
 */
#include "Utilitiescomuni.h"
#include "clsMouseWait.h"

#include "Forms.h"
#include "ModalBoxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

using quilbase::clsString;

namespace {

// The title and default button of the next box, answered with a button.
struct SeenBox {
    QString title;
    // The neutral values show when no box was seen, since the checks expect a real button or icon.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Prepares the answer and returns, so it has to be called before the code that opens the box and
// waits in it. The handler keeps a reference to seen, which must live until the box has been
// answered.
void AnswerAndLook(SeenBox& seen, QMessageBox::StandardButton press)
{
    WhenBoxShows([&seen, press](QMessageBox& box) {
        seen.title = box.windowTitle();
        seen.defaultButton = box.standardButton(box.defaultButton());
        seen.icon = box.icon();
        // Pressed last, because the click closes the box that the lines above read from.
        box.button(press)->click();
    });
}

// Writes down every box instead of showing it, for its lifetime.
class BoxLog {
public:
    struct Box {
        QString text;
        int flags;
    };
    // The setter hands back the presenter it replaces, which is kept for the destructor. The new
    // one writes through a reference to shown.
    BoxLog() { previous_ = Application->SetMessageBoxPresenter(std::make_unique<Presenter>(shown)); }
    // Takes the logging presenter out of use before shown, to which it refers, is destroyed.
    ~BoxLog() { Application->SetMessageBoxPresenter(std::move(previous_)); }
    // A copy would have a list of its own, to which the installed presenter does not write.
    BoxLog(const BoxLog&) = delete;
    BoxLog& operator=(const BoxLog&) = delete;

    std::vector<Box> shown;

private:
    struct Presenter : TMessageBoxPresenter {
        explicit Presenter(std::vector<Box>& shown) : shown(shown) {}
        int Show(const AnsiString& text, const AnsiString&, int flags) override
        {
            shown.push_back({text, flags});
            // Answers as if OK had been pressed, so the calling code goes on without a user.
            return IDOK;
        }
        std::vector<Box>& shown;
    };
    std::unique_ptr<TMessageBoxPresenter> previous_;
};

} // namespace

TEST(UtilitiescomuniWindowsTest, MessageBoxesCarryTheTitleAndAnswerWithWindowsIds)
{
    Application->SetTitle(QStringLiteral("Mibo"));
    // The answers are the Windows ids as plain numbers: 1 OK, 2 Cancel, 6 Yes, 7 No. With
    // secondDefault the second button is the default, which is No beside Yes and Cancel beside OK.
    // An empty caption falls back to the application's title.
    struct Case {
        bool secondDefault;
        int flags;
        const char* caption;
        QMessageBox::StandardButton press;
        int answer;
        QMessageBox::StandardButton defaultButton;
        const char* title;
    } cases[] = {
        {false, MB_YESNOCANCEL | MB_ICONQUESTION, "", QMessageBox::Yes, 6, QMessageBox::Yes, "Mibo"},
        {true, MB_YESNOCANCEL | MB_ICONQUESTION, "", QMessageBox::No, 7, QMessageBox::No, "Mibo"},
        {true, MB_YESNOCANCEL | MB_ICONQUESTION, "Copia", QMessageBox::Cancel, 2, QMessageBox::No, "Copia"},
        {false, MB_OK, "", QMessageBox::Ok, 1, QMessageBox::Ok, "Mibo"},
        {true, MB_OKCANCEL, "", QMessageBox::Ok, 1, QMessageBox::Cancel, "Mibo"},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so nothing seen in the former box can satisfy the checks.
        SeenBox seen;
        AnswerAndLook(seen, c.press);
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Procedo?"), c.secondDefault, c.flags, QString::fromUtf8(c.caption)),
                  c.answer);
        EXPECT_EQ(seen.title, QString::fromUtf8(c.title));
        EXPECT_EQ(seen.defaultButton, c.defaultButton) << c.flags << " " << c.secondDefault;
    }

    SeenBox seen;
    AnswerAndLook(seen, QMessageBox::Ok);
    EXPECT_EQ(ShowWarningBox(QStringLiteral("Attenzione")), IDOK);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.title, QStringLiteral("Mibo"));
    AnswerAndLook(seen, QMessageBox::Ok);
    EXPECT_EQ(ShowInfoBox(QStringLiteral("Ok"), QStringLiteral("Info")), IDOK);
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.title, QStringLiteral("Info"));
}

TEST(UtilitiescomuniWindowsTest, NestedWaitGuardsRestoreTheCursorLastInFirstOut)
{
    // A cursor other than the default, so that restoring it can be told from a mere reset.
    Screen->SetCursor(crHandPoint);
    {
        clsMouseWait outer;
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            clsMouseWait inner;
            EXPECT_EQ(Screen->Cursor(), crHourGlass);
        }
        // The inner guard found the hourglass and put that back; the hand returns when the outer
        // one ends.
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    Screen->SetCursor(crDefault);

    // Left through an exception too.
    try {
        clsMouseWait guard;
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
    // The default cursor means no override at all in Qt, not an arrow laid over the widgets' own
    // cursors.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(UtilitiescomuniWindowsTest, FillGridFromTextGrowsTheGridToHoldEveryCell)
{
    TStringGrid grid(nullptr);
    grid.SetRowCount(1);
    grid.SetColCount(1);
    // Tabs part the cells and carriage returns the rows; the last argument is the quote character,
    // 0 for none. The longest row has two parts and there are two rows, so the grid grows to two
    // by two and the cell without text stays empty.
    FillGridFromText(&grid, "a\tb\rd", 0, 0, '\t', '\r', 0);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("a"));
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("b"));
    EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("d"));
    EXPECT_EQ(grid.Cells(1, 1), QString());
    EXPECT_TRUE(grid.Visible());

    // From an offset, with empty parts, a closing separator, quotes and code-page bytes; never shrinks.
    FillGridFromText(&grid, "x\t\t'it''s'\t\x80\r\r'y'\r", 1, 1, '\t', '\r', '\'');
    // Filling starts at column 1 and row 1. The first line has four parts, so 1 + 4 = 5 columns;
    // there are three lines, one of them empty, so 1 + 3 = 4 rows. The closing carriage return
    // opens no further row.
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("x"));
    EXPECT_EQ(grid.Cells(2, 1), QString());
    // Inside quotes a doubled quote stands for one, and the outer quotes are dropped.
    EXPECT_EQ(grid.Cells(3, 1), QStringLiteral("it's"));
    EXPECT_EQ(grid.Cells(4, 1), QStringLiteral("€"));
    EXPECT_EQ(grid.Cells(1, 2), QString());
    EXPECT_EQ(grid.Cells(1, 3), QStringLiteral("y"));
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("a"));

    TStringGrid empty(nullptr);
    empty.SetRowCount(0);
    empty.SetColCount(0);
    FillGridFromText(&empty, "", 0, 0, '\t', '\r', 0);
    // Even an empty text is one cell, so a grid without rows and columns grows to one by one.
    EXPECT_EQ(empty.RowCount(), 1);
    EXPECT_EQ(empty.ColCount(), 1);
}

TEST(UtilitiescomuniWindowsTest, ClassNamesChildrenAndRightAlignment)
{
    TWinControl form(nullptr, new QWidget);
    auto* button = new TControl(&form, new QPushButton);
    auto* edit = new TControl(&form, new QLineEdit);
    button->SetParent(&form);
    edit->SetParent(&form);

    // Matching goes by exact case and by the object's own class or its ancestors: a TControl is no
    // TWinControl, and a null object matches nothing.
    EXPECT_TRUE(InheritsFromName(QStringLiteral("TControl"), button));
    EXPECT_FALSE(InheritsFromName(QStringLiteral("tcontrol"), button));
    EXPECT_FALSE(InheritsFromName(QStringLiteral("TWinControl"), button));
    EXPECT_FALSE(InheritsFromName(QStringLiteral("TObject"), nullptr));
    // A Pascal short string starts with its length. Here it is 8, so reading stops after TControl
    // and leaves xyz out.
    const unsigned char shortName[] = "\x08TControlxyz";
    EXPECT_EQ(ShortStringToAnsiString(shortName), QStringLiteral("TControl"));

    EnableChildren(&form, false);
    EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(edit->Enabled());
    EnableChildren(&form, true);
    EXPECT_TRUE(button->Enabled());

    auto* line = static_cast<QLineEdit*>(edit->Widget());
    // The result is the extended style from before the call: 0 at first, then WS_EX_RIGHT when 2
    // takes the style away again. The widget's alignment has to change along with the style.
    EXPECT_EQ(SetWindowRightAlign(line, 1), 0);
    EXPECT_EQ(GetWindowLong(line, GWL_EXSTYLE), WS_EX_RIGHT);
    EXPECT_TRUE(line->alignment() & Qt::AlignRight);
    EXPECT_EQ(SetWindowRightAlign(line, 2), WS_EX_RIGHT);
    EXPECT_EQ(GetWindowLong(line, GWL_EXSTYLE), 0);
    EXPECT_TRUE(line->alignment() & Qt::AlignLeft);
    EXPECT_EQ(SetWindowRightAlign(nullptr, 1), 0);
}

TEST(UtilitiescomuniWindowsTest, ANumberFieldThatHoldsNoNumberIsNamedInAWarningAndKeepsItsValue)
{
    BoxLog boxes;
    // The call below passes 5 for an empty field and 7 as the value to keep when the text is
    // refused. " 1.000 " counts as whole because its decimals are zero; 3000000000 is refused
    // because it exceeds the int limit of 2147483647.
    struct Case {
        const char* typed;
        int value;
        bool warned;
    } cases[] = {
        // A whole number typed with decimals is refused, never cut.
        {"12,9", 7, true}, {"-3.7", 7, true},     {"", 5, false},            {" 1.000 ", 1, false},
        {"abc", 7, true},  {"1.000,5", 7, true}, {"3000000000", 7, true}, {"2147483647,5", 7, true},
        {"-12", -12, false}, {"2147483647", 2147483647, false},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the count below belongs to this text alone.
        boxes.shown.clear();
        EXPECT_EQ(WholeFieldValue(QString::fromLatin1(c.typed), QStringLiteral("Spessore"), 5, 7), c.value) << c.typed;
        EXPECT_EQ(boxes.shown.size(), c.warned ? 1u : 0u) << c.typed;
    }
    boxes.shown.clear();
    EXPECT_FALSE(ReadNumberField(QStringLiteral(" 1,2,3 "), QStringLiteral("Valore")).has_value());
    // Stops the test when no box was noted, since the next line reads the first entry.
    ASSERT_EQ(boxes.shown.size(), 1u);
    const QString& text = boxes.shown[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Il campo \"Valore\" vuole un numero"))) << text.toStdString();
    // The warning quotes what was typed, without the blanks around it.
    EXPECT_TRUE(text.contains(QStringLiteral("\"1,2,3\""))) << text.toStdString();
    // The mask picks out the icon bits; the choice of buttons lies in the four bits below.
    EXPECT_EQ(boxes.shown[0].flags & 0xF0, MB_ICONWARNING);
    // Decimals stay where no whole number is asked for.
    EXPECT_DOUBLE_EQ(ReadNumberField(QStringLiteral("2,5"), QStringLiteral("Valore"))->value, 2.5);
}

// The causes a box names are Italian words for what a user meets; any other errno keeps the
// system's own text after its number.
TEST(UtilitiescomuniWindowsTest, EveryCauseAUserMeetsIsSaidInItalian)
{
    // Codes that come to the same thing for the user share a text, such as ENOENT and ENOTDIR. An
    // error of 0, where the system gave no cause, still yields a sentence.
    const std::pair<int, const char*> causes[] = {
        {ENOSPC, "Il disco è pieno."},
        {EDQUOT, "Lo spazio concesso sul disco è esaurito."},
        {EFBIG, "Il file supera la dimensione massima consentita."},
        {ENOENT, "La cartella non esiste."},
        {ENOTDIR, "La cartella non esiste."},
        {EACCES, "Non si ha il permesso di scrivere quel file o in quella cartella."},
        {EPERM, "Non si ha il permesso di scrivere quel file o in quella cartella."},
        {EROFS, "Il disco è di sola lettura."},
        {EISDIR, "Il nome indica una cartella, non un file."},
        {EIO, "Errore di scrittura sul disco."},
        {ENAMETOOLONG, "Il nome del file o della cartella è troppo lungo."},
        {ELOOP, "Il percorso contiene troppi collegamenti simbolici."},
        {EEXIST, "Esiste già un file con quel nome."},
        {EXDEV, "Il file non può essere spostato su un altro disco."},
        {EMLINK, "Il file ha troppi collegamenti."},
        {EBUSY, "Il file è in uso da un altro programma."},
        {ETXTBSY, "Il file è in uso da un altro programma."},
        {EMFILE, "Ci sono troppi file aperti."},
        {ENFILE, "Ci sono troppi file aperti."},
        {ENOMEM, "La memoria non basta."},
        {EINVAL, "Il nome o i dati non sono validi per il file."},
        {ESTALE, "Il file su disco di rete non è più raggiungibile."},
        {EAGAIN, "Il file è momentaneamente non disponibile: riprova."},
        {EILSEQ, "L'archivio contiene dati che il file non può contenere."},
        {EOVERFLOW, "L'archivio contiene dati che il file non può contenere."},
        {0, "Il file non è stato scritto."},
    };
    for (const auto& [error, cause] : causes) EXPECT_EQ(WriteFailureCause(error), QString::fromUtf8(cause)) << error;
    // Just the start is compared, because the system's own words after the bracket depend on
    // platform and language.
    EXPECT_TRUE(WriteFailureCause(ECONNRESET).startsWith(QStringLiteral("Errore di sistema %1 (").arg(ECONNRESET)));
}
