// The data-source property shared by the bound self-drawn controls: the control leaves the old
// source's listeners, joins the new one's with every kind and records it under the property's
// name, so the source can tell it when it goes.
#pragma once

#include "OrtanisDataSource.h"

// relink is the control's own TOrtanisControl::Relink.
template <class Relink>
void BindDataSource(TOrtanisDataSource*& field, TOrtanisDataSource* source, Relink relink)
{
    if (source == field) return;
    TOrtanisDataSource* old = field;
    field = source;
    relink("FOrtanisDataSource", old ? old->Notifier() : nullptr, source, source ? source->Notifier() : nullptr);
}

inline TOrtanisDataSet* DataSetOf(const TOrtanisDataSource* source)
{
    return source ? source->GetOrtanisDataSet() : nullptr;
}
