/*
 * Carries text both ways between a memo and a dataset field, reformatting numbers and dates as
 * they are typed. A keystroke reaches Change, which formats the text, hands the plain value to
 * SaveField and then shows the formatted text with the caret moved to match. In the other
 * direction the hidden edit reports a change to DataChange, which loads its text. Two flags keep
 * the directions apart: changing_ stops Change from re-entering and DataChange from overwriting
 * the typing, and loading_ stops loaded text from being written back.
 */
#include "QuilDbEdit.h"

#include "FormatSettings.h"
#include "Utilitiescomuni.h"
#include "clsArchivio.h"

#include <algorithm>

namespace {

// A formula as the user writes it, with the locale's decimal separator and ";" between
// arguments, evaluated by a scratch engine archive; empty when the evaluation fails.
AnsiString Evaluate(QString formula)
{
    // The order matters: with a decimal comma, "max(1,5;2)" becomes "max(1.5;2)" and then
    // "max(1.5,2)". Replacing ";" first would turn the argument separator into a point as well.
    formula.replace(FormatSettings.DecimalSeparator, '.').replace(';', ',');
    ortanis::clsArchivio archive;
    AnsiString result = ToAnsiString(archive.SolveText(ToClsString(formula), false, false));
    return result.replace('.', FormatSettings.DecimalSeparator);
}

// Removes the characters the test picks, moving the caret left for each one before it.
void RemoveWhere(QString& text, int& caret, const std::function<bool(int)>& remove)
{
    // Runs backwards so that a removal does not shift the positions still to be tested.
    for (int i = static_cast<int>(text.size()) - 1; i >= 0; --i) {
        if (!remove(i)) continue;
        text.remove(i, 1);
        if (i < caret) --caret;
    }
}

} // namespace

QuilDbEdit::QuilDbEdit(TComponent* owner) : TCustomMemo(owner) { WatchFocus(); }

QuilDbEdit::~QuilDbEdit()
{
    Destroying();
    // From here on a late text change neither formats nor writes anything.
    changing_ = loading_ = true;
    if (dataSource_) dataSource_->RemoveFreeNotification(this);
}

void QuilDbEdit::SetFormatted(bool formatted)
{
    formatted_ = formatted;
    if (!formatted) return;
    // Turning Formatted off again does not bring these three settings back.
    SetWantReturns(false);
    SetWantTabs(false);
    SetWordWrap(false);
}

void QuilDbEdit::SetDataSource(TDataSource* dataSource)
{
    if (dataSource == dataSource_) return;
    if (dataSource_) dataSource_->RemoveFreeNotification(this);
    dataSource_ = dataSource;
    if (dataSource_) dataSource_->FreeNotification(this);
    LinkDataSource();
}

void QuilDbEdit::Notification(TComponent* component, TOperation operation)
{
    TCustomMemo::Notification(component, operation);
    if (operation == opRemove && component == dataSource_) dataSource_ = nullptr;
}

void QuilDbEdit::SetDataField(const AnsiString& dataField)
{
    if (dataField == dataField_) return;
    dataField_ = dataField;
    LinkDataSource();
}

void QuilDbEdit::LinkDataSource()
{
    if (!hidden_) {
        // Created at the first link with this control as its owner, and reused by later links.
        hidden_ = new TDBEdit(this);
        hidden_->OnChange = [this](TObject*) { DataChange(); };
    }
    hidden_->SetDataSource(dataSource_);
    hidden_->SetDataField(dataField_);
    // Cleared only after the hidden edit has its source and field, so on the first link its change
    // events are ignored and the call below does the loading.
    changing_ = loading_ = false;
    // The class library's edit loaded the field when its window appeared; here that is now.
    DataChange();
}

void QuilDbEdit::DataChange()
{
    if (!hidden_ || changing_ || IsDestroying()) return;
    // SetText can run Change, which still formats the text; with this flag set, SaveField returns
    // before touching the field.
    loading_ = true;
    SetText(hidden_->Text());
    if (SelectAllOnEnter) SelectAll();
    loading_ = false;
}

