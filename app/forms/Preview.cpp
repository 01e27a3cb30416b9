// TfrmPreview: building the window, binding the report, the first-time set-up of its module,
// navigation and dragging the page.
#include "Preview.h"
#include "WindowLook.h"

#include "Utilitiescomuni.h"
#include "Utilitiesgrafiche.h"
#include "clsMibo.h"
#include "clsFile.h"
#include "clsMouseWait.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using quilbase::clsString;

namespace {

// Where the page's edge stops when the page is dragged, in pixels from the panel's edge.
constexpr int kDragStop = 8;
// The panel's colour behind the page (0x00BBGGRR).
constexpr TColor kPanelColour = 16512234;

// QColor::name() writes the bytes as #rrggbb, the reverse of the constant's order, so the colour
// has to go through ColorToQColor and not straight into the text. 16512234 is 0x00FBF4EA: blue FB,
// green F4, red EA, which a style sheet spells #eaf4fb.
QString PanelStyle()
{
    return QStringLiteral("background-color: %1;").arg(ColorToQColor(kPanelColour).name());
}

} // namespace

TfrmPreview::TfrmPreview(QWidget* owner) : QDialog(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Stampa"));
    // A closed window deletes itself, so it must be created with new, and code that keeps a
    // pointer to it past a close needs a QPointer, as ShowPreview uses.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(VerdanaFace(16));
    resize(1020, 747);
    CentreOnScreen(*this);

    // The actions come first because CreateControls dereferences them to set their icons and hang
    // them on the toolbar buttons.
    CreateActions();
    CreateControls();

    const AnsiString site = ToAnsiString(clsMibo::SiteAddressSetting());
    grd.PrintTitle = site.isEmpty() ? QStringLiteral("Stampa") : QStringLiteral("Stampa ") + site;
    grd.Remark = site;
    TFont remark;
    remark.Name = QStringLiteral("Verdana");
    // Eight pixels high on the screen.
    remark.Size = 6;
    grd.SetRemarkFont(&remark);
    grd.IniSectionDefault = "DefaultStyles";
    grd.InsideMarginLeft = grd.InsideMarginTop = grd.InsideMarginRight = grd.InsideMarginBottom = 4;
    grd.SetBackImageShow(true);
    grd.GridTopDmm = 10;
    grd.Widget()->setCursor(Qt::PointingHandCursor);
    grd.OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) { grdMouseDown(x, y); };
    grd.OnMouseMove = [this](TObject*, TShiftState, int x, int y) { grdMouseMove(x, y); };
    grd.OnClickCell = [this](TObject*, GTableCell* cell) { grdClickCell(cell); };
    grd.OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { grdMouseUp(); };
    // The page number arrives counted from 0, so page 0 is shown as "pag. 1". Both flags are
    // answered with false, so this handler itself never ends a job.
    grd.OnPrintPage = [this](TObject*, int page, bool&, bool& stop, bool& abort) {
        barPanel->setText(QStringLiteral("pag. %1").arg(page + 1));
        stop = false;
        abort = false;
    };

    dlgSavePDF.DefaultExt = "pdf";
    dlgSavePDF.Options = ofOverwritePrompt;
    dlgSave.Title = QStringLiteral("Esporta come immagine...");
    dlgSave.Filter = QStringLiteral("Immagine JPEG (*.jpg)|*.jpg");
    dlgSave.DefaultExt = QStringLiteral("jpg");
    dlgSave.Options = ofOverwritePrompt;
}

// ClosePreviews deletes the window without closing it, so closeEvent does not run on that path and
// the report has to be released here too. Leaving it to the member destructors would skip putting
// the report's own sheet back before the module is saved. After a normal close this call finds
// nothing left to do.
TfrmPreview::~TfrmPreview() { ReleaseReport(); }

QAction* TfrmPreview::Action(const char* name, const char* caption, const char* hint, void (TfrmPreview::*body)())
{
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(QString::fromUtf8(hint));
    action->setStatusTip(QString::fromUtf8(hint));
    // The lambda drops the checked flag that triggered carries, which lets every body be a plain
    // method without arguments.
    connect(action, &QAction::triggered, this, [this, body] { (this->*body)(); });
    return action;
}

