// TOrtanisCheckBox: shows and edits an integer field of the dataset's current row as the state of
// a check box. The field holds the class library's state number (0 unchecked, 1 checked,
// 2 greyed), which is not Qt's order; another number shows unchecked and stays stored until the
// user changes the box. Clicking toggles between checked and unchecked; greyed comes only from
// the field or from code.
#pragma once

#include "OrtanisBoundControl.h"

class QCheckBox;

class TOrtanisCheckBox : public TOrtanisBoundControl {
public:
    explicit TOrtanisCheckBox(TComponent* owner);
    ~TOrtanisCheckBox() override;
    MIBO_CLASS_NAME(TOrtanisCheckBox, TOrtanisBoundControl)

    TCheckBoxState GetState() const;
    void SetState(TCheckBoxState state);
    AnsiString Caption() const;
    void SetCaption(const AnsiString& caption);

protected:
    void ShowField() override;
    void ShowEmpty() override;
    void WriteBack(TOrtanisDataSet& dataSet, int row) override;

private:
    QCheckBox* Box() const;
};
