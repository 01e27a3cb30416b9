#include "Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_) {
        owner_->components_.push_back(this);
        owner_->Notification(this, opInsert);
    }
}

TComponent::~TComponent()
{
    Destroying();
    // Each owned component takes itself out of the list as it goes.
    while (!components_.empty()) delete components_.back();
    if (owner_) {
        auto& siblings = owner_->components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        if (!owner_->destroying_) owner_->Notification(this, opRemove);
    }
}

TComponent* TComponent::Components(int index) const
{
    return index >= 0 && index < ComponentCount() ? components_[static_cast<size_t>(index)] : nullptr;
}

void TComponent::Notification(TComponent*, TOperation) {}
