// OLE automation of a spreadsheet application, as far as callers drive one: show it, open a
// workbook, and paste a tab-separated block over a range of its active sheet. Linux has no OLE:
// the server registered here for "Excel.Application" hands the block, already written to a
// .tsv file by the caller, to the desktop's spreadsheet program (the shell's open). Callers that
// must not reach the desktop (tests) create their own server in its place.
#pragma once

#include "AnsiString.h"
#include "SysUtils.h"

#include <memory>

// A failed automation call.
class EOleError : public Exception {
public:
    using Exception::Exception;
};

class TSpreadsheetApplication {
public:
    virtual ~TSpreadsheetApplication() = default;
    // "Visible".
    virtual void SetVisible(bool visible) = 0;
    // "Workbooks", then its "Open".
    virtual void OpenWorkbook(const AnsiString& fileName) = 0;
    // "ActiveSheet", its "Range" from first to last, then the range's "PasteSpecial" of the
    // block, which tsvFile holds.
    virtual void PasteSpecial(const AnsiString& first, const AnsiString& last, const AnsiString& tsvFile) = 0;
};

// The desktop stand-in: a workbook must exist to be opened; pasting opens the .tsv file through
// the desktop. Every failure raises EOleError.
class TDesktopSpreadsheet : public TSpreadsheetApplication {
public:
    void SetVisible(bool visible) override { visible_ = visible; }
    bool Visible() const { return visible_; }
    void OpenWorkbook(const AnsiString& fileName) override;
    void PasteSpecial(const AnsiString& first, const AnsiString& last, const AnsiString& tsvFile) override;

private:
    bool visible_ = false;
};

// The server registered under the program identifier ("Excel.Application", in any case);
// EOleError for any other.
std::unique_ptr<TSpreadsheetApplication> CreateOleObject(const AnsiString& programId);
