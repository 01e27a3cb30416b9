/*
 * Keeps a popup menu's own list of item pointers in step with its QMenu: Add puts an item in both,
 * and a removal notification takes it out of both, while clicks travel from the QAction to the
 * item's OnClick.
 */
#include "Menus.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), action_(std::make_unique<QAction>())
{
    QObject::connect(action_.get(), &QAction::triggered, action_.get(), [this] {
        // Click() and a choice in the menu both arrive here, and nothing is called once
        // destruction has begun.
        if (!IsDestroying() && OnClick) OnClick(this);
    });
}

// Runs while action_ still exists, so Action() remains usable during the call.
TMenuItem::~TMenuItem() { Destroying(); }

AnsiString TMenuItem::Caption() const { return action_->text(); }
void TMenuItem::SetCaption(const AnsiString& caption)
{
    action_->setText(caption);
    // A caption of "-" makes the item a separator, as in the class library.
    action_->setSeparator(caption == "-");
}
void TMenuItem::Click() { action_->trigger(); }

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), menu_(std::make_unique<QMenu>()) {}

TPopupMenu::~TPopupMenu()
{
    Destroying();
    menu_->hide();
}

void TPopupMenu::Add(TMenuItem* item)
{
    if (!item || std::find(items_.begin(), items_.end(), item) != items_.end()) return;
    items_.push_back(item);
    menu_->addAction(item->Action());
    if (item->Owner() != this) FreeNotification(item);
}

TMenuItem* TPopupMenu::Items(int index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

void TPopupMenu::Popup(int x, int y) { menu_->popup(QPoint(x, y)); }

void TPopupMenu::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    const auto found = std::find(items_.begin(), items_.end(), component);
    if (found == items_.end()) return;
    // Only a pointer found in items_ gets here, so the cast to TMenuItem holds.
    if (menu_) menu_->removeAction(static_cast<TMenuItem*>(component)->Action());
    items_.erase(found);
}