void QuilDbEdit::SelectAll()
{
    SetSelStart(0);
    SetSelLength(static_cast<int>(Text().size()));
}

void QuilDbEdit::DoEnter()
{
    TCustomMemo::DoEnter();
    if (SelectAllOnEnter) SelectAll();
}

void QuilDbEdit::DoExit()
{
    TCustomMemo::DoExit();
    try {
        int caret = SelStart();
        // This is where a formula gets its value: DeleteFormat evaluates it and the result is
        // saved. An emptied number, which Change does not write, is also saved here. The caret is
        // needed only as an argument.
        SaveField(DeleteFormat(Text(), caret).first);
    } catch (const std::exception&) {
    }
}

// Decides both formatting and saving. AutoInc is separate because it is formatted like a number
// but not written; without a bound field the answer is Text.
QuilDbEdit::Kind QuilDbEdit::FieldKind() const
{
    const TField* field = hidden_ ? hidden_->Field() : nullptr;
    if (!field) return Kind::Text;
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftLargeint:
    case ftFMTBcd: return Kind::Numeric;
    case ftAutoInc: return Kind::AutoInc;
    case ftDate:
    case ftDateTime: return Kind::Date;
    default: return Kind::Text;
    }
}

void QuilDbEdit::Change()
{
    if (changing_) return;
    changing_ = true;
    try {
        int caret = SelStart();
        const AnsiString text = Text();
        AnsiString shown = text;
        if (formatted_ && hidden_ && hidden_->Field()) {
            switch (FieldKind()) {
            case Kind::Numeric:
            case Kind::AutoInc: {
                auto [show, value] = FormatNumeric(text, caret);
                shown = show;
                // A lone minus sign is the start of a number being typed, so the field gets 0
                // while the control keeps showing "-".
                if (value == "-") value = "0";
                // A formula is written only when the control is left.
                if (FieldKind() == Kind::Numeric && !text.isEmpty() && !text.startsWith('=')) SaveField(value);
                break;
            }
            case Kind::Date:
                shown = FormatDate(text, caret);
                SaveField(shown);
                break;
            case Kind::Text: SaveField(text); break;
            }
        } else {
            SaveField(text);
        }
        // The text is replaced only when formatting changed it, and the caret is set after it
        // because its position counts in the new text.
        if (Text() != shown) {
            SetText(shown);
            SetSelStart(caret);
        }
    } catch (const std::exception&) {
    }
    changing_ = false;
    TCustomMemo::Change();
}

std::pair<AnsiString, AnsiString> QuilDbEdit::FormatNumeric(const AnsiString& text, int& caret)
{
    if (text.isEmpty()) return {};
    if (text.startsWith('=')) return {text, text};
    auto [value, decimal] = DeleteFormat(text, caret);
    AnsiString shown = value;
    // Works leftwards from the decimal separator, so an insertion leaves the positions still to
    // come unchanged. With "." for thousands, "1234567,8" has its decimal index at 7: separators
    // go in at 4 and then 1, giving "1.234.567,8", and a caret at 7 ends at 9.
    for (int at = decimal - 3; at > 0; at -= 3) {
        // Keeps "-123" from becoming "-.123".
        if (shown[at - 1] == '-') break;
        shown.insert(at, FormatSettings.ThousandSeparator);
        if (at <= caret) ++caret;
    }
    return {shown, value};
}

std::pair<AnsiString, int> QuilDbEdit::DeleteFormat(const AnsiString& text, int& caret)
{
    const auto decimalAt = [](const AnsiString& value) {
        // Without a decimal separator the index is the length, so grouping starts at the end of
        // the text.
        const auto at = value.indexOf(FormatSettings.DecimalSeparator);
        return static_cast<int>(at < 0 ? value.size() : at);
    };
    const Kind kind = FieldKind();
    // Text and date fields, and controls without Formatted, get their text back unchanged, even
    // one starting with "=".
    if (!formatted_ || (kind != Kind::Numeric && kind != Kind::AutoInc) || text.isEmpty())
        return {text, decimalAt(text)};
    QString value = text.startsWith('=') ? Evaluate(text.mid(1)) : text;
    const auto lineEnd = std::find_if(value.begin(), value.end(), [](QChar c) { return c == '\r' || c == '\n'; });
    value.truncate(lineEnd - value.begin());
    // The evaluated or cut text may be shorter than the one the caret was taken from. After this,
    // "1.234,50" with the caret at 8 becomes "1234,50" with the caret at 7 and decimal index 4.
    caret = std::clamp(caret, 0, static_cast<int>(value.size()));
    const QChar thousands = FormatSettings.ThousandSeparator;
    RemoveWhere(value, caret, [&value, thousands](int i) { return value[i] == thousands; });
    RemoveWhere(value, caret, [&value](int i) { return value[i] == ' '; });
    return {value, decimalAt(value)};
}

