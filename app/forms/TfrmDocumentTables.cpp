// The document window's tables (made, changed, merged, bordered and coloured, and the reports'
// ready-made tables), pictures, lines and page breaks.
#include "TfrmDocument.h"

#include "DocumentPictures.h"
#include "Mainmibo.h"
#include "Quilprinter.h"
#include "Quilstyle.h"
#include "RichViewPrint.h"
#include "Utilitiescomuni.h"
#include "clsMouseWait.h"
#include "clsXML.h"

#include <QAction>
#include <QColorDialog>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <array>
#include <optional>

using quilbase::clsString;

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

// The name a table item is inserted with.
constexpr int kItemName = QTextFormat::UserProperty + 0x100;

// Each edge owns two bits of a style's Frame, and either one draws it. A frame of 0x14 meets the
// top mask in 0x04 and the right mask in 0x10, and misses the left and bottom masks, so two edges
// are drawn.
constexpr int kFrameLeft = 0x100 | 0x200;
constexpr int kFrameTop = 0x4 | 0x8;
constexpr int kFrameRight = 0x10 | 0x20;
constexpr int kFrameBottom = 0x40 | 0x80;

// Width and style are set together for each edge, hidden ones included, so the borders a cell had
// before are replaced and not added to.
void SetBorder(QTextTableCellFormat& format, bool left, bool top, bool right, bool bottom)
{
    const auto style = [](bool shown) { return shown ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None; };
    format.setLeftBorder(left ? 1 : 0);
    format.setTopBorder(top ? 1 : 0);
    format.setRightBorder(right ? 1 : 0);
    format.setBottomBorder(bottom ? 1 : 0);
    format.setLeftBorderStyle(style(left));
    format.setTopBorderStyle(style(top));
    format.setRightBorderStyle(style(right));
    format.setBottomBorderStyle(style(bottom));
    format.setBorderBrush(Qt::black);
}

// The cells a cell command works on: every cell of the table given, or else the selected cells
// of the current table together with the edited one.
std::vector<QTextTableCell> CellsOf(QTextTable* table, bool whole, const QTextCursor& caret)
{
    std::vector<QTextTableCell> cells;
    int firstRow = 0, rows = table->rows(), firstColumn = 0, columns = table->columns();
    if (!whole) {
        // A complex selection is one that covers whole cells. Text selected inside a single cell
        // is not, and falls to the branch below, which takes the cell being edited.
        if (caret.hasComplexSelection()) {
            caret.selectedTableCells(&firstRow, &rows, &firstColumn, &columns);
        } else {
            // The caret must lie inside this table, otherwise the cell is invalid. The callers
            // ensure it by taking the table from the same editor cursor.
            const QTextTableCell edited = table->cellAt(caret);
            firstRow = edited.row();
            firstColumn = edited.column();
            rows = columns = 1;
        }
    }
    for (int r = firstRow; r < firstRow + rows; ++r)
        for (int c = firstColumn; c < firstColumn + columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt returns a merged cell for every position it covers, so it is taken only at
            // its own top left corner. A cell at row 1, column 1 that spans two columns is kept at
            // (1, 1) and skipped at (1, 2), where its column is still 1. Without this a merged
            // cell would be listed several times.
            if (cell.isValid() && cell.row() == r && cell.column() == c) cells.push_back(cell);
        }
    return cells;
}

// The columns of a table made empty share the page's width; without widths of their own the
// empty ones would shrink to nothing.
void ShareThePageWidth(QTextTable& table)
{
    QTextTableFormat format = table.format();
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // Equal shares of the full width: four columns get 25 percent each. The table must have at
    // least one column, which InsertTable ensures by refusing smaller sizes.
    format.setColumnWidthConstraints(
        QList<QTextLength>(table.columns(), QTextLength(QTextLength::PercentageLength, 100.0 / table.columns())));
    table.setFormat(format);
}

