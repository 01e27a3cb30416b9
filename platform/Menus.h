// The class library's popup menu and its items over QMenu and QAction. A popup menu owns the
// items created with it as owner; showing it never blocks the caller.
#pragma once

#include "Classes.h"

#include <memory>
#include <vector>

class QAction;
class QMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    MIBO_CLASS_NAME(TMenuItem, TComponent)

    AnsiString Caption() const;
    void SetCaption(const AnsiString& caption);
    QAction* Action() const { return action_.get(); }
    // As if the user chose the item.
    void Click();

    TNotifyEvent OnClick;

private:
    std::unique_ptr<QAction> action_;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    MIBO_CLASS_NAME(TPopupMenu, TComponent)

    // The menu shows the item last; it is not owned by the menu unless created with it as owner.
    void Add(TMenuItem* item);
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    // Shows the menu at a screen position and returns at once.
    void Popup(int x, int y);
    QMenu* Menu() const { return menu_.get(); }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::unique_ptr<QMenu> menu_;
    std::vector<TMenuItem*> items_;
};
