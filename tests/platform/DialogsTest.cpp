// The class library's filter text becomes Qt's list of name filters; a dialog with none offers
// its default extension.
#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

// In each pair the label before the bar is kept and the pattern after it dropped, as the label
// already carries the pattern in brackets where Qt looks for it. Two pairs are joined by ";;", and
// an empty filter stays empty.
TEST(FileDialogs, FilterPairsBecomeQtNameFilters)
{
    struct Case {
        const char* filter;
        const char* expected;
    };
    const Case cases[] = {
        {"Archivio Mibo (*.dat)|*.dat|Altri files (*.*)|*.*", "Archivio Mibo (*.dat);;Altri files (*.*)"},
        {"Acrobat files (*.pdf)|*.pdf", "Acrobat files (*.pdf)"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TOpenDialog::QtFilter(c.filter).toStdString(), c.expected) << c.filter;
}

TEST(FileDialogs, TheTypeBoxOffersTheDefaultExtensionWhenNoFilterIsGiven)
{
    struct Case {
        const char* filter;
        const char* defaultExt;
        QStringList offered;
    };
    const Case cases[] = {
        {"", "pdf", {QStringLiteral("PDF (*.pdf)")}},
        {"Immagine JPEG (*.jpg)|*.jpg", "jpg", {QStringLiteral("Immagine JPEG (*.jpg)")}},
    };
    for (const Case& c : cases) {
        TSaveDialog dialog;
        dialog.Filter = QString::fromLatin1(c.filter);
        dialog.DefaultExt = QString::fromLatin1(c.defaultExt);
        QStringList offered;
        // Execute() blocks in the dialog's own event loop, so the answer has to come from a timer
        // that ticks inside that loop.
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Until the dialog is up there is no active modal widget; returning leaves the next
            // tick to try again.
            if (!shown || !shown->isVisible()) return;
            answer.stop();
            offered = shown->nameFilters();
            // Rejecting ends the modal loop, which is why Execute() answers false below.
            shown->reject();
        });
        answer.start();
        EXPECT_FALSE(dialog.Execute());
        EXPECT_EQ(offered, c.offered) << c.filter;
    }
}
