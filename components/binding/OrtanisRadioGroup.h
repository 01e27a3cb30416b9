// TOrtanisRadioGroup: a group of radio buttons whose chosen index is an integer field of the
// dataset's current row; -1 is no button chosen. An index outside the items is kept within them,
// as the class library's group did.
#pragma once

#include "OrtanisBoundControl.h"

class QButtonGroup;
class QGroupBox;

class TOrtanisRadioGroup : public TOrtanisBoundControl {
public:
    explicit TOrtanisRadioGroup(TComponent* owner);
    ~TOrtanisRadioGroup() override;
    MIBO_CLASS_NAME(TOrtanisRadioGroup, TOrtanisBoundControl)

    AnsiString Caption() const;
    void SetCaption(const AnsiString& caption);
    int ItemCount() const;
    AnsiString Item(int index) const;
    void AddItem(const AnsiString& text);
    void ClearItems();
    // At least 1; the buttons fill the columns top to bottom.
    int GetColumns() const { return columns_; }
    void SetColumns(int columns);
    int GetItemIndex() const;
    void SetItemIndex(int index);

protected:
    void ShowField() override;
    void ShowEmpty() override;
    void WriteBack(TOrtanisDataSet& dataSet, int row) override;

private:
    QGroupBox* Box() const;
    void Arrange();

    QButtonGroup* buttons_;
    int columns_ = 1;
};
