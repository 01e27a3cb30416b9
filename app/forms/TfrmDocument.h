// TfrmDocument: the word processor of the program. It edits the formatted text of one row of the
// documents table; the field holds the editor's document compressed into an LZ block, with the
// bytes 0x00 and 0x01 escaped (0x01 then the byte plus 0x80), so that it stays a text.
//
// The window writes back by the key of the row it opened, wherever the dataset has moved since,
// and refuses when that row is gone. A text it cannot read opens read-only and is written over
// only after "Cancella tutto". One window serves the whole run; each opening replaces its content.
#pragma once

#include "Classes.h"
#include "Dialogs.h"
#include "RichView.h"
#include "clsString.h"
#include "clsStrings.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QColorDialog;
class QComboBox;
class QLineEdit;
class QMenu;
class QTextTable;
class TQuilPrinter;
class TWPPDFPrinter;
class QMenuBar;
class QProgressBar;
class QToolBar;
class QToolButton;
class TOrtanisDataSet;

class TfrmDocument : public QDialog, public TComponent {
public:
    using clsString = quilbase::clsString;
    using clsStrings = quilbase::clsStrings;

    explicit TfrmDocument(QWidget* parent = nullptr);
    ~TfrmDocument() override;
    MIBO_CLASS_NAME(TfrmDocument, TComponent)

    // ---- the stored form ----
    // The editor's bytes as the field's text: compressed when compression succeeds, then escaped.
    static clsString StoredText(const clsString& documentBytes);
    // The field's text back to the editor's bytes; a text that is no LZ block stays as it is.
    static clsString DocumentBytesOf(const clsString& storedText);

    // ---- state ----
    clsString DocumentBytes;
    TOrtanisDataSet* DocumentSet = nullptr;
    clsString TextFieldName;
    clsStrings PredefinedTables;
    AnsiString PendingFontName;
    int PendingFontSize = 10;
    bool UpdatingToolbar = false;
    // The key of the row opened; 0 when no document is open.
    int DocumentId() const { return documentId_; }
    // The stored text could not be read: the editor is read-only and closing writes nothing.
    bool Unreadable() const { return unreadable_; }

    // ---- controls ----
    TRVStyle rvs;
    TRichViewEdit* rve = nullptr;
    QMenuBar* mnu = nullptr;
    QToolBar *tlbPrint = nullptr, *tlbFont = nullptr, *ToolBar1 = nullptr, *ToolBar2 = nullptr, *tlbTable = nullptr;
    QWidget* panMargins = nullptr;
    QLineEdit *txtPageWidth = nullptr, *txtLeftMargin = nullptr, *txtPageHeight = nullptr, *txtTopMargin = nullptr,
              *txtRightMargin = nullptr, *txtBottomMargin = nullptr;
    QProgressBar* barStato = nullptr;
    QComboBox *cmbFont = nullptr, *cmbFontSize = nullptr;
    QToolButton *cmdNew = nullptr, *btnBold = nullptr, *btnItalic = nullptr, *btnUnderline = nullptr,
                *btnLeft = nullptr, *btnCenter = nullptr, *btnRight = nullptr, *btnJustify = nullptr;
    QColorDialog* dlgColors = nullptr;
    QDialog* dlgFind = nullptr;
    QLineEdit* dlgFindText = nullptr;
    QCheckBox *dlgFindMatchCase = nullptr, *dlgFindWholeWord = nullptr, *dlgFindDown = nullptr;

    // ---- actions ----
    QAction *actOk = nullptr, *actNew = nullptr, *actApplyPageFormat = nullptr, *actClose = nullptr,
            *actLoadRTF = nullptr, *actExportDocument = nullptr, *actPrntSetup = nullptr, *actPrint = nullptr,
            *actPDF = nullptr;
    QAction *actFontBold = nullptr, *actFontItalic = nullptr, *actFontUnderline = nullptr, *actFontColor = nullptr,
            *actSearch = nullptr, *actCopy = nullptr, *actPaste = nullptr, *actCut = nullptr, *actDelete = nullptr,
            *actSelectAll = nullptr, *actUndo = nullptr, *actRedo = nullptr, *actOk2 = nullptr,
            *actExportDocument2 = nullptr, *actNew2 = nullptr, *actLoad2 = nullptr, *actClose2 = nullptr;

