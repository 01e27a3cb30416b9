/*
 * Drives the application object's message boxes, the screen cursor and the clipboard wrapper, and
 * checks them against Qt's own global state. A message box blocks its caller, so the box tests
 * first arrange what happens once it shows, a button press or a look at its parts, and only then
 * make the call. The cursor and the clipboard are set through the wrapper and read through
 * QGuiApplication, or the other way round. These objects are shared by the whole process, so a
 * test that changes them ends by putting them back to a neutral state.
 */
#include "Clipbrd.h"
#include "Forms.h"

#include "ModalBoxes.h"

#include <QClipboard>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

TEST(FormsTest, BoxesAnswerWithTheWindowsButtonIdentifiers)
{
    struct Case {
        int flags;
        QMessageBox::StandardButton press;
        int answer;
    } cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Yes, IDYES},
        {MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Cancel, IDCANCEL},
        {MB_YESNO, QMessageBox::No, IDNO},
        {MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY},
        {MB_ABORTRETRYIGNORE, QMessageBox::Ignore, IDIGNORE},
    };
    for (const Case& c : cases) {
        // Arranged before the call, because MessageBox() does not return until a button has been
        // pressed.
        PressWhenShown(c.press);
        EXPECT_EQ(Application->MessageBox(QStringLiteral("?"), QStringLiteral("t"), c.flags), c.answer) << c.flags;
    }
}

TEST(FormsTest, FlagsChooseIconDefaultButtonAndEscape)
{
    // MB_DEFBUTTON2 picks the second button, No in a Yes/No/Cancel box. With a lone OK there is no
    // second button and OK stays the default; Escape then answers IDOK, as there is no Cancel to
    // stand for it.
    struct Case {
        int flags;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton defaultButton;
        int escapeAnswer;
    } cases[] = {
        {MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Question, QMessageBox::Yes, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Question, QMessageBox::No, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, QMessageBox::NoIcon, QMessageBox::Cancel, IDCANCEL},
        {MB_OK | MB_ICONWARNING, QMessageBox::Warning, QMessageBox::Ok, IDOK},
        {MB_OK | MB_ICONINFORMATION | MB_DEFBUTTON2, QMessageBox::Information, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL | MB_ICONERROR, QMessageBox::Critical, QMessageBox::Ok, IDCANCEL},
    };
    for (const Case& c : cases) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QAbstractButton* defaultButton = nullptr;
        // Looked up while the box exists and later compared as an address alone, since the box is
        // gone by then.
        QAbstractButton* expected = nullptr;
        QString title, text;
        WhenBoxShows([&](QMessageBox& box) {
            icon = box.icon();
            defaultButton = box.defaultButton();
            expected = box.button(c.defaultButton);
            title = box.windowTitle();
            text = box.text();
            // Sent last: Escape closes the box, so its parts have to be read before it.
            QTest::keyClick(&box, Qt::Key_Escape);
        });
        EXPECT_EQ(Application->MessageBox(QStringLiteral("Procedo?"), QStringLiteral("Mibo"), c.flags), c.escapeAnswer)
            << c.flags;
        EXPECT_EQ(icon, c.icon) << c.flags;
        EXPECT_EQ(defaultButton, expected) << c.flags;
        EXPECT_EQ(title, QStringLiteral("Mibo"));
        EXPECT_EQ(text, QStringLiteral("Procedo?"));
    }
}

TEST(FormsTest, APresenterCanStandInForTheBoxes)
{
    struct Scripted : TMessageBoxPresenter {
        int Show(const AnsiString& text, const AnsiString&, int flags) override
        {
            // The mask leaves the set of buttons and drops the icon and default-button bits, so
            // the comparison holds whatever icon is asked for.
            return text == QStringLiteral("yes?") && (flags & MB_TYPEMASK) == MB_YESNO ? IDYES : IDNO;
        }
    };
    // The setter hands back the presenter it replaces; it is kept and reinstalled at the end, or
    // later tests would get scripted answers.
    auto previous = Application->SetMessageBoxPresenter(std::make_unique<Scripted>());
    EXPECT_EQ(Application->MessageBox(QStringLiteral("yes?"), {}, MB_YESNO), IDYES);
    EXPECT_EQ(Application->MessageBox(QStringLiteral("no?"), {}, MB_YESNO), IDNO);
    Application->SetMessageBoxPresenter(std::move(previous));
}

TEST(FormsTest, TheScreenCursorKeepsOneOverrideOfItsOwn)
{
    // Qt stacks override cursors, so the test needs an empty stack to tell its own entry from
    // another's.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Screen->SetCursor(crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // A second shape must replace the first and not be pushed on top of it: the single return to
    // crDefault below has to leave the stack empty.
    Screen->SetCursor(crHandPoint);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Setting the default twice must not take away an override that is not its own, nor fail on an
    // empty stack.
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ClipboardTest, TextGoesThroughTheSystemClipboard)
{
    // The tab, the CR LF pair and a character outside Latin-1 show that the text is neither
    // reformatted nor narrowed.
    Clipboard()->SetAsText(QStringLiteral("a\tb\r\nc €"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a\tb\r\nc €"));
    EXPECT_TRUE(Clipboard()->HasText());
    // Set behind the wrapper's back, so reading it proves that AsText() asks the system and not a
    // copy of its own.
    QGuiApplication::clipboard()->setText(QStringLiteral("from outside"));
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("from outside"));
    Clipboard()->Clear();
    EXPECT_FALSE(Clipboard()->HasText());
}
