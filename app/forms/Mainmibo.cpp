/*
 * Builds the program's main window, ties its datasets, actions, toolbar and pages to one archive
 * component, and runs the start and the close. The datasets form a tree of masters and details
 * under tblCondomini; menus and toolbar share the same action objects, made before them. Changing
 * page picks CurrentDataSet through a pointer kept in the page's property. The first show reads
 * the settings, puts up the splash, opens the archive through the program object and selects the
 * first page; a later activation closes the splash. Closing saves and closes the archive first,
 * then writes the settings, and a refused archive close keeps the window open.
 */
#include "Mainmibo.h"
#include "WindowLook.h"

#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "OrtanisDataSource.h"
#include "Splash.h"
#include "Utilitiescomuni.h"
#include "clsFunzioni.h"
#include "clsMibo.h"
#include "clsWindowDialogs.h"
#include "clsVCLApplication.h"

#include <cerrno>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <array>
#include <chrono>
#include <thread>
#include <utility>

using quilbase::clsString;

// Names the first window built: the constructor sets it only while it is null, and the destructor
// clears it only when it names the window going away.
TfrmMainMibo* frmMainMibo = nullptr;

namespace {

// The formula help: name, tab, description, carriage return; the first row is the heading.
const char* const kFormulaHelp =
    "Parametro\tDescrizione per le formule\r"
    "SUPRAD\tsuperficie radiante Unit\xE0\r"
    "SUPRAD_GRU\tsuperficie radiante Gruppo\r"
    "SUPRAD_TOT\tsuperficie radiante Condominio\r"
    "SUPERFICIE\tsuperficie Unit\xE0\r"
    "SUPERFICIE_GRU\tsuperficie Gruppo\r"
    "SUPERFICIE_TOT\tsuperficie Condominio\r"
    "VOLUME\tvolume Unit\xE0\r"
    "VOLUME_GRU\tvolume Gruppo\r"
    "VOLUME_TOT\tvolume Condominio\r"
    "nome\tparametro dell'unit\xE0\r"
    "SOMMA_nome\tsomma dei valori del parametro\"nome\" dell'unit\xE0\r"
    "UNITA.nome\tcampo dell'unit\xE0 (es: UNITA.PIANO)\r"
    "PORZIONE.nome\tcampo della porzione (es. PORZIONE.SupCalc per superficie calcolata)\r";

// The page's dataset is kept in the page's Tag, as the tab sheets kept it.
constexpr const char* kTag = "Tag";

} // namespace

// Opens no archive: that waits for the first show, so everything set here must work on a component
// that is not yet connected.
TfrmMainMibo::TfrmMainMibo(clsVCLApplication& program, clsFunzioni& calculation)
    : QMainWindow(nullptr), TComponent(nullptr), program_(program), calculation_(calculation)
{
    if (!frmMainMibo) frmMainMibo = this;
    setObjectName(QStringLiteral("frmMainMibo"));
    setFont(VerdanaFace(13));
    resize(1043, 700);
    CentreOnScreen(*this);

    // These names and extensions hold until LoadDialogSettings, at the first show, gives each
    // dialog the file name kept in the settings.
    dlgSave.DefaultExt = dlgOpen.DefaultExt = QStringLiteral("dat");
    dlgSave.FileName = dlgOpen.FileName = QStringLiteral("Mibo.dat");
    dlgSave.Filter = dlgOpen.Filter = QStringLiteral("Archivio Mibo (*.dat)|*.dat|Altri files (*.*)|*.*");
    dlgSaveTxt.DefaultExt = dlgLoadTxt.DefaultExt = QStringLiteral("txt");
    dlgSaveTxt.FileName = dlgLoadTxt.FileName = QStringLiteral("Mibo.txt");
    dlgSaveTxt.Filter = dlgLoadTxt.Filter =
        QStringLiteral("File di testo formattato (*.txt)|*.txt|Tutti i files (*.*)|*.*");
    // The archive and text saves ask before they overwrite and refuse a folder that does not
    // exist; the PDF dialog below asks about overwriting only.
    dlgSave.Options = dlgSaveTxt.Options = ofOverwritePrompt | ofPathMustExist;
    dlgSavePDF.DefaultExt = QStringLiteral("pdf");
    dlgSavePDF.Filter = QStringLiteral("Acrobat files (*.pdf)|*.pdf|All Files (*.*)|*.*");
    dlgSavePDF.Options = ofOverwritePrompt;

    // Menus and toolbar place the actions in their lists by pointer, so CreateActions has to run
    // before both. The datasets come first because CurrentDataSet and the page tags below take
    // their pointers.
    CreateDataSets();
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreatePages();

    ConnectActions();

    CurrentDataSet = tblCondomini;
    // The calculation and the program borrow raw pointers to the archive and the dialogs, which
    // belong to this window. The destructor takes them back, so a new borrower added here needs
    // its own release there.
    calculation_.Archive = archivio;
    dialogs_ = std::make_unique<clsWindowDialogs>(this);
    calculation_.Dialogs = dialogs_.get();
    if (auto* mibo = dynamic_cast<clsMibo*>(&program_)) mibo->SetDialogs(dialogs_.get());
    const std::pair<QWidget*, TOrtanisDataSet*> tags[] = {
        {tbsCondomini, tblCondomini}, {tbsCoefficienti, tblCoefficienti}, {tbsPersone, tblPersone},
        {tbsUnita, tblUnita},         {tbsPorzioni, tblPorzioni},         {tbsGruppi, tblGruppi},
        {tbsTabelle, tblTabelle},     {tbsDocumenti, tblDocumenti},
    };
    // The pointer travels as a plain integer, which a QVariant holds without a registered type;
    // PageDataSet turns it back. A page left out of the table has no such property and reads as
    // null.
    for (const auto& [page, dataSet] : tags)
        page->setProperty(kTag, QVariant::fromValue(reinterpret_cast<quintptr>(dataSet)));
    // Connected after the tags are set: a tab widget already signals when its first page is added,
    // and pagChange would then run on pages without their datasets.
    connect(pag, &QTabWidget::currentChanged, this, [this] { pagChange(); });
    UpdateCaption();
    FormCreate();
}

