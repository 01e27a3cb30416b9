#include "OrtanisMemo.h"

#include "OrtanisDataSet.h"

#include <QPlainTextEdit>

TOrtanisMemo::TOrtanisMemo(TComponent* owner) : TOrtanisBoundControl(owner, new QPlainTextEdit)
{
    QObject::connect(Editor(), &QPlainTextEdit::textChanged, Editor(), [this] { MarkEdited(); });
}

TOrtanisMemo::~TOrtanisMemo()
{
    Destroying();
    BeginDestroy();
}

QPlainTextEdit* TOrtanisMemo::Editor() const { return static_cast<QPlainTextEdit*>(Widget()); }

AnsiString TOrtanisMemo::Text() const
{
    AnsiString text = Editor()->toPlainText();
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void TOrtanisMemo::SetText(const AnsiString& text)
{
    AnsiString lines = text;
    Editor()->setPlainText(lines.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

bool TOrtanisMemo::GetReadOnly() const { return Editor()->isReadOnly(); }
void TOrtanisMemo::SetReadOnly(bool readOnly) { Editor()->setReadOnly(readOnly); }

void TOrtanisMemo::ShowEmpty() { SetText(AnsiString()); }

void TOrtanisMemo::ShowField()
{
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    SetText(dataSet ? ToAnsiString(dataSet->GetTextFieldByName(GetFieldName(), -3, -1)) : AnsiString());
}

void TOrtanisMemo::SaveText()
{
    try {
        if (TOrtanisDataSet* dataSet = ConnectedDataSet()) WriteBack(*dataSet, -3);
    } catch (...) {
    }
}

void TOrtanisMemo::WriteBack(TOrtanisDataSet& dataSet, int row)
{
    if (row == -3 && dataSet.GetCurrentRow() < 0) return;
    dataSet.SetTextFieldByName(GetFieldName(), ToClsString(Text()), row, -1);
}
