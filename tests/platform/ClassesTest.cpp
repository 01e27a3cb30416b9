/*
 * Exercises the component, stream, control and thread classes through what a caller can observe.
 * The component tests let probes write to one shared log and compare it whole, so the order of
 * destruction and notification is checked as well as the content. The control tests wrap real
 * widgets, which Qt allows only while a QApplication exists, and follow the separate roles of
 * owner and parent. The thread tests start, stop and join a counting thread.
 */
#include "Classes.h"
#include "Controls.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records, in one shared log, its destruction and what it saw of its owner then. Its name is
// set after the base has announced it, so insertions log no name.
class Probe : public TComponent {
public:
    Probe(TComponent* owner, std::vector<std::string>& log, const char* name) : TComponent(owner), log_(log)
    {
        SetName(QString::fromLatin1(name));
    }
    ~Probe() override
    {
        // Marks the component as going while it is still a whole Probe; the components it owns,
        // destroyed later by the base, then read this through IsDestroying.
        Destroying();
        log_.push_back(Name().toStdString() + (Owner() && Owner()->IsDestroying() ? " (owner going)" : ""));
    }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        log_.push_back(Name().toStdString() + (operation == opInsert ? " +" : " -") + component->Name().toStdString());
    }

private:
    // A reference, so the log must be declared before the probes and outlive them.
    std::vector<std::string>& log_;
};

} // namespace

TEST(ClassesTest, OwnersDestroyWhatTheyOwnNewestFirst)
{
    std::vector<std::string> log;
    auto* owner = new Probe(nullptr, log, "form");
    new Probe(owner, log, "a");
    auto* b = new Probe(owner, log, "b");
    new Probe(owner, log, "c");
    ASSERT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(1), b);
    EXPECT_EQ(owner->Components(3), nullptr);
    EXPECT_EQ(owner->Components(-1), nullptr);

    delete b; // leaves its owner's list at once
    EXPECT_EQ(owner->ComponentCount(), 2);
    // Only b, deleted on its own, gives a "form -" line. When the owner goes, a and c are
    // destroyed from its base destructor, where a virtual call no longer reaches the Probe
    // override.
    delete owner;
    // The owner's own destructor body runs first; its owned components see it going.
    EXPECT_EQ(log, (std::vector<std::string>{"form +", "form +", "form +", "b", "form -b", "form", "c (owner going)",
                                             "a (owner going)"}));
}

TEST(ClassesTest, FreeNotificationTellsWhicheverOfTheTwoOutlivesTheOther)
{
    std::vector<std::string> log;
    auto* label = new Probe(nullptr, log, "label");
    auto* image = new Probe(nullptr, log, "image");
    auto* other = new Probe(nullptr, log, "other");
    label->FreeNotification(image);
    label->FreeNotification(image); // asked twice, told once
    label->FreeNotification(other);
    label->RemoveFreeNotification(other);
    // Asking to be told about itself must leave no trace: the second log below has no "label
    // -label".
    label->FreeNotification(label);
    delete image;
    delete other;
    EXPECT_EQ(log, (std::vector<std::string>{"image", "label -image", "other"}));
    log.clear();
    auto* second = new Probe(nullptr, log, "second");
    // As with image above, the argument dies first and the caller is the one told.
    second->FreeNotification(label);
    delete label;
    delete second;
    EXPECT_EQ(log, (std::vector<std::string>{"label", "second -label", "second"}));
}

TEST(ClassesTest, MemoryStreamsReadAndWriteAtTheirPosition)
{
    TMemoryStream stream;
    stream.Write("abcdef", 6);
    stream.SetPosition(2);
    // Overwrites in place, giving "abXYef" and leaving the size at 6. Reading from 3 then yields
    // only the three bytes left, and the zeroed buffer ends the string.
    stream.Write("XY", 2);
    char buffer[8] = {};
    stream.SetPosition(3);
    EXPECT_EQ(stream.Read(buffer, 8), 3);
    EXPECT_STREQ(buffer, "Yef");
    EXPECT_EQ(stream.Size(), 6);
    // A position past the end is brought back to the size, so the read after it gets nothing.
    stream.SetPosition(99);
    EXPECT_EQ(stream.Position(), 6);
    EXPECT_EQ(stream.Read(buffer, 1), 0);
}

