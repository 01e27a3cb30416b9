/*
 * Keeps each page control's list of sheets in step with the tabs of its QTabWidget. SetPageControl
 * drives every move, removing the sheet from the old control before inserting it in the new one.
 */
#include "ComCtrls.h"

#include <QTabWidget>

#include <algorithm>

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner, new QWidget) {}

TTabSheet::~TTabSheet()
{
    Destroying();
    // Takes the sheet out of the control's list and tabs while its own members still exist.
    SetPageControl(nullptr);
}

void TTabSheet::SetPageControl(TPageControl* pageControl)
{
    // Without this, setting the same control again would move the sheet to the last tab.
    if (pageControl == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    pageControl_ = pageControl;
    if (pageControl_) pageControl_->InsertPage(this);
}

void TTabSheet::SetCaption(const AnsiString& caption)
{
    caption_ = caption;
    // A sheet without a control just keeps its caption; InsertPage hands it to the tab later.
    if (!pageControl_ || !pageControl_->Widget() || !Widget()) return;
    auto* tabs = static_cast<QTabWidget*>(pageControl_->Widget());
    tabs->setTabText(tabs->indexOf(Widget()), caption);
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner, new QTabWidget) {}

TPageControl::~TPageControl()
{
    Destroying();
    // The sheets go with the base's child controls; they must not come back to this list.
    for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
    pages_.clear();
}

TTabSheet* TPageControl::Pages(int index) const
{
    return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

void TPageControl::InsertPage(TTabSheet* page)
{
    pages_.push_back(page);
    if (Widget() && page->Widget()) static_cast<QTabWidget*>(Widget())->addTab(page->Widget(), page->Caption());
}

void TPageControl::RemovePage(TTabSheet* page)
{
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    if (!Widget() || !page->Widget()) return;
    auto* tabs = static_cast<QTabWidget*>(Widget());
    const int index = tabs->indexOf(page->Widget());
    // removeTab only takes the page out of the tabs; the widget itself is not deleted.
    if (index >= 0) tabs->removeTab(index);
}