// Each borrowed pointer is cleared only when it still names this window's object, so one that has
// since been replaced by another is left alone.
TfrmMainMibo::~TfrmMainMibo()
{
    // The grids go before the archive component: a save meanwhile asks nothing of them.
    archivio->SetBeforeSave(nullptr);
    ClosePreviews();
    Destroying();
    // Usually null by now, since FormActivate clears the pointer, and deleting null does nothing.
    // It is still set when the window goes before an activation has closed the splash.
    delete frmSplash;
    if (calculation_.Archive == archivio) calculation_.Archive = nullptr;
    if (calculation_.Dialogs == dialogs_.get()) calculation_.Dialogs = nullptr;
    if (auto* mibo = dynamic_cast<clsMibo*>(&program_); mibo && mibo->Dialogs() == dialogs_.get())
        mibo->SetDialogs(nullptr);
    // Without a component the program's archive hooks do nothing, so later calls cannot reach the
    // one being destroyed. The failed-save question captures this window and has to go with it.
    if (program_.ArchiveComponent() == archivio) {
        program_.SetArchiveComponent(nullptr);
        program_.SetFailedSaveQuestion(nullptr);
    }
    if (frmMainMibo == this) frmMainMibo = nullptr;
}

// DecodePath and EncodePath are the two directions of one conversion: the archive and the settings
// take clsString, the dialogs and the caption QString. A path crossing that border goes through
// one of them.
QString TfrmMainMibo::DecodePath(const clsString& path) { return FromFileName(path); }

clsString TfrmMainMibo::EncodePath(const QString& path) { return ToFileName(path); }

// ---- datasets ----

TOrtanisDataSet* TfrmMainMibo::AddDataSet(const char* name, const char* sql, TOrtanisDataSet* master,
                                          const char* masterFields, TOrtanisDataSource*& source)
{
    // Each dataset is bound to archivio, never to merge, so the archive component has to exist
    // before the first call.
    auto* dataSet = new TOrtanisDataSet(this);
    dataSet->SetName(QString::fromLatin1(name));
    dataSet->SetOrtanisArchive(archivio);
    dataSet->SetSql(sql);
    dataSet->SetAutoConnect(true);
    dataSet->SetNotifyEnabled(true);
    // Without a master, masterFields is ignored and the dataset does not follow another one's row.
    // With one, the semicolon-separated names are the fields that tie its rows to the master's
    // current row.
    if (master) {
        dataSet->SetMasterSource(master);
        dataSet->SetMasterFields(masterFields);
    }
    source = new TOrtanisDataSource(this);
    // Skips the three letters "tbl", so "tblUnita" gives a source named "datUnita". The name
    // passed in must therefore be at least three characters long.
    source->SetName(QStringLiteral("dat") + QString::fromLatin1(name + 3));
    source->SetOrtanisDataSet(dataSet);
    return dataSet;
}

