// TfrmMainMibo: the program's main window. Eight pages, one per family of a condominium's tables,
// each a master grid beside a page control of detail tabs whose controls are bound to the current
// row; every dataset runs on the archive component `archivio` and the details follow the current
// condominium through their master links. The window opens the last (or the default) archive when
// it is first shown, behind the splash window, and saves it when it closes.
//
// The window is a QMainWindow and the owner of its components: datasets, data sources, bound
// controls and grids go with it (newest first), before Qt deletes the panels they sit on.
#pragma once

#include "Classes.h"
#include "Dialogs.h"
#include "clsVCLApplication.h"

#include <QKeySequence>
#include <QMainWindow>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QGridLayout;
class QLabel;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TOrtanisArchive;
class TOrtanisDataSet;
class TOrtanisDataSource;
class TOrtanisEdit;
class TOrtanisGrid;
class TOrtanisTreeView;
class TQuilLabel;
class TStringGrid;
class TfrmDocument;
class clsFunzioni;
class clsWindowDialogs;

class TfrmMainMibo : public QMainWindow, public TComponent {
public:
    // The window works on program's archive services and hands its archive to the calculation.
    TfrmMainMibo(clsVCLApplication& program, clsFunzioni& calculation);
    ~TfrmMainMibo() override;
    MIBO_CLASS_NAME(TfrmMainMibo, TComponent)

    // ---- archives and datasets ----
    TOrtanisArchive* archivio = nullptr;
    TOrtanisArchive* merge = nullptr;
    TOrtanisDataSet *tblCondomini = nullptr, *tblParametri = nullptr, *tblCoefficienti = nullptr,
                    *tblValori = nullptr, *tblPersone = nullptr, *tblPersoneView = nullptr, *tblUnita = nullptr,
                    *tblParametriUnita = nullptr, *tblCategorieView = nullptr, *tblRagguaglioUnita = nullptr,
                    *tblPorzioni = nullptr, *tblRagguaglioPorz = nullptr, *tblGruppi = nullptr,
                    *tblUnitaGruppo = nullptr, *tblTabelle = nullptr, *tblMillesimi = nullptr,
                    *tblGruppiView = nullptr, *tblDocumenti = nullptr;
    TOrtanisDataSource *datCondomini = nullptr, *datParametri = nullptr, *datCoefficienti = nullptr,
                       *datValori = nullptr, *datPersone = nullptr, *datPersoneView = nullptr, *datUnita = nullptr,
                       *datParametriUnita = nullptr, *datCategorieView = nullptr, *datRagguaglioUnita = nullptr,
                       *datPorzioni = nullptr, *datRagguaglioPorz = nullptr, *datGruppi = nullptr,
                       *datUnitaGruppo = nullptr, *datTabelle = nullptr, *datMillesimi = nullptr,
                       *datGruppiView = nullptr, *datDocumenti = nullptr;
    // The dataset of the active page; the actions work on it.
    TOrtanisDataSet* CurrentDataSet = nullptr;

    // ---- pages, grids and the other named controls ----
    QTabWidget* pag = nullptr;
    QWidget *tbsCondomini = nullptr, *tbsCoefficienti = nullptr, *tbsPersone = nullptr, *tbsUnita = nullptr,
            *tbsPorzioni = nullptr, *tbsGruppi = nullptr, *tbsTabelle = nullptr, *tbsDocumenti = nullptr;
    QTabWidget *pagDatiCondomini = nullptr, *pagDatiCoefficienti = nullptr, *pagDatiPersone = nullptr,
               *pagDatiUnita = nullptr, *pagDatiPorzioni = nullptr, *pagDatiTabelle = nullptr,
               *pagDatiDocumenti = nullptr;
    QSplitter *splitCondomini = nullptr, *splitCoefficienti = nullptr, *splitPersone = nullptr, *splitUnita = nullptr,
              *splitPorzioni = nullptr, *splitTabelle = nullptr, *splitDocumenti = nullptr;
    TOrtanisGrid *grdCondomini2 = nullptr, *grdParametri = nullptr, *grdCoefficienti = nullptr, *grdValori = nullptr,
                 *grdPersone2 = nullptr, *grdUnita = nullptr, *grdRagguaglioUnita = nullptr,
                 *grdParametriUnita = nullptr, *grdInterniPorzioni = nullptr, *grdPorzioni = nullptr,
                 *grdRagguaglioPorz = nullptr, *grdGruppi = nullptr, *grdUnitaGruppo = nullptr,
                 *grdUnitaPerGruppi = nullptr, *grdTabelle = nullptr, *grdMillesimi = nullptr,
                 *grdDocumenti = nullptr;
    TOrtanisTreeView* trvGruppi = nullptr;
    TStringGrid* grdMacro = nullptr;
    QToolButton *cmdAggiungiAlGruppo = nullptr, *cmdRimuoviDalGruppo = nullptr, *cmdFormule = nullptr,
                *cmdApriDocumento = nullptr;
    QLabel* lblK = nullptr;
    QToolBar* tlb = nullptr;
    QProgressBar* barStato = nullptr;

