// TOrtanisMemo: a multi-line text showing and editing one field of the dataset's current row.
// Unlike the other bound controls it never appends a row: a note typed while the dataset has no
// current row is not stored. Lines are stored ending in CR LF, as the class library's memo
// joined them.
#pragma once

#include "OrtanisBoundControl.h"

class QPlainTextEdit;

class TOrtanisMemo : public TOrtanisBoundControl {
public:
    explicit TOrtanisMemo(TComponent* owner);
    ~TOrtanisMemo() override;
    MIBO_CLASS_NAME(TOrtanisMemo, TOrtanisBoundControl)

    AnsiString Text() const;
    void SetText(const AnsiString& text);
    bool GetReadOnly() const;
    void SetReadOnly(bool readOnly);
    // Writes the whole text into the current row; nothing without one.
    void SaveText();

protected:
    void ShowField() override;
    void ShowEmpty() override;
    void WriteBack(TOrtanisDataSet& dataSet, int row) override;

private:
    QPlainTextEdit* Editor() const;
};
