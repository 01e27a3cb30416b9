/*
 * Implements label, memo, scroll bar, edit and button controls on top of Qt widgets. Each
 * constructor creates its widget and hands it to the base class; from then on the methods reach it
 * through Widget() and fall back to a default or do nothing when that is null. Much of the state,
 * such as text, ranges and selection, lives in the Qt widget, while the label's look and a few
 * memo settings are kept in the control. Input travels the other way: signals and overridden
 * widget events call the control's handlers, and the signal connections check IsDestroying first.
 */
#include "StdCtrls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>

#include <algorithm>

namespace {

// The label's window: every paint event paints through the label.
class LabelWidget : public QWidget {
public:
    // Only stores the pointer, which matters because the TLabel constructor passes this before the
    // label is fully built.
    explicit LabelWidget(TLabel* label) : label_(label) {}
    // Called from the label's destructor; afterwards painting and clicks find a null label_ and do
    // nothing.
    void Forget() { label_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!label_) return;
        QPainter painter(this);
        TCanvas canvas(&painter);
        label_->Paint(canvas);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A click counts on release, and only if the pointer is still inside the label, so
        // dragging off before letting go cancels it.
        if (label_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            label_->Click();
    }

private:
    TLabel* label_;
};

// A memo refusing Enter when it does not want returns, so the key reaches the window. The memo's
// key handlers see every key first.
class MemoWidget : public QTextEdit {
public:
    // Refusing rich text makes pasted content arrive as plain text.
    explicit MemoWidget(TCustomMemo* memo) : memo_(memo) { setAcceptRichText(false); }

protected:
    // Runs a key through up to three stages: KeyDown with a virtual key code, KeyPress with a
    // character, then QTextEdit's own handling. Either handler takes its argument by reference and
    // can set it to zero to swallow the key, or to another value to replace it.
    void keyPressEvent(QKeyEvent* event) override
    {
        // A handler may delete the memo and with it this widget. The guarded pointer turns null
        // then, and the function must return without touching any member.
        const QPointer<MemoWidget> alive(this);
        const int code = VirtualKeyOf(event->key());
        if (code) {
            int key = code;
            memo_->KeyDown(key, ShiftStateOf(event->modifiers()));
            if (!alive) return;
            if (!key) return event->accept();
            // The replacement goes straight to QTextEdit, so KeyPress is not called for it. It
            // carries no modifiers, so those held for the original key do not apply to the new
            // one.
            if (key != code) {
                QKeyEvent changed(QEvent::KeyPress, QtKeyOf(key), Qt::NoModifier);
                QTextEdit::keyPressEvent(&changed);
                return event->accept();
            }
        }
        // Enter is reported as '\r' whatever text the event carries. Other keys reach KeyPress
        // only when they yield a single ASCII character, since char could not hold the rest; an
        // "é" goes directly to the editor.
        char ch = code == VK_RETURN ? '\r' : 0;
        if (!ch && event->text().size() == 1 && event->text()[0].unicode() < 0x80)
            ch = static_cast<char>(event->text()[0].unicode());
        if (ch) {
            const char typed = ch;
            memo_->KeyPress(ch);
            if (!alive) return;
            if (!ch) return event->accept();
            // The replacement event has key 0 and only text, so the editor inserts the character
            // instead of acting on the original key.
            if (ch != typed && ch != '\r') {
                QKeyEvent changed(QEvent::KeyPress, 0, event->modifiers(), QString(QChar(ch)));
                QTextEdit::keyPressEvent(&changed);
                return event->accept();
            }
        }
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // An ignored event is passed by Qt to the parent widget, which is how Enter gets to the
        // window. Ctrl+Enter is exempt and stays with the editor.
        if (enter && !memo_->WantReturns() && !(event->modifiers() & Qt::ControlModifier)) {
            event->ignore();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }

private:
    TCustomMemo* memo_;
};

// Any value other than right or centre falls back to left.
Qt::Alignment QtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

} // namespace

TLabel::TLabel(TComponent* owner) : TControl(owner, new LabelWidget(this)) {}

// Cuts the widget's link to the label, so that a paint or mouse event arriving later does not
// reach a destroyed object.
TLabel::~TLabel()
{
    Destroying();
    if (auto* widget = static_cast<LabelWidget*>(Widget())) widget->Forget();
}

// An unchanged caption returns early and saves a repaint.
void TLabel::SetCaption(const AnsiString& caption)
{
    if (caption == caption_) return;
    caption_ = caption;
    Invalidate();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    Invalidate();
}

void TLabel::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    Invalidate();
}

