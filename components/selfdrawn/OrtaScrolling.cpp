/*
 * Creates two scroll bars owned by the control, passes their changes to virtual handlers that do
 * nothing at this level, and works out the free painting area from where the bars stand. The free
 * size reads the bars' Left and Top, so it depends on the docking having been applied.
 */
#include "OrtaScrolling.h"

#include "OrtaMemo.h"

TOrtaScrolling::TOrtaScrolling(TComponent* owner) : TOrtaEdit(owner)
{
    horizontal_ = new TScrollBar(this, sbHorizontal);
    vertical_ = new TScrollBar(this, sbVertical);
    // Dispatched at call time, so a subclass's override hears its bars.
    horizontal_->OnChange = [this](TObject* sender) { HorizontalScrollBarChanged(sender); };
    vertical_->OnChange = [this](TObject* sender) { VerticalScrollBarChanged(sender); };
    horizontal_->SetParent(this);
    vertical_->SetParent(this);
    horizontal_->SetVisible(true);
    vertical_->SetVisible(true);
    vertical_->SetAlign(alRight);
    horizontal_->SetAlign(alBottom);
    if (Editor()) Editor()->SetVisible(false);
}

TOrtaScrolling::~TOrtaScrolling()
{
    Destroying();
    BeginDestroy();
}

void TOrtaScrolling::HorizontalScrollBarChanged(TObject*) {}
void TOrtaScrolling::VerticalScrollBarChanged(TObject*) {}

void TOrtaScrolling::SetShowScrollBars(bool value)
{
    if (value == showScrollBars_) return;
    showScrollBars_ = value;
    horizontal_->SetVisible(value);
    vertical_->SetVisible(value);
    if (value) {
        vertical_->SetAlign(alRight);
        horizontal_->SetAlign(alBottom);
        AlignControls();
    } else {
        // Docking is dropped first, so that alignment no longer decides where the bars go. A
        // vertical bar 17 pixels wide then gets Left -21.
        vertical_->SetAlign(alNone);
        horizontal_->SetAlign(alNone);
        vertical_->SetLeft(-vertical_->Width() - 4);
        horizontal_->SetTop(-horizontal_->Height() - 4);
    }
    Invalidate();
}

void TOrtaScrolling::ResetScrollBars()
{
    for (TScrollBar* bar : {horizontal_, vertical_}) {
        bar->SetMin(0);
        bar->SetMax(100);
        bar->SetPosition(0);
    }
}

int TOrtaScrolling::FreeWidth() const
{
    // With the bar shown at Left 183 the result is 182; with it hidden, a client area 200 wide
    // gives 199.
    return (showScrollBars_ ? vertical_->Left() : ClientRect().Right) - 1;
}

int TOrtaScrolling::FreeHeight() const
{
    return (showScrollBars_ ? horizontal_->Top() : ClientRect().Bottom) - 1;
}

TRect TOrtaScrolling::FreeRect() const
{
    const TRect client = ClientRect();
    return {client.Left, client.Top, client.Left + FreeWidth(), client.Top + FreeHeight()};
}