    // ---- tables, pictures and output ----
    std::unique_ptr<TQuilPrinter> quilprinter;
    std::unique_ptr<TWPPDFPrinter> pdf;
    TOpenDialog dlgOpenRTF, dlgOpenImg;
    TSaveDialog dlgSavePDF, dlgSaveAs;
    QMenu *mnuPredefinedTables = nullptr, *mnuTableAdd = nullptr, *mnuTableBorders = nullptr;
    QToolButton *cmdPredefinedTables = nullptr, *cmdInsColLeft = nullptr, *cmdCellBorders = nullptr;
    QAction *actCreateTable = nullptr, *actPredefinedTables = nullptr, *actCellColor = nullptr,
            *actMergeCells = nullptr, *actUnMergeCells = nullptr, *actTableAddRowBelow = nullptr,
            *actTableAddRowAbove = nullptr, *actTableAddColRight = nullptr, *actTableAddColLeft = nullptr,
            *actTableDelCols = nullptr, *actTableDelRows = nullptr, *actForceLTRB = nullptr, *actBreak = nullptr,
            *actPageBreak = nullptr, *actRemovePageBreak = nullptr, *actImage = nullptr;
    // A file just written is opened through the desktop; tests replace it.
    std::function<void(const AnsiString&)> OpenFile;

    // The table at the caret, null when the caret is in none.
    QTextTable* CurrentTable() const;
    // The row and column commands, codes 0 to 5; the deletions ask first.
    void ModifyTable(int code);
    // Every cell of the table given, or else the selected cells of the current table.
    void SetCellBorders(bool left, bool top, bool right, bool bottom, QTextTable* table = nullptr);
    void SetSingleBorders(QTextTable* table);
    void SetCellColor(const QColor& color, QTextTable* table = nullptr);
    // A table at the caret with single borders, hidden when borders is false; null for sizes of
    // 0 or less.
    QTextTable* InsertTable(int rows, int columns, bool borders, const QString& name);
    void actCreateTableExecute();
    void actCellColorExecute();
    void actMergeCellsExecute();
    void actUnMergeCellsExecute();
    // The ready-made table of that entry of PredefinedTables at the caret; false when none.
    bool InsertPredefinedTable(int index);
    void actBreakExecute();
    void actPageBreakExecute();
    void actRemovePageBreakExecute();
    // The picture in the file at the caret; a file that is no picture says so.
    bool InsertImage(const AnsiString& fileName);
    void actImageExecute();
    // ".rtf" or ".rvf" into the document; any other file loads nothing.
    bool LoadDocumentFile(const AnsiString& fileName);
    void actLoadRTFExecute();
    // The document as RVF, RTF, HTML or text by the name's extension; the file written is opened
    // (but RVF) and "Fatto" shown. An unknown extension or a failed write says so, and is false.
    bool ExportDocument(const AnsiString& fileName);
    void actExportDocumentExecute();
    // The document as PDF, opened when written; a failure says so.
    bool ExportPdf(const AnsiString& fileName);
    void actPDFExecute();
    void actPrintExecute();
    void actPrntSetupExecute();

    // ---- operations ----
    void OpenDocument(TOrtanisDataSet* dataSet, const clsString& fieldName, const clsStrings& predefinedTables);
    // The field's text at the dataset's current row into DocumentBytes; false when unreadable.
    bool LoadText();
    // The stored form of DocumentBytes into the row opened, then the archive to its file. The
    // reason of a refusal or failure goes to reason.
    bool SaveText(QString& reason);
    void ClearDocument();

    void actApplyPageFormatExecute();
    // True when the document was saved (or there was nothing to save).
    bool actOkExecute();
    void actFontBoldExecute() { rve->ApplyStyleConversion(1); }
    void actFontItalicExecute() { rve->ApplyStyleConversion(2); }
    void actFontUnderlineExecute() { rve->ApplyStyleConversion(3); }
    void actFontColorExecute();
    void actSearchExecute();
    void actSelectAllExecute();
    void cmbFontClick();
    void cmbFontSizeClick();
    // A picture of the whole window, opened by the desktop.
    void tlbPrintDblClick();
    void btnLeftClick();
    void dlgFindFind();

    void rveStyleConversion(int styleNo, int userData, int& newStyleNo);
    void rveParaStyleConversion(int paraNo, int& newParaNo);
    void rveCurTextStyleChanged();
    void rveCurParaStyleChanged();

    void FormCreate();

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing goes through here: the document is saved first.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars(class QVBoxLayout* layout);
    void CreateFindDialog();
    void CreateTableActions();
    void CreateTableMenus();
    void CreateTableToolBars();
    // Every tool button's picture, in one place.
    void CreateToolIcons();
    void RebuildPredefinedTablesMenu();
    QAction* Action(const char* name, const char* caption, const char* hint, const QKeySequence& key = {});
    // The window's closing save; false keeps the window open.
    bool FormCloseQuery();
    // The editor's document into DocumentBytes, then SaveText.
    bool WriteDocument(QString& reason);
    // The first key field of the dataset's table: the rows are found again by it.
    clsString KeyField() const;
    // What a print job is called: the document's name, the product's when it has none.
    AnsiString JobTitle() const;
    int PagePixels(int millimetres) const;
    // The editor on screen is the page, widened when a table reaches past the text's width so
    // that the area scrolls across to its last column; the lines still break at the page's width.
    void FitPageToContent();

    int documentId_ = 0;
    bool unreadable_ = false;
    bool closing_ = false;
};
