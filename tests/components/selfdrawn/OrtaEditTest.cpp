/*
 * Tests how an edit control places its editor, loads text into it and writes changes back, and how
 * scroll bars share a control's area. SetEditor positions the editor and loads the source text,
 * which is also kept as the old text. SaveEditorChanges or a loss of focus hands a modified text
 * to SetSourceText, which the test subclass counts and can make fail. The window has to be active,
 * because several steps depend on real focus changes.
 */
#include "OrtaMemo.h"
#include "OrtaScrolling.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// An edit over a text of its own, with a frame the test chooses.
class SourceEdit : public TOrtaEdit {
public:
    explicit SourceEdit(TComponent* owner) : TOrtaEdit(owner) {}

    AnsiString source = "first";
    int writes = 0;
    bool failWrites = false;
    std::function<void()> onWrite;
    TRect frame{10, 5, 60, 25};

    AnsiString GetSourceText() override { return source; }
    void SetSourceText(const AnsiString& text) override
    {
        // Counted before the hook and the throw, so refused writes are included. The hook runs
        // while source still holds the old text, as a notification in the middle of a write would.
        ++writes;
        if (onWrite) onWrite();
        if (failWrites) throw std::runtime_error("refused");
        source = text;
    }
    AnsiString GetEditText() override { return Editor()->Text(); }
    void SetEditText(const AnsiString& text) override { Editor()->SetText(text); }
    TRect GetEditorFrame() override { return frame; }
};