// A master is passed by its pointer's present value, so it must be created before its details:
// tblUnita before tblPorzioni, and tblPorzioni before tblRagguaglioPorz. Moving a detail above its
// master would hand over a pointer not yet set.
void TfrmMainMibo::CreateDataSets()
{
    // Loops over the addresses of the two members because it assigns them. The number of backups
    // is read from the settings once, here, so a changed setting counts from the next time the
    // window is built.
    for (TOrtanisArchive** component : {&archivio, &merge}) {
        *component = new TOrtanisArchive(this);
        (*component)->SetBackupOnSaving(true);
        (*component)->SetBackupsKept(program_.SaveBackups());
        (*component)->SetUserRelease(-1);
    }
    archivio->SetName(QStringLiteral("archivio"));
    merge->SetName(QStringLiteral("merge"));

    tblCondomini = AddDataSet("tblCondomini", "select * from Condomini order by Ordine,Nome", nullptr, "",
                              datCondomini);
    tblParametri = AddDataSet("tblParametri", "select * from Parametri order by Ordine,Codice", tblCondomini,
                              "idCondominio", datParametri);
    tblCoefficienti = AddDataSet("tblCoefficienti", "select * from Coefficienti order by Ordine,Nome", tblCondomini,
                                 "idCondominio", datCoefficienti);
    // Third level of the tree: the values follow the chosen coefficient, which itself follows the
    // chosen condominium.
    tblValori = AddDataSet("tblValori", "select * from ValoriCoefficienti order by Ordine,Nome", tblCoefficienti,
                           "idCoefficiente", datValori);
    tblPersone = AddDataSet("tblPersone", "select * from Persone order by Ordine,Nominativo", tblCondomini,
                            "idCondominio", datPersone);
    // Reads the same table as tblPersone under the same master, but as a dataset of its own with
    // its own current row, and with no order asked for.
    tblPersoneView = AddDataSet("tblPersoneView", "select * from Persone", tblCondomini, "idCondominio",
                                datPersoneView);
    tblUnita = AddDataSet("tblUnita", "select * from Unita order by Ordine,idUnita", tblCondomini, "idCondominio",
                          datUnita);
    // A deleted unit's parameters and group memberships go with it, so no sum or group counts it.
    tblUnita->SetDependentTables("ParametriUnita,UnitaGruppo");
    // The unit parameters have no code of their own: the parameter's code shows through its link.
    // Rows take their condominium from the unit, as the lists their links offer and an import's
    // check of them read it.
    tblParametriUnita = AddDataSet("tblParametriUnita", "select * from ParametriUnita order by Ordine,idParametroUnita",
                                   tblUnita, "idUnita;idCondominio", datParametriUnita);
    // The link reads as field, table and key, then the field to show: idParametro is looked up in
    // Parametri and Codice is displayed.
    tblParametriUnita->SetLinkedFieldsExtra("idParametro=Parametri.idParametro:Codice");
    tblCategorieView = AddDataSet("tblCategorieView", "select * from Categorie", nullptr, "", datCategorieView);
    tblRagguaglioUnita = AddDataSet("tblRagguaglioUnita", "select * from Ragguaglio order by Ordine,idRagguaglio",
                                    tblUnita, "idUnita;idCondominio", datRagguaglioUnita);
    // Units and portions share the table Ragguaglio and are told apart by key and by Ambito: this
    // link offers coefficients with 1, 3 or 5, the one of tblRagguaglioPorz those with 0, 2 or 4.
    // The two lists have no value in common, so a coefficient is offered on one side only.
    tblRagguaglioUnita->SetLinkedFieldsExtra(
        "idCoefficiente=Coefficienti.idCoefficiente?idCondominio=#idCondominio# and Ambito=1;3;5:Nome");
    tblPorzioni = AddDataSet("tblPorzioni", "select * from Porzioni order by Ordine", tblUnita, "idCondominio;idUnita",
                             datPorzioni);
    tblRagguaglioPorz = AddDataSet("tblRagguaglioPorz", "select * from Ragguaglio order by Ordine,idRagguaglio",
                                   tblPorzioni, "idPorzione;idCondominio", datRagguaglioPorz);
    tblRagguaglioPorz->SetLinkedFieldsExtra(
        "idCoefficiente=Coefficienti.idCoefficiente?idCondominio=#idCondominio# and Ambito=0;2;4:Nome");
    tblGruppi = AddDataSet("tblGruppi", "select * from Gruppi order by Ordine,Nome", tblCondomini, "idCondominio",
                           datGruppi);
    tblUnitaGruppo = AddDataSet("tblUnitaGruppo", "select * from UnitaGruppo order by idGruppo,Ordine,idUnitaGruppo",
                                tblGruppi, "idGruppo;idCondominio", datUnitaGruppo);
    tblTabelle = AddDataSet("tblTabelle", "select * from Tabelle order by Ordine,Nome", tblCondomini, "idCondominio",
                            datTabelle);
    tblMillesimi = AddDataSet("tblMillesimi", "select * from Millesimi order by Ordine,idMillesimo", tblTabelle,
                              "idTabella;idCondominio", datMillesimi);
    // Same query and master as tblGruppi, kept apart so that it has a current row of its own.
    tblGruppiView = AddDataSet("tblGruppiView", "select * from Gruppi order by Ordine,Nome", tblCondomini,
                               "idCondominio", datGruppiView);
    tblDocumenti = AddDataSet("tblDocumenti", "select * from Documenti order by Ordine,Nome", tblCondomini,
                              "idCondominio", datDocumenti);
    // The stored document is compressed bytes, which a line of an export cannot carry as they are.
    tblDocumenti->SetHexFields("Testo");
    // No row is added without the row it belongs to, by any way in.
    const clsString noCondominium =
        "Non c'\xE8 ancora un condominio: crealo prima nella pagina \"condomini\", poi aggiungi i suoi dati.";
    for (TOrtanisDataSet* dataSet :
         {tblParametri, tblCoefficienti, tblPersone, tblUnita, tblGruppi, tblTabelle, tblDocumenti})
        dataSet->SetMasterMissingText(noCondominium);
    // These hang from something nearer than the condominium, so the text names that parent
    // instead. The two views, tblPersoneView and tblGruppiView, have a master but are given no
    // text.
    const std::pair<TOrtanisDataSet*, const char*> firsts[] = {
        {tblValori, "Crea prima un coefficiente: i valori appartengono al coefficiente scelto."},
        {tblParametriUnita, "Crea prima un'unit\xE0: i parametri appartengono all'unit\xE0 scelta."},
        {tblRagguaglioUnita, "Crea prima un'unit\xE0: i coefficienti appartengono all'unit\xE0 scelta."},
        {tblPorzioni, "Crea prima un'unit\xE0: le porzioni appartengono all'unit\xE0 scelta."},
        {tblRagguaglioPorz, "Crea prima una porzione: i coefficienti appartengono alla porzione scelta."},
        {tblUnitaGruppo, "Crea prima un gruppo: le unit\xE0 si aggiungono al gruppo scelto."},
        {tblMillesimi, "Crea prima una tabella: i millesimi appartengono alla tabella scelta."},
    };
    for (const auto& [dataSet, text] : firsts) dataSet->SetMasterMissingText(text);
    // The caption names the condominium being worked on.
    tblCondomini->OnCursorChanged = [this](TOrtanisDataSet*) { UpdateCaption(); };
    // Renaming a condominium does not move the cursor, so the hook above would miss it. Field
    // names are compared without regard to case, and saving another field leaves the caption as it
    // is.
    tblCondomini->OnAfterSaveField = [this](TOrtanisDataSet*, const clsString& field) {
        if (field.CompareNoCase("Nome") == 0) UpdateCaption();
    };
}