void TfrmPreview::CreateActions()
{
    actStampa = Action("actStampa", "stampa", "stampa tutto", &TfrmPreview::actStampaExecute);
    actStampaPagina =
        Action("actStampaPagina", "st.pagina", "stampa la pagina corrente", &TfrmPreview::actStampaPaginaExecute);
    actPDF = Action("actPDF", "crea pdf", "esporta la stampa su file PDF", &TfrmPreview::actPDFExecute);
    actImposta = Action("actImposta", "imposta", "imposta la stampante", &TfrmPreview::actImpostaExecute);
    actFascicola = Action("actFascicola", "fascicola", "fascicola la stampa per la postalizzazione",
                          &TfrmPreview::actFascicolaExecute);
    actExportImage =
        Action("actExportImage", "immagine", "Esporta come immagine", &TfrmPreview::actExportImageExecute);
    actCopia = Action("actCopia", "copia", "copia le righe della stampa negli appunti", &TfrmPreview::actCopiaExecute);
    actInizio = Action("actInizio", "inizio", "pagina iniziale", &TfrmPreview::actInizioExecute);
    actIndietro = Action("actIndietro", "indietro", "pagina precedente", &TfrmPreview::actIndietroExecute);
    actAvanti = Action("actAvanti", "avanti", "pagina seguente", &TfrmPreview::actAvantiExecute);
    actFine = Action("actFine", "fine", "pagina finale", &TfrmPreview::actFineExecute);
    actRileggi = Action("actRileggi", "rileggi", "ricrea la stampa", &TfrmPreview::actRileggiExecute);
    actEsci = Action("actEsci", "esci", "chiude questa maschera", &TfrmPreview::actEsciExecute);
    // CreateControls puts actPersonalizza on the toolbar, so the customising actions must exist by
    // the time this method returns.
    CreateCustomiseActions();
}