// A whole number typed in an input box asking for the named count; false when cancelled, empty
// or not a number (which the user is told).
bool AskNumber(QWidget* parent, const QString& name, int& value)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(Text("Creazione tabella"));
    dialog.setLabelText(name + QStringLiteral("?"));
    dialog.setTextValue(QStringLiteral("3"));
    // Wide enough for the whole title beside the title bar's icon and buttons, in a title font
    // that may be larger than the window's. The dialog's layout sets its own minimum size, so the
    // width goes on the edit inside it.
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setMinimumWidth(dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) * 3 / 2 + 150);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QString answer = dialog.textValue();
    const std::optional<TypedNumber> number = ReadIntegerField(answer, name);
    // On false the caller's value is left untouched. A typed 0 is a number and returns true, so
    // the caller has to test for it.
    if (!number || number->Empty()) return false;
    value = static_cast<int>(number->value);
    return true;
}

} // namespace

// The menus and tool bars are filled from these actions, so this has to run before
// CreateTableMenus and CreateTableToolBars. The load, export and print actions are only given
// their texts and connections here: they must exist already.
void TfrmDocument::CreateTableActions()
{
    actCreateTable = Action("actCreateTable", "Crea tabella...", "crea una tabella");
    actPredefinedTables = Action("actPredefinedTables", "Inserisci tabella predefinita...",
                                 "inserisce una delle tabelle predefinite del programma");
    actPredefinedTables->setEnabled(false);
    actCellColor = Action("actCellColor", "Colore delle celle...", "colore delle celle");
    actMergeCells = Action("actMergeCells", "Unisci celle", "unsice le celle selezionate");
    actUnMergeCells = Action("actUnMergeCells", "Separa celle", "separa le celle che sono state unite");
    actTableAddRowBelow = Action("actTableAddRowBelow", "Aggiunge riga dopo", "aggiunge una riga al di sotto di quella corrente");
    actTableAddRowAbove = Action("actTableAddRowAbove", "Aggiunge riga prima", "aggiunge una riga sopra a quella corrente");
    actTableAddColRight = Action("actTableAddColRight", "Aggiunge colonna destra",
                                 "aggiunge una colonna alla destra di quella corrente");
    actTableAddColLeft = Action("actTableAddColLeft", "Aggiunge colonna sinistra",
                                "aggiunge una colonna alla sinistra di quella selezionata");
    actTableDelCols = Action("actTableDelCols", "Cancella colonne selezionate...", "cnacella le colonne selezionate");
    actTableDelRows = Action("actTableDelRows", "Cancella righe selezionate...", "cancella le righe slezionate");
    actForceLTRB = Action("actForceLTRB", "Imposta bordi singoli", "");
    actBreak = Action("actBreak", "Inserisci linea orizzontale", "inserisce una linea orizzontale di separazione");
    actPageBreak = Action("actPageBreak", "Inserisci salto pagina", "");
    actRemovePageBreak = Action("actRemovePageBreak", "Rimuovi salto pagina", "rimuove il salto pagina");
    actImage = Action("actImage", "Inserisci immagine...", "inserisce un'immagine");

    // The position in this array is the code ModifyTable switches on, so the order here and the
    // cases there must change together. Code 4 must stay the column deletion and code 5 the row
    // deletion, as the confirmations depend on it too.
    const std::array<QAction*, 6> rowsColumns{actTableAddRowBelow, actTableAddRowAbove, actTableAddColRight,
                                              actTableAddColLeft,  actTableDelCols,     actTableDelRows};
    for (int code = 0; code < 6; ++code)
        connect(rowsColumns[code], &QAction::triggered, this, [this, code] { ModifyTable(code); });
    connect(actCreateTable, &QAction::triggered, this, [this] { actCreateTableExecute(); });
    connect(actCellColor, &QAction::triggered, this, [this] { actCellColorExecute(); });
    connect(actMergeCells, &QAction::triggered, this, [this] { actMergeCellsExecute(); });
    connect(actUnMergeCells, &QAction::triggered, this, [this] { actUnMergeCellsExecute(); });
    // The table is looked up when the action fires, not now. With the caret outside a table the
    // pointer is null, and SetSingleBorders returns at once.
    connect(actForceLTRB, &QAction::triggered, this, [this] { SetSingleBorders(CurrentTable()); });
    connect(actBreak, &QAction::triggered, this, [this] { actBreakExecute(); });
    connect(actPageBreak, &QAction::triggered, this, [this] { actPageBreakExecute(); });
    connect(actRemovePageBreak, &QAction::triggered, this, [this] { actRemovePageBreakExecute(); });
    connect(actImage, &QAction::triggered, this, [this] { actImageExecute(); });

    actLoadRTF->setText(Text("Carica RTF"));
    actLoadRTF->setToolTip(Text("carica un documento RTF/RVF"));
    actExportDocument->setText(Text("Salva come..."));
    actExportDocument->setToolTip(Text("esporta il documento in formato RTF/RVF"));
    actPrntSetup->setText(Text("Imposta stampante..."));
    actPrntSetup->setToolTip(Text("imposta la stampante predefinita"));
    actPrint->setText(Text("Stampa il documento..."));
    actPrint->setToolTip(Text("stampa il documento"));
    actPDF->setText(Text("Stampa su PDF..."));
    actPDF->setToolTip(Text("crea un documento PDF"));
    // The icon text is the short label a tool button shows; the longer text set above remains for
    // the menus.
    for (auto [action, icon] : {std::pair{actLoadRTF, "apri"}, {actExportDocument, "esporta"},
                                {actPrntSetup, "imposta"}, {actPrint, "stampa"}, {actPDF, "stampa pdf"}})
        action->setIconText(Text(icon));
    connect(actLoadRTF, &QAction::triggered, this, [this] { actLoadRTFExecute(); });
    connect(actLoad2, &QAction::triggered, this, [this] { actLoadRTFExecute(); });
    connect(actExportDocument, &QAction::triggered, this, [this] { actExportDocumentExecute(); });
    connect(actExportDocument2, &QAction::triggered, this, [this] { actExportDocumentExecute(); });
    connect(actPrntSetup, &QAction::triggered, this, [this] { actPrntSetupExecute(); });
    connect(actPrint, &QAction::triggered, this, [this] { actPrintExecute(); });
    connect(actPDF, &QAction::triggered, this, [this] { actPDFExecute(); });

    // Must exist before a ready-made table is inserted: InsertPredefinedTable loads each table's
    // configuration into this one object.
    quilprinter = std::make_unique<TQuilPrinter>(nullptr);
    dlgOpenRTF.Filter = Text("Documento RTF standard (*.rtf)|*.rtf|Documento RVF avanzato (*.rvf)|*.rvf");
    dlgSavePDF.DefaultExt = QStringLiteral("pdf");
    dlgSavePDF.Filter = Text("Documento PDF (*.pdf)|*.pdf");
    // The filter does not decide the format: ExportDocument goes by the extension of the name. A
    // format added here therefore needs its own branch there, or it is refused as not recognised.
    dlgSaveAs.Filter = Text("Documento RTF standard (*.rtf)|*.rtf|Documento RVF avanzato (*.rvf)|*.rvf|Pagina HTML "
                            "(*.html)|*.html|Solo testo (*.txt)|*.txt");
    dlgOpenImg.Filter = Text(
        "Tutte le immagini (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf|Immagine JPEG "
        "(*.jpg;*.jpeg)|*.jpg;*.jpeg|Immagine Bitmaps (*.bmp)|*.bmp|Icona (*.ico)|*.ico|Metafile Esteso "
        "(*.emf)|*.emf|Metafile (*.wmf)|*.wmf");
    // Both ExportDocument and ExportPdf call this after a successful write. If the desktop cannot
    // open the file, the message still tells the user that it was written.
    OpenFile = [](const AnsiString& file) {
        ShellOpenOrWarn(TfrmMainMibo::EncodePath(file), QStringLiteral("Il documento è stato scritto in"),
                        QStringLiteral("ma non riesco ad aprirlo."));
    };
}