void TLabel::SetColor(TColor color)
{
    color_ = color;
    Invalidate();
}


// Schedules a paint through the event loop, so several property changes in a row can share one;
// Repaint paints at once.
void TLabel::Invalidate()
{
    if (Widget()) Widget()->update();
}

void TLabel::Repaint()
{
    if (Widget()) Widget()->repaint();
}

// Fills the background unless transparent, then draws the caption from the top edge. With a width
// of 100 and a text 40 wide, x is 60 for right and 30 for centre. A text wider than the label
// gives a negative x, so its start is cut off: at 120 wide, centring gives -10.
void TLabel::Paint(TCanvas& canvas)
{
    if (!transparent_) {
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = color_;
        canvas.FillRect({0, 0, Width(), Height()});
    }
    canvas.Font = Font;
    // The brush may still be solid from the fill above, so it is cleared before the text is drawn.
    canvas.Brush.Style = bsClear;
    int x = 0;
    if (alignment_ == taRightJustify)
        x = Width() - canvas.TextWidth(caption_);
    else if (alignment_ == taCenter)
        x = (Width() - canvas.TextWidth(caption_)) / 2;
    canvas.TextOut(x, 0, caption_);
}

// The defaults are set before textChanged is connected, so setting up the memo cannot call Change.
// The IsDestroying test keeps a late signal from reaching a memo that is being torn down.
TCustomMemo::TCustomMemo(TComponent* owner) : TWinControl(owner, new MemoWidget(this))
{
    SetScrollBars(ssNone);
    SetWordWrap(true);
    SetWantTabs(false);
    QObject::connect(static_cast<QTextEdit*>(Widget()), &QTextEdit::textChanged, Widget(), [this] {
        if (!IsDestroying()) Change();
    });
}

// The cast relies on the constructor having supplied a MemoWidget. The result is null once
// Widget() is null, which is why callers test it.
static QTextEdit* Editor(const TCustomMemo* memo) { return static_cast<QTextEdit*>(memo->Widget()); }

AnsiString TCustomMemo::Text() const { return Editor(this) ? Editor(this)->toPlainText() : AnsiString(); }

// Replacing the text emits textChanged, so Change runs for text set from code as well as for
// typing. The stored alignment is applied again to the new content.
void TCustomMemo::SetText(const AnsiString& text)
{
    if (!Editor(this)) return;
    Editor(this)->setPlainText(text);
    SetAlignment(alignment_);
}

// Alignment is a default option of the document, so it covers the whole memo and not just the
// current paragraph. The value is stored even without a widget.
void TCustomMemo::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    if (!Editor(this)) return;
    QTextOption option = Editor(this)->document()->defaultTextOption();
    option.setAlignment(QtAlignment(alignment));
    Editor(this)->document()->setDefaultTextOption(option);
}

// Qt holds the opposite setting: a memo wants tabs when Tab does not move the focus.
bool TCustomMemo::WantTabs() const { return Editor(this) && !Editor(this)->tabChangesFocus(); }

void TCustomMemo::SetWantTabs(bool want)
{
    if (Editor(this)) Editor(this)->setTabChangesFocus(!want);
}

bool TCustomMemo::WordWrap() const { return Editor(this) && Editor(this)->lineWrapMode() != QTextEdit::NoWrap; }

