/*
 * Ties the grid to a data source: changing the source goes through BindDataSource, the dataset is
 * always looked up through the source, and the pointer is cleared when the source ends.
 */
#include "OrtaGridOrtanis.h"

#include "OrtaBinding.h"
#include "OrtanisDataSource.h"

TOrtaGridOrtanis::TOrtaGridOrtanis(TComponent* owner) : TOrtaGrid(owner) {}

TOrtaGridOrtanis::~TOrtaGridOrtanis()
{
    Destroying();
    BeginDestroy();
}

void TOrtaGridOrtanis::SetOrtanisDataSource(TOrtanisDataSource* source)
{
    BindDataSource(source_, source, [this](auto... args) { Relink(args...); });
}

TOrtanisDataSet* TOrtaGridOrtanis::GetOrtanisDataSet() const { return DataSetOf(source_); }

void TOrtaGridOrtanis::LinkedDestroyed(clsNotifyReceiver* component)
{
    if (component == source_) source_ = nullptr;
}
