// TOrtanisDataSource: the link between bound controls and a dataset. Controls register with a
// data source, never with the dataset, and the data source passes the dataset's notifications on
// to them while it is connected, which it is while its dataset is.
#pragma once

#include "Classes.h"
#include "OrtanisControl.h"

class TOrtanisDataSet;

class TOrtanisDataSource : public TComponent, public TOrtanisControl {
public:
    explicit TOrtanisDataSource(TComponent* owner);
    ~TOrtanisDataSource() override;
    MIBO_CLASS_NAME(TOrtanisDataSource, TComponent)

    // Not owned; null when none, and again once the dataset announces it is destroyed.
    TOrtanisDataSet* GetOrtanisDataSet() const { return dataSet_; }
    void SetOrtanisDataSet(TOrtanisDataSet* dataSet);
    // A control wrote the current row, which the dataset announces to nobody: the other controls
    // on this data source (a grid beside a form) show the new value.
    void AnnounceControlWrite();

    quilbase::clsString ReceiverName() const override;

protected:
    void LinkedDestroyed(clsNotifyReceiver* component) override;

private:
    TOrtanisDataSet* dataSet_ = nullptr;
};
