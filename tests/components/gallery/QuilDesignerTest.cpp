/*
 * Drives a form designer surface the way a user would: controls are dragged from a palette window,
 * dropped, selected through a sizer, or drawn as shapes with the mouse. Some tests call DragOver
 * and DragDrop directly, others send mouse events to the source control and let its automatic drag
 * reach the designer. The designer creates a new control of the same class for a source from
 * elsewhere and leaves the source alone. Placed controls are disabled, and the sizer is a child of
 * the same surface, so it has to be left out when they are counted.
 */
#include "QuilDesigner.h"

#include "Buttons.h"
#include "ComCtrls.h"
#include "Quillabel.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace quilgrafica;

namespace {

// Gives left, top, width and height, not right and bottom as in a TRect. Comparing them as one
// vector makes a failure print all four.
std::vector<int> Bounds(const TControl& control)
{
    return {control.Left(), control.Top(), control.Width(), control.Height()};
}

// Inherits everything from TLabel but reports its own class name, which shows that the designer
// compares names exactly instead of accepting descendants.
class TSubLabel : public TLabel {
public:
    using TLabel::TLabel;
    MIBO_CLASS_NAME(TSubLabel, TLabel)
};

void Send(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    // Qt's set of held buttons describes the state after the event, so a release must no longer
    // list its button, while a press or a move during a drag does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton)
                                                                     : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    // sendEvent runs the handlers before it returns, so a test can check the result on the next
    // line without running an event loop.
    QApplication::sendEvent(widget, &event);
}

// The designer fills a shown window; the sources sit in another window beside it.
struct QuilDesignerTest : ::testing::Test {
    TCustomControl form{nullptr};
    // The form is the owner and deletes the designer, so nothing here does. The form has to be
    // declared first because its address is used at this point.
    QuilDesigner* designer = new QuilDesigner(&form);
    TCustomControl palette{nullptr};

    QuilDesignerTest()
    {
        form.SetBounds(0, 0, 700, 700);
        designer->SetParent(&form);
        designer->SetBounds(0, 0, 650, 650);
        form.Widget()->show();
        // The form ends at x = 700, so a palette at 800 doesn't overlap it, and a screen point
        // belongs to one window or the other.
        palette.SetBounds(800, 0, 200, 200);
        palette.Widget()->show();
    }

    template <typename Control>
    Control* Source(int width = 40, int height = 20)
    {
        // Owned by and placed on the palette, so a test can see that a drop leaves the source's
        // parent unchanged. The default 40 by 20 is also the size of the drag rectangle that tests
        // expect.
        auto* control = new Control(&palette);
        control->SetParent(&palette);
        control->SetBounds(5, 5, width, height);
        return control;
    }
    // The controls dropped onto the designer, the sizer left out.
    std::vector<TControl*> Placed() const
    {
        std::vector<TControl*> placed;
        for (int i = 0; i < designer->ControlCount(); ++i)
            if (designer->Controls(i) != designer->GetSizer()) placed.push_back(designer->Controls(i));
        return placed;
    }
    void Press(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        Send(widget, QEvent::MouseButtonPress, button, at);
    }
    // A mouse event at a screen point, sent to the widget that holds the mouse.
    void SendAt(QWidget* widget, QEvent::Type type, TPoint global)
    {
        // During a drag the source keeps receiving the mouse, so the local point may lie far
        // outside the widget or be negative.
        const QPoint at = widget->mapFromGlobal(QPoint(global.X, global.Y));
        Send(widget, type, Qt::LeftButton, at);
    }
    // Stops with the button still down, so the caller can inspect the drawing state and then end
    // it with a release or another press.
    void ShapeDrag(QPoint from, QPoint to)
    {
        QWidget* surface = designer->Widget();
        Send(surface, QEvent::MouseButtonPress, Qt::LeftButton, from);
        Send(surface, QEvent::MouseMove, Qt::LeftButton, to);
    }
};

} // namespace

