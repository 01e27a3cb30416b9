// TOrtanisBoundControl: what every data-aware control shares. The control is bound to a data
// source, hears its notifications through a notifier of its own, shows a field of the dataset's
// current row and writes the user's change back when it loses the focus.
//
// A control writes only what the user changed since the value was last shown: a mere visit
// writes nothing, so a value cut for showing is never stored cut. A focused control holding a
// change writes it into the current row when the dataset announces that its cursor is about to
// move, so the change lands in the row it was made on: the row shown, by its number, since a
// dataset may already stand on the next row when it announces the move. Nothing here ever raises.
#pragma once

#include "Controls.h"
#include "clsComponentNotify.h"

#include <memory>

class TOrtanisDataSet;
class TOrtanisDataSource;

class TOrtanisBoundControl : public TWinControl, public clsNotifyReceiver {
public:
    using clsString = quilbase::clsString;

    TOrtanisBoundControl(TComponent* owner, QWidget* widget);
    ~TOrtanisBoundControl() override;
    MIBO_CLASS_NAME(TOrtanisBoundControl, TWinControl)

    // Not owned; null when none, and again once the data source announces it is destroyed.
    TOrtanisDataSource* GetOrtanisDataSource() const { return dataSource_; }
    void SetOrtanisDataSource(TOrtanisDataSource* dataSource);
    // Takes effect at the next notification.
    const clsString& GetFieldName() const { return fieldName_; }
    void SetFieldName(const clsString& name) { fieldName_ = name; }
    // Null only once the control is being destroyed.
    clsComponentNotify* Notifier() const { return notify_.get(); }

    // Shows the field of the dataset's current row, or the empty state without a connected
    // dataset; either way the shown value counts as unchanged.
    void ShowData();
    virtual bool NotifyMe(const clsNotifyMessage* message);
    // True while the user's change since the last showing is not yet written.
    bool Edited() const { return edited_; }

    // ---- clsNotifyReceiver ----
    // Dropped while the control is being destroyed or its own notifier is delivering.
    void ReceiveNotification(const clsNotifyMessage& message) override;
    bool IsReceiverDestroying() const override { return IsDestroying() || !notify_; }
    clsString ReceiverName() const override;

protected:
    // The first call of every derived destructor: the data sources drop the control here.
    void BeginDestroy();

    // The dataset behind the data source when there is one and it is connected; else null.
    TOrtanisDataSet* ConnectedDataSet() const;
    static TOrtanisDataSet* ConnectedDataSet(const TOrtanisDataSource* dataSource);

    // What ShowData does inside its frame; the default shows the empty state.
    virtual void ShowField();
    virtual void ShowEmpty() = 0;
    // Writes the value the control shows into the row: -3 is the current row, where a control
    // that may append one does so when there is none; a row number is the row the value was
    // shown for. Called only for a change of the user's, with a connected dataset; exceptions
    // are the caller's to swallow.
    virtual void WriteBack(TOrtanisDataSet& dataSet, int row);
    // Writes a pending change, then fires OnExit.
    void DoExit() override;

    // Connected to the widget's change signals: a change outside a showing is the user's.
    void MarkEdited();
    void ShowEmptyState();

    // When the dataset has no current row, appends one and moves to it; the new row's
    // notifications show its empty field, so restore then puts the taken value back on screen.
    // False when there is still no current row to write into.
    template <class Restore> bool EnsureCurrentRow(TOrtanisDataSet& dataSet, Restore restore)
    {
        switch (AppendRowIfNone(dataSet)) {
        case enmRow::Missing: return false;
        case enmRow::Appended: {
            clsShowing showing(*this);
            restore();
            return true;
        }
        case enmRow::Present: break;
        }
        return true;
    }

    // Keeps the three places of a property that names a data source in step, as the dataset's
    // properties do; the control joins the new data source's clients with the mask.
    void Relink(const char* property, TOrtanisDataSource* old, TOrtanisDataSource* component, int32_t mask);
    // A data source the control listens to announced nmDestroyed: every link and pointer to it
    // goes, so nothing is left pointing at a component that is gone.
    void ForgetDestroyed(clsNotifyReceiver* component);
    virtual void LinkedDestroyed(clsNotifyReceiver* component);

    // While one lives, widget changes are the program's, not the user's; it leaves the value
    // counted as unchanged.
    class clsShowing {
    public:
        explicit clsShowing(TOrtanisBoundControl& control);
        ~clsShowing();
        clsShowing(const clsShowing&) = delete;
        clsShowing& operator=(const clsShowing&) = delete;

    private:
        TOrtanisBoundControl& control_;
        bool was_;
    };

private:
    enum class enmRow { Present, Appended, Missing };
    static enmRow AppendRowIfNone(TOrtanisDataSet& dataSet);
    void WriteEdited(int row);

    TOrtanisDataSource* dataSource_ = nullptr;
    // The dataset's current row when the value was last shown; -1 for the empty state.
    int shownRow_ = -1;
    clsString fieldName_;
    std::unique_ptr<clsComponentNotify> notify_;
    bool edited_ = false;
    bool showing_ = false;
    bool writing_ = false;
};
