// TOrtanisListBox: a list whose selected index is an integer field of the dataset's current row;
// -1 is nothing selected, and so is a stored index outside the items.
#pragma once

#include "OrtanisBoundControl.h"

class QListWidget;

class TOrtanisListBox : public TOrtanisBoundControl {
public:
    explicit TOrtanisListBox(TComponent* owner);
    ~TOrtanisListBox() override;
    MIBO_CLASS_NAME(TOrtanisListBox, TOrtanisBoundControl)

    int ItemCount() const;
    AnsiString Item(int index) const;
    void AddItem(const AnsiString& text);
    void ClearItems();
    int GetItemIndex() const;
    void SetItemIndex(int index);

protected:
    void ShowField() override;
    void ShowEmpty() override;
    void WriteBack(TOrtanisDataSet& dataSet, int row) override;

private:
    QListWidget* List() const;
};