TEST(ClassesTest, TagAndNameAreThePlainValues)
{
    TComponent component(nullptr);
    EXPECT_EQ(component.Tag(), 0);
    component.SetTag(-7);
    component.SetName(QStringLiteral("dsUnita"));
    EXPECT_EQ(component.Tag(), -7);
    EXPECT_EQ(component.Name(), QStringLiteral("dsUnita"));
    EXPECT_FALSE(component.IsDestroying());
}

TEST(ClassesTest, ClassNamesFollowTheHierarchyExactly)
{
    TWinControl control(nullptr, new QWidget);
    EXPECT_STREQ(control.ClassName(), "TWinControl");
    for (const char* name : {"TWinControl", "TControl", "TComponent", "TObject"})
        EXPECT_TRUE(control.ClassNameIsOrInherits(name)) << name;
    // Names have to match exactly: another case or a trailing space is already a different class.
    for (const char* name : {"tcontrol", "TCustomGrid", "TControl ", ""})
        EXPECT_FALSE(control.ClassNameIsOrInherits(name)) << name;
}

TEST(ControlsTest, AParentShowsAndDestroysItsChildControls)
{
    auto* form = new TWinControl(nullptr, new QWidget);
    auto* panel = new TWinControl(form, new QWidget);
    auto* button = new TControl(form, new QPushButton);
    // The form owns both controls, but the button's parent is the panel; the Qt widgets have to
    // follow the parent, not the owner.
    panel->SetParent(form);
    button->SetParent(panel);
    EXPECT_EQ(button->Widget()->parentWidget(), panel->Widget());
    ASSERT_EQ(panel->ControlCount(), 1);
    EXPECT_EQ(panel->Controls(0), button);

    // The panel takes the button with it, and the form, their owner, forgets both.
    delete panel;
    EXPECT_EQ(form->ComponentCount(), 0);
    EXPECT_EQ(form->ControlCount(), 0);
    delete form;
}

TEST(ControlsTest, AWidgetDestroyedByQtFirstIsNotDeletedAgain)
{
    auto* outer = new QWidget;
    TControl control(nullptr, new QPushButton(outer));
    delete outer; // Qt deletes the button with its parent widget
    // The control outlives its widget here: it must notice the loss, answer as disabled and leave
    // nothing to delete when it goes out of scope.
    EXPECT_EQ(control.Widget(), nullptr);
    EXPECT_FALSE(control.Enabled());
}

TEST(ControlsTest, EnabledAndVisibleAreTheWidgetsStates)
{
    TControl control(nullptr, new QPushButton);
    EXPECT_TRUE(control.Enabled());
    control.SetEnabled(false);
    EXPECT_FALSE(control.Widget()->isEnabled());
    control.SetVisible(true);
    EXPECT_TRUE(control.Visible());
    control.SetVisible(false);
    EXPECT_FALSE(control.Visible());
}

namespace {

class CountingThread : public TThread {
public:
    ~CountingThread() override
    {
        // Stops and joins the thread here, not in the base destructor: Execute uses this class's
        // members, which are gone once this destructor has finished.
        Terminate();
        WaitFor();
    }
    // Both members are written by Execute or DoTerminate and read by the test while the thread may
    // be running, hence the atomics.
    std::atomic<int> passes{0};
    std::atomic<bool> ended{false};

protected:
    void Execute() override
    {
        while (!Terminated()) ++passes;
    }
    void DoTerminate() override { ended = true; }
};

} // namespace

TEST(TThreadTest, RunsOnlyAfterResumeAndEndsWhenTerminated)
{
    CountingThread thread;
    EXPECT_FALSE(thread.Started());
    thread.Resume();
    thread.Resume(); // a second start does nothing
    while (thread.passes == 0) std::this_thread::yield();
    // Reached only after a pass has been seen, so Execute is known to have run; terminating
    // earlier could end the loop before its first pass.
    thread.Terminate();
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
    EXPECT_TRUE(thread.ended);
}

TEST(TThreadTest, NeverStartedThreadGoesAtOnce)
{
    CountingThread thread;
    // Must return at once although nothing was ever started, and the destructor repeats the call.
    // A thread that never ran does not count as finished.
    thread.WaitFor();
    EXPECT_FALSE(thread.Finished());
}