struct OrtaEditTest : ::testing::Test {
    void SetUp() override
    {
        window.resize(300, 200);
        edit.Widget()->setParent(&window);
        edit.SetBounds(0, 0, 100, 40);
        other.move(0, 100);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void Leave()
    {
        // The focus needs another widget to go to, and the events are processed so that the
        // editor's focus handling is done before the test looks.
        other.setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    static std::string Bounds(const TCustomMemo& memo)
    {
        const TRect r = memo.BoundsRect();
        const QRect g = memo.Widget()->geometry();
        // The control's own bounds and the geometry of its Qt widget are kept separately, so they
        // are compared before the text is returned.
        EXPECT_EQ(QRect(r.Left, r.Top, r.Width(), r.Height()), g);
        return QString::asprintf("%d,%d,%d,%d", r.Left, r.Top, r.Right, r.Bottom).toStdString();
    }

    QWidget window;
    QLineEdit other{&window};
    SourceEdit edit{nullptr};
};

} // namespace

TEST_F(OrtaEditTest, TheEditorLiesOverItsFrameCutAtTheRightEdgeOrCoversTheControlWhenMaximized)
{
    struct Case {
        TRect frame;
        bool maximize;
        std::string bounds;
    } cases[] = {
        {{10, 5, 60, 25}, false, "10,5,60,24"},
        // Wider than the control: cut at its right edge.
        {{70, 5, 200, 25}, false, "70,5,100,24"},
        // Maximized: the frame is ignored, one pixel is left at the right and the bottom.
        {{10, 5, 60, 25}, true, "0,0,99,39"},
    };
    for (const Case& c : cases) {
        edit.frame = c.frame;
        edit.SetMaximizeEditor(c.maximize);
        edit.SetEditor(true, false);
        EXPECT_EQ(Bounds(*edit.Editor()), c.bounds);
        EXPECT_TRUE(edit.Editor()->Visible());
    }
}

TEST_F(OrtaEditTest, PlacingLoadsTheTextEvenHiddenAndAHiddenEditorIsNeverWrittenBack)
{
    ASSERT_TRUE(edit.SetEditor(false, false));
    EXPECT_EQ(edit.Editor()->Text(), "first");
    EXPECT_EQ(edit.GetOldText(), "first");
    EXPECT_FALSE(edit.Editor()->Visible());

    edit.Editor()->SetText("changed");
    EXPECT_TRUE(edit.Modified());
    // The text is modified, so it is the hidden state that has to stop this write.
    edit.SaveEditorChanges(false);
    EXPECT_EQ(edit.writes, 0);
    EXPECT_EQ(edit.source, "first");
}

TEST_F(OrtaEditTest, TypingAndLeavingWritesOnceAndAVisitWritesNothing)
{
    int changed = 0;
    edit.OnEditChanged = [&](TObject* sender) {
        EXPECT_EQ(sender, &edit);
        ++changed;
    };
    ASSERT_TRUE(edit.SetEditor(true, true));
    QApplication::processEvents();
    ASSERT_TRUE(edit.Editor()->Widget()->hasFocus());
    // End puts the caret behind "first" and drops any selection, so the typed mark is added and
    // does not replace the text.
    QTest::keyClick(edit.Editor()->Widget(), Qt::Key_End);
    QTest::keyClicks(edit.Editor()->Widget(), "!");
    Leave();
    EXPECT_EQ(edit.source, "first!");
    EXPECT_EQ(edit.writes, 1);
    EXPECT_EQ(changed, 1);
    // The old text follows a successful write. That is what makes the second visit below count as
    // unmodified.
    EXPECT_EQ(edit.GetOldText(), "first!");

    // Entering places the editor again; leaving it unchanged writes nothing.
    edit.Editor()->SetFocus();
    QApplication::processEvents();
    Leave();
    EXPECT_EQ(edit.writes, 1);
    EXPECT_EQ(changed, 1);
}

TEST_F(OrtaEditTest, AWriteThatComesBackSavesNothingMoreAndAFailedWriteStaysModified)
{
    edit.SetEditor(true, false);
    edit.Editor()->SetText("second");
    // The write's own notifications come back to the same control.
    edit.onWrite = [&] { edit.SaveEditorChanges(true); };
    edit.SaveEditorChanges(true);
    EXPECT_EQ(edit.writes, 1);
    EXPECT_EQ(edit.source, "second");

    edit.onWrite = nullptr;
    edit.failWrites = true;
    edit.Editor()->SetText("third");
    // The exception thrown by the write does not reach the caller. The old text stays "second", so
    // the edit is still modified and the next save tries again. The three writes counted at the
    // end are "second", the refused "third" and the accepted one.
    edit.SaveEditorChanges(true);
    EXPECT_EQ(edit.GetOldText(), "second");
    EXPECT_TRUE(edit.Modified());
    edit.failWrites = false;
    edit.SaveEditorChanges(true);
    EXPECT_EQ(edit.source, "third");
    EXPECT_EQ(edit.writes, 3);
}

TEST_F(OrtaEditTest, ScrollBarsDockRightAndBottomAndHiddenOnesLeaveTheWholeClientArea)
{
    struct Scrolling : TOrtaScrolling {
        using TOrtaScrolling::TOrtaScrolling;
        int horizontal = 0, vertical = 0;
        void HorizontalScrollBarChanged(TObject*) override { ++horizontal; }
        void VerticalScrollBarChanged(TObject*) override { ++vertical; }
    } control(nullptr);
    control.Widget()->setParent(&window);
    control.SetBounds(0, 0, 200, 120);
    control.Widget()->show();
    TScrollBar* h = control.GetHorizontalScrollBar();
    TScrollBar* v = control.GetVerticalScrollBar();
    EXPECT_EQ(v->Left(), 200 - v->Width());
    EXPECT_EQ(h->Top(), 120 - h->Height());
    // The bottom bar takes the full width and the right one stops above it, so the corner belongs
    // to the bottom bar. The free area ends one pixel before each bar.
    EXPECT_EQ(h->Width(), 200);
    EXPECT_EQ(v->Height(), 120 - h->Height());
    EXPECT_EQ(control.FreeWidth(), v->Left() - 1);
    EXPECT_EQ(control.FreeHeight(), h->Top() - 1);

    // The bars' changes reach the subclass's handlers.
    v->SetPosition(7);
    h->SetPosition(3);
    EXPECT_EQ(control.vertical, 1);
    EXPECT_EQ(control.horizontal, 1);

    control.SetShowScrollBars(false);
    EXPECT_FALSE(h->Visible());
    EXPECT_FALSE(v->Visible());
    // Hidden bars are also moved outside the control, 4 pixels beyond its left and top edges. The
    // free area then grows to 199 by 119, still one pixel short of the 200 by 120 control.
    EXPECT_EQ(v->Left(), -v->Width() - 4);
    EXPECT_EQ(h->Top(), -h->Height() - 4);
    EXPECT_EQ(control.FreeWidth(), 199);
    EXPECT_EQ(control.FreeHeight(), 119);

    // Showing the bars again must dock them anew, since hiding has changed their positions.
    control.SetShowScrollBars(true);
    EXPECT_EQ(v->Left(), 200 - v->Width());
    EXPECT_EQ(h->Top(), 120 - h->Height());
}