void TfrmPreview::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tlbPrint = new QToolBar(this);
    tlbPrint->setObjectName(QStringLiteral("tlbPrint"));
    tlbPrint->setIconSize(QSize(32, 32));
    // The captions fit the buttons' width in the smaller face.
    QFont captions = font();
    captions.setPixelSize(12);
    tlbPrint->setFont(captions);
    // Double clicks on the bar arrive in eventFilter, which compares the watched object with
    // tlbPrint.
    tlbPrint->installEventFilter(this);
    const auto button = [this](QAction* action, QStyle::StandardPixmap icon) {
        auto* tool = new QToolButton(tlbPrint);
        // On the action: the button takes its icon again from it at every change of the action.
        action->setIcon(style()->standardIcon(icon));
        tool->setDefaultAction(action);
        tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tool->setAutoRaise(true);
        tool->setFixedSize(71, 84);
        tool->setIconSize(QSize(32, 32));
        tool->setCursor(Qt::PointingHandCursor);
        tlbPrint->addWidget(tool);
    };
    button(actStampa, QStyle::SP_FileDialogContentsView);
    button(actStampaPagina, QStyle::SP_FileIcon);
    button(actPDF, QStyle::SP_DialogSaveButton);
    button(actImposta, QStyle::SP_FileDialogListView);
    tlbPrint->addSeparator();
    button(actFascicola, QStyle::SP_DirIcon);
    button(actExportImage, QStyle::SP_DirOpenIcon);
    button(actCopia, QStyle::SP_FileDialogDetailedView);
    tlbPrint->addSeparator();
    button(actInizio, QStyle::SP_MediaSkipBackward);
    button(actIndietro, QStyle::SP_ArrowLeft);
    button(actAvanti, QStyle::SP_ArrowRight);
    button(actFine, QStyle::SP_MediaSkipForward);
    tlbPrint->addSeparator();
    barStato = new QProgressBar(tlbPrint);
    barStato->setObjectName(QStringLiteral("barStato"));
    barStato->setOrientation(Qt::Vertical);
    barStato->setRange(0, 100);
    barStato->setValue(0);
    barStato->setTextVisible(false);
    barStato->setFixedSize(16, 76);
    tlbPrint->addWidget(barStato);
    button(actPersonalizza, QStyle::SP_FileDialogInfoView);
    button(actEsci, QStyle::SP_DialogCloseButton);
    layout->addWidget(tlbPrint);

    pagViste = new QTabWidget(this);
    pagViste->setObjectName(QStringLiteral("pagViste"));
    QFont tabs = font();
    tabs.setPixelSize(13);
    pagViste->setFont(tabs);
    tbsAnteprima = new QWidget;
    tbsAnteprima->setObjectName(QStringLiteral("tbsAnteprima"));
    auto* preview = new QVBoxLayout(tbsAnteprima);
    preview->setContentsMargins(0, 0, 0, 0);
    panGrid = new QWidget(tbsAnteprima);
    panGrid->setObjectName(QStringLiteral("panGrid"));
    panGrid->setAttribute(Qt::WA_StyledBackground);
    panGrid->setStyleSheet(PanelStyle());
    preview->addWidget(panGrid);
    // The page is deliberately outside any layout: a layout would set its position again, while
    // dragging and the wheel move it freely within panGrid.
    grd.Widget()->setParent(panGrid);
    grd.Widget()->move(kDragStop, kDragStop);
    pagViste->addTab(tbsAnteprima, QStringLiteral("anteprima"));

    tbsGriglia = new QWidget;
    tbsGriglia->setObjectName(QStringLiteral("tbsGriglia"));
    auto* plain = new QVBoxLayout(tbsGriglia);
    plain->setContentsMargins(0, 0, 0, 0);
    plain->addWidget(grdGriglia.Widget());
    pagViste->addTab(tbsGriglia, QStringLiteral("griglia"));
    // The plain grid is filled when its tab is chosen, so showing the window does not wait for it,
    // and choosing the tab again fills it afresh.
    connect(pagViste, &QTabWidget::currentChanged, this, [this](int) {
        if (pagViste->currentWidget() == tbsGriglia) grd.ShowGrid(&grdGriglia);
    });
    auto* splitPagina = new QSplitter(this);
    splitPagina->setObjectName(QStringLiteral("splitPagina"));
    splitPagina->addWidget(pagViste);
    splitPagina->addWidget(CreateCustomisePanel());
    // Extra width goes to the pages when the window grows; the customising panel has no stretch of
    // its own.
    splitPagina->setStretchFactor(0, 1);
    layout->addWidget(splitPagina, 1);

    bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("bar"));
    bar->setSizeGripEnabled(false);
    barPanel = new QLabel(QStringLiteral("pagina..."), bar);
    barPanel->setFixedWidth(300);
    bar->addWidget(barPanel);
    layout->addWidget(bar);
}

// ---- the report ----

void TfrmPreview::SetReport(clsStampa* report, int recordId, bool loadAllStyles)
{
    // The old report goes first because it saves its module from grd, and attaching the new one
    // changes what grd holds. The window then owns the new report before Attach runs, so a failure
    // there does not lose it. Nothing is filled here: showEvent does that at the first showing,
    // and later it takes actRileggiExecute.
    ReleaseReport();
    Report.reset(report);
    RecordId = recordId;
    if (Report) Report->Attach(&grd, loadAllStyles, clsStampa::ProductFooter(), 0);
}

void TfrmPreview::ReleaseReport()
{
    // The report saves its module as it goes: with the report's own sheet.
    if (sessionPaper_) std::tie(grd.PageWidthDmm, grd.PageHeightDmm) = ownPaper_;
    // Forgetting the session's sheet here also keeps it from being applied to the next report. For
    // example, with an own page of 2100 by 2970 and a session sheet of 1480 by 2100, the grid is
    // back at 2100 by 2970 when the report is destroyed on the next line.
    sessionPaper_.reset();
    Report.reset();
}

