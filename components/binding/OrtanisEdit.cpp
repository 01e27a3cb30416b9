/*
 * Shows one dataset field in a line edit and writes typed text back. ShowField turns the stored
 * text into its shown form by the field's type; WriteBack has the typed text checked against the
 * same type before it touches the dataset.
 */
#include "OrtanisEdit.h"

#include "OrtanisDataSet.h"
#include "OrtanisHelpers.h"
#include "Utilitiescomuni.h"

#include <QLineEdit>

#include <limits>
#include <optional>

TOrtanisEdit::TOrtanisEdit(TComponent* owner) : TOrtanisBoundControl(owner, new QLineEdit)
{
    // A line edit stops at 32767 characters by default, which would cut a longer field.
    Editor()->setMaxLength(std::numeric_limits<int>::max());
    QObject::connect(Editor(), &QLineEdit::textChanged, Editor(), [this] { MarkEdited(); });
}

TOrtanisEdit::~TOrtanisEdit()
{
    Destroying();
    BeginDestroy();
}

QLineEdit* TOrtanisEdit::Editor() const { return static_cast<QLineEdit*>(Widget()); }

void TOrtanisEdit::SetMaxLength(int length)
{
    maxLength_ = length > 0 ? length : 0;
    Editor()->setMaxLength(maxLength_ > 0 ? maxLength_ : std::numeric_limits<int>::max());
}

bool TOrtanisEdit::GetReadOnly() const { return Editor()->isReadOnly(); }
void TOrtanisEdit::SetReadOnly(bool readOnly) { Editor()->setReadOnly(readOnly); }
AnsiString TOrtanisEdit::Text() const { return Editor()->text(); }
void TOrtanisEdit::SetText(const AnsiString& text) { Editor()->setText(text); }

void TOrtanisEdit::ShowEmpty() { Editor()->setText(AnsiString()); }

void TOrtanisEdit::ShowField()
{
    // Stays empty without a connected dataset or when reading fails, so the box does not go on
    // showing another row's text.
    AnsiString text;
    try {
        if (TOrtanisDataSet* dataSet = ConnectedDataSet()) {
            SetWindowRightAlign(Handle(), alignment_ == taRightJustify ? 1 : 0);
            const char type = dataSet->GetFieldTypeByColumn(dataSet->GetFieldColumn(GetFieldName()));
            text = ShownFieldText(type, dataSet->GetTextFieldByName(GetFieldName(), -3, -1));
            if (maxLength_ > 0 && text.size() > maxLength_) text.truncate(maxLength_);
        }
    } catch (...) {
    }
    Editor()->setText(text);
}

void TOrtanisEdit::WriteBack(TOrtanisDataSet& dataSet, int row)
{
    const AnsiString text = Editor()->text();
    const char type = dataSet.GetFieldTypeByColumn(dataSet.GetFieldColumn(GetFieldName()));
    const std::optional<clsString> value = TypedFieldText(type, text, ToAnsiString(GetFieldName()));
    if (!value) {
        // Refused: the stored value shows again.
        ShowData();
        return;
    }
    // Showing an appended row may replace what the box holds, so the callback puts the typed text
    // back. value was taken earlier, so the write does not depend on the box.
    if (row == -3 && !EnsureCurrentRow(dataSet, [&] { Editor()->setText(text); })) return;
    dataSet.SetTextFieldByName(GetFieldName(), *value, row, -1);
}