// Needs the table actions and the menu bar to exist. The three popup menus made here are hung on
// the drop-down buttons by CreateTableToolBars, so this runs before it.
void TfrmDocument::CreateTableMenus()
{
    mnuTableAdd = new QMenu(this);
    mnuTableAdd->setObjectName(QStringLiteral("mnuTableAdd"));
    mnuTableAdd->addActions({actTableAddColLeft, actTableAddColRight});
    mnuTableAdd->addSeparator();
    mnuTableAdd->addActions({actTableAddRowBelow, actTableAddRowAbove});
    mnuTableAdd->addSeparator();
    mnuTableAdd->addActions({actTableDelCols, actTableDelRows});

    mnuTableBorders = new QMenu(this);
    mnuTableBorders->setObjectName(QStringLiteral("mnuTableBorders"));
    mnuTableBorders->addAction(actForceLTRB);
    struct Borders {
        const char* name;
        const char* caption;
        bool l, t, r, b;
    };
    // The flags stand in the order left, top, right, bottom, as SetCellBorders takes them. The
    // position in the list matters too: the separators below go by index, with the whole sets at 0
    // and 1, the singles from 2, the pairs from 6 and the triples from 12. An entry added in the
    // middle shifts the groups after it.
    static constexpr Borders kBorders[] = {
        {"actBorsersLRTB", "Tutti i bordi", true, true, true, true},
        {"actBorders", "Nessun bordo", false, false, false, false},
        {"actBordersL", "Bordo sinistro", true, false, false, false},
        {"actBordersT", "Bordo superiore", false, true, false, false},
        {"actBordersR", "Bordo destro", false, false, true, false},
        {"actBordersB", "Bordo inferiore", false, false, false, true},
        {"actBordersLT", "Bordi sinistro e superiore", true, true, false, false},
        {"actBordersLR", "Bordi sinistro e destro", true, false, true, false},
        {"actBordersLB", "Bordi sinistro e inferiore", true, false, false, true},
        {"actBordersTR", "Bordi superiore e destro", false, true, true, false},
        {"actBordersTB", "Bordi superiore e inferiore", false, true, false, true},
        {"actBordersRB", "Bordi destro e inferiore", false, false, true, true},
        {"actBordersTRB", "Bordi senza sinistro", false, true, true, true},
        {"actBordersLRB", "Bordi senza superiore", true, false, true, true},
        {"actBordersLTB", "Bordi senza destro", true, true, false, true},
        {"actBordersLTR", "Bordi senza inferiore", true, true, true, false},
    };
    for (size_t i = 0; i < std::size(kBorders); ++i) {
        // Separators before the two whole sets, the singles, the pairs and the triples.
        if (i == 0 || i == 2 || i == 6 || i == 12) mnuTableBorders->addSeparator();
        const Borders& b = kBorders[i];
        QAction* action = Action(b.name, b.caption, "");
        // The entry is captured by copy, so the action owns its four flags. No table is passed, so
        // the command works on the selected cells of the table at the caret.
        connect(action, &QAction::triggered, this, [this, b] { SetCellBorders(b.l, b.t, b.r, b.b); });
        mnuTableBorders->addAction(action);
    }

    // Left empty here; RebuildPredefinedTablesMenu fills it from PredefinedTables.
    mnuPredefinedTables = new QMenu(this);
    mnuPredefinedTables->setObjectName(QStringLiteral("mnuPredefinedTables"));

    QMenu* insert = mnu->addMenu(QStringLiteral("&Inserisci"));
    insert->addActions({actBreak, actPageBreak, actRemovePageBreak});
    insert->addSeparator();
    insert->addAction(actImage);
    QMenu* table = mnu->addMenu(QStringLiteral("Ta&bella"));
    table->addActions({actCreateTable, actPredefinedTables});
    table->addSeparator();
    table->addAction(actCellColor);
    table->addSeparator();
    table->addActions({actMergeCells, actUnMergeCells});
}