    TSaveDialog dlgSave;
    TOpenDialog dlgOpen;
    TSaveDialog dlgSaveTxt;
    TOpenDialog dlgLoadTxt;
    TSaveDialog dlgSavePDF;

    // ---- actions ----
    QAction *actNuovo = nullptr, *actCarica = nullptr, *actUnisci = nullptr, *actSalva = nullptr,
            *actCartellaArchivio = nullptr, *actDuplicaCondominio = nullptr, *actEsci = nullptr, *actOk = nullptr,
            *actFirst = nullptr, *actLast = nullptr, *actNext = nullptr, *actPrevious = nullptr,
            *actDelete = nullptr, *actRefresh = nullptr, *actDuplica = nullptr, *actIncolla = nullptr,
            *actCancellaRiga = nullptr, *actCopia = nullptr, *actEsportaSuFile = nullptr,
            *actImportaDaFile = nullptr, *actNewDataRow = nullptr, *actRicalcola = nullptr,
            *actRicalcoloRapido = nullptr, *actCreaCoefficienti = nullptr, *actCopiaCoefficienti = nullptr,
            *actImpostaArrotondamenti = nullptr, *actStampa = nullptr, *actMostra = nullptr,
            *actManuale = nullptr, *actVorzel = nullptr, *actParser = nullptr, *actAssistenzaRemota = nullptr,
            *actAggiorna = nullptr, *actAbout = nullptr;

    // ---- events and operations ----
    // Fills the formula help grid.
    void FormCreate();
    // Rebinds CurrentDataSet to the active page and shows its current row again.
    void pagChange();
    // Makes the page active and rebinds as a click on its tab does.
    void SelectPage(QWidget* page);
    void UpdateCaption();
    // One step of the toolbar's progress bar, wrapping to 1 after its maximum.
    void StepProgress();
    // The dataset a page is bound to, from its Tag; null for anything else.
    static TOrtanisDataSet* PageDataSet(const QWidget* page);

    void FormShow();
    void FormActivate();
    void FormDeactivate();
    // False when the archive stays open, and with it the window.
    bool FormClose();
    void LoadDialogSettings();
    void SaveDialogSettings();
    // Writes "Archive=" with the open archive's name; a failure is said in a box. Whether it wrote.
    bool StoreArchiveSetting();
    // Hands the archive to the program object, opens it (the default one when it is missing)
    // and brings its schema up to date.
    void OpenArchiveAtStart();

    // ---- record actions ----
    void actNextExecute();
    void actPreviousExecute();
    void actFirstExecute();
    void actLastExecute();
    void actRefreshExecute();
    void actDeleteExecute();
    void actCancellaRigaExecute();
    void actNewDataRowExecute();
    void actDuplicaExecute();
    void actDuplicaCondominioExecute();
    void actCreaCoefficientiExecute();
    void actCopiaCoefficientiExecute();
    void tblUnitaNewRecord();
    void tblPorzioniNewRecord();
    // The coefficient rows that a new unit or room got go with it when it is dropped untouched;
    // false, and they stay with it, when the user changed one of them.
    bool DropMadeCoefficients(const char* keyField, int id);
    // Every dataset drops the rows appended since the archive was read that hold nothing the user gave.
    void DropBlankRows();
    void cmdAggiungiAlGruppoClick();
    void cmdRimuoviDalGruppoClick();
    void txtPorzKChange();
    // Writes the chosen formula into the current table.
    void cmdFormuleClick();
    void lblGruppiDblClick();

    // ---- documents ----
    // Opens the current document in the document window, shown modally.
    void cmdApriDocumentoClick();
    // "Creato" of a new document; "Modificato" when its text is saved.
    void tblDocumentiNewRecord();
    void tblDocumentiAfterSaveField(const quilbase::clsString& fieldName);
    // The document window, made on first use and kept for the whole run.
    TfrmDocument* frmDocument = nullptr;

    // ---- archive files, text and clipboard ----
    void actSalvaExecute();
    void actNuovoExecute();
    void actCaricaExecute();
    void actCartellaArchivioExecute();
    void actUnisciExecute();
    void actEsportaSuFileExecute();
    void actImportaDaFileExecute();
    void actCopiaExecute();
    void actIncollaExecute();
    void actMostraExecute();

    // File names are file-system bytes in the archive and the settings, Unicode in the dialogs.
    static QString DecodePath(const quilbase::clsString& path);
    static quilbase::clsString EncodePath(const QString& path);

    // ---- printing ----
    // The report of the active page in a new preview window.
    void actStampaExecute();
    // Closes the open previews, each saving its module into the archive open now.
    void ClosePreviews();