TEST_F(QuilDesignerTest, APanelDroppedFromAnotherWindowBecomesADisabledLargePanel)
{
    auto* source = Source<TPanel>();
    source->SetCaption("palette");
    bool accept = false;
    designer->DragOver(source, 30, 40, dsDragEnter, accept);
    EXPECT_TRUE(accept);
    EXPECT_TRUE(designer->DragRectShown());
    designer->DragOver(source, 35, 45, dsDragMove, accept);
    const TRect shown = designer->DragRect();
    // The outline has its corner at the mouse and the source's size: 35 + 40 = 75 and 45 + 20 =
    // 65. The panel that the drop creates doesn't take that size but measures 500 by 500.
    EXPECT_EQ((std::vector<int>{shown.Left, shown.Top, shown.Right, shown.Bottom}),
              (std::vector<int>{35, 45, 75, 65}));
    EXPECT_FALSE(designer->GetSizer()->Enabled()) << "a drag over disables every child";

    designer->DragDrop(source, 35, 45);
    const auto placed = Placed();
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_STREQ(placed[0]->ClassName(), "TPanel");
    auto* panel = static_cast<TPanel*>(placed[0]);
    EXPECT_EQ(Bounds(*panel), (std::vector<int>{35, 45, 500, 500}));
    EXPECT_FALSE(panel->Enabled());
    EXPECT_EQ(panel->Caption(), "");
    EXPECT_EQ(panel->Owner(), &form) << "owned by the designer's owner";
    EXPECT_TRUE(designer->GetSizer()->Enabled());
    EXPECT_FALSE(designer->GetSizer()->Visible());
    EXPECT_FALSE(designer->DragRectShown());
    EXPECT_EQ(source->Parent(), &palette) << "the source stays where it was";

    // Dropped again, the panel already on the surface only moves.
    designer->DragDrop(panel, 60, 70);
    // A control that already sits on the designer is moved, not copied, so the count stays at one
    // and the size is kept.
    EXPECT_EQ(Placed().size(), 1u);
    EXPECT_EQ(Bounds(*panel), (std::vector<int>{60, 70, 500, 500}));
    EXPECT_FALSE(panel->Enabled());
}