void TCustomMemo::SetWordWrap(bool wrap)
{
    if (Editor(this)) Editor(this)->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

// Bars are either always shown or always hidden, never on demand. For example, ssVertical shows
// the vertical bar even for a short text and hides the horizontal one.
void TCustomMemo::SetScrollBars(TScrollStyle scrollBars)
{
    scrollBars_ = scrollBars;
    if (!Editor(this)) return;
    const bool horizontal = scrollBars == ssHorizontal || scrollBars == ssBoth;
    const bool vertical = scrollBars == ssVertical || scrollBars == ssBoth;
    Editor(this)->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Editor(this)->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

bool TCustomMemo::ReadOnly() const { return Editor(this) && Editor(this)->isReadOnly(); }

void TCustomMemo::SetReadOnly(bool readOnly)
{
    if (Editor(this)) Editor(this)->setReadOnly(readOnly);
}

void TCustomMemo::SetColor(TColor color)
{
    color_ = color;
    if (!Editor(this)) return;
    // Changing a copy of the current palette keeps the text colour that SetFont may have put
    // there.
    QPalette palette = Editor(this)->palette();
    palette.setColor(QPalette::Base, ColorToQColor(color));
    Editor(this)->setPalette(palette);
}

// A QFont has no colour, so the font's colour goes separately into the palette's Text role.
void TCustomMemo::SetFont(const TFont& font)
{
    font_ = font;
    if (!Editor(this)) return;
    Editor(this)->setFont(font.ToQFont());
    QPalette palette = Editor(this)->palette();
    palette.setColor(QPalette::Text, ColorToQColor(font.Color));
    Editor(this)->setPalette(palette);
}

void TCustomMemo::SetBoundsRect(const TRect& rect)
{
    bounds_ = rect;
    if (Widget()) Widget()->setGeometry(rect.Left, rect.Top, rect.Width(), rect.Height());
}

// Gives the lower end whichever way the selection was made: an anchor at 8 and a caret at 3 yield
// 3.
int TCustomMemo::SelStart() const
{
    return Editor(this) ? Editor(this)->textCursor().selectionStart() : 0;
}

// Moving the cursor this way also drops the selection, so set the start before the length. The
// position is clamped because Qt refuses one out of range: 9 in "hello" becomes 5.
void TCustomMemo::SetSelStart(int start)
{
    if (!Editor(this)) return;
    QTextCursor cursor = Editor(this)->textCursor();
    cursor.setPosition(std::clamp(start, 0, static_cast<int>(Editor(this)->toPlainText().size())));
    Editor(this)->setTextCursor(cursor);
}

int TCustomMemo::SelLength() const
{
    if (!Editor(this)) return 0;
    const QTextCursor cursor = Editor(this)->textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

// Keeps the start and moves the end, leaving the caret at the end. A negative length counts as 0,
// and the end stops at the text's end: start 3 and length 10 in "hello" select 3 to 5.
void TCustomMemo::SetSelLength(int length)
{
    if (!Editor(this)) return;
    QTextCursor cursor = Editor(this)->textCursor();
    const int start = cursor.selectionStart();
    const int end = std::clamp(start + std::max(0, length), 0, static_cast<int>(Editor(this)->toPlainText().size()));
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    Editor(this)->setTextCursor(cursor);
}

// Qt reports a widget as not visible while its parent window is hidden, so this is false until the
// window is shown.
bool TCustomMemo::CanFocus() const
{
    return Widget() && Widget()->isVisible() && Widget()->isEnabled();
}

void TCustomMemo::SetFocus()
{
    if (Widget()) Widget()->setFocus(Qt::OtherFocusReason);
}

void TCustomMemo::BringToFront()
{
    if (Widget()) Widget()->raise();
}

// The empty defaults leave the key unchanged, so MemoWidget carries on with its normal handling.
void TCustomMemo::KeyDown(int&, int) {}
void TCustomMemo::KeyPress(char&) {}

void TCustomMemo::Change()
{
    if (OnChange) OnChange(this);
}

// Starts with range 0 to 100, steps of 1 and a length of 121 pixels, the thickness coming from the
// current style. These are set before the signal is connected, so they do not call OnChange.
TScrollBar::TScrollBar(TComponent* owner, TScrollBarKind kind)
    : TWinControl(owner, new QScrollBar(kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical)), kind_(kind)
{
    auto* bar = static_cast<QScrollBar*>(Widget());
    bar->setRange(0, 100);
    bar->setPageStep(1);
    bar->setSingleStep(1);
    const int extent = bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (kind == sbHorizontal) bar->resize(121, extent);
    else bar->resize(extent, 121);
    // valueChanged fires for any change of value, so SetPosition calls OnChange just as dragging
    // does, and setting the same value again does not.
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [this] {
        if (!IsDestroying() && OnChange) OnChange(this);
    });
}

static QScrollBar* Bar(const TScrollBar* bar) { return static_cast<QScrollBar*>(bar->Widget()); }

int TScrollBar::Position() const { return Bar(this) ? Bar(this)->value() : 0; }
// Qt clamps the value to the current range, so set Min and Max first: 150 in a range of 0 to 100
// becomes 100.
void TScrollBar::SetPosition(int position)
{
    if (Bar(this)) Bar(this)->setValue(position);
}
int TScrollBar::Min() const { return Bar(this) ? Bar(this)->minimum() : 0; }
// A minimum above the maximum pulls the maximum up with it, and a position left below the new
// range moves into it, which calls OnChange. SetMax mirrors this downwards.
void TScrollBar::SetMin(int min)
{
    if (Bar(this)) Bar(this)->setMinimum(min);
}
int TScrollBar::Max() const { return Bar(this) ? Bar(this)->maximum() : 0; }
void TScrollBar::SetMax(int max)
{
    if (Bar(this)) Bar(this)->setMaximum(max);
}
// The page step, used for clicks in the trough and for Page Up and Page Down.
int TScrollBar::LargeChange() const { return Bar(this) ? Bar(this)->pageStep() : 1; }
void TScrollBar::SetLargeChange(int change)
{
    if (Bar(this)) Bar(this)->setPageStep(change);
}
int TScrollBar::SmallChange() const { return Bar(this) ? Bar(this)->singleStep() : 1; }
void TScrollBar::SetSmallChange(int change)
{
    if (Bar(this)) Bar(this)->setSingleStep(change);
}

TEdit::TEdit(TComponent* owner) : TWinControl(owner, new QLineEdit) {}

static QLineEdit* LineEditor(const TEdit* edit) { return static_cast<QLineEdit*>(edit->Widget()); }

AnsiString TEdit::Text() const { return LineEditor(this) ? LineEditor(this)->text() : AnsiString(); }

void TEdit::SetText(const AnsiString& text)
{
    if (LineEditor(this)) LineEditor(this)->setText(text);
}

// The style is read back from the line edit's frame flag, so any style other than bsNone comes
// back as bsSingle.
TBorderStyle TEdit::BorderStyle() const
{
    return LineEditor(this) && !LineEditor(this)->hasFrame() ? bsNone : bsSingle;
}

void TEdit::SetBorderStyle(TBorderStyle style)
{
    if (LineEditor(this)) LineEditor(this)->setFrame(style != bsNone);
}

namespace {

// Qt's disabled buttons swallow the mouse; the class library's let it through to the window below.
class ButtonWidget : public QPushButton {
protected:
    bool event(QEvent* event) override
    {
        const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                           event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseMove;
        // QWidget leaves mouse events on a disabled widget unhandled, so Qt offers them to the
        // parent, whereas QPushButton would consume them.
        if (mouse && !isEnabled()) return QWidget::event(event);
        return QPushButton::event(event);
    }
};

} // namespace

TButton::TButton(TComponent* owner) : TWinControl(owner, new ButtonWidget)
{
    auto* button = static_cast<QPushButton*>(Widget());
    // clicked covers the keyboard as well as the mouse. The button is the connection's context, so
    // the connection ends with it.
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        if (!IsDestroying() && OnClick) OnClick(this);
    });
}

AnsiString TButton::Caption() const
{
    return Widget() ? static_cast<QPushButton*>(Widget())->text() : AnsiString();
}

void TButton::SetCaption(const AnsiString& caption)
{
    if (Widget()) static_cast<QPushButton*>(Widget())->setText(caption);
}
