/*
 * Counts seconds on a timer and lets linked clocks take turns. SetStarted is the hub: it switches
 * the timer, fires the event and passes the opposite state down the chain, a recursion that ends
 * because SetLinkedClock refuses loops.
 */
#include "Quilclock.h"

#include "Forms.h"

#include <algorithm>
#include <cstdio>
#include <set>

TQuilClock::TQuilClock(TComponent* owner) : TQuilLabel(owner), timer_(std::make_unique<QTimer>())
{
    timer_->setInterval(1000);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Tick(); });
    SetValue(300);
}

TQuilClock::~TQuilClock()
{
    Destroying();
    timer_->stop();
}

void TQuilClock::SetValue(int value)
{
    if (value == value_) return;
    value_ = value;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", value / 60, value - 60 * (value / 60));
    SetCaption(QString::fromLatin1(text));
}

void TQuilClock::SetStarted(bool started)
{
    started_ = started;
    if (started)
        timer_->start();
    else
        timer_->stop();
    if (started && OnStart) OnStart(this);
    if (!started && OnStop) OnStop(this);
    if (linked_) linked_->SetStarted(!started);
}

void TQuilClock::SetLinkedClock(TQuilClock* clock)
{
    if (clock == linked_) return;
    // The set catches a loop further down the chain that never comes back to this clock.
    std::set<const TQuilClock*> seen;
    for (const TQuilClock* c = clock; c; c = c->linked_) {
        if (c == this || c->linked_ == c || !seen.insert(c).second) {
            ShowMessage(QStringLiteral("Circular links are not allowed"));
            return;
        }
    }
    if (linked_) RemoveFreeNotification(linked_);
    linked_ = clock;
    if (linked_) FreeNotification(linked_);
}

void TQuilClock::Tick()
{
    if (!started_) {
        if (linked_) linked_->Tick();
        return;
    }
    // With Step 1 and Max 300, 299 becomes 300 with an ordinary OnTick; the next tick would be
    // 301, so the value stays 300 and OnTickToMax fires.
    const int v = value_ + Step;
    if (v <= Min && OnTickToMin) {
        SetValue(Min);
        OnTickToMin(this);
    } else if (v > Max && OnTickToMax) {
        SetValue(Max);
        OnTickToMax(this);
    } else {
        SetValue(v);
        if (OnTick) OnTick(this);
    }
}

void TQuilClock::Switch(int increment)
{
    // The increment must come before the hand-over, which changes started_. A running clock at 120
    // given 5 stops at 125.
    if (increment != 0 && started_) SetValue(value_ + increment);
    SetStarted(!started_);
}

void TQuilClock::Stop()
{
    TQuilClock* link = linked_;
    // Unlinked for the moment, because SetStarted(false) would start the linked clock.
    linked_ = nullptr;
    SetStarted(false);
    linked_ = link;
    if (link) link->Stop();
}

void TQuilClock::Set(int value, bool propagate, int a, int b, int step)
{
    Max = std::max(value, a);
    Min = std::min(a, b);
    SetValue(value);
    Step = step;
    if (propagate && linked_) linked_->Set(value_, Max != 0, Min, Step, -1);
}

void TQuilClock::Notification(TComponent* component, TOperation operation)
{
    TQuilLabel::Notification(component, operation);
    if (operation == opRemove && component == linked_) linked_ = nullptr;
}