void TfrmPreview::FillReport()
{
    // The order matters: the size the grid has after the fill is noted as the report's own, and
    // only then does the session's sheet cover it. Swapped, ownPaper_ would hold the session's
    // sheet and ReleaseReport would let the module save it.
    if (Report) Report->FillGrid(RecordId);
    ownPaper_ = {grd.PageWidthDmm, grd.PageHeightDmm};
    if (sessionPaper_) std::tie(grd.PageWidthDmm, grd.PageHeightDmm) = *sessionPaper_;
}

// ---- the module's first showing ----

clsString TfrmPreview::InstalledModuleFolder() { return ProgramFolder() + "Moduli/"; }

// The closing slash is needed here as in the installed folder, since ImportModuleFile appends the
// bare file name directly.
clsString TfrmPreview::UserModuleFolder() { return GetEnvironmentVariable("APPDATA") + "/QUIL/Mibo/Moduli/"; }

int TfrmPreview::ImportModuleFile(const clsString& fileName)
{
    clsMouseWait wait;
    if (!Report) return 0;
    // Only a plain name is looked for, and only in the module folders: a file of that name in
    // whatever folder the program was started from is never read.
    const clsString name = fileName.FileName();
    // The first folder that has the file decides. With the file in both, the installed one is
    // imported, and the user's copy is not tried even when that import returns 0.
    for (const clsString& folder : {InstalledModuleFolder(), UserModuleFolder()}) {
        const clsString path = folder + name;
        if (quilbase::clsFile::Exists(path)) return Report->ImportModules(path);
    }
    return 0;
}

void TfrmPreview::ApplyDefaultPage()
{
    clsMouseWait wait;
    grd.SetDefaultStyles();
    // Sizes are in tenths of a millimetre: 2100 by 2970 is an upright A4 sheet, and the margins of
    // 20 are 2 mm on each side.
    grd.PageWidthDmm = 2100;
    grd.PageHeightDmm = 2970;
    grd.PageLeftMargin = grd.PageTopMargin = grd.PageRightMargin = grd.PageBottomMargin = 20;
    grd.SetPageZoomWidth(1.0);
    grd.SetPageZoomHeight(1.0);
    grd.SetAutoZoom(true);
}

void TfrmPreview::FirstTimeSetup()
{
    // A missing parameter reads as 0 through the default, so it counts as a first showing. Any
    // other value leaves the module as the user has it.
    if (grd.GetVarInt("versione", 0) != 0) return;
    if (Report && ImportModuleFile(clsStampa::ModuleFileName(Report->GetName())) != 0) {
        // The imported module is shown now, and is the one saved when the window goes.
        Report->Attach(&grd, false, clsStampa::ProductFooter(), 0);
    } else {
        ApplyDefaultPage();
    }
    // This is set after both branches, because the second Attach binds the grid to the imported
    // module and a mark made earlier would belong to the state before it.
    grd.SetVarStr("versione", "1");
}

// ---- showing, navigation ----

void TfrmPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again when the window is hidden and shown or restored, and the set-up
    // and the first fill must run just once. The order below counts: the module is settled first,
    // then its page values go to the side panel, then the report is filled. SetReport therefore
    // has to come before show, as in ShowPreview.
    if (shown_) return;
    shown_ = true;
    FirstTimeSetup();
    ShowPageValues();
    actRileggiExecute();
}

void TfrmPreview::closeEvent(QCloseEvent* event)
{
    // The module is saved into the report's archive now, while that archive is still open.
    ReleaseReport();
    QDialog::closeEvent(event);
}

void TfrmPreview::actRileggiExecute()
{
    clsMouseWait wait;
    // The action is off while the report is filled, so it cannot be triggered again in the middle
    // of a fill.
    actRileggi->setEnabled(false);
    FillReport();
    grd.Preview();
    actRileggi->setEnabled(true);
    // The status comes last because it reads the page and the total from the grid after the new
    // preview is made.
    ShowPageStatus();
}

QString TfrmPreview::PageStatus() const
{
    // The grid counts pages from 0: GetPage() of 2 with five pages gives "pag. 3 di 5".
    return QStringLiteral("pag. %1 di %2").arg(grd.GetPage() + 1).arg(grd.TotalPages());
}

void TfrmPreview::ShowPageStatus() { barPanel->setText(PageStatus()); }