void TfrmDocument::CreateTableToolBars()
{
    ToolBar2->addActions({actBreak, actPageBreak, actRemovePageBreak, actImage});
    // The button is taken as a reference to the pointer, so that the window's own field receives
    // it. The menu must have been made already, since its pointer is handed over at the call.
    const auto dropDown = [this](QToolButton*& member, const char* name, const char* caption, const char* hint,
                                 QMenu* menu) {
        member = new QToolButton(tlbTable);
        member->setObjectName(QString::fromLatin1(name));
        member->setText(Text(caption));
        member->setToolTip(Text(hint));
        member->setMenu(menu);
        // The arrow beside the button opens the menu; a click on the button itself does not.
        member->setPopupMode(QToolButton::MenuButtonPopup);
        tlbTable->addWidget(member);
    };
    dropDown(cmdPredefinedTables, "cmdPredefinedTables", "Inserisci tabella predefinita...",
             "inserisce una delle tabelle predefinite del programma", mnuPredefinedTables);
    tlbTable->addActions({actCreateTable, actCellColor, actMergeCells, actUnMergeCells});
    dropDown(cmdInsColLeft, "cmdInsColLeft", "Righe e colonne", "aggiunge o cancella righe e colonne", mnuTableAdd);
    dropDown(cmdCellBorders, "cmdCellBorders", "Bordi", "bordi delle celle", mnuTableBorders);
}

