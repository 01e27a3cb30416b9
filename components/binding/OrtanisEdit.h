// TOrtanisEdit: a one-line text box showing and editing one field of the dataset's current row
// as text. Typing into an edit whose dataset has no current row and leaving it appends the row.
#pragma once

#include "OrtanisBoundControl.h"

class QLineEdit;

class TOrtanisEdit : public TOrtanisBoundControl {
public:
    explicit TOrtanisEdit(TComponent* owner);
    ~TOrtanisEdit() override;
    MIBO_CLASS_NAME(TOrtanisEdit, TOrtanisBoundControl)

    // Takes effect at the next showing; only right differs from left on screen.
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { alignment_ = alignment; }
    // 0 is no limit; a longer field shows cut.
    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    bool GetReadOnly() const;
    void SetReadOnly(bool readOnly);
    AnsiString Text() const;
    void SetText(const AnsiString& text);

protected:
    void ShowField() override;
    void ShowEmpty() override;
    void WriteBack(TOrtanisDataSet& dataSet, int row) override;

private:
    QLineEdit* Editor() const;

    TAlignment alignment_ = taLeftJustify;
    int maxLength_ = 0;
};