// ---- actions, menus and toolbar ----

QAction* TfrmMainMibo::Action(const char* name, const char* caption, const char* hint, const QKeySequence& key)
{
    // Captions and hints are UTF-8 literals, unlike the formula help and the dataset texts, which
    // write accents as single bytes such as \xE0. Mixing the two forms would garble the accented
    // letters.
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    // With an empty hint, as actAggiorna has, Qt shows the action's caption as the tooltip.
    action->setToolTip(QString::fromUtf8(hint));
    action->setStatusTip(QString::fromUtf8(hint));
    // An empty key sequence leaves the action without a shortcut.
    action->setShortcut(key);
    // Each action gets its body with the work it does; until then it is offered disabled.
    action->setEnabled(false);
    return action;
}

// Each action is one object shared by menu and button, so enabling it or changing it in one place
// shows in both.
void TfrmMainMibo::CreateActions()
{
    // file
    actNuovo = Action("actNuovo", "Nuovo archivio vuoto...", "Crea un nuovo archivio");
    actCarica = Action("actCarica", "Apri archivio...", "Carica un archivio");
    actUnisci = Action("actUnisci", "Unisci archivio...", "Unisce un archivio a quello corrente");
    actSalva = Action("actSalva", "Salva archivio...", "Salva l'archivio");
    actCartellaArchivio = Action("actCartellaArchivio", "Mostra archivi...", "mostra la cartella contenente gli archivi");
    actDuplicaCondominio = Action("actDuplicaCondominio", "Duplica Condominio", "duplica il condominio selezionato");
    actEsci = Action("actEsci", "Esci", "esce dal programma");
    // navigators
    actOk = Action("actOk", "Ok", "Salva le modifiche alla scheda corrente", QKeySequence(Qt::Key_F10));
    // F11 and F12 step back and forward, and with Ctrl they jump to the first and last record. The
    // captions are only the actions' names; the words on the buttons are set in CreateToolBar.
    actFirst = Action("actFirst", "actFirst", "Prima scheda", QKeySequence(Qt::CTRL | Qt::Key_F11));
    actLast = Action("actLast", "actLast", "Ultima scheda", QKeySequence(Qt::CTRL | Qt::Key_F12));
    actNext = Action("actNext", "actNext", "Prossima scheda", QKeySequence(Qt::Key_F12));
    actPrevious = Action("actPrevious", "actPrevious", "Scheda precedente", QKeySequence(Qt::Key_F11));
    actDelete = Action("actDelete", "Cancella scheda", "Cancella la scheda corrente");
    actRefresh = Action("actRefresh", "actRefresh", "Rilegge i dati");
    actDuplica = Action("actDuplica", "Duplica", "duplica la scheda corrente");
    // modifica
    actIncolla = Action("actIncolla", "Incolla dati",
                        "Incolla dati copiati dal foglio di calcolo o altra  sorgente.");
    actCancellaRiga = Action("actCancellaRiga", "Cancella riga corrente (Ctrl-Canc)",
                             "Cancella la riga corrente nella griglia selezionata");
    actCopia = Action("actCopia", "Copia", "copia negli appunti");
    actEsportaSuFile = Action("actEsportaSuFile", "Esporta su file...", "Esporta la scheda corrente su file");
    actImportaDaFile = Action("actImportaDaFile", "Importa da file...", "Importa i dati da un file esterno");
    actNewDataRow = Action("actNewDataRow", "actNewDataRow", "crea una nuova scheda");
    // riparti
    actRicalcola = Action("actRicalcola", "Calcolo completo del riparto", "Ricalcola le tabelle");
    actRicalcoloRapido =
        Action("actRicalcoloRapido", "Calcolo rapido parziale del riparto",
               "ricalcola solo le tabelle, senzza aggiornare le superfici/volumi delle unità");
    actCreaCoefficienti = Action("actCreaCoefficienti", "Crea coefficienti mancanti",
                                 "Crea i coefficienti mancanti delle unità e delle porzioni");
    actCopiaCoefficienti = Action("actCopiaCoefficienti", "Copia i coefficienti in un altro condominio...",
                                  "copia i coefficienti da questo condominio ad un altro");
    actImpostaArrotondamenti = Action("actImpostaArrotondamenti", "Imposta arrotondamenti...", "");
    // stampe, mostra
    actStampa = Action("actStampa", "Stampa la scheda selezionata", "Stampa la scheda selezionata");
    actMostra = Action("actMostra", "Mostra/Nasconde scheda dati", "Mostra o nasconde la scheda con i dati");
    // aiuto
    actManuale = Action("actManuale", "Manuale di Mibo", "Manuale in PDF");
    actVorzel = Action("actVorzel", "Video lezioni \"Vorzel\"", "Apre il video corso con le lezioni \"Vorzel\"");
    actParser = Action("actParser", "Manuale del parser \"Ortanis\"", "manuale del parser \"Ortanis\"");
    actAssistenzaRemota = Action("actAssistenzaRemota", "Assistenza remota", "");
    actAggiorna = Action("actAggiorna", "Aggiorna Mibo", "");
    actAbout = Action("actAbout", "Informazioni...", "informazioni sul software");
    // The shortcuts work wherever the focus is in the window, menus or not.
    addActions({actOk, actFirst, actLast, actNext, actPrevious});
}