// Has to run again whenever PredefinedTables changes: each entry remembers an index, not a table,
// and an old menu would insert whatever now stands at that index.
void TfrmDocument::RebuildPredefinedTablesMenu()
{
    // Clearing also deletes the actions the menu owns, and their connections with them, so
    // repeated calls do not pile up handlers.
    mnuPredefinedTables->clear();
    for (int i = 0; i < PredefinedTables.Count(); ++i) {
        QAction* item = mnuPredefinedTables->addAction(ToAnsiString(PredefinedTables.KeyAt(i)));
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] {
            clsMouseWait wait;
            InsertPredefinedTable(i);
        });
    }
}

// For a table inside another table this is the inner one.
QTextTable* TfrmDocument::CurrentTable() const { return rve->Editor()->textCursor().currentTable(); }

void TfrmDocument::ModifyTable(int code)
{
    QTextTable* table = CurrentTable();
    if (!table) return;
    QTextCursor caret = rve->Editor()->textCursor();
    const QTextTableCell cell = table->cellAt(caret);
    // Without a selection of cells the deletions take a single row or column, the one at which the
    // caret's cell begins.
    int firstRow = cell.row(), rows = 1, firstColumn = cell.column(), columns = 1;
    if (caret.hasComplexSelection()) caret.selectedTableCells(&firstRow, &rows, &firstColumn, &columns);
    // Asked before the edit block opens, so a refusal leaves the document and its undo history as
    // they were.
    if (code == 4 && ShowMessageBox(Text("Cancello le colonne selezionate?"), false, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (code == 5 && ShowMessageBox(Text("Cancello le righe selezionate?"), false, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    caret.beginEditBlock();
    switch (code) {
    // Inserting after a merged cell means after its whole span: a cell at row 2 that spans two
    // rows puts the new row at 4, not at 3 in the middle of it. The column case below works in the
    // same way.
    case 0: table->insertRows(cell.row() + cell.rowSpan(), 1); break;
    case 1: table->insertRows(cell.row(), 1); break;
    case 2: table->insertColumns(cell.column() + cell.columnSpan(), 1); break;
    case 3: table->insertColumns(cell.column(), 1); break;
    // The deletions take the full selected range, while the insertions start from the caret's
    // cell. Deleting all the columns or rows removes the table itself, so the table pointer must
    // not be used after this switch.
    case 4: table->removeColumns(firstColumn, columns); break;
    case 5: table->removeRows(firstRow, rows); break;
    default: break;
    }
    caret.endEditBlock();
    rve->Format();
}

void TfrmDocument::SetCellBorders(bool left, bool top, bool right, bool bottom, QTextTable* table)
{
    // Noted before the pointer is replaced by the current table: afterwards a table passed in
    // could no longer be told from one looked up, and CellsOf would get the wrong choice.
    const bool whole = table != nullptr;
    if (!table) table = CurrentTable();
    if (!table) return;
    QTextCursor caret = rve->Editor()->textCursor();
    caret.beginEditBlock();
    for (QTextTableCell cell : CellsOf(table, whole, caret)) {
        // The cell's present format is read, changed and written back, so that its background and
        // other properties survive the change of borders.
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        SetBorder(format, left, top, right, bottom);
        cell.setFormat(format);
    }
    caret.endEditBlock();
    // A table given is one being built: the command building it lays the document out at its end.
    if (!whole) rve->Format();
}

void TfrmDocument::SetSingleBorders(QTextTable* table)
{
    if (!table) return;
    // Starting from the table's own format keeps the properties not set here, among them the item
    // name given by InsertTable.
    QTextTableFormat format = table->format();
    // The table draws no frame of its own; the lines come from the cells. Collapsing makes
    // neighbours share an edge, where two borders of 1 side by side would otherwise look like a
    // double line.
    format.setBorder(0);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(2);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    table->setFormat(format);
    SetCellBorders(true, true, true, true, table);
}

void TfrmDocument::SetCellColor(const QColor& color, QTextTable* table)
{
    const bool whole = table != nullptr;
    if (!table) table = CurrentTable();
    if (!table) return;
    QTextCursor caret = rve->Editor()->textCursor();
    caret.beginEditBlock();
    for (QTextTableCell cell : CellsOf(table, whole, caret)) {
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        format.setBackground(color);
        cell.setFormat(format);
    }
    caret.endEditBlock();
    // Unlike SetCellBorders, this lays the document out also when a table was passed in.
    rve->Format();
}

QTextTable* TfrmDocument::InsertTable(int rows, int columns, bool borders, const QString& name)
{
    // Sizes of 0 or less are refused: the table component would make nothing sound of them.
    if (rows <= 0 || columns <= 0 || rve->ReadOnly()) return nullptr;
    // This is a copy of the editor's cursor: inserting through it does not place the visible
    // caret. The callers do that, and they also lay the document out.
    QTextCursor caret = rve->Editor()->textCursor();
    QTextTableFormat format;
    format.setProperty(kItemName, name);
    QTextTable* table = caret.insertTable(rows, columns, format);
    // Applied to a borderless table as well, so that it has the same collapse, spacing and
    // padding. Only the cells' lines are then taken away.
    SetSingleBorders(table);
    if (!borders) SetCellBorders(false, false, false, false, table);
    return table;
}

void TfrmDocument::actCreateTableExecute()
{
    int rows = 0, columns = 0;
    // A 0 ends the command without a word, before the columns are asked for. A negative number
    // goes on to the second question and is refused with a warning after it.
    if (!AskNumber(this, Text("Numero di righe"), rows) || rows == 0) return;
    if (!AskNumber(this, Text("Numero di colonne"), columns) || columns == 0) return;
    if (rows < 0 || columns < 0) {
        ShowWarningBox(Text("Il numero di righe e di colonne deve essere maggiore di zero."));
        return;
    }
    const int answer = ShowMessageBox(Text("Disegno i bordi?"), false, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    QTextCursor caret = rve->Editor()->textCursor();
    // The edit blocks opened inside InsertTable nest in this one, so a single undo removes the
    // table with its borders and widths.
    caret.beginEditBlock();
    // The result is null when the editor is read-only, which the lines after it allow for.
    QTextTable* table = InsertTable(rows, columns, answer != IDNO, QStringLiteral("table"));
    if (table) ShareThePageWidth(*table);
    caret.endEditBlock();
    rve->Format();
    if (table) rve->Editor()->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
}

void TfrmDocument::actCellColorExecute()
{
    // The table is tested first, so the colour dialog does not appear when there is no cell to
    // colour.
    if (!CurrentTable() || dlgColors->exec() != QDialog::Accepted) return;
    SetCellColor(dlgColors->selectedColor());
}

void TfrmDocument::actMergeCellsExecute()
{
    QTextTable* table = CurrentTable();
    if (!table) return;
    QTextCursor caret = rve->Editor()->textCursor();
    // One undo step for the merge and the rows and columns it leaves empty.
    caret.beginEditBlock();
    // Does nothing unless the cursor holds a selection of cells.
    table->mergeCells(caret);
    // Rows go from the last to the first, so a removal does not shift those still to be checked. A
    // row is covered when each of its positions belongs to a cell that begins higher up: merging
    // the whole of rows 0 and 1 leaves row 1 with cells that report row 0, and it is removed. Row
    // 0 is never covered, so the table keeps at least one row.
    for (int r = table->rows() - 1; r >= 0; --r) {
        bool covered = true;
        for (int c = 0; c < table->columns() && covered; ++c) covered = table->cellAt(r, c).row() != r;
        if (covered) table->removeRows(r, 1);
    }
    // The same for columns, on the rows that are left. A column goes only if all its positions
    // belong to cells that begin further left, so one with a single unmerged cell stays.
    for (int c = table->columns() - 1; c >= 0; --c) {
        bool covered = true;
        for (int r = 0; r < table->rows() && covered; ++r) covered = table->cellAt(r, c).column() != c;
        if (covered) table->removeColumns(c, 1);
    }
    caret.endEditBlock();
    rve->Format();
}

void TfrmDocument::actUnMergeCellsExecute()
{
    QTextTable* table = CurrentTable();
    if (!table) return;
    QTextCursor caret = rve->Editor()->textCursor();
    caret.beginEditBlock();
    // The cells are collected before the first split. That is sound because splitting changes no
    // row or column numbers: a cell of 2 by 3 becomes six cells of 1 by 1 at the positions it
    // covered.
    for (const QTextTableCell& cell : CellsOf(table, false, caret))
        if (cell.rowSpan() > 1 || cell.columnSpan() > 1) table->splitCell(cell.row(), cell.column(), 1, 1);
    caret.endEditBlock();
    rve->Format();
}

bool TfrmDocument::InsertPredefinedTable(int index)
{
    if (index < 0 || index >= PredefinedTables.Count() || rve->ReadOnly()) return false;
    const clsString name = PredefinedTables.KeyAt(index);
    // The value is a configuration in XML, a form feed, then the body: one table row to a line,
    // its cells separated by tabs, each cell a style name, a form feed and its caption. Only the
    // first form feed ends the XML; the later ones belong to the cells.
    const clsString text = PredefinedTables.ValueAt(index);
    int pos = 0;
    const clsString xml = clsString::NextToken(text, '\f', pos);
    // Without a form feed there is no body, and the method ends with false further down, having
    // found no rows.
    const clsString body = text.IndexOf('\f') >= 0 ? text.Mid(pos) : clsString();

    quilbase::clsXML module(xml, nullptr, nullptr);
    // The configuration comes first because the cells below name its styles. Those styles must
    // also be in the editor's style list before any text refers to them by number.
    quilprinter->LoadConfiguration(&module, name);
    AddPrinterStylesToRichView(*quilprinter, rvs);

    std::vector<QStringList> rows;
    for (const QString& line : ToAnsiString(body).split(QChar('\n')))
        if (!line.trimmed().isEmpty()) rows.push_back(line.split(QChar('\t')));
    if (rows.empty()) return false;
    // The piece after a line's last tab is not a column: a first line of two cells, each followed
    // by a tab, splits into three pieces and gives 2. A first line with no tab gives 0, which
    // InsertTable refuses. The first line sets the width for all the others.
    const int columns = static_cast<int>(rows.front().size()) - 1;

    QTextCursor caret = rve->Editor()->textCursor();
    caret.beginEditBlock();
    QTextTable* table = InsertTable(static_cast<int>(rows.size()), columns, true, ToAnsiString(name));
    if (table) {
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int c = 0; c < columns && c < static_cast<int>(rows[r].size()); ++c) {
                const QString& piece = rows[r][c];
                // "Titolo\fA|B" gives the style Titolo and the text A, a line break, B. A piece
                // without a form feed is all style name, and its cell stays empty.
                const int cut = piece.indexOf(QChar('\f'));
                const QString styleName = cut < 0 ? piece : piece.left(cut);
                // The report's "|" is a line break of its caption.
                QString cellText = cut < 0 ? QString() : piece.mid(cut + 1);
                // A line separator breaks the line within the same paragraph, so the caption keeps
                // one paragraph style.
                cellText.replace(QChar('|'), QChar(QChar::LineSeparator));
                TQuilStyle* style = quilprinter->GetStyleP(ToClsString(styleName));
                QTextTableCell cell = table->cellAt(r, c);
                QTextTableCellFormat format = cell.format().toTableCellFormat();
                // A cell whose style is not found is still made: no borders, a white background,
                // and text and paragraph style 0.
                const int frame = style ? style->Frame : 0;
                SetBorder(format, frame & kFrameLeft, frame & kFrameTop, frame & kFrameRight, frame & kFrameBottom);
                format.setBackground(ColorToQColor(style && style->Brush() ? style->Brush()->Color : clWhite));
                cell.setFormat(format);
                const int textStyle = style ? style->Integers().ValueAt(0) : 0;
                // The test for at least 3 in the step below keeps the number from going negative:
                // justified style 7 becomes 4, the left-aligned one of its group.
                int paraStyle = style ? style->Integers().ValueAt(1) : 0;
                // A justified line of a narrow cell that holds one word is spread letter by letter:
                // the cells keep to the left instead (the four alignments stand in order, left first).
                if (paraStyle >= 3 && paraStyle < static_cast<int>(rvs.ParaStyles.size()) &&
                    rvs.ParaStyles[static_cast<size_t>(paraStyle)].Alignment == rvaJustify)
                    paraStyle -= 3;
                rve->InsertStyledText(cell.firstCursorPosition(), cellText, textStyle, paraStyle);
            }
    }
    // The block is closed and the document laid out before the null test, so the early return
    // cannot leave an edit block open.
    caret.endEditBlock();
    rve->Format();
    if (!table) return false;
    // Widened before the caret moves, so the view stays at the table's first column.
    FitPageToContent();
    // The text goes on after the table.
    QTextCursor after = table->lastCursorPosition();
    // The table's last position is inside its last cell; the next block is the paragraph that
    // follows the table.
    after.movePosition(QTextCursor::NextBlock);
    rve->Editor()->setTextCursor(after);
    return true;
}

void TfrmDocument::actBreakExecute()
{
    QTextCursor caret = rve->Editor()->textCursor();
    caret.insertHtml(QStringLiteral("<hr/>"));
    rve->Format();
}

void TfrmDocument::actPageBreakExecute()
{
    QTextCursor caret = rve->Editor()->textCursor();
    QTextBlockFormat format = caret.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    // The paragraph is split at the caret, and the part after it starts the new page. The new
    // block takes over the old one's format, so alignment and indents carry on.
    caret.insertBlock(format);
    // The cursor worked on is a copy, so it is set back to bring the visible caret onto the new
    // page.
    rve->Editor()->setTextCursor(caret);
    rve->Format();
}

// Works on the paragraph at the caret, so the caret must be in the one that starts the new page,
// not in the last one before the break. The rest of that paragraph's format is kept.
void TfrmDocument::actRemovePageBreakExecute()
{
    QTextCursor caret = rve->Editor()->textCursor();
    QTextBlockFormat format = caret.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    caret.setBlockFormat(format);
    rve->Format();
}

bool TfrmDocument::InsertImage(const AnsiString& fileName)
{
    QFile file(fileName);
    // A file that cannot be opened gives no bytes, hence no image, and ends in the same message as
    // a file that is not a picture.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // A JPEG is kept as it came: the stored document and RTF carry its own bytes on.
    const bool jpeg = IsJpegData(bytes);
    const QImage image = jpeg ? DecodePictureData(bytes) : QImage::fromData(bytes);
    if (image.isNull()) {
        ShowMessageBox(Text("Immagine non valida '") + fileName + QStringLiteral("'"), false, MB_OK | MB_ICONERROR,
                       Text("Errore"));
        return false;
    }
    // For other formats the second argument is empty, and only the decoded image is handed over.
    // The JPEG test reads the content, so a JPEG under another extension keeps its bytes too.
    rve->InsertPicture(image, jpeg ? bytes : QByteArray());
    return true;
}

void TfrmDocument::actImageExecute()
{
    // Cleared so that the dialog does not offer the previous picture again. A failure needs no
    // handling here, as InsertImage reports it to the user itself.
    dlgOpenImg.FileName.clear();
    if (dlgOpenImg.Execute(this)) InsertImage(dlgOpenImg.FileName);
}
