/*
 * Sends simulated mouse input to the printer's preview widget and checks what the control
 * remembers, which handlers it calls and how it drives a linked style editor. The printer passes
 * the editor a style and a text, shows it on a double click and places it over the cell cursor if
 * there is one. The link has to be cleared from whichever side goes first.
 */
#include "Quilprinter.h"

#include "StdCtrls.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(QuilPrinterPreview, MousePositionsFollowPressesAndMoves)
{
    TQuilPrinter printer(nullptr);
    printer.Widget()->resize(300, 300);
    EXPECT_EQ(printer.GetMouseX(), 0);
    EXPECT_EQ(printer.GetMousePreviousY(), 0);
    std::vector<TMouseButton> pressed;
    printer.OnMouseDown = [&](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        EXPECT_EQ(sender, &printer);
        // The value for the Shift key alone: the pressed right button is reported through the
        // button argument and adds nothing here.
        EXPECT_EQ(shift, 1);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 20);
        pressed.push_back(button);
    };
    int moves = 0;
    printer.OnMouseMove = [&](TObject*, TShiftState, int, int) { ++moves; };

    QTest::mousePress(printer.Widget(), Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
    EXPECT_EQ(pressed, std::vector<TMouseButton>{mbRight});
    EXPECT_EQ(printer.GetMouseX(), 10);
    EXPECT_EQ(printer.GetMouseY(), 20);
    QTest::mouseMove(printer.Widget(), QPoint(30, 40));
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(printer.GetMouseX(), 30);
    EXPECT_EQ(printer.GetMouseY(), 40);
    // A move changes the position but not that of the press.
    EXPECT_EQ(printer.GetMousePreviousX(), 10);
    EXPECT_EQ(printer.GetMousePreviousY(), 20);
    // Ends the press, so that no button stays down for later tests.
    QTest::mouseRelease(printer.Widget(), Qt::RightButton, Qt::ShiftModifier, QPoint(30, 40));
}

TEST(QuilPrinterPreview, DoubleClickShowsTheLinkedStyleEditor)
{
    TQuilPrinter printer(nullptr);
    printer.Widget()->resize(300, 300);
    int raised = 0;
    printer.OnDblClick = [&](TObject*) { ++raised; };
    QTest::mouseDClick(printer.Widget(), Qt::LeftButton, {}, QPoint(5, 5)); // no editor: nothing

    // Declared before the editor and the label so that it is destroyed after them; a Qt parent
    // deletes child widgets still attached to it.
    QWidget window; // the preview window both controls lie in
    TQuilStyleEditor editor(nullptr);
    editor.Widget()->setParent(&window);
    editor.SetBounds(7, 8, 90, 30);
    editor.SetVisible(false);
    printer.SetQuilStyleEditor(&editor);
    printer.DblClick();
    // The window is never shown, so isVisible would be false either way; isHidden tells whether
    // the editor itself was hidden.
    EXPECT_FALSE(editor.Widget()->isHidden());
    EXPECT_EQ(editor.Left(), 7); // without a cell cursor the editor stays where it is
    EXPECT_EQ(editor.Width(), 90);

    TLabel cursor(nullptr);
    cursor.Widget()->setParent(&window);
    cursor.SetBounds(40, 50, 120, 18);
    printer.SetCellCursor(&cursor);
    editor.SetVisible(false);
    QTest::mouseDClick(printer.Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(editor.Widget()->isHidden());
    EXPECT_EQ(editor.Left(), 40);
    EXPECT_EQ(editor.Top(), 50);
    EXPECT_EQ(editor.Width(), 120);
    EXPECT_EQ(editor.Height(), 18);
    EXPECT_EQ(raised, 0); // the base does not raise OnDblClick
    // The editor is destroyed before the printer, whose destructor would otherwise notify an
    // editor that no longer exists.
    printer.SetQuilStyleEditor(nullptr);
}

TEST(QuilPrinterPreview, StyleEditorShowsTheStyleAndIsToldWhenThePrinterGoes)
{
    TQuilStyleEditor editor(nullptr);
    TQuilStyle style("Titolo");
    {
        TQuilPrinter printer(nullptr);
        printer.SetStyleEditor(&style, QStringLiteral("testo")); // no editor linked: nothing
        printer.SetQuilStyleEditor(&editor);
        printer.SetStyleEditor(&style, QStringLiteral("testo"));
        EXPECT_EQ(editor.GetQuilStyle(), &style);
        EXPECT_STREQ(editor.GetText().c_str(), "testo");
    }
    EXPECT_EQ(editor.GetQuilStyle(), nullptr);
}

} // namespace
