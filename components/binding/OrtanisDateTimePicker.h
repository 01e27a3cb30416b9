// TOrtanisDateTimePicker: a date picker whose date is a text field of the dataset's current row,
// stored as "dd/mm/yyyy" (the time of day is not stored; the date 0 is the empty text). An empty
// or unreadable field shows the current date, or keeps the shown date, without counting as a
// change: only a date the user picks is written, and never into an appended row.
#pragma once

#include "OrtanisBoundControl.h"
#include "SysUtils.h"

class QDateTimeEdit;

class TOrtanisDateTimePicker : public TOrtanisBoundControl {
public:
    explicit TOrtanisDateTimePicker(TComponent* owner);
    ~TOrtanisDateTimePicker() override;
    MIBO_CLASS_NAME(TOrtanisDateTimePicker, TOrtanisBoundControl)

    // Whole milliseconds; a value outside the years 1..9999 leaves the picker as it was.
    TDateTime GetDateTime() const;
    void SetDateTime(TDateTime value);
    // The shown date as "dd/mm/yyyy".
    AnsiString Text() const;

protected:
    void ShowField() override;
    void ShowEmpty() override;
    void WriteBack(TOrtanisDataSet& dataSet, int row) override;

private:
    QDateTimeEdit* Editor() const;
};