AnsiString QuilDbEdit::FormatDate(const AnsiString& text, int& caret)
{
    const QChar separator = FormatSettings.DateSeparator;
    const QChar time = FormatSettings.TimeSeparator;
    QString date = text;
    caret = std::clamp(caret, 0, static_cast<int>(date.size()));
    RemoveWhere(date, caret, [&date, separator, time](int i) {
        const QChar c = date[i];
        return !c.isDigit() && c != separator && c != ' ' && c != time;
    });
    // The day and the month take two digits each: a longer part gets a separator after them.
    int start = 0;
    // "31122024" becomes "31/122024" in the first pass and "31/12/2024" in the second, and a caret
    // at 8 moves to 10. A part of exactly two digits at the end gets no separator until a third is
    // typed.
    for (int part = 0; part < 2; ++part) {
        auto end = date.indexOf(separator, start);
        if (end < 0) end = date.size();
        if (end - start > 2) {
            date.insert(start + 2, separator);
            if (caret > start + 2) ++caret;
            end = start + 2;
        }
        if (end >= date.size()) break;
        start = static_cast<int>(end) + 1;
    }
    const auto second = date.indexOf(separator, date.indexOf(separator) + 1);
    if (date.indexOf(separator) >= 0 && second >= 0) {
        auto end = date.indexOf(separator, second + 1);
        if (end < 0) end = date.size();
        // At most four characters stay after the second separator: "31/12/20245" becomes
        // "31/12/2024". Separators further on are then removed.
        if (end - second - 1 > 4) date.remove(second + 5, end - second - 5);
        RemoveWhere(date, caret, [&date, separator, second](int i) { return i > second && date[i] == separator; });
    }
    // The cut above does not move the caret, so it is limited to the new length here.
    caret = std::min(caret, static_cast<int>(date.size()));
    // Steps over a separator, so that after the second digit of the day the next digit goes into
    // the month.
    if (caret < date.size() && date[caret] == separator) ++caret;
    return date;
}

void QuilDbEdit::SaveField(const AnsiString& text)
{
    TDataSet* dataSet = dataSource_ ? dataSource_->DataSet() : nullptr;
    TField* field = hidden_ ? hidden_->Field() : nullptr;
    if (!dataSet || !dataSet->Active() || loading_ || !field) return;
    const Kind kind = FieldKind();
    if (kind == Kind::AutoInc) return;
    try {
        // Only a browsing dataset is switched to editing; a record being inserted stays an insert.
        if (dataSet->State() == dsBrowse) dataSet->Edit();
        if (kind != Kind::Date) return field->SetText(text);
        const TDateTime value = ParseDateText(ToClsString(QString(text).replace(FormatSettings.DateSeparator, '/')));
        // A date of three characters or fewer, such as "31/", or one that parses to zero empties
        // the field, so it can be null while a date is half typed.
        if (text.size() > 3 && value.Val != 0) field->SetAsDateTime(value);
        else field->Clear();
    } catch (const std::exception&) {
    }
}

void QuilDbEdit::KeyPress(char& key)
{
    TCustomMemo::KeyPress(key);
    // Setting the key to 0 drops Enter in a single-line control. The point becomes a comma only in
    // a text that has begun and is not a formula; the base class has already seen the original
    // key.
    if (key == '\r' && !MultiLine) key = 0;
    else if (key == '.' && PointToComma && !Text().isEmpty() && !Text().startsWith('=')) key = ',';
}