void TfrmMainMibo::CreateMenus()
{
    // A null entry in the list stands for a separator. An "&" in a title marks the letter that
    // opens the menu with Alt.
    const auto menu = [this](const char* title, std::initializer_list<QAction*> items) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(title));
        for (QAction* item : items) {
            if (item) menu->addAction(item);
            else menu->addSeparator();
        }
    };
    menu("File", {actDuplicaCondominio, nullptr, actSalva, actCarica, actCartellaArchivio, actNuovo, nullptr, actEsci});
    menu("&Modifica", {actCopia, actIncolla, nullptr, actEsportaSuFile, actImportaDaFile});
    menu("&Riparti", {actCreaCoefficienti, actCopiaCoefficienti, nullptr, actRicalcoloRapido, actRicalcola});
    menu("&Stampe", {actStampa});
    menu("M&ostra", {actMostra});
    menu("&Aiuto", {actManuale, actVorzel, actParser, actAssistenzaRemota, nullptr, actAggiorna, actAbout});
}

void TfrmMainMibo::CreateToolBar()
{
    tlb = addToolBar(QStringLiteral("tlb"));
    tlb->setObjectName(QStringLiteral("tlb"));
    tlb->setMovable(false);
    tlb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlb->setIconSize(QSize(32, 32));
    // The fourteen buttons of 71 pixels fill the window's width: no room between them.
    tlb->layout()->setSpacing(0);
    // Fourteen buttons take 14 x 71 = 994 of the window's 1043 pixels. The progress bar takes 16
    // more, which leaves 33 for the four separators, so a wider button or a further one no longer
    // fits the starting width.
    tlb->layout()->setContentsMargins(0, 0, 0, 0);
    const auto button = [this](const char* caption, QAction* action, QStyle::StandardPixmap icon) {
        // The button shows the action's icon text, also after every later change of the action.
        action->setIconText(QString::fromUtf8(caption));
        auto* tool = new QToolButton(tlb);
        // On the action: the button takes its icon again from it at every change of the action.
        action->setIcon(style()->standardIcon(icon));
        // With a default action the button triggers it on a click and follows its enabled state,
        // icon and tooltip, so no signal is connected here.
        tool->setDefaultAction(action);
        tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tool->setAutoRaise(true);
        tool->setFixedSize(71, 84);
        tool->setIconSize(QSize(32, 32));
        tlb->addWidget(tool);
    };
    button("salva", actOk, QStyle::SP_DialogSaveButton);
    tlb->addSeparator();
    button("manuale", actManuale, QStyle::SP_DialogHelpButton);
    button("vorzel", actVorzel, QStyle::SP_MediaPlay);
    tlb->addSeparator();
    button("indietro", actPrevious, QStyle::SP_ArrowLeft);
    button("avanti", actNext, QStyle::SP_ArrowRight);
    button("prima", actFirst, QStyle::SP_MediaSkipBackward);
    button("ultima", actLast, QStyle::SP_MediaSkipForward);
    tlb->addSeparator();
    button("nuova", actNewDataRow, QStyle::SP_FileIcon);
    button("duplica", actDuplica, QStyle::SP_FileDialogNewFolder);
    // Bound to actCancellaRiga, the row of the selected grid, and not to actDelete, which is meant
    // for the current record.
    button("elimina", actCancellaRiga, QStyle::SP_TrashIcon);
    tlb->addSeparator();
    button("crea coeff.", actCreaCoefficienti, QStyle::SP_FileDialogDetailedView);
    button("ricalcola", actRicalcola, QStyle::SP_BrowserReload);
    // Widgets line up in the order they are added, which puts the bar between "ricalcola" and
    // "stampa". StepProgress moves it through its 100 steps.
    barStato = new QProgressBar(tlb);
    barStato->setObjectName(QStringLiteral("barStato"));
    barStato->setOrientation(Qt::Vertical);
    barStato->setRange(0, 100);
    barStato->setValue(0);
    barStato->setTextVisible(false);
    barStato->setFixedSize(16, 76);
    tlb->addWidget(barStato);
    button("stampa", actStampa, QStyle::SP_FileDialogContentsView);
    button("scheda", actMostra, QStyle::SP_FileDialogListView);
}