TEST_F(QuilDesignerTest, EachKnownClassCreatesItsLikeAndOnlyExactClassNamesCount)
{
    // The source is a function because each control should be built just before its own drop. A
    // null check means that class, position and disabled state are all that is compared.
    struct Case {
        std::function<TControl*()> source;
        const char* created; // null: nothing
        std::function<void(TControl*)> check;
    };
    const Case cases[] = {
        {[&] { return Source<TLabel>(); }, "TLabel",
         [&](TControl* c) {
             auto* label = static_cast<TLabel*>(c);
             EXPECT_EQ(label->Caption(), "Etichetta");
             EXPECT_TRUE(label->Transparent());
             EXPECT_EQ(label->Owner(), designer) << "a label is owned by its window";
         }},
        {[&] { return Source<TQuilLabel>(); }, "TQuilLabel",
         [&](TControl* c) {
             EXPECT_EQ(static_cast<TQuilLabel*>(c)->Caption(), "Etichetta");
             EXPECT_EQ(c->Owner(), &form);
         }},
        {[&] {
             auto* edit = Source<TEdit>();
             // Some properties of the source carry over and others don't: the border style is
             // copied, but typed text is not. The shape and memo cases below split the same way.
             edit->SetBorderStyle(bsNone);
             edit->SetText("typed");
             return edit;
         },
         "TEdit",
         [](TControl* c) {
             EXPECT_EQ(static_cast<TEdit*>(c)->BorderStyle(), bsNone);
             EXPECT_EQ(static_cast<TEdit*>(c)->Text(), "");
         }},
        {[&] {
             auto* shape = Source<TShape>();
             shape->SetShape(stCircle);
             return shape;
         },
         "TShape", [](TControl* c) { EXPECT_EQ(static_cast<TShape*>(c)->Shape(), stCircle); }},
        {[&] {
             auto* memo = Source<TMemo>();
             memo->SetText("lines");
             return memo;
         },
         "TMemo", [](TControl* c) { EXPECT_EQ(static_cast<TMemo*>(c)->Text(), ""); }},
        {[&] { return Source<TButton>(); }, "TButton", nullptr},
        {[&] { return Source<TImage>(); }, "TImage", nullptr},
        {[&] { return Source<TPageControl>(); }, "TPageControl",
         [](TControl* c) {
             auto* pages = static_cast<TPageControl*>(c);
             // The source has no pages, so these three are made by the designer. Each belongs to
             // the new page control as both owner and parent.
             ASSERT_EQ(pages->PageCount(), 3);
             for (int i = 0; i < 3; ++i) {
                 EXPECT_EQ(pages->Pages(i)->Owner(), pages);
                 EXPECT_EQ(pages->Pages(i)->Parent(), pages);
                 EXPECT_EQ(pages->Pages(i)->Align(), alClient);
             }
         }},
        {[&] { return Source<TSubLabel>(); }, nullptr, nullptr},
        {[&] { return Source<TBitBtn>(); }, nullptr, nullptr},
        {[&] { return Source<TCustomControl>(); }, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Placed returns its own list, so deleting the controls doesn't disturb the loop. Without
        // this the next drop would find the previous control still there and the count of one
        // would fail.
        for (TControl* old : Placed()) delete old;
        TControl* source = c.source();
        SCOPED_TRACE(source->ClassName());
        designer->DragDrop(source, 20, 30);
        const auto placed = Placed();
        if (!c.created) {
            EXPECT_TRUE(placed.empty());
            // For an unknown class there is no placed[0], so the remaining checks must be skipped.
            continue;
        }
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_STREQ(placed[0]->ClassName(), c.created);
        EXPECT_EQ(placed[0]->Left(), 20);
        EXPECT_EQ(placed[0]->Top(), 30);
        EXPECT_FALSE(placed[0]->Enabled());
        if (c.check) c.check(placed[0]);
    }
    EXPECT_TRUE(designer->GetSizer()->Enabled()) << "a drop of an unknown class still ends the drag";
}

TEST_F(QuilDesignerTest, APressOnANestedDisabledControlPutsTheSizerOnIt)
{
    designer->DragDrop(Source<TPanel>(), 100, 50);
    auto* panel = static_cast<TPanel*>(Placed().at(0));
    // Dragged with the mouse from the palette over the placed panel, the button goes inside it.
    auto* source = Source<TButton>();
    // In automatic mode a press followed by a move starts the drag from the control itself, so the
    // events go to the source and not to the designer.
    source->SetDragMode(dmAutomatic);
    TObject* endedOn = nullptr;
    source->OnEndDrag = [&](TObject*, TObject* target, int, int) { endedOn = target; };
    const TPoint over = designer->ClientToScreen({130, 90});
    SendAt(source->Widget(), QEvent::MouseButtonPress, source->ClientToScreen({5, 5}));
    // Two moves are needed to cover both steps: the first enters the surface at 110,70 and the
    // second goes on to the drop point at 130,90.
    SendAt(source->Widget(), QEvent::MouseMove, {over.X - 20, over.Y - 20});
    EXPECT_TRUE(designer->DragRectShown()) << "the drag entered the surface";
    SendAt(source->Widget(), QEvent::MouseMove, over);
    EXPECT_FALSE(panel->Enabled());
    SendAt(source->Widget(), QEvent::MouseButtonRelease, over);
    // The disabled panel isn't a drop target of its own. The designer takes the drop and then
    // looks for the container under the point.
    EXPECT_EQ(endedOn, designer);
    EXPECT_FALSE(designer->DragRectShown());
    EXPECT_EQ(source->Parent(), &palette);
    ASSERT_EQ(panel->ControlCount(), 1);
    TControl* button = panel->Controls(0);
    // The panel's corner is at 100,50, so surface point 130,90 becomes 30,40 inside it.
    EXPECT_EQ(button->Left(), 30);
    EXPECT_EQ(button->Top(), 40);
    EXPECT_FALSE(button->Enabled());

    Press(button->Widget(), {5, 5});
    TQuilSizer* sizer = designer->GetSizer();
    EXPECT_EQ(sizer->GetLinkedControl(), button);
    EXPECT_TRUE(sizer->Visible());
    // The sizer belongs to the surface, not to the panel, so its position is converted back: 100 +
    // 30 and 50 + 40.
    EXPECT_EQ(Bounds(*sizer), (std::vector<int>{130, 90, button->Width(), button->Height()}));

    // A press on the panel around it moves the sizer there; one on the empty surface hides it.
    Press(panel->Widget(), {200, 200});
    EXPECT_EQ(sizer->GetLinkedControl(), panel);
    // The panel covers 100,50 to 600,550, so 620,620 is bare surface. A press there also arms the
    // drawing of a shape.
    Press(designer->Widget(), {620, 620});
    EXPECT_FALSE(sizer->Visible());
    EXPECT_EQ(designer->ShapeState(), QuilDesigner::ShapeArmed);
}

TEST_F(QuilDesignerTest, ADragOnTheEmptySurfaceDrawsASnappedRectangleThatBecomesAShape)
{
    ShapeDrag({13, 17}, {45, 30});
    EXPECT_EQ(designer->ShapeState(), QuilDesigner::ShapeDrawing);
    ASSERT_TRUE(designer->ShapeRectShown());
    const TRect rect = designer->ShapeRect();
    // Just the moving corner snaps, and it snaps down to a multiple of 8: 45 becomes 40 and 30
    // becomes 24, while the start stays at 13,17.
    EXPECT_EQ((std::vector<int>{rect.Left, rect.Top, rect.Right, rect.Bottom}), (std::vector<int>{13, 17, 40, 24}));
    // The next paint shows the outline.
    const QImage shown = designer->Widget()->grab().toImage();
    // The first pixel is the corner of the outline and the second lies within it, so they differ
    // only if the outline was painted.
    EXPECT_NE(shown.pixelColor(13, 17), shown.pixelColor(30, 20));

    Send(designer->Widget(), QEvent::MouseButtonRelease, Qt::LeftButton, {45, 30});
    const auto placed = Placed();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_STREQ(placed[0]->ClassName(), "TShape");
    // The final size comes from the mouse itself: 45 - 13 = 32 and 30 - 17 = 13, not from the
    // snapped outline.
    EXPECT_EQ(Bounds(*placed[0]), (std::vector<int>{13, 17, 32, 13})) << "sized by the unsnapped release";
    EXPECT_FALSE(placed[0]->Enabled());
    EXPECT_EQ(designer->ShapeState(), QuilDesigner::ShapeIdle);
    EXPECT_FALSE(designer->ShapeRectShown());

    // A press and release without a move, or a drag cut short by another button, makes nothing.
    Press(designer->Widget(), {300, 300});
    Send(designer->Widget(), QEvent::MouseButtonRelease, Qt::LeftButton, {300, 300});
    ShapeDrag({300, 300}, {350, 350});
    // A second button cancels the drawing at once, so the left release that follows finds the
    // state idle and creates no shape.
    Press(designer->Widget(), {350, 350}, Qt::RightButton);
    EXPECT_EQ(designer->ShapeState(), QuilDesigner::ShapeIdle);
    EXPECT_FALSE(designer->ShapeRectShown());
    Send(designer->Widget(), QEvent::MouseButtonRelease, Qt::LeftButton, {350, 350});
    EXPECT_EQ(Placed().size(), 1u);
}

TEST_F(QuilDesignerTest, AGridOfZeroDrawsNoRectangleAndNeverDividesByIt)
{
    EXPECT_EQ(designer->GetSizer()->GetGridSize(), 8) << "the sizer took the designer's grid";
    // Changed after the sizer has taken its grid, so just the designer's own snapping is affected.
    // The drag still counts as drawing, but there is no rectangle to show, and a negative grid is
    // treated alike.
    designer->GridSize = 0;
    ShapeDrag({10, 10}, {50, 40});
    EXPECT_EQ(designer->ShapeState(), QuilDesigner::ShapeDrawing);
    EXPECT_FALSE(designer->ShapeRectShown());
    const QImage shown = designer->Widget()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 10), shown.pixelColor(30, 30)) << "no outline drawn";
    designer->GridSize = -8;
    Send(designer->Widget(), QEvent::MouseMove, Qt::LeftButton, {60, 60});
    EXPECT_FALSE(designer->ShapeRectShown());
}