    // ---- recalculation ----
    // Full recalculation; with actRicalcoloRapido as sender, the quick one (tables only).
    void actRicalcolaExecute(QAction* sender);
    void actRicalcoloRapidoExecute();
    // Commits the edit in progress and saves the archive.
    void actOkExecute();
    void SaveArchiveFile();
    // After the save of the archive being closed failed: try again, save elsewhere, close and
    // lose the changes, or keep working.
    clsVCLApplication::TFailedSaveChoice AskAfterFailedSave(const quilbase::clsString& path, int error,
                                                            quilbase::clsString& other);
    // 1 rounds the subtotals, 2 the totals, 0 cancelled.
    int actImpostaArrotondamentiExecute();
    // A recalculation is running: the actions that change the archive wait for its end.
    bool Recalculating() const { return recalculating_; }

    // ---- help, update, about and assistance ----
    // The manuals "Mibo.pdf" and "Parser.pdf" of the program's folder, through the desktop.
    void actManualeExecute();
    void actParserExecute();
    // The splash window, shown modally.
    void actAboutExecute();
    void actVorzelExecute();
    void actAssistenzaRemotaExecute();
    // Asks, then downloads the setup into the data folder's "QUIL/Mibo/Setups" and starts it;
    // the window closes only when the setup started.
    void actAggiornaExecute();
    void actEsciExecute();
    // A picture of the window, opened through the desktop.
    void barStatoMouseDown();
    void barStatoEnter();
    // The main window's caption until the next UpdateCaption; nothing without a main window.
    static void SetMainCaption(const quilbase::clsString& text);

    // How long, in milliseconds, the start-up keeps the splash window up at least.
    int SplashPause = 1000;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The progress bar's press and focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateDataSets();
    TOrtanisDataSet* AddDataSet(const char* name, const char* sql, TOrtanisDataSet* master, const char* masterFields,
                                TOrtanisDataSource*& source);
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePages();
    QWidget* CondominiPage();
    QWidget* CoefficientiPage();
    QWidget* PersonePage();
    QWidget* UnitaPage();
    QWidget* PorzioniPage();
    QWidget* GruppiPage();
    QWidget* TabellePage();
    QWidget* DocumentiPage();

    // ---- building blocks of the pages ----
    // A double click on some headings shows or hides the group grid.
    TQuilLabel* Heading(const char* caption, bool togglesGroupGrid = false);
    TOrtanisGrid* Grid(const char* name, TOrtanisDataSource* source, const char* hiddenColumns, bool rowSelect);
    // A heading above the widgets, stacked top to bottom; the last one takes the height.
    QWidget* Column(TQuilLabel* heading, std::initializer_list<QWidget*> widgets);
    // The master column, a splitter and the detail tabs at the right edge, stored in their members.
    QWidget* MasterDetail(std::initializer_list<QWidget*> masters, QTabWidget*& details, QSplitter*& splitter,
                          const char* detailsName, const char* splitterName);
    TOrtanisEdit* Edit(TOrtanisDataSource* source, const char* field, const char* hint = nullptr);
    // An edit of a field the recalculation writes.
    TOrtanisEdit* Result(TOrtanisDataSource* source, const char* field, const char* hint = nullptr);
    QWidget* Memo(TOrtanisDataSource* source, const char* field, const char* hint);
    // A label and the widgets after it on the next row of the form.
    static void Row(QGridLayout* form, const char* label, std::initializer_list<QWidget*> widgets);
    // A scrolling tab page holding the form; the rows stay at the top.
    static QWidget* FormPage(QGridLayout*& form);

    // The five dialogs under their stored values, in the order they are read and written.
    std::array<std::pair<const char*, TOpenDialog*>, 5> StoredDialogs();
    QAction* Action(const char* name, const char* caption, const char* hint, const QKeySequence& key = {});
    // Gives the actions with a body their work and enables them.
    void ConnectActions();
    void ConnectFileActions();
    void ConnectHelpActions();
    void ConnectDocumentActions();
    void ConnectPrintActions();
    // The grid holding the focus, null when the focus is elsewhere.
    TOrtanisGrid* FocusedGrid() const;
    // Runs work that reloads datasets, then puts each current row back where it still is, masters
    // before their details, so the user stays on the row being worked on.
    void KeepingRows(const std::function<void()>& work);
    // After the open archive changed: the datasets show its rows.
    void ShowOpenArchive();
    // The first condominium with a name becomes current (the first one when none has a name), and
    // the caption names it.
    void ShowNamedCondominium();
    // The eight delete confirmations.
    void ConnectDeleteConfirmations();
    // The actions a recalculation disables while it runs.
    std::vector<QAction*> ArchiveChangingActions() const;

    clsVCLApplication& program_;
    clsFunzioni& calculation_;
    // The questions of the calculation, the program object and the window's own dialogs.
    std::unique_ptr<clsWindowDialogs> dialogs_;
    bool recalculating_ = false;
    bool shown_ = false;
    // FormShow is running: an activation meanwhile waits for its end.
    bool starting_ = false;
    bool activatedWhileStarting_ = false;
};

// The main window while it exists; the later steps of long work step its progress bar.
extern TfrmMainMibo* frmMainMibo;
