// TfrmPreview: the window every report is shown in, page by page. It owns the report handed to
// it, binds it to its print grid `grd`, lets it fill the grid and shows the pages: navigation,
// dragging the page, a plain-grid view, printing, PDF, JPEG pages and the clipboard. A closed
// preview is deleted, and its report goes at once, saving its module into the archive it was
// made for; so the window that opens archives closes its previews before it opens another.
#pragma once

#include "Dialogs.h"
#include "Grids.h"
#include "PrintDialogs.h"
#include "Quilgrid.h"
#include "WPPDFPrinter.h"
#include "clsStampa.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

class GTableCell;
class TQuilStyle;
class QAction;
class QButtonGroup;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class QLabel;
class QProgressBar;
class QStatusBar;
class QTabWidget;
class QToolBar;

class TfrmPreview : public QDialog {
public:
    using clsString = quilbase::clsString;

    explicit TfrmPreview(QWidget* owner = nullptr);
    ~TfrmPreview() override;

    // Takes the report over (the one held before goes, saving its module) and attaches it to
    // the grid with the product's footer.
    void SetReport(clsStampa* report, int recordId, bool loadAllStyles);
    clsStampa* GetReport() const { return Report.get(); }
    int GetRecordId() const { return RecordId; }

    // ---- module set-up ----
    // A module whose parameter "versione" is 0 (or missing) gets the module file named after
    // it, or the default page when there is none; either way it is "versione" 1 afterwards.
    void FirstTimeSetup();
    void ApplyDefaultPage();
    // The silent form looks in the installed module folder, then in the user's, never in the
    // working folder. The id of the module imported; 0 when nothing was.
    int ImportModuleFile(const clsString& fileName);
    // The program folder's "Moduli/" and the user's data folder's.
    static clsString InstalledModuleFolder();
    static clsString UserModuleFolder();

    // ---- customising the module (side panel) ----
    void ShowPageValues();
    void cmbPageSizeClick();
    void FillParameterGrid();
    // The row's value goes into the memo, whose edits go back into that row.
    void grdPersonalizzaSelectCell(int row);
    void memValoreChange();
    void actEliminaParametroExecute();
    // The grid's rows become the module's parameters, replacing every one it had.
    void ApplyParameters();
    // Fields that hold no whole number (or a size of 0 or less) take 2100, 2970 and 20 for the
    // margins; a zoom is clamped to 0.01–2.
    void ApplyPage();
    void SaveAndRefresh();
    // Proposes the module's file in the user's module folder; true when the report wrote it, and
    // a write that fails is said with the file's name.
    bool ExportModuleFile(const clsString& moduleName);
    // Lists the modules of the chosen file and asks before replacing one this archive has.
    int ImportModuleFileAsking(const clsString& fileName);
    void actPersonalizzaExecute();
    void actApplicaExecute();
    void actEsportaExecute();
    void actImportaExecute();
    void actResetModuloExecute();
    void actCercaExecute();
    void actCercaIndietroExecute();
    void actCercaAvantiExecute();
    void actCercaPrimoExecute();
    void actCercaUltimoExecute();
    void actAnnullaCercaExecute();

    // ---- style editor (styles tab) ----
    static constexpr int kFrameLines = 12;
    void FillStyleList();
    void ShowStyle(const clsString& name);
    // The style's own font and brush colour go to the sample; without them "Carattere pred.".
    void ShowStyleFont(const TQuilStyle& style);
    void ShowSample();
    void cmdFontClick();
    void cmdColorClick();
    // A cell clicked on the page selects its style in the list.
    void grdClickCell(GTableCell* cell);
    void ShowStyleFrame(int frame, int extraFrame, bool linesOnly);
    void ToggleFrameLine(int index);
    // -1 steps to the preset after the one shown, wrapping.
    void ApplyFramePreset(int index);
    void ApplyStyle(const clsString& name);
    void cmdAggiungiStileClick();
    void actEliminaStileExecute();

    QWidget* tbsStili = nullptr;
    QListWidget* lstStili = nullptr;
    QButtonGroup* ckAllineamento = nullptr;
    QPushButton* cmdSuggerisci = nullptr;
    QLineEdit *txtDoubleBorderSize = nullptr, *txtPenWidth = nullptr, *txtShadowWidth = nullptr,
              *txtFixedWidth = nullptr;
    QCheckBox *ckFrameDefault = nullptr, *ckFontDefault = nullptr, *ckVerticalLine = nullptr;
    // "Effetto 3D", "Codice a Barre", no wrap, "Svuota cella se nulla", "Spaziatura fissa".
    std::array<QCheckBox*, 5> OptionBoxes{};
    // The drawn cell with the twelve lines over it, and the legend of the three looks.
    QWidget* FramePanel = nullptr;
    std::array<QWidget*, kFrameLines> FrameLines{};
    std::array<QWidget*, 3> LegendBars{};
    std::array<QLabel*, 3> LegendCaptions{};
    // Each line's look as a brush style: solid shown, cross hatch hidden, forward diagonal default.
    std::array<int, kFrameLines> FrameLineLook{};
    int FramePresetIndex = -1;
    QLabel* lblTesto = nullptr;
    // What the font and colour dialogs last gave, written into a style with its own font.
    TFont SampleFont;
    TColor SampleColour = clWhite;

