// The ".it_IT" run of these tests stands for an Italian desktop session. It shows something only
// if the C library and Qt both really take the locale that the environment names, and Qt's own
// parts of the windows then speak Italian too.
#include "AppTestSupport.h"
#include "Forms.h"
#include "ModalBoxes.h"

#include <QLocale>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

using apptest::ItalianRun;

TEST(ItalianSession, TheCLibraryAndQtBothTakeTheLocaleAndItsDecimalComma)
{
    if (!ItalianRun()) GTEST_SKIP() << "not the Italian run";
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), std::getenv("LC_ALL"));
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(QLocale().decimalPoint().toStdString(), ",");
}

TEST(ItalianSession, AStandardQuestionBoxAnswersInTheSessionsLanguage)
{
    QString yes, no;
    WhenBoxShows([&](QMessageBox& box) {
        // The texts as shown, without the mnemonic's marker.
        yes = box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&'));
        no = box.button(QMessageBox::No)->text().remove(QLatin1Char('&'));
        QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
    });
    EXPECT_EQ(Application->MessageBox(QStringLiteral("Vuoi cancellare il testo del documento?"), QStringLiteral("Mibo"),
                                      MB_YESNO | MB_ICONQUESTION),
              IDNO);
    EXPECT_EQ(yes.toStdString(), ItalianRun() ? "S\u00EC" : "Yes");
    EXPECT_EQ(no.toStdString(), "No");
}

} // namespace
