/*
 * Maps the automation calls onto a file check and the shell's open command, turning each failure
 * into an EOleError.
 */
#include "ComObj.h"

#include "Shell.h"

#include <QFileInfo>

void TDesktopSpreadsheet::OpenWorkbook(const AnsiString& fileName)
{
    // Only checks the path, and a folder fails too; nothing is loaded.
    if (!QFileInfo(fileName).isFile()) throw EOleError(QStringLiteral("Cannot open the workbook '%1'").arg(fileName));
}

// The range is not used: the whole file is opened.
void TDesktopSpreadsheet::PasteSpecial(const AnsiString&, const AnsiString&, const AnsiString& tsvFile)
{
    if (!ShellExecute(tsvFile, {}, QStringLiteral("open")))
        throw EOleError(QStringLiteral("No spreadsheet program opens '%1'").arg(tsvFile));
}

std::unique_ptr<TSpreadsheetApplication> CreateOleObject(const AnsiString& programId)
{
    if (programId.compare(QLatin1String("Excel.Application"), Qt::CaseInsensitive) != 0)
        throw EOleError(QStringLiteral("Invalid class string '%1'").arg(programId));
    return std::make_unique<TDesktopSpreadsheet>();
}