    QWidget *panPersonalizza = nullptr, *tbsPagina = nullptr, *tbsParametri = nullptr, *tbsCerca = nullptr;
    QTabWidget* pagPersonalizza = nullptr;
    QToolBar* tlbConfig = nullptr;
    QRadioButton *optVerticale = nullptr, *optOrizzontale = nullptr;
    // The sheet of the orientation chosen, and a page with its margins.
    QWidget *shpVerticale = nullptr, *shpOrizzontale = nullptr, *shpMargini = nullptr;
    QComboBox* cmbPageSize = nullptr;
    QLineEdit *txtPageWidth = nullptr, *txtPageHeight = nullptr, *txtPageLeftMargin = nullptr,
              *txtPageTopMargin = nullptr, *txtPageRightMargin = nullptr, *txtPageBottomMargin = nullptr,
              *txtPageZoomHeight = nullptr, *txtPageZoomWidth = nullptr, *txtCerca = nullptr;
    QCheckBox* ckAutoZoom = nullptr;
    QTableWidget* grdPersonalizza = nullptr;
    QPlainTextEdit* memValore = nullptr;
    QAction* actEliminaParametro = nullptr;
    int SelectedParameterRow = -1;
    bool WritingValue = false;
    QAction *actPersonalizza = nullptr, *actEsporta = nullptr, *actImporta = nullptr, *actResetModulo = nullptr,
            *actApplica = nullptr, *actCerca = nullptr, *actCercaIndietro = nullptr, *actCercaAvanti = nullptr,
            *actCercaPrimo = nullptr, *actCercaUltimo = nullptr, *actAnnullaCerca = nullptr;
    TOpenDialog dlgLoadModulo;
    TSaveDialog dlgSaveModulo;

    // ---- pages ----
    void FillReport();
    void ShowPageStatus();
    QString PageStatus() const;

    // ---- actions ----
    void actRileggiExecute();
    void actInizioExecute();
    void actIndietroExecute();
    void actAvantiExecute();
    void actFineExecute();
    void actEsciExecute();
    void actStampaExecute();
    void actStampaPaginaExecute();
    void actImpostaExecute();
    void actPDFExecute();
    void actExportImageExecute();
    void actCopiaExecute();
    void actFascicolaExecute();
    // A job is named after the report and its condominium.
    AnsiString JobTitle() const;
    // The printer dialogs start from the report's page as it lies. An orientation chosen there
    // becomes the report's, shown and saved, so the preview and the job agree; a sheet chosen
    // in the page set-up (paper) becomes the report's page for the session, the module keeping
    // its own. A sheet chosen for printing only takes the page scaled onto it.
    void OfferSheet(int& widthDmm, int& heightDmm) const;
    void TakeSheet(int widthDmm, int heightDmm, bool paper);
    // "Stampa non riuscita correttamente!" with the printer and the reason.
    void ShowPrintFailure();

    // ---- dragging the page (grid coordinates) ----
    void grdMouseDown(int x, int y);
    void grdMouseMove(int x, int y);
    void grdMouseUp();
    // Down shows the page's bottom edge, up its top edge.
    void MouseWheel(bool down);

    QToolBar* tlbPrint = nullptr;
    QTabWidget* pagViste = nullptr;
    QWidget* tbsAnteprima = nullptr;
    QWidget* tbsGriglia = nullptr;
    QWidget* panGrid = nullptr;
    QStatusBar* bar = nullptr;
    QLabel* barPanel = nullptr;
    QProgressBar* barStato = nullptr;

    QAction *actStampa = nullptr, *actStampaPagina = nullptr, *actPDF = nullptr, *actImposta = nullptr,
            *actFascicola = nullptr, *actExportImage = nullptr, *actCopia = nullptr, *actInizio = nullptr,
            *actIndietro = nullptr, *actAvanti = nullptr, *actFine = nullptr, *actRileggi = nullptr,
            *actEsci = nullptr;

    TPrintDialog prnt;
    TPrinterSetupDialog prntSetup;
    TSaveDialog dlgSavePDF;
    TSaveDialog dlgSave;
    TWPPDFPrinter pdf;

    // The grid outlives the report, which saves its module from it when it goes.
    TQuilGrid grd{nullptr};
    TStringGrid grdGriglia{nullptr};
    TQuilPrinter* const CurrentPrinter = &grd;

    int DragX = 0;
    int DragY = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A picture of the whole window, opened by the desktop.
    void tlbPrintDblClick();
    void CreateActions();
    void CreateControls();
    void CreateCustomiseActions();
    QWidget* CreateCustomisePanel();
    QWidget* CreateStylesTab();
    QAction* Action(const char* name, const char* caption, const char* hint, void (TfrmPreview::*body)());
    // The report goes now, saving its module; the window itself goes later.
    void ReleaseReport();

    std::unique_ptr<clsStampa> Report;
    // The page set-up's sheet (width, height as the grid holds them) for the session, and the
    // report's own, which the module keeps.
    std::optional<std::pair<int, int>> sessionPaper_;
    std::pair<int, int> ownPaper_;
    int RecordId = 0;
    bool shown_ = false;
};

// A new preview of the report for the record, owned by the owner window (which closes it when
// it goes) and shown, modally when asked. Null, and nothing opened, without a report; a failure
// while binding leaves the window obtained so far.
TfrmPreview* ShowPreview(clsStampa* report, int recordId, bool loadAllStyles, bool modal, QWidget* owner = nullptr);
