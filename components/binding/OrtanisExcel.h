// TOrtanisExcel: sends the rows of a dataset to a spreadsheet application through automation:
// one sheet row per dataset row and one column per field, tab-separated, pasted from cell A1 of
// the active sheet. On this system the block is also written to a .tsv file in a private
// temporary folder, which the application's stand-in opens with the desktop's spreadsheet
// program (see ComObj.h).
#pragma once

#include "Classes.h"
#include "ComObj.h"
#include "clsString.h"

#include <functional>
#include <memory>

class TOrtanisDataSet;

class TOrtanisExcel : public TComponent {
public:
    using TSendColumnEvent = std::function<void(TObject* sender, int row, int column, AnsiString& text)>;
    using TSendRowEvent = std::function<void(TObject* sender, int row, int rowCount)>;
    using TApplicationFactory = std::function<std::unique_ptr<TSpreadsheetApplication>(const AnsiString& programId)>;

    explicit TOrtanisExcel(TComponent* owner);
    ~TOrtanisExcel() override;
    MIBO_CLASS_NAME(TOrtanisExcel, TComponent)

    // Whether OleOpen shows the application.
    bool OleVisible = false;
    bool GetOleConnected() const { return connected_; }
    // Not owned; forgotten when the dataset is destroyed.
    TOrtanisDataSet* GetOrtanisDataSet() const { return dataSet_; }
    void SetOrtanisDataSet(TOrtanisDataSet* dataSet);

    // Called for every cell before it is sent; the handler may change the text.
    TSendColumnEvent OnSendColumn;
    // Called before each row is sent.
    TSendRowEvent OnSendRow;
    // Makes the application object; tests put a recording one in the platform's place.
    TApplicationFactory CreateApplication = [](const AnsiString& id) { return CreateOleObject(id); };

    // Starts the application and opens the workbook; OleConnected tells whether it worked.
    bool OleOpen(const AnsiString& fileName);
    // False before a successful OleOpen, without a dataset, or when the application refuses.
    bool OleSendData();
    // The workbook stays open and unsaved in the application.
    bool OleSave(const AnsiString&) { return true; }

    // The cell that ends the block: the column letters (1 A, 27 AA) and the row number.
    static AnsiString LastCell(int rows, int columns);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::unique_ptr<TSpreadsheetApplication> application_;
    TOrtanisDataSet* dataSet_ = nullptr;
    bool connected_ = false;
};
