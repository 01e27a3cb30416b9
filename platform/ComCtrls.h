// The class library's page control: tab sheets, one shown at a time under a row of tabs.
#pragma once

#include "Controls.h"

#include <vector>

class TPageControl;

// One page; it joins a page control's tabs when given one.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    MIBO_CLASS_NAME(TTabSheet, TWinControl)

    TPageControl* PageControl() const { return pageControl_; }
    // Leaves the old page control's tabs for the new one's (none for null).
    void SetPageControl(TPageControl* pageControl);
    AnsiString Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    AnsiString caption_;
};

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    MIBO_CLASS_NAME(TPageControl, TWinControl)

    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Null out of range.
    TTabSheet* Pages(int index) const;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);

    std::vector<TTabSheet*> pages_;
};