void TfrmPreview::actInizioExecute()
{
    clsMouseWait wait;
    grd.ShowFirstPage();
    ShowPageStatus();
}

void TfrmPreview::actIndietroExecute()
{
    clsMouseWait wait;
    grd.ShowPreviousPage();
    ShowPageStatus();
}

void TfrmPreview::actAvantiExecute()
{
    clsMouseWait wait;
    grd.ShowNextPage();
    ShowPageStatus();
}

void TfrmPreview::actFineExecute()
{
    clsMouseWait wait;
    grd.ShowLastPage();
    ShowPageStatus();
}

// Closing runs closeEvent, which releases the report, and then the window deletes itself.
void TfrmPreview::actEsciExecute() { close(); }

// ---- dragging ----

void TfrmPreview::grdMouseDown(int x, int y)
{
    // The grabbed point is kept in the grid's own coordinates; 0 on an axis means no drag along
    // it.
    DragX = x;
    DragY = y;
}

void TfrmPreview::grdMouseMove(int x, int y)
{
    if (DragY != 0) {
        // The mouse position is relative to the grid, which moves with the drag, so the difference
        // from the grabbed point is what is still to be moved, and DragY stays unchanged until the
        // button is released. With Top at -100, a grab at 90 and the mouse at 40, the new top is
        // -150.
        const int top = grd.Top() + y - DragY;
        // The page can be dragged until 8 pixels of it remain in view at the panel's top. A height
        // of 1200 gives a range from -1192 to 8. The inner min keeps the lower bound from
        // exceeding the upper one, which std::clamp requires.
        grd.SetTop(std::clamp(top, std::min(kDragStop - grd.Height(), kDragStop), kDragStop));
    }
    if (DragX != 0) {
        const int left = grd.Left() + x - DragX;
        grd.SetLeft(std::clamp(left, std::min(kDragStop - grd.Width(), kDragStop), kDragStop));
    }
}

void TfrmPreview::grdMouseUp()
{
    DragX = 0;
    DragY = 0;
}

void TfrmPreview::MouseWheel(bool down)
{
    // The gap at the left is reused above and below the page. With a panel 600 high, Left at 8 and
    // a page 1200 high, Top becomes -608 and the bottom edge lies at 592, 8 pixels above the
    // panel's end.
    if (down) grd.SetTop(panGrid->height() - grd.Left() - grd.Height());
    else grd.SetTop(grd.Left());
}

bool TfrmPreview::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == tlbPrint || watched == tlbConfig) && event->type() == QEvent::MouseButtonDblClick)
        tlbPrintDblClick();
    // The event is passed on even after a snapshot, so the toolbars keep their normal behaviour.
    return QDialog::eventFilter(watched, event);
}

void TfrmPreview::tlbPrintDblClick() { SnapShot(this); }

void TfrmPreview::wheelEvent(QWheelEvent* event)
{
    // A purely sideways scroll has no vertical part and goes to the base class. Otherwise only the
    // sign counts: -120 goes straight to the bottom edge, whatever the distance turned.
    if (event->angleDelta().y() == 0) return QDialog::wheelEvent(event);
    MouseWheel(event->angleDelta().y() < 0);
    event->accept();
}

// ---- opening ----

TfrmPreview* ShowPreview(clsStampa* report, int recordId, bool loadAllStyles, bool modal, QWidget* owner)
{
    // The main window's print command passes null when the active page has no report, and this is
    // where that case ends.
    if (!report) return nullptr;
    QPointer<TfrmPreview> window;
    try {
        window = new TfrmPreview(owner);
        window->SetReport(report, recordId, loadAllStyles);
        // The window owns the report from here on. Clearing the pointer keeps the handler below
        // from deleting it a second time if something throws after the window is already gone.
        report = nullptr;
        if (modal) window->exec();
        else window->show();
    } catch (...) {
        // The window that got the report owns it; otherwise it goes here.
        if (!window) delete report;
    }
    // After a modal run this is null, since the dialog deletes itself when exec returns and the
    // QPointer follows. It is also null when the constructor threw; exceptions are not passed on
    // to the caller.
    return window.data();
}
