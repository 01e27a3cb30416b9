/*
 * Shows a dataset's date field in a date editor and writes the picked date back as text. The
 * widget holds the value; GetDateTime and SetDateTime convert between it and a TDateTime, a count
 * of days with the time as fraction. Showing goes from field text through SetDateTime to the
 * widget, and WriteBack takes the opposite way.
 */
#include "OrtanisDateTimePicker.h"

#include "OrtanisDataSet.h"
#include "Utilitiescomuni.h"

#include <QDateTimeEdit>

#include <cmath>

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;

// Day 0 of a TDateTime.
QDate Epoch() { return QDate(1899, 12, 30); }

} // namespace

TOrtanisDateTimePicker::TOrtanisDateTimePicker(TComponent* owner) : TOrtanisBoundControl(owner, new QDateTimeEdit)
{
    Editor()->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    Editor()->setCalendarPopup(true);
    // The widget's own minimum lies in 1752 and would hold back earlier dates.
    Editor()->setMinimumDate(QDate(1, 1, 1));
    QObject::connect(Editor(), &QDateTimeEdit::dateChanged, Editor(), [this] { MarkEdited(); });
    ShowEmptyState();
}

TOrtanisDateTimePicker::~TOrtanisDateTimePicker()
{
    Destroying();
    BeginDestroy();
}

QDateTimeEdit* TOrtanisDateTimePicker::Editor() const { return static_cast<QDateTimeEdit*>(Widget()); }

TDateTime TOrtanisDateTimePicker::GetDateTime() const
{
    const QDateTime value = Editor()->dateTime();
    const double days = static_cast<double>(Epoch().daysTo(value.date()));
    const double time = value.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
    // Before the epoch the fraction still counts forward through the day.
    return days < 0 ? days - time : days + time;
}

void TOrtanisDateTimePicker::SetDateTime(TDateTime value)
{
    int year = 0, month = 0, day = 0;
    if (!DecodeDate(value, year, month, day)) return;
    const double fraction = std::fabs(value.Val - std::trunc(value.Val));
    const int milliseconds = static_cast<int>(std::llround(fraction * kMillisecondsPerDay));
    Editor()->setDateTime(QDateTime(QDate(year, month, day), QTime::fromMSecsSinceStartOfDay(milliseconds % 86400000)));
}

AnsiString TOrtanisDateTimePicker::Text() const { return FormatDate(GetDateTime()); }

void TOrtanisDateTimePicker::ShowEmpty() { SetDateTime(Now()); }

void TOrtanisDateTimePicker::ShowField()
{
    TDateTime value = Now();
    if (TOrtanisDataSet* dataSet = ConnectedDataSet()) {
        const AnsiString text = ToAnsiString(dataSet->GetTextFieldByName(GetFieldName(), -3, -1));
        if (!text.isEmpty()) {
            try {
                value = StrToDateTime(text);
            } catch (const EConvertError&) {
                // An unreadable date leaves the picker on the date it showed.
                return;
            }
        }
    }
    SetDateTime(value);
}

void TOrtanisDateTimePicker::WriteBack(TOrtanisDataSet& dataSet, int row)
{
    // Row -3 means the current row; with none there is nothing to write to, and unlike the edit
    // box the picker appends no row.
    if (row == -3 && dataSet.GetCurrentRow() < 0) return;
    dataSet.SetTextFieldByName(GetFieldName(), ToClsString(DateToText(GetDateTime(), false)), row, -1);
}
