// TfrmPreview: the side panel that customises the report's module: page, parameters, search,
// and the module as a whole (exchange files, reset).
#include "Preview.h"

#include "Utilitiescomuni.h"
#include "WindowLook.h"
#include "clsMouseWait.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>

using quilbase::clsString;

namespace {

// Builds the customise panel and carries its values both ways between the widgets and grd.
// ShowPageValues, FillParameterGrid and FillStyleList copy grd's state into the fields; what the
// user types stays there until actApplicaExecute writes the tab in front back and calls
// SaveAndRefresh, which stores the module through Report. CreateCustomiseActions has to run before
// CreateCustomisePanel, whose buttons and toolbar take their text and trigger from the actions.
// Search works on the cells of grd and saves nothing, while export, import and reset work on the
// stored module through Report.
struct PageSize {
    const char* name;
    // Tenths of a millimetre, the unit of PageWidthDmm: 21.00 cm is 2100, and 12 inches, 304.8 mm,
    // is 3048.
    int width;
    int height;
};
// Entry 0 leaves the fields as they are. A sheet of no size is not offered.
const PageSize kPageSizes[] = {{"personalizzato", 0, 0},          {"21.00 cm x 29.70 cm (A4)", 2100, 2970},
                               {"42.00 cm x 29.70 cm (A3)", 4200, 2970}, {"21.00 cm x 12\"", 2100, 3048},
                               {"21.00 cm x 11\"", 2100, 2794},    {"35.70 cm x 12\"", 3570, 3048},
                               {"35.70 cm x 11\"", 3570, 2794}};

// A whole number; the fallback when the field is empty or holds a length of 0 or less, the
// current length when it holds no number.
int Length(const QLineEdit* field, int fallback, bool positive, int current)
{
    const int value = WholeFieldValue(field->text(), field->accessibleName(), fallback, current);
    // Width and height pass positive, so a typed 0 or -5 becomes the fallback, 2100 for the width;
    // the margins pass false and keep such numbers.
    return !positive || value > 0 ? value : fallback;
}

// A percentage as the printer's zoom, clamped as the module loader clamps it; the current zoom
// when the field holds no number.
double Zoom(const QLineEdit* field, double current)
{
    const std::optional<TypedNumber> percent = ReadNumberField(field->text(), field->accessibleName());
    if (!percent) return current;
    const double value = percent->value * 0.01;
    // Only zero and below are raised to 0.01; a typed 250 gives 2.5 and is held at 2.0.
    return value <= 0 ? 0.01 : std::min(value, 2.0);
}

// A sheet of paper standing or lying, with a few lines of text on it; a click on it turns the
// orientation to the other one.
class SheetPicture : public QWidget {
public:
    SheetPicture(bool landscape, std::function<void()> clicked) : clicked_(std::move(clicked))
    {
        setFixedSize(landscape ? QSize(46, 34) : QSize(34, 46));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect sheet = rect().adjusted(1, 1, -2, -2);
        painter.fillRect(sheet.translated(1, 1), Qt::gray);
        painter.fillRect(sheet, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(sheet);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        // Text lines every 4 pixels: the upright sheet runs from y 1 to 43, so lines fall at 7, 11
        // and on to 35, eight in all; the lying one gets five.
        for (int y = sheet.top() + 6; y < sheet.bottom() - 4; y += 4)
            painter.drawLine(sheet.left() + 5, y, sheet.right() - 5, y);
    }
    void mousePressEvent(QMouseEvent*) override { clicked_(); }

private:
    std::function<void()> clicked_;
};

// A page with its margins: the printed area inside, and a measure from each edge of the sheet
// to that area, as the four margin fields give them.
class MarginsPicture : public QWidget {
public:
    MarginsPicture() { setFixedSize(120, 150); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect page(10, 5, 100, 140);
        painter.fillRect(page.translated(2, 2), Qt::gray);
        painter.fillRect(page, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(page);
        // The margins drawn are fixed, 18 left, 22 top, 14 right and 26 bottom; the picture does
        // not move with the numbers in the margin fields.
        const QRect area = page.adjusted(18, 22, -14, -26);
        painter.fillRect(area, QColor(0xE8, 0xEE, 0xF8));
        painter.setPen(QPen(QColor(0x30, 0x50, 0xC0), 1, Qt::DashLine));
        painter.drawRect(area);
        painter.setPen(QPen(Qt::red, 1));
        const int midX = area.center().x(), midY = area.center().y();
        const auto measure = [&painter](QPoint from, QPoint to) {
            painter.drawLine(from, to);
            const QPoint across = from.x() == to.x() ? QPoint(2, 0) : QPoint(0, 2);
            for (const QPoint end : {from, to}) painter.drawLine(end - across, end + across);
        };
        measure({page.left() + 1, midY}, {area.left() - 1, midY});
        measure({area.right() + 1, midY}, {page.right() - 1, midY});
        measure({midX, page.top() + 1}, {midX, area.top() - 1});
        measure({midX, area.bottom() + 1}, {midX, page.bottom() - 1});
    }
};

// Adds a labelled edit to the form and returns it. The label doubles as the accessible name, which
// Length and Zoom hand to the number readers along with the text, so a change of label reaches
// them too.
QLineEdit* Field(QFormLayout* form, const char* name, const char* label)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(QString::fromUtf8(label));
    form->addRow(QString::fromUtf8(label), edit);
    return edit;
}

} // namespace

// Makes the actions that CreateCustomisePanel dereferences while it builds its buttons, so it must
// come first. actRileggi is used by the panel's toolbar as well but is not made here, and has to
// exist by then too.
void TfrmPreview::CreateCustomiseActions()
{
    actPersonalizza = Action("actPersonalizza", "modifica", "personalizza il modulo", &TfrmPreview::actPersonalizzaExecute);
    actEsporta = Action("actEsporta", "esporta", "esporta l'impostazione del modulo", &TfrmPreview::actEsportaExecute);
    actImporta = Action("actImporta", "importa", "importa un modulo da un file esterno", &TfrmPreview::actImportaExecute);
    actResetModulo = Action("actResetModulo", "Ripristina il modulo",
                            "elimina tutte le personalizzazioni, ricaricando le impostazioni originali",
                            &TfrmPreview::actResetModuloExecute);
    actEliminaParametro = Action("actEliminaParametro", "Elimina Parametro", "elimina il parametro",
                                 &TfrmPreview::actEliminaParametroExecute);
    actApplica = Action("actApplica", "applica", "applica le modifiche", &TfrmPreview::actApplicaExecute);
    actCerca = Action("actCerca", "&Cerca", "Cerca nella stampa", &TfrmPreview::actCercaExecute);
    actCercaIndietro = Action("actCercaIndietro", "&Indietro", "Cerca prima", &TfrmPreview::actCercaIndietroExecute);
    actCercaAvanti = Action("actCercaAvanti", "&Avanti", "Cerca dopo", &TfrmPreview::actCercaAvantiExecute);
    actCercaPrimo = Action("actCercaPrimo", "&Primo", "Inizio ricerca", &TfrmPreview::actCercaPrimoExecute);
    actCercaUltimo = Action("actCercaUltimo", "&Ultimo", "Fine ricerca", &TfrmPreview::actCercaUltimoExecute);
    actAnnullaCerca = Action("actAnnullaCerca", "Ann&ulla Ricerca", "Annulla ricerca", &TfrmPreview::actAnnullaCercaExecute);
    const QString filter = QStringLiteral("Modulo di stampa (*.mom)|*.mom");
    for (TOpenDialog* dialog : {static_cast<TOpenDialog*>(&dlgLoadModulo), static_cast<TOpenDialog*>(&dlgSaveModulo)}) {
        dialog->DefaultExt = QStringLiteral("mom");
        dialog->Filter = filter;
    }
    // The save dialog alone asks before overwriting; importing asks later, module by module, in
    // ImportModuleFileAsking.
    dlgSaveModulo.Options = ofOverwritePrompt;
}

// The panel is returned hidden and without a parent, so the caller has to place it in a window,
// which then owns it. Widgets created inside without a parent get one when they are added to a
// layout or a tab.
QWidget* TfrmPreview::CreateCustomisePanel()
{
    panPersonalizza = new QWidget;
    panPersonalizza->setObjectName(QStringLiteral("panPersonalizza"));
    panPersonalizza->setMinimumWidth(50);
    auto* layout = new QVBoxLayout(panPersonalizza);
    layout->setContentsMargins(0, 0, 0, 0);
    pagPersonalizza = new QTabWidget;
    pagPersonalizza->setObjectName(QStringLiteral("pagPersonalizza"));
    // On a low screen the pages scroll, rather than hold the window taller than the screen.
    auto* scroller = new QScrollArea(panPersonalizza);
    scroller->setObjectName(QStringLiteral("scrPersonalizza"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(pagPersonalizza);
    layout->addWidget(scroller, 1);

    tbsPagina = new QWidget;
    tbsPagina->setObjectName(QStringLiteral("tbsPagina"));
    auto* page = new QFormLayout(tbsPagina);
    // Both radio buttons end up as children of tbsPagina, and Qt lets one at a time be checked
    // among siblings. The pictures count on it: each checks the opposite button and does not
    // uncheck its own.
    optVerticale = new QRadioButton(QStringLiteral("&Verticale"));
    optOrizzontale = new QRadioButton(QStringLiteral("&Orizzontale"));
    optVerticale->setToolTip(QStringLiteral("Seleziona l'orientamento della carta in stampa"));
    // The picture of the orientation chosen; clicking it chooses the other one.
    shpVerticale = new SheetPicture(false, [this] { optOrizzontale->setChecked(true); });
    shpVerticale->setObjectName(QStringLiteral("shpVerticale"));
    shpOrizzontale = new SheetPicture(true, [this] { optVerticale->setChecked(true); });
    shpOrizzontale->setObjectName(QStringLiteral("shpOrizzontale"));
    shpOrizzontale->hide();
    connect(optVerticale, &QRadioButton::toggled, this, [this](bool portrait) {
        shpVerticale->setVisible(portrait);
        shpOrizzontale->setVisible(!portrait);
    });
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(optVerticale);
    orientation->addWidget(optOrizzontale);
    orientation->addWidget(shpVerticale);
    orientation->addWidget(shpOrizzontale);
    orientation->addStretch(1);
    page->addRow(QStringLiteral("Orientamento"), orientation);
    cmbPageSize = new QComboBox;
    cmbPageSize->setObjectName(QStringLiteral("cmbPageSize"));
    cmbPageSize->setToolTip(QStringLiteral("Formato pagina di stampa"));
    for (const PageSize& size : kPageSizes) cmbPageSize->addItem(QString::fromUtf8(size.name));
    // activated comes from the user's choice alone, also when the same entry is chosen again, so a
    // change of index made in code leaves the size fields untouched.
    connect(cmbPageSize, &QComboBox::activated, this, [this](int) { cmbPageSizeClick(); });
    page->addRow(QStringLiteral("Formato pagina:"), cmbPageSize);
    page->addRow(new QLabel(QStringLiteral("(in decimi di mm)")));
    txtPageWidth = Field(page, "txtPageWidth", "Larghezza della Pagina");
    txtPageHeight = Field(page, "txtPageHeight", "Altezza della pagina");
    txtPageLeftMargin = Field(page, "txtPageLeftMargin", "margine sinistro");
    txtPageTopMargin = Field(page, "txtPageTopMargin", "margine superiore");
    txtPageRightMargin = Field(page, "txtPageRightMargin", "margine destro");
    txtPageBottomMargin = Field(page, "txtPageBottomMargin", "margine inferiore");
    shpMargini = new MarginsPicture;
    shpMargini->setObjectName(QStringLiteral("shpMargini"));
    page->addRow(shpMargini);
    txtPageZoomHeight = Field(page, "txtPageZoomHeight", "% zoom altezza (Y)");
    txtPageZoomWidth = Field(page, "txtPageZoomWidth", "% zoom larghezza (X)");
    ckAutoZoom = new QCheckBox(QStringLiteral("auto-zoom"));
    ckAutoZoom->setObjectName(QStringLiteral("ckAutoZoom"));
    page->addRow(ckAutoZoom);
    pagPersonalizza->addTab(tbsPagina, QStringLiteral("&Pagina"));

    pagPersonalizza->addTab(CreateStylesTab(), QStringLiteral("&Stili"));

    tbsParametri = new QWidget;
    tbsParametri->setObjectName(QStringLiteral("tbsParametri"));
    auto* parameters = new QVBoxLayout(tbsParametri);
    parameters->addWidget(new QLabel(QStringLiteral("Valore del parametro:")));
    auto* remove = new QPushButton(actEliminaParametro->text());
    remove->setObjectName(QStringLiteral("cmdEliminaParametro"));
    remove->setToolTip(actEliminaParametro->toolTip());
    connect(remove, &QPushButton::clicked, actEliminaParametro, &QAction::trigger);
    parameters->addWidget(remove);
    memValore = new QPlainTextEdit;
    memValore->setObjectName(QStringLiteral("memValore"));
    connect(memValore, &QPlainTextEdit::textChanged, this, [this] { memValoreChange(); });
    parameters->addWidget(memValore);
    grdPersonalizza = new QTableWidget(0, 2, tbsParametri);
    grdPersonalizza->setObjectName(QStringLiteral("grdPersonalizza"));
    grdPersonalizza->horizontalHeader()->hide();
    grdPersonalizza->verticalHeader()->hide();
    grdPersonalizza->horizontalHeader()->setDefaultSectionSize(170);
    grdPersonalizza->verticalHeader()->setDefaultSectionSize(24);
    grdPersonalizza->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Emptying the grid reports row -1, which must not become a selection.
    connect(grdPersonalizza, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row >= 0) grdPersonalizzaSelectCell(row);
    });
    parameters->addWidget(grdPersonalizza);
    pagPersonalizza->addTab(tbsParametri, QStringLiteral("Para&metri"));

    tbsCerca = new QWidget;
    tbsCerca->setObjectName(QStringLiteral("tbsCerca"));
    auto* search = new QVBoxLayout(tbsCerca);
    search->addWidget(new QLabel(QStringLiteral("Testo da cercare:")));
    txtCerca = new QLineEdit;
    txtCerca->setObjectName(QStringLiteral("txtCerca"));
    search->addWidget(txtCerca);
    for (QAction* action : {actCerca, actCercaIndietro, actCercaAvanti, actCercaPrimo, actCercaUltimo, actAnnullaCerca}) {
        auto* button = new QPushButton(action->text());
        button->setToolTip(action->toolTip());
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        search->addWidget(button);
    }
    search->addStretch(1);
    pagPersonalizza->addTab(tbsCerca, QStringLiteral("Ri&cerca"));

    tlbConfig = new QToolBar(panPersonalizza);
    tlbConfig->setObjectName(QStringLiteral("tlbConfig"));
    tlbConfig->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tlbConfig->setIconSize(QSize(16, 16));
    tlbConfig->installEventFilter(this);
    actEsporta->setIcon(ToolIcon(*tlbConfig, {"document-save-as"}, QStyle::SP_DialogSaveButton));
    actImporta->setIcon(ToolIcon(*tlbConfig, {"document-open"}, QStyle::SP_DialogOpenButton));
    actRileggi->setIcon(ToolIcon(*tlbConfig, {"view-refresh"}, QStyle::SP_BrowserReload));
    actResetModulo->setIcon(ToolIcon(*tlbConfig, {"document-revert", "edit-undo"}, QStyle::SP_DialogResetButton));
    actApplica->setIcon(ToolIcon(*tlbConfig, {"dialog-ok-apply", "emblem-default"}, QStyle::SP_DialogApplyButton));
    tlbConfig->addAction(actEsporta);
    tlbConfig->addAction(actImporta);
    tlbConfig->addSeparator();
    tlbConfig->addAction(actRileggi);
    tlbConfig->addAction(actResetModulo);
    tlbConfig->addAction(actApplica);
    // Placed below the scroller and not inside it, so the buttons stay in view while a tall tab
    // scrolls.
    layout->addWidget(tlbConfig);
    panPersonalizza->hide();
    return panPersonalizza;
}

// Shows what grd holds now. After TakeSheet that can be a sheet taken for the session, and
// applying the tab with it in the fields makes it the module's own.
void TfrmPreview::ShowPageValues()
{
    (grd.PageOrientation != 0 ? optOrizzontale : optVerticale)->setChecked(true);
    txtPageWidth->setText(QString::number(grd.PageWidthDmm));
    txtPageHeight->setText(QString::number(grd.PageHeightDmm));
    txtPageLeftMargin->setText(QString::number(grd.PageLeftMargin));
    txtPageTopMargin->setText(QString::number(grd.PageTopMargin));
    txtPageRightMargin->setText(QString::number(grd.PageRightMargin));
    txtPageBottomMargin->setText(QString::number(grd.PageBottomMargin));
    // The factor is shown as a percentage, 0.85 as 85, and Zoom turns it back.
    txtPageZoomWidth->setText(ShownNumber(QString::number(grd.GetPageZoomWidth() * 100)));
    txtPageZoomHeight->setText(ShownNumber(QString::number(grd.GetPageZoomHeight() * 100)));
    ckAutoZoom->setChecked(grd.GetAutoZoom());
}

// The orientation goes back to portrait on every choice, the first entry included, because that
// line stands before the test. Only the widgets change; grd follows when the tab is applied.
void TfrmPreview::cmbPageSizeClick()
{
    optVerticale->setChecked(true);
    const int index = cmbPageSize->currentIndex();
    if (index < 1 || index >= static_cast<int>(std::size(kPageSizes))) return;
    txtPageWidth->setText(QString::number(kPageSizes[index].width));
    txtPageHeight->setText(QString::number(kPageSizes[index].height));
}

void TfrmPreview::FillParameterGrid()
{
    // Cleared before the rows go, so that a change in memValore in the meantime finds no row to
    // write to.
    SelectedParameterRow = -1;
    grdPersonalizza->setRowCount(0);
    quilbase::clsStrings& list = grd.Parameters();
    for (int i = 0; i < list.Count(); ++i) {
        const clsString* name = list.GetKey(i);
        if (!name || name->IsEmpty()) continue;
        // The row is counted apart from i, as entries without a name are skipped: with the second
        // of three unnamed, the third, i 2, lands in row 1.
        const int row = grdPersonalizza->rowCount();
        grdPersonalizza->insertRow(row);
        grdPersonalizza->setItem(row, 0, new QTableWidgetItem(ToAnsiString(*name)));
        grdPersonalizza->setItem(row, 1, new QTableWidgetItem(ToAnsiString(grd.GetVarStr(*name))));
    }
}

void TfrmPreview::grdPersonalizzaSelectCell(int row)
{
    // Has to be set before the text: setPlainText fires textChanged, and memValoreChange writes
    // into this row. With the former row still stored here, its value would be overwritten by the
    // new row's.
    SelectedParameterRow = row;
    const QTableWidgetItem* value = grdPersonalizza->item(row, 1);
    // memValoreChange may replace the cell during this call, and setItem deletes the item it
    // replaces, so value must not be used afterwards.
    memValore->setPlainText(value ? value->text() : QString());
    memValore->setFocus();
    memValore->selectAll();
}

void TfrmPreview::memValoreChange()
{
    // Without a selected row there is nowhere to write, and the upper bound catches a row that the
    // grid no longer has. WritingValue turns away a call nested in the write below.
    if (WritingValue || SelectedParameterRow < 0 || SelectedParameterRow >= grdPersonalizza->rowCount()) return;
    WritingValue = true;
    grdPersonalizza->setItem(SelectedParameterRow, 1, new QTableWidgetItem(memValore->toPlainText()));
    WritingValue = false;
}

// Takes effect at once, unlike an edited value: the parameter leaves grd, the grid is filled again
// and the module saved. Other edits waiting in the grid are lost with the refill.
void TfrmPreview::actEliminaParametroExecute()
{
    const QTableWidgetItem* item = grdPersonalizza->item(grdPersonalizza->currentRow(), 0);
    if (!item) return;
    const QString name = item->text();
    if (ShowMessageBox("Cancello il parametro '" + name + "'?", true, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    grd.RemoveVar(ToClsString(name));
    FillParameterGrid();
    SaveAndRefresh();
}

void TfrmPreview::ApplyParameters()
{
    // The grid replaces the whole list. Names can be edited in their cells too, and without the
    // clear a renamed parameter would also stay under its old name.
    grd.ClearParameters();
    for (int row = 0; row < grdPersonalizza->rowCount(); ++row) {
        const auto text = [this, row](int column) {
            const QTableWidgetItem* item = grdPersonalizza->item(row, column);
            return item ? ToClsString(item->text()) : clsString();
        };
        grd.SetVarStr(text(0), text(1));
    }
}

// Runs before SaveAndRefresh, which is why the session's sheet is dropped here: while
// sessionPaper_ is set, saving writes ownPaper_ in place of the width and height just taken from
// the fields.
void TfrmPreview::ApplyPage()
{
    // The sheet applied here is the module's own.
    sessionPaper_.reset();
    grd.PageOrientation = optOrizzontale->isChecked() ? 1 : 0;
    // An empty field, 0 or a negative number gives A4, 2100 by 2970; text that is no number keeps
    // the present size.
    grd.PageWidthDmm = Length(txtPageWidth, 2100, true, grd.PageWidthDmm);
    grd.PageHeightDmm = Length(txtPageHeight, 2970, true, grd.PageHeightDmm);
    // An empty margin becomes 20, that is 2 mm, while 0 and negative margins are accepted.
    grd.PageLeftMargin = Length(txtPageLeftMargin, 20, false, grd.PageLeftMargin);
    grd.PageRightMargin = Length(txtPageRightMargin, 20, false, grd.PageRightMargin);
    grd.PageTopMargin = Length(txtPageTopMargin, 20, false, grd.PageTopMargin);
    grd.PageBottomMargin = Length(txtPageBottomMargin, 20, false, grd.PageBottomMargin);
    grd.SetPageZoomWidth(Zoom(txtPageZoomWidth, grd.GetPageZoomWidth()));
    grd.SetPageZoomHeight(Zoom(txtPageZoomHeight, grd.GetPageZoomHeight()));
    grd.SetAutoZoom(ckAutoZoom->isChecked());
}

// Stores the module and shows it again. Say the module's sheet is 2100 by 2970 and the session's
// 2970 by 4200: the first pair is put into grd for the save alone and the second put back for the
// preview. Without a Report nothing is saved, but the preview is still refreshed.
void TfrmPreview::SaveAndRefresh()
{
    if (Report && sessionPaper_) {
        // The page set-up's sheet is the session's, not the module's.
        std::tie(grd.PageWidthDmm, grd.PageHeightDmm) = ownPaper_;
        Report->SaveConfiguration();
        // Must come before the refresh, or the preview would change to the module's sheet while
        // sessionPaper_ still names the other.
        std::tie(grd.PageWidthDmm, grd.PageHeightDmm) = *sessionPaper_;
    } else if (Report) {
        Report->SaveConfiguration();
    }
    actInizioExecute();
    actRileggiExecute();
}

// Both lists are filled on hiding as well as on showing, so parameter edits that were not applied
// do not survive closing the panel.
void TfrmPreview::actPersonalizzaExecute()
{
    FillParameterGrid();
    FillStyleList();
    panPersonalizza->setVisible(!panPersonalizza->isVisible());
    grd.Widget()->update();
}

// Applies the tab in front and no other. On the search tab, or on the styles tab with no style
// chosen, no setting is written, yet the module is still saved and refreshed.
void TfrmPreview::actApplicaExecute()
{
    clsMouseWait wait;
    if (pagPersonalizza->currentWidget() == tbsStili) {
        if (const QListWidgetItem* style = lstStili->currentItem()) ApplyStyle(ToClsString(style->text()));
    } else if (pagPersonalizza->currentWidget() == tbsParametri) {
        ApplyParameters();
    } else if (pagPersonalizza->currentWidget() == tbsPagina) {
        ApplyPage();
    }
    SaveAndRefresh();
}

// Returns true only when the file was written; a cancelled dialog, a missing Report and a failed
// write all give false, the last after a message.
bool TfrmPreview::ExportModuleFile(const clsString& moduleName)
{
    {
        clsMouseWait wait;
        std::error_code ignored;
        std::filesystem::create_directories(UserModuleFolder().c_str(), ignored);
    }
    // The folder is the file system's bytes, the module's name the archive's text.
    dlgSaveModulo.FileName = FromFileName(UserModuleFolder()) + ToAnsiString(clsStampa::ModuleFileName(moduleName));
    if (!dlgSaveModulo.Execute(this) || !Report) return false;
    clsMouseWait wait;
    // Cleared so that the failure message cannot give a cause left over from an earlier call.
    errno = 0;
    bool cut = false;
    if (Report->ExportModules(ToFileName(dlgSaveModulo.FileName), &cut) != 0) return true;
    ShowWriteFailure(QStringLiteral("Non è stato possibile esportare il modulo"), dlgSaveModulo.FileName, errno, cut);
    return false;
}

// Imports the modules of a chosen file one by one and returns the id of the last one that
// succeeded, or 0 when none did. With modules A and B, A stored as 5 and B refused, the result is
// 5.
int TfrmPreview::ImportModuleFileAsking(const clsString& fileName)
{
    dlgLoadModulo.FileName = FromFileName(UserModuleFolder()) + ToAnsiString(fileName);
    if (!dlgLoadModulo.Execute(this) || !Report || !Report->GetArchive()) return 0;
    clsMouseWait wait;
    const clsString path = ToFileName(dlgLoadModulo.FileName);
    const auto names = clsStampa::ModuleNames(path);
    if (names.empty()) {
        ShowWarningBox(QStringLiteral("Il file non contiene moduli di stampa:\n") + dlgLoadModulo.FileName);
        return 0;
    }
    int imported = 0;
    for (const clsString& name : names) {
        // A module of this archive is replaced only when the user says so.
        const bool exists =
            Report->GetArchive()->QueryInt("select idModulo from ZSYSMODULI where Nome=" + name.Quote('\''), 0, false) != 0;
        // New modules go in without a question. A refusal skips this one module and the loop goes
        // on with the next.
        if (exists && ShowMessageBox("Il file contiene il modulo '" + ToAnsiString(name) + "', già presente: lo sostituisco?", true,
                                     MB_YESNO | MB_ICONQUESTION) != IDYES)
            continue;
        if (const int id = Report->ImportModule(path, name); id > 0) imported = id;
    }
    if (imported > 0) ShowInfoBox("Modulo importato");
    return imported;
}

void TfrmPreview::actEsportaExecute()
{
    if (Report) ExportModuleFile(Report->GetName());
}

void TfrmPreview::actImportaExecute()
{
    if (Report) ImportModuleFileAsking(clsStampa::ModuleFileName(Report->GetName()));
}

void TfrmPreview::actResetModuloExecute()
{
    if (!Report) return;
    if (ShowMessageBox("Annullo tutte le eventuali personalizzazioni effettuate su questo modulo?", true,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // SaveAndRefresh must not follow: grd still holds the customised settings and would store them
    // again. The window closes instead, and the report has to be reopened to show the restored
    // module.
    Report->DeleteModule();
    ShowInfoBox("Il modulo è stato ripristinato ed ora verrà chiuso. Puoi poi riaprirlo, per vedere le nuove "
                "impostazioni.");
    close();
}

void TfrmPreview::actCercaExecute()
{
    {
        clsMouseWait wait;
        // Marks the matching cells in grd; the next, previous, first and last actions just move
        // among these marks, so they depend on a search made before.
        grd.CheckCells(ToClsString(txtCerca->text()));
        grd.SelectCheckedFirst();
    }
    ShowPageStatus();
}

void TfrmPreview::actCercaIndietroExecute() { grd.SelectCheckedPrevious(); ShowPageStatus(); }
void TfrmPreview::actCercaAvantiExecute() { grd.SelectCheckedNext(); ShowPageStatus(); }
void TfrmPreview::actCercaPrimoExecute() { grd.SelectCheckedFirst(); ShowPageStatus(); }
void TfrmPreview::actCercaUltimoExecute() { grd.SelectCheckedLast(); ShowPageStatus(); }

void TfrmPreview::actAnnullaCercaExecute()
{
    {
        clsMouseWait wait;
        grd.UnCheckCells();
        grd.Preview();
    }
    ShowPageStatus();
}
