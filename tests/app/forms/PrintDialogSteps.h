// Steps through Qt's print and page set-up dialogs as a user takes them: the copies box, and the
// sheet a page set-up shows and the one chosen there.
#pragma once

#include "ModalWindows.h"
#include "PagesOnSheets.h"
#include "PrivatePrintService.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeF>
#include <QSpinBox>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>

// The copy count the print dialog shows, the options button pressed when it hides the count.
inline QSpinBox* CopiesBox(QPrintDialog& dialog)
{
    auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("copies"));
    if (!copies) return nullptr;
    if (!copies->isVisible())
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text().endsWith(QLatin1String(">>"))) QTest::mouseClick(button, Qt::LeftButton);
    return copies;
}

// The sheet a printer dialog shows: its size's key ("A4", "Letter"), and whether it lies.
struct ShownSheet {
    std::string size;
    bool landscape = false;
};

// The key of a size as a page set-up lists it: by Qt's name of the size, or by a queue's own.
inline std::string SheetKey(const QString& shown)
{
    if (shown == QLatin1String("US Letter")) return "Letter";
    for (int id = 0; id < QPageSize::LastPageSize; ++id) {
        const QPageSize size{QPageSize::PageSizeId(id)};
        if (size.name() == shown) return size.key().toStdString();
    }
    return shown.toStdString();
}

// The sheet shown in a page set-up (the page set-up dialog, or the print dialog's "Proprietà"),
// and then the size (by its key) and the orientation given chosen there by keys and clicks, and
// confirmed.
inline ShownSheet ChooseSheet(QDialog& page, const char* size, std::optional<bool> landscape)
{
    ShownSheet shown;
    auto* sizes = page.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    auto* lying = page.findChild<QRadioButton*>(QStringLiteral("landscape"));
    auto* standing = page.findChild<QRadioButton*>(QStringLiteral("portrait"));
    auto* buttons = page.findChild<QDialogButtonBox*>();
    EXPECT_TRUE(sizes && lying && standing && buttons);
    if (!sizes || !lying || !standing || !buttons) return shown;
    shown = {SheetKey(sizes->currentText()), lying->isChecked()};
    if (size) {
        sizes->setFocus();
        QTest::keyClick(sizes, Qt::Key_Home);
        for (int i = 0; i < sizes->count() && SheetKey(sizes->currentText()) != size; ++i)
            QTest::keyClick(sizes, Qt::Key_Down);
        EXPECT_EQ(SheetKey(sizes->currentText()), size);
    }
    if (landscape) {
        QRadioButton* button = *landscape ? lying : standing;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    return shown;
}

// The same through the print dialog's "Proprietà".
inline ShownSheet ChooseSheet(QPrintDialog& dialog, const char* size, std::optional<bool> landscape = std::nullopt)
{
    ShownSheet shown;
    auto* properties = dialog.findChild<QPushButton*>(QStringLiteral("properties"));
    EXPECT_NE(properties, nullptr);
    if (!properties) return shown;
    WhenShown<QDialog>([&](QDialog& page) { shown = ChooseSheet(page, size, landscape); });
    QTest::mouseClick(properties, Qt::LeftButton);
    return shown;
}

// The sheets in points, as they lie.
inline const QSizeF kA4(595.28, 841.89), kA4Lying(841.89, 595.28), kA3(841.89, 1190.55), kA5(419.53, 595.28),
    kLetter(612, 792);

// What a print dialog opens at, its options shown.
struct DialogOpening {
    bool allPages = false;
    bool range = false;
    int from = 0;
    int to = 0;
    int copies = 0;
    bool collated = false;
    bool reversed = false;
};

inline DialogOpening ReadOpening(QPrintDialog& dialog)
{
    DialogOpening opening;
    QSpinBox* copies = CopiesBox(dialog);
    auto* all = dialog.findChild<QRadioButton*>(QStringLiteral("printAll"));
    auto* range = dialog.findChild<QRadioButton*>(QStringLiteral("printRange"));
    auto* from = dialog.findChild<QSpinBox*>(QStringLiteral("from"));
    auto* to = dialog.findChild<QSpinBox*>(QStringLiteral("to"));
    auto* collate = dialog.findChild<QCheckBox*>(QStringLiteral("collate"));
    auto* reverse = dialog.findChild<QCheckBox*>(QStringLiteral("reverse"));
    EXPECT_TRUE(copies && all && range && from && to && collate && reverse);
    if (!copies || !all || !range || !from || !to || !collate || !reverse) return opening;
    return {all->isChecked(), range->isChecked(), from->value(), to->value(), copies->value(), collate->isChecked(),
            reverse->isChecked()};
}

// The number typed over the box's own.
inline void TypeNumber(QSpinBox* box, int number)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(number));
}

inline void SetChecked(QCheckBox* box, bool checked)
{
    if (box->isChecked() != checked) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

// The copies typed, collation and reverse order set by clicks, and pages from to to when from
// is given.
inline void ChooseJob(QPrintDialog& dialog, int copies, bool collate, bool reverse, int from = 0, int to = 0)
{
    QSpinBox* count = CopiesBox(dialog);
    auto* collation = dialog.findChild<QCheckBox*>(QStringLiteral("collate"));
    auto* order = dialog.findChild<QCheckBox*>(QStringLiteral("reverse"));
    ASSERT_TRUE(count && collation && order);
    TypeNumber(count, copies);
    SetChecked(collation, collate);
    SetChecked(order, reverse);
    if (from <= 0) return;
    auto* range = dialog.findChild<QRadioButton*>(QStringLiteral("printRange"));
    ASSERT_NE(range, nullptr);
    QTest::mouseClick(range, Qt::LeftButton, {}, QPoint(4, range->height() / 2));
    TypeNumber(dialog.findChild<QSpinBox*>(QStringLiteral("from")), from);
    TypeNumber(dialog.findChild<QSpinBox*>(QStringLiteral("to")), to);
}

// A sheet a print dialog opens at, the one chosen there (none: as it opens) and how it lies, and
// what the job then is on.
struct SheetChoice {
    const char* opensAt;
    const char* chosen;
    bool landscape;
    const char* media;
    QSizeF sheet;
};

// The choice made through "Proprietà": what the dialog showed there.
inline ShownSheet ChooseSheet(QPrintDialog& dialog, const SheetChoice& choice)
{
    return ChooseSheet(dialog, choice.chosen, choice.landscape ? std::optional<bool>(true) : std::nullopt);
}

// The job as the service reads it back and as its document holds it: the media chosen, lying as
// chosen, and every word of the own PDF where the page scaled whole onto the sheet puts it.
inline void ExpectJobOnSheet(const PrivatePrintService& service, int job, const SheetChoice& choice,
                             const std::filesystem::path& own)
{
    EXPECT_EQ(service.JobAttribute(job, "media"), choice.media);
    EXPECT_EQ(service.JobAttribute(job, "orientation-requested"), choice.landscape ? "landscape" : "portrait");
    ExpectPagesOnSheets(own.c_str(), service.Document(job).c_str(), choice.sheet);
}
