// The option dialog as a real modal window, answered by a test that clicks and types in it.
#include "AppTestSupport.h"
#include "ModalWindows.h"
#include "OpenedUrls.h"
#include "TfrmAsk.h"
#include "clsWindowDialogs.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Drives the option dialog through clsWindowDialogs and checks both what the window shows and what
// the caller gets back. Each test arms a WhenShown handler first and makes the Ask call second,
// because that call returns once the window has closed. The answers are 1 for option A, 2 for B
// and 0 for a cancelled question. gtest builds a new fixture, and with it a new dialogs object,
// for each test.
class OptionDialog : public ScratchHome {
protected:
    clsWindowDialogs dialogs;
};

TEST_F(OptionDialog, ATextAndTwoOptionsTheTypedTextComesBackOnConfirming)
{
    // Set in the handler and checked after the call: if the window were not shown, the
    // expectations inside would be skipped unnoticed.
    bool seen = false;
    WhenShown<TfrmAsk>([&](TfrmAsk& window) {
        seen = true;
        EXPECT_EQ(window.windowTitle(), "Mibo: duplicazione Condominio");
        EXPECT_FALSE(window.panText->isHidden());
        EXPECT_EQ(window.lblText1->text(), "Nome del nuovo Condominio");
        EXPECT_EQ(window.txtText1->text(), "Via Roma 1 2");
        EXPECT_TRUE(window.txtText2->isHidden());
        EXPECT_EQ(window.radA->text(), "Duplica l'intero Condominio");
        EXPECT_EQ(window.lblA->text(), "con unit\u00E0 e millesimi");
        EXPECT_EQ(window.radB->text(), "Duplica solo le impostazioni");
        EXPECT_TRUE(window.radA->isChecked());
        // The field opens with the caller's text, so typing without clearing it would mix that
        // text with "Copia".
        window.txtText1->clear();
        QTest::keyClicks(window.txtText1, "Copia");
        QTest::mouseClick(window.radB, Qt::LeftButton);
        window.actOk->trigger();
    });
    clsString name = "Via Roma 1 2";
    // The equals sign splits an option into the radio button's text and its label, and the Latin-1
    // byte \xE0 reaches the label as U+00E0. The string name is input and output: it goes in as
    // "Via Roma 1 2" and comes out as "Copia".
    EXPECT_EQ(dialogs.AskOption("Mibo: duplicazione Condominio", "Nome del nuovo Condominio", name,
                                "Duplica l'intero Condominio=con unit\xE0 e millesimi", "Duplica solo le impostazioni"),
              2);
    EXPECT_TRUE(seen);
    EXPECT_EQ(S(name), "Copia");

    // The next question starts again from option A, and the window is the same one.
    TfrmAsk* kept = dialogs.AskWindow();
    WhenShown<TfrmAsk>([&](TfrmAsk& window) {
        EXPECT_EQ(&window, kept);
        EXPECT_TRUE(window.radA->isChecked());
        EXPECT_FALSE(window.txtText2->isHidden());
        EXPECT_EQ(window.txtText2->echoMode(), QLineEdit::Password);
        QTest::keyClicks(window.txtText2, "segreto");
        // Seven letters typed show as seven signs, while the caller still receives the plain text.
        EXPECT_EQ(window.txtText2->displayText(), "#######");
        window.actOk->trigger();
    });
    clsString user = "io", password;
    EXPECT_EQ(dialogs.AskOptionEx("Accesso", "Utente", user, true, "Password", password, "A", "B"), 1);
    EXPECT_EQ(S(password), "segreto");
}

TEST_F(OptionDialog, AnEmptyPromptHidesTheTextAndAnEmptyOptionBOffersOnlyA)
{
    WhenShown<TfrmAsk>([](TfrmAsk& window) {
        EXPECT_TRUE(window.panText->isHidden());
        EXPECT_FALSE(window.radB->isHidden());
        QTest::mouseClick(window.radB, Qt::LeftButton);
        window.actOk->trigger();
    });
    EXPECT_EQ(dialogs.AskChoice("Arrotondamento", "Per eccesso", "Per difetto"), 2);

    WhenShown<TfrmAsk>([](TfrmAsk& window) {
        EXPECT_TRUE(window.radB->isHidden());
        EXPECT_TRUE(window.lblB->isHidden());
        EXPECT_FALSE(window.panOptions->isHidden());
        window.actOk->trigger();
    });
    // The text field is hidden for an empty prompt, so this string has to come back as it went in.
    clsString text = "tenuto";
    EXPECT_EQ(dialogs.AskOption("Gruppo", "", text, "Gruppo principale", ""), 1);
    EXPECT_EQ(S(text), "tenuto");

    // With no option at all the options panel goes, and confirming still answers A.
    WhenShown<TfrmAsk>([](TfrmAsk& window) {
        EXPECT_TRUE(window.panOptions->isHidden());
        window.actOk->trigger();
    });
    EXPECT_EQ(dialogs.AskOption("Nome", "Nome", text, "", ""), 1);
}

TEST_F(OptionDialog, ADoubleClickOnTheToolBarOpensAPictureOfTheWindow)
{
    // Set before the window takes its picture, so that the file lands in the scratch folder where
    // the prefix check below expects it.
    ScopedEnv temporary{"TMPDIR", dir.path.c_str()};
    OpenedUrls opened("file");
    QSize shown;
    WhenShown<TfrmAsk>([&](TfrmAsk& window) {
        shown = window.size();
        // Below the buttons, on the bar itself.
        QTest::mouseDClick(window.tlb, Qt::LeftButton, Qt::NoModifier, QPoint(window.tlb->width() / 2, window.tlb->height() - 4));
        window.actCancel->trigger();
    });
    clsString text;
    EXPECT_EQ(dialogs.AskOption("Gruppo", "Nome", text, "A", "B"), 0);
    const std::string file = opened.LastFile();
    // Searching backwards from position 0 can match at the start alone, which makes this a
    // starts-with test.
    ASSERT_EQ(file.rfind(dir.path.string() + "/Snap.", 0), 0u) << file;
    const QImage picture(QString::fromStdString(file), "BMP");
    // An unreadable file gives a null image of size 0x0, and shown begins as -1x-1, so a missing
    // picture fails here as well.
    EXPECT_EQ(picture.size(), shown);
}

TEST_F(OptionDialog, CancellingOrEscapeLeavesTheCallersText)
{
    WhenShown<TfrmAsk>([](TfrmAsk& window) {
        QTest::keyClicks(window.txtText1, " cambiato");
        QTest::mouseClick(window.radB, Qt::LeftButton);
        window.actCancel->trigger();
    });
    clsString text = "originale";
    EXPECT_EQ(dialogs.AskOption("Gruppo", "Nome", text, "A", "B"), 0);
    EXPECT_EQ(S(text), "originale");

    WhenShown<TfrmAsk>([](TfrmAsk& window) {
        // B was clicked in the question cancelled above; the new question must not inherit that
        // choice.
        EXPECT_TRUE(window.radA->isChecked());
        QTest::keyClicks(window.txtText1, "x");
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    EXPECT_EQ(dialogs.AskOption("Gruppo", "Nome", text, "A", "B"), 0);
    EXPECT_EQ(S(text), "originale");
}

} // namespace