// ---- pages and caption ----

TOrtanisDataSet* TfrmMainMibo::PageDataSet(const QWidget* page)
{
    // Null for a null page and for one without a tag, so callers must test the result. The stored
    // pointer is good only as long as the window's datasets live.
    return page ? reinterpret_cast<TOrtanisDataSet*>(page->property(kTag).value<quintptr>()) : nullptr;
}

void TfrmMainMibo::FormCreate()
{
    // The grid must be filled before the headings are made bold, because a table widget has no
    // item for a cell that was never filled. The empty cells answer null and are passed over.
    FillGridFromText(grdMacro, kFormulaHelp, 0, 0, '\t', '\r', 0);
    for (int col = 0; col < grdMacro->ColCount(); ++col) {
        QFont bold = font();
        bold.setBold(true);
        if (auto* heading = qobject_cast<QTableWidget*>(grdMacro->Widget())->item(0, col)) heading->setFont(bold);
    }
}

void TfrmMainMibo::pagChange()
{
    QWidget* page = pag->currentWidget();
    // A page without a dataset, such as one that only shows help, leaves the earlier
    // CurrentDataSet in force, so that dataset is the one refreshed below.
    if (TOrtanisDataSet* dataSet = PageDataSet(page)) CurrentDataSet = dataSet;
    // The portions follow the unit chosen on any page.
    if (page == tbsPorzioni) KeepingRows([this] { tblPorzioni->Reload(true); });
    if (CurrentDataSet) CurrentDataSet->Refresh(nmDataChanged);
    UpdateCaption();
}