TEST_F(QuilDesignerTest, ADragLeavingTheSurfaceEnablesItsChildrenUntilTheNextDrop)
{
    auto* source = Source<TButton>();
    designer->DragDrop(source, 10, 10);
    TControl* button = Placed().at(0);
    bool accept = false;
    designer->DragOver(source, 200, 200, dsDragEnter, accept);
    designer->DragOver(source, 210, 210, dsDragMove, accept);
    // Leaving enables every child, including the placed button that was disabled when it was
    // dropped.
    designer->DragOver(source, 220, 220, dsDragLeave, accept);
    EXPECT_FALSE(designer->DragRectShown());
    EXPECT_TRUE(button->Enabled());
    EXPECT_TRUE(designer->GetSizer()->Enabled());

    // Something that is not a control is neither accepted nor placed.
    TObject notAControl;
    // Reset because the earlier drag calls share this variable, and a leftover true would hide
    // what this call does.
    accept = false;
    designer->DragOver(&notAControl, 5, 5, dsDragEnter, accept);
    EXPECT_FALSE(accept);
    designer->DragDrop(&notAControl, 5, 5);
    EXPECT_EQ(Placed().size(), 1u);
}

TEST_F(QuilDesignerTest, TheImageIsTiledUnderTheSurface)
{
    TImage image(nullptr);
    QImage pixels(16, 16, QImage::Format_RGB32);
    pixels.fill(Qt::green);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(pixels);
    image.Picture.SetGraphic(std::move(bitmap));
    designer->SetImage(&image);
    const QImage shown = designer->Widget()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::green));
    // The picture is 16 by 16, so green this far from the corner can only come from repeated
    // tiles.
    EXPECT_EQ(shown.pixelColor(600, 600), QColor(Qt::green));
}

