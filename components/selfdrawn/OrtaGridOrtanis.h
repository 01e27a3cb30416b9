// TOrtaGridOrtanis: the self-drawn grid bound to a data source, which it hears with every kind of
// notification. The data source is not owned and is forgotten when it announces its end.
#pragma once

#include "OrtaGrid.h"

class TOrtanisDataSet;
class TOrtanisDataSource;

class TOrtaGridOrtanis : public TOrtaGrid {
public:
    explicit TOrtaGridOrtanis(TComponent* owner);
    ~TOrtaGridOrtanis() override;
    MIBO_CLASS_NAME(TOrtaGridOrtanis, TOrtaGrid)

    TOrtanisDataSource* GetOrtanisDataSource() const { return source_; }
    void SetOrtanisDataSource(TOrtanisDataSource* source);
    // The source's dataset; null without source.
    TOrtanisDataSet* GetOrtanisDataSet() const;

protected:
    void LinkedDestroyed(clsNotifyReceiver* component) override;

private:
    TOrtanisDataSource* source_ = nullptr;
};