void TfrmMainMibo::SelectPage(QWidget* page)
{
    {
        // Setting the page from code changes nothing by itself; the rebinding below does.
        const QSignalBlocker quiet(pag);
        pag->setCurrentWidget(page);
    }
    // The tab widget signals only when the page really changes. Calling pagChange here, with the
    // signal blocked above, runs it exactly once even when the page was already the current one,
    // as can happen at the start.
    pagChange();
}

// Gives "Mibo", the version and, once the archive is connected, the condominium's name and the
// archive's path, separated by dashes. It has to be called after whatever changes one of these.
void TfrmMainMibo::UpdateCaption()
{
    QString caption = QStringLiteral("Mibo ") + ToAnsiString(ProgramVersion(true));
    if (archivio->GetConnected()) {
        clsString name;
        // A current row below 0 means there is no condominium to name; the name then stays empty
        // while the path is still shown.
        if (tblCondomini->GetCurrentRow() >= 0) name = tblCondomini->GetTextFieldByName("Nome", -3, -1);
        caption += QStringLiteral(" - ") + ToAnsiString(name) + QStringLiteral(" - ") +
                   DecodePath(archivio->GetArchive());
    }
    setWindowTitle(caption);
}

void TfrmMainMibo::StepProgress()
{
    // The bar is only an indication of activity, so a failure here must not stop the work that
    // calls it. Timers and other events still run inside the call, so callers must be in a state
    // that bears them; user input is kept for later, not lost.
    try {
        // After 100 the bar goes back to 1, not 0, so it never looks empty again once work has
        // begun.
        int position = barStato->value() + 1;
        if (position > barStato->maximum()) position = 1;
        barStato->setValue(position);
        barStato->repaint();
        // Long work stays responsive to painting, never to the user's input in the middle of it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } catch (...) {
    }
}

// ---- start-up, activation and shutdown ----

bool TfrmMainMibo::event(QEvent* event)
{
    // Handled before the base class sees the event, which is then passed on in every case. The
    // delayed call is tied to this window, so it is dropped if the window is destroyed first.
    if (event->type() == QEvent::WindowActivate) FormActivate();
    // Stepping runs events, which must wait until the window system's activation change is over.
    else if (event->type() == QEvent::WindowDeactivate) QTimer::singleShot(0, this, [this] { FormDeactivate(); });
    return QMainWindow::event(event);
}

void TfrmMainMibo::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events also come when the window is restored or shown again. Spontaneous ones come from
    // the window system, and shown_ stops the rest, so the start runs once.
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    FormShow();
    QTimer::singleShot(0, this, [this] {
        // The window comes up in front of the splash even where no window manager activates it.
        activateWindow();
        // Announced once the window is up, so a slow site never delays it.
        program_.AnnounceStart();
    });
}

void TfrmMainMibo::FormShow()
{
    // From here to the end of the start an activation is only noted in activatedWhileStarting_;
    // the last line of this method then carries it out.
    starting_ = true;
    // Must come before OpenArchiveAtStart, because it gives the component the name of the archive
    // to open.
    LoadDialogSettings();
    if (!frmSplash) {
        try {
            frmSplash = new TfrmSplash(program_);
        } catch (...) {
        }
    }
    // The pause counts from the moment the splash is on the screen; one the window system never
    // shows within the pause does not make the start wait longer.
    bool painted = false;
    // Taken before the splash is shown, so that time spent waiting in vain for it to be painted
    // counts towards the pause.
    const auto shown = std::chrono::steady_clock::now();
    if (frmSplash) {
        try {
            painted = frmSplash->ShowPainted(SplashPause);
        } catch (...) {
        }
    }
    const auto pause = std::chrono::milliseconds(SplashPause);
    // If the pause were 2000 ms, a splash painted after 300 ms would keep the start waiting until
    // 2300. One not painted within the 2000 adds nothing, since that moment has already passed.
    // Without a splash the full pause still applies. The thread sleeps here, so no event is
    // handled meanwhile.
    std::this_thread::sleep_until(painted ? std::chrono::steady_clock::now() + pause : shown + pause);
    OpenArchiveAtStart();
    // Comes after the archive is open, so the page is bound to rows that are already there.
    SelectPage(tbsCondomini);
    starting_ = false;
    if (activatedWhileStarting_) FormActivate();
}

void TfrmMainMibo::FormActivate()
{
    // The splash closes when the window comes up after the start, not while it is starting.
    if (starting_) {
        activatedWhileStarting_ = true;
        return;
    }
    activatedWhileStarting_ = false;
    // The about box is up: the window is blocked behind it, however the platform activates it.
    if (frmSplash && frmSplash->isModal()) return;
    // The pointer is cleared below even when closing fails, so later activations do not try again.
    try {
        if (frmSplash) frmSplash->close();
    } catch (...) {
    }
    frmSplash = nullptr;
}