TEST_F(QuilDesignerTest, ADragReleasedWhereNoControlAcceptsItPlacesNothing)
{
    auto* source = Source<TPanel>();
    source->SetDragMode(dmAutomatic);
    int ends = 0;
    // Starts as something other than null, so the null checked at the end must have come from the
    // handler.
    TObject* endedOn = designer;
    source->OnEndDrag = [&](TObject*, TObject* target, int, int) {
        ++ends;
        endedOn = target;
    };
    // Released back over the palette, which takes no drops.
    SendAt(source->Widget(), QEvent::MouseButtonPress, source->ClientToScreen({5, 5}));
    SendAt(source->Widget(), QEvent::MouseMove, designer->ClientToScreen({40, 40}));
    SendAt(source->Widget(), QEvent::MouseMove, palette.ClientToScreen({150, 150}));
    EXPECT_FALSE(designer->DragRectShown()) << "the drag left the surface";
    SendAt(source->Widget(), QEvent::MouseButtonRelease, palette.ClientToScreen({150, 150}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(endedOn, nullptr);
    EXPECT_TRUE(Placed().empty());

    // A press and release without moving is a click, not a drag.
    SendAt(source->Widget(), QEvent::MouseButtonPress, source->ClientToScreen({5, 5}));
    SendAt(source->Widget(), QEvent::MouseButtonRelease, source->ClientToScreen({6, 6}));
    // The count is still 1 from the drag above: a one pixel difference at the release, with no
    // move before it, doesn't start a drag or report an end.
    EXPECT_EQ(ends, 1);
}
