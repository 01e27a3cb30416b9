// A label showing a number of seconds as minutes and seconds ("05:00"), counted by Step at each
// Tick, with events at its limits. A linked clock runs while this one stands, as in a chess
// clock: starting one stops the other. The clock's timer ticks it once a second while started.
#pragma once

#include "Quillabel.h"

#include <QTimer>

#include <memory>

class TQuilClock : public TQuilLabel {
public:
    explicit TQuilClock(TComponent* owner);
    ~TQuilClock() override;
    MIBO_CLASS_NAME(TQuilClock, TQuilLabel)

    int Min = 0;
    int Max = 300;
    int Step = 1;
    TNotifyEvent OnStart, OnStop, OnTick, OnTickToMin, OnTickToMax;

    int GetValue() const { return value_; }
    // A new value also sets the caption, "%02d:%02d" of minutes and seconds.
    void SetValue(int value);
    bool Started() const { return started_; }
    // Fires OnStart or OnStop, then gives the linked clock the opposite state.
    void SetStarted(bool started);
    TQuilClock* GetLinkedClock() const { return linked_; }
    // Refused with "Circular links are not allowed" when the new clock's chain comes back here.
    void SetLinkedClock(TQuilClock* clock);

    // One step: a stopped clock passes the tick to its linked clock. Reaching Min or passing
    // Max stops at the limit and fires its event, when one is assigned.
    void Tick();
    // Adds the increment to a started clock, then hands over to the linked clock.
    void Switch(int increment);
    // Stops this clock and the clocks linked after it, starting none.
    void Stop();
    // Max becomes the larger of value and a, Min the smaller of a and b; with propagate the
    // linked clock gets the same through its own Set.
    void Set(int value, bool propagate, int a, int b, int step);

    QTimer* Timer() const { return timer_.get(); }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::unique_ptr<QTimer> timer_;
    int value_ = 0;
    bool started_ = false;
    TQuilClock* linked_ = nullptr;
};
