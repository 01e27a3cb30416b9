/*
 * Sends a dataset to a spreadsheet application as one block of tab-separated text. OleOpen must
 * succeed first, as it creates the application and opens the workbook; OleSendData then builds the
 * text cell by cell, puts it on the clipboard and in a temporary file, and asks for the paste.
 * Exceptions from the application end as a false result.
 */
#include "OrtanisExcel.h"

#include "Clipbrd.h"
#include "Files.h"
#include "OrtanisDataSet.h"
#include "Utilitiescomuni.h"

using quilbase::clsString;

namespace {

const char* const kProgramId = "Excel.Application";

} // namespace

TOrtanisExcel::TOrtanisExcel(TComponent* owner) : TComponent(owner) {}

TOrtanisExcel::~TOrtanisExcel()
{
    Destroying();
    SetOrtanisDataSet(nullptr);
}

void TOrtanisExcel::SetOrtanisDataSet(TOrtanisDataSet* dataSet)
{
    if (dataSet == dataSet_) return;
    // The free notification moves with the pointer, so Notification can clear dataSet_ before it
    // dangles.
    if (dataSet_) RemoveFreeNotification(dataSet_);
    dataSet_ = dataSet;
    if (dataSet_) FreeNotification(dataSet_);
}

void TOrtanisExcel::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == dataSet_) dataSet_ = nullptr;
}

AnsiString TOrtanisExcel::LastCell(int rows, int columns)
{
    clsString letters;
    letters.SetColumnName(columns);
    // Three rows and 27 columns give "AA3".
    return ToAnsiString(letters) + QString::number(rows);
}

bool TOrtanisExcel::OleOpen(const AnsiString& fileName)
{
    try {
        application_ = CreateApplication(QString::fromLatin1(kProgramId));
        // Throwing here makes a factory that returns null end like one that fails: not connected.
        if (!application_) throw EOleError(QStringLiteral("No automation server"));
        application_->SetVisible(OleVisible);
        application_->OpenWorkbook(fileName);
        connected_ = true;
    } catch (...) {
        connected_ = false;
    }
    return connected_;
}

bool TOrtanisExcel::OleSendData()
{
    try {
        if (!connected_ || !application_ || !dataSet_) return false;
        const int rows = dataSet_->GetRowCount();
        const int columns = dataSet_->GetColCount();
        application_->SetVisible(true);
        const AnsiString last = LastCell(rows, columns);
        AnsiString text;
        for (int r = 0; r < rows; ++r) {
            if (OnSendRow) OnSendRow(this, r, rows);
            for (int k = 0; k < columns; ++k) {
                AnsiString cell = ToAnsiString(dataSet_->GetTextFieldByColumn(k, r, -1));
                // The handler runs before the cell is added to the block, so its change reaches
                // both the clipboard and the file.
                if (OnSendColumn) OnSendColumn(this, r, k, cell);
                if (k > 0) text += QLatin1Char('\t');
                text += cell;
            }
            text += QLatin1Char('\n');
        }
        Clipboard()->SetAsText(text);
        const clsString tsvFile = TempFileName("Mibo", "tsv", true);
        const QByteArray bytes = text.toUtf8();
        if (tsvFile.IsEmpty() || !WriteNewFile(tsvFile, bytes.constData(), static_cast<size_t>(bytes.size())))
            return false;
        application_->PasteSpecial(QStringLiteral("A1"), last, QString::fromLocal8Bit(tsvFile.c_str()));
    } catch (...) {
        return false;
    }
    // The data has been handed over by now, so a failure to show the window does not turn the
    // result into false.
    try {
        application_->SetVisible(true);
    } catch (...) {
    }
    return true;
}
