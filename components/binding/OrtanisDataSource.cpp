/*
 * Joins bound controls to one dataset through their notifiers: setting a dataset moves the link,
 * its destruction clears the pointer, and a control's write is broadcast as a data change.
 */
#include "OrtanisDataSource.h"

#include "OrtanisDataSet.h"

TOrtanisDataSource::TOrtanisDataSource(TComponent* owner) : TComponent(owner) {}

TOrtanisDataSource::~TOrtanisDataSource()
{
    Destroying();
    BeginDestroy();
}

quilbase::clsString TOrtanisDataSource::ReceiverName() const { return ToClsString(Name()); }

void TOrtanisDataSource::SetOrtanisDataSet(TOrtanisDataSet* dataSet)
{
    if (dataSet == dataSet_) return;
    // Relink needs the old dataset's notifier, so dataSet_ is replaced only afterwards.
    Relink("FOrtanisDataSet", dataSet_ ? dataSet_->Notifier() : nullptr, dataSet,
           dataSet ? dataSet->Notifier() : nullptr);
    dataSet_ = dataSet;
}

void TOrtanisDataSource::LinkedDestroyed(clsNotifyReceiver* component)
{
    if (component == static_cast<clsNotifyReceiver*>(dataSet_)) dataSet_ = nullptr;
}

void TOrtanisDataSource::AnnounceControlWrite()
{
    if (!dataSet_ || !Notifier()) return;
    const clsNotifyMessage message{dataSet_, nmDataChanged, 0, 0};
    Notifier()->Broadcast(&message);
}