void TfrmMainMibo::FormDeactivate() { StepProgress(); }

void TfrmMainMibo::OpenArchiveAtStart()
{
    // The component and the question are installed before the archive is opened, since opening
    // first closes the current archive and may have to ask about a failed save.
    program_.SetArchiveComponent(archivio);
    program_.SetFailedSaveQuestion([this](const clsString& path, int error, clsString& other) {
        return AskAfterFailedSave(path, error, other);
    });
    program_.PrepareDefaultArchive();
    // Read after PrepareDefaultArchive, which may have pointed the component at the default
    // archive in place of a missing or very small file.
    const clsString name = archivio->GetArchive();
    program_.OpenArchive(name);
    // Tables an upgrade made were not there when the condominiums were first read.
    if (program_.UpgradeArchive() != 0) tblCondomini->Reload(true);
    ShowNamedCondominium();
}

void TfrmMainMibo::ShowNamedCondominium()
{
    // Nameless condominiums an earlier build stored may come first; they stay as they are.
    for (int row = 0, rows = tblCondomini->GetRowCount(); row < rows; ++row) {
        // With the names "", "" and "Aurora" the loop moves to row 2 and stops. When all are
        // blank, or there are no rows, the current row stays where it is.
        if (tblCondomini->GetTextFieldByName("Nome", row, -1).IsBlank()) continue;
        if (row != tblCondomini->GetCurrentRow()) tblCondomini->SetCurrentRow(row);
        break;
    }
    // Needed even when no row was changed: the cursor hook has then not run, but the archive's
    // path is new.
    UpdateCaption();
}

void TfrmMainMibo::closeEvent(QCloseEvent* event)
{
    // A false answer means the archive stayed open, so the event is ignored and the window remains
    // with its data.
    if (!FormClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool TfrmMainMibo::FormClose()
{
    // The focused control writes the user's last change before the archive is saved.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    ClosePreviews();
    // Skipped when the program works on another component or on none; the close then goes on.
    // Leaving here writes no settings, though the previews are already closed.
    if (program_.ArchiveComponent() == archivio && !program_.CloseArchive()) return false;
    SaveDialogSettings();
    return true;
}

// One table for both reading and writing, so the two cannot drift apart. The texts are the names
// of the stored values: changing one makes the program forget that dialog's last file.
std::array<std::pair<const char*, TOpenDialog*>, 5> TfrmMainMibo::StoredDialogs()
{
    return {{
        {"dlgOpen:FileName", &dlgOpen},
        {"dlgSave:FileName", &dlgSave},
        {"dlgLoadTxt:FileName", &dlgLoadTxt},
        {"dlgSaveTxt:FileName", &dlgSaveTxt},
        {"dlgSavePDF:FileName", &dlgSavePDF},
    }};
}

void TfrmMainMibo::LoadDialogSettings()
{
    const clsString key = program_.SettingsKey();
    for (const auto& [value, dialog] : StoredDialogs()) {
        // Each value has its own try, so one that cannot be read leaves the others to load.
        try {
            dialog->FileName = DecodePath(ReadRegistryString(key, value, ""));
        } catch (...) {
        }
    }
    // Runs after the loop because the open dialog's file, just read, is the fallback when no
    // "Archive" value is stored.
    try {
        archivio->SetArchive(ReadRegistryString(key, "Archive", EncodePath(dlgOpen.FileName)));
    } catch (...) {
    }
}

void TfrmMainMibo::SaveDialogSettings()
{
    const clsString key = program_.SettingsKey();
    for (const auto& [value, dialog] : StoredDialogs()) {
        try {
            WriteRegistryString(key, value, EncodePath(dialog->FileName));
        } catch (...) {
        }
    }
    // The result is not used: a failed write is reported to the user but does not hold up the
    // close.
    StoreArchiveSetting();
}

bool TfrmMainMibo::StoreArchiveSetting()
{
    // The next start opens the archive this names: a write that fails is said.
    errno = 0;
    // Stays false when the write throws, so an exception is reported in the same way as a refused
    // write.
    bool written = false;
    try {
        written = WriteRegistryString(program_.SettingsKey(), "Archive", archivio->GetArchive());
    } catch (...) {
    }
    // Copied at once, because building and showing the message may itself change errno.
    const int error = errno;
    if (!written)
        ShowWriteFailure(QStringLiteral("Non è stato possibile scrivere le impostazioni, dove il programma ricorda "
                                        "l'archivio da aprire"),
                         TRegistry::FileOf(HKEY_CURRENT_USER), error);
    return written;
}
