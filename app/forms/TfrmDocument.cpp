/*
 * Edits one formatted document that lives in a text field of a dataset row. Opening decodes the
 * field into DocumentBytes and loads those into the editor; saving runs the same path backwards,
 * through the field to the archive's file, and closing the window saves as well. documentId_ keeps
 * the row's key, with 0 for no document, and unreadable_ keeps a text that could not be loaded
 * from being overwritten. Formatting commands start a conversion in the editor, which calls back
 * here for the number of a matching style in rvs. Caret moves bring the tool bars into line with
 * the styles.
 */
#include "TfrmDocument.h"

#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "Quilprinter.h"
#include "WPPDFPrinter.h"
#include "clsMouseWait.h"
#include "Utilitiescomuni.h"
#include "Utilitiesgrafiche.h"
#include "WindowLook.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

using quilbase::clsString;

namespace {

// The literals hold accented letters, as in "è", so they are decoded as UTF-8 whatever the
// system's own encoding is.
QString Text(const char* text) { return QString::fromUtf8(text); }

// A page edit as a whole number of tenths of a millimetre, in millimetres with the remainder
// dropped; an empty edit, or no usable length, takes the default, and an edit that holds no
// number keeps the page's current length.
double EditMillimetres(const QLineEdit* edit, int defaultTenths, bool zeroAllowed, double current)
{
    // The accessible name is the label given to the edit in CreateToolBars, so the reader knows
    // which field it is reading.
    const std::optional<TypedNumber> typed = ReadIntegerField(edit->text(), edit->accessibleName());
    if (!typed) return current;
    int tenths = typed->Empty() ? defaultTenths : static_cast<int>(typed->value);
    // Zero is accepted for a margin but not for a page width or height; a negative length takes
    // the default in either case.
    if (tenths < 0 || (tenths == 0 && !zeroAllowed)) tenths = defaultTenths;
    // Whole millimetres are kept: 2105 tenths become 210 mm.
    const int millimetres = tenths / 10;
    // One to nine tenths pass the check above but divide down to 0 mm, so this second test is
    // needed: a page width typed as 7 falls back to 2100 / 10 = 210 mm, while a margin typed as 7
    // becomes 0.
    return millimetres > 0 || zeroAllowed ? millimetres : defaultTenths / 10;
}

// The base style sheet of every document.
void FillStyleSheet(TRVStyle& sheet)
{
    // Styles are addressed by their position in the list, so the order of the calls below decides
    // their numbers. Inserting one in the middle would shift those after it.
    const auto text = [&](const char* name, int style, TColor color, bool jump) {
        TFontInfo info;
        info.StyleName = Text(name);
        info.Style = style;
        info.Color = color;
        info.Jump = jump;
        sheet.TextStyles.push_back(info);
    };
    text("Normal text", 0, clBlack, false);
    text("Heading", fsBold, clBlue, false);
    text("Subheading", fsBold, clNavy, false);
    text("Keywords", fsItalic, clMaroon, false);
    text("Jump 1", fsUnderline, clGreen, true);
    text("Jump 2", fsUnderline, clGreen, true);
    // The list takes a copy at each push, so the second style starts from the first and differs
    // from it in name and alignment alone.
    TParaInfo paragraph;
    paragraph.StyleName = Text("Paragraph Style");
    sheet.ParaStyles.push_back(paragraph);
    paragraph.StyleName = Text("Centered");
    paragraph.Alignment = rvaCenter;
    sheet.ParaStyles.push_back(paragraph);
}

// Any negative row of a dataset below -2 is its current row.
constexpr int kCurrentRow = -3;

// The largest font size the size box applies.
constexpr int kMaxFontSize = 1638;

} // namespace

// The order of the steps matters. The editor and the actions must exist before the menus and bars
// that hold them, and the icons come after the table actions and table bars because they are set
// through those pointers. FormCreate fills the font box before the last two calls, which make the
// bars show the current styles.
TfrmDocument::TfrmDocument(QWidget* parent) : QDialog(parent), TComponent(nullptr)
{
    setObjectName(QStringLiteral("frmDocument"));
    setWindowTitle(QStringLiteral("Documento"));
    resize(975, 709);
    setFont(QFont(QStringLiteral("Verdana")));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    // The sheet is filled before the editor is built on it: the handlers below look styles up with
    // at(), which throws for a number the list does not hold.
    FillStyleSheet(rvs);
    rve = new TRichViewEdit(this, rvs);
    rve->SetName(QStringLiteral("rve"));
    rve->Widget()->setObjectName(rve->Name());
    // The userData that comes back here is the number given to ApplyStyleConversion, and it tells
    // rveStyleConversion which attribute to change.
    rve->OnStyleConversion = [this](TRichViewEdit*, int styleNo, int userData, bool, int& newStyleNo) {
        rveStyleConversion(styleNo, userData, newStyleNo);
    };
    // The paragraph conversion needs no user number, since alignment is the one thing it changes.
    rve->OnParaStyleConversion = [this](TRichViewEdit*, int paraNo, int, bool, int& newParaNo) {
        rveParaStyleConversion(paraNo, newParaNo);
    };
    rve->OnCurTextStyleChanged = [this](TObject*) { rveCurTextStyleChanged(); };
    rve->OnCurParaStyleChanged = [this](TObject*) { rveCurParaStyleChanged(); };
    // After the layout has changed, never inside it.
    connect(rve->Editor()->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { FitPageToContent(); }, Qt::QueuedConnection);

    // One colour dialog is kept for the window's whole life, because rveStyleConversion reads the
    // chosen colour from it after exec() has returned.
    dlgColors = new QColorDialog(this);
    dlgColors->setObjectName(QStringLiteral("dlgColors"));
    dlgColors->setOption(QColorDialog::DontUseNativeDialog);

    CreateActions();
    CreateTableActions();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateMenus();
    layout->setMenuBar(mnu);
    CreateToolBars(layout);
    CreateTableMenus();
    CreateTableToolBars();
    CreateToolIcons();
    CreateFindDialog();
    FormCreate();
    rveCurTextStyleChanged();
    rveCurParaStyleChanged();
}

TfrmDocument::~TfrmDocument() { Destroying(); }

QAction* TfrmDocument::Action(const char* name, const char* caption, const char* hint, const QKeySequence& key)
{
    auto* action = new QAction(Text(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(Text(hint));
    action->setStatusTip(Text(hint));
    action->setShortcut(key);
    // The shortcut works while the focus is in a widget that holds the action, or in one of its
    // children. That is why the action is also added to the dialog itself: with the menus and bars
    // alone, Ctrl+C typed in the text would not be caught.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    return action;
}

// Must run before CreateMenus and CreateToolBars, which place these pointers. The actions whose
// names end in 2 are the File menu's counterparts of those on the top bar, with captions of their
// own.
void TfrmDocument::CreateActions()
{
    actOk = Action("actOk", "Salva", "salva il documento");
    actNew = Action("actNew", "Cancella tutto", "cancella il contenuto del documento corrente");
    actApplyPageFormat = Action("actApplyPageFormat", "Applica il formato pagina", "applica il formato pagina ed i margini");
    actClose = Action("actClose", "Chiudi", "chiude");
    // Tables, printing, PDF and the exchange with other formats come with their own work.
    actLoadRTF = Action("actLoadRTF", "apri", "");
    actExportDocument = Action("actExportDocument", "esporta", "");
    actPrntSetup = Action("actPrntSetup", "imposta", "");
    actPrint = Action("actPrint", "stampa", "");
    actPDF = Action("actPDF", "stampa pdf", "");

    actFontBold = Action("actFontBold", "Testo in grassetto", "grassetto (Bold)");
    actFontItalic = Action("actFontItalic", "Testo in corsivo", "corsivo (Italic)");
    actFontUnderline = Action("actFontUnderline", "Testo sottolineato", "sottolineato");
    // Qt flips a checkable action before it sends triggered, so by the time a handler runs the
    // check already shows the state the user wants.
    for (QAction* check : {actFontBold, actFontItalic, actFontUnderline}) check->setCheckable(true);
    actFontColor = Action("actFontColor", "Colore del testo", "colore del testo");
    actSearch = Action("actSearch", "Cerca...", "");
    actCopy = Action("actCopy", "Copia", "copia negli appunti", QKeySequence(Qt::CTRL | Qt::Key_C));
    actPaste = Action("actPaste", "Incolla", "incolla dagli appunti", QKeySequence(Qt::CTRL | Qt::Key_V));
    actCut = Action("actCut", "Taglia", "taglia", QKeySequence(Qt::CTRL | Qt::Key_X));
    actDelete = Action("actDelete", "Cancella", "cancella", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    actSelectAll = Action("actSelectAll", "Seleziona tutto", "seleziona l'intero documento",
                          QKeySequence(Qt::CTRL | Qt::Key_A));
    actUndo = Action("actUndo", "Annulla", "annulla l'ultima modifica", QKeySequence(Qt::CTRL | Qt::Key_Z));
    actRedo = Action("actRedo", "Ripeti la modifica", "ripete la modifica", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    actOk2 = Action("actOk2", "Salva", "salva il documento");
    actExportDocument2 = Action("actExportDocument2", "Esporta...", "esporta in un altro formato (RTF, RVF...)");
    actNew2 = Action("actNew2", "Cancella tutto", "cancella il documento");
    actLoad2 = Action("actLoad2", "Carica un documento esterno...", "carica un documento esterno");
    actClose2 = Action("actClose2", "Salva ed esce", "salva ed esce dalla gestione documenti");

    // Both actions of a pair lead to the same method, so the menu and the bar cannot drift apart.
    // Saving here leaves the window open.
    connect(actOk, &QAction::triggered, this, [this] { actOkExecute(); });
    connect(actOk2, &QAction::triggered, this, [this] { actOkExecute(); });
    connect(actNew, &QAction::triggered, this, [this] { ClearDocument(); });
    connect(actNew2, &QAction::triggered, this, [this] { ClearDocument(); });
    connect(actApplyPageFormat, &QAction::triggered, this, [this] { actApplyPageFormatExecute(); });
    // close() is enough to save: QDialog turns it into reject() and that into done(), where
    // FormCloseQuery runs.
    connect(actClose, &QAction::triggered, this, [this] { close(); });
    connect(actClose2, &QAction::triggered, this, [this] { close(); });
    connect(actFontBold, &QAction::triggered, this, [this] { actFontBoldExecute(); });
    connect(actFontItalic, &QAction::triggered, this, [this] { actFontItalicExecute(); });
    connect(actFontUnderline, &QAction::triggered, this, [this] { actFontUnderlineExecute(); });
    connect(actFontColor, &QAction::triggered, this, [this] { actFontColorExecute(); });
    connect(actSearch, &QAction::triggered, this, [this] { actSearchExecute(); });
    connect(actCopy, &QAction::triggered, this, [this] { rve->CopyDef(); });
    connect(actPaste, &QAction::triggered, this, [this] { rve->Paste(); });
    connect(actCut, &QAction::triggered, this, [this] { rve->CutDef(); });
    connect(actDelete, &QAction::triggered, this, [this] { rve->DeleteSelection(); });
    connect(actSelectAll, &QAction::triggered, this, [this] { actSelectAllExecute(); });
    connect(actUndo, &QAction::triggered, this, [this] { rve->Undo(); });
    connect(actRedo, &QAction::triggered, this, [this] { rve->Redo(); });
}

// Fills the bar without placing it; the constructor gives it to the layout as its menu bar, so it
// takes none of the layout's rows.
void TfrmDocument::CreateMenus()
{
    mnu = new QMenuBar(this);
    mnu->setObjectName(QStringLiteral("mnu"));
    QMenu* file = mnu->addMenu(QStringLiteral("&File"));
    file->addActions({actOk2, actExportDocument2, actNew2, actLoad2});
    file->addSeparator();
    file->addAction(actClose2);
    QMenu* edit = mnu->addMenu(QStringLiteral("&Modifica"));
    edit->addActions({actUndo, actRedo});
    edit->addSeparator();
    edit->addActions({actCut, actCopy, actPaste, actDelete});
    edit->addSeparator();
    edit->addAction(actSelectAll);
    QMenu* text = mnu->addMenu(QStringLiteral("&Testo"));
    text->addActions({actFontBold, actFontItalic, actFontUnderline});
    text->addSeparator();
    text->addActions({actSearch, actFontColor});
}

void TfrmDocument::CreateToolBars(QVBoxLayout* layout)
{
    const auto toolBar = [this](const char* name) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(QString::fromLatin1(name));
        return bar;
    };
    tlbPrint = toolBar("tlbPrint");
    tlbPrint->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlbPrint->setIconSize(QSize(64, 64));
    // Double clicks on the bar arrive in eventFilter, which answers them with a picture of the
    // window.
    tlbPrint->installEventFilter(this);
    tlbPrint->addAction(actOk);
    // The button exists only once the action has been added; asked earlier, widgetForAction would
    // return null.
    tlbPrint->widgetForAction(actOk)->setObjectName(QStringLiteral("btnOk"));
    actOk->setIconText(QStringLiteral("salva"));
    // Buttons that the bar makes for actions follow its style and icon size. This one is added as
    // a widget, so the same look is set on it by hand.
    cmdNew = new QToolButton(tlbPrint);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    cmdNew->setText(QStringLiteral("nuovo"));
    cmdNew->setToolTip(QStringLiteral("cancella tutto"));
    cmdNew->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    cmdNew->setIconSize(tlbPrint->iconSize());
    cmdNew->setAutoRaise(true);
    connect(cmdNew, &QToolButton::clicked, this, [this] { ClearDocument(); });
    tlbPrint->addWidget(cmdNew);
    tlbPrint->addSeparator();
    tlbPrint->addActions({actLoadRTF, actExportDocument});
    tlbPrint->addSeparator();

    panMargins = new QWidget(tlbPrint);
    panMargins->setObjectName(QStringLiteral("panMargins"));
    auto* margins = new QGridLayout(panMargins);
    margins->setContentsMargins(2, 2, 2, 2);
    margins->addWidget(new QLabel(QStringLiteral("margini"), panMargins), 0, 0, 1, 3);
    // The label does double duty: it is the tool tip's text and the accessible name that
    // EditMillimetres passes on. Tab follows the order in which the edits are made, not their
    // place in the grid, so the calls below also decide how the user moves through them.
    const auto edit = [&](QLineEdit*& member, const char* name, const char* label, int row, int column) {
        member = new QLineEdit(panMargins);
        member->setObjectName(QString::fromLatin1(name));
        member->setAccessibleName(Text(label));
        member->setToolTip(Text(label) + QStringLiteral(" in decimi di mm"));
        member->setFixedWidth(48);
        margins->addWidget(member, row, column);
    };
    edit(txtPageWidth, "txtPageWidth", "larghezza pagina", 1, 0);
    edit(txtLeftMargin, "txtLeftMargin", "margine sinistro", 1, 1);
    edit(txtPageHeight, "txtPageHeight", "altezza pagina", 2, 0);
    edit(txtTopMargin, "txtTopMargin", "margine superiore", 1, 2);
    edit(txtRightMargin, "txtRightMargin", "margine destro", 2, 1);
    edit(txtBottomMargin, "txtBottomMargin", "margine inferiore", 2, 2);
    tlbPrint->addWidget(panMargins);
    // Tool buttons show the icon text in place of the action's caption: the bar says "rileggi"
    // while the action's own text stays "Applica il formato pagina".
    actApplyPageFormat->setIconText(QStringLiteral("rileggi"));
    tlbPrint->addAction(actApplyPageFormat);
    barStato = new QProgressBar(tlbPrint);
    barStato->setObjectName(QStringLiteral("barStato"));
    barStato->setOrientation(Qt::Vertical);
    barStato->setTextVisible(false);
    barStato->setFixedWidth(12);
    tlbPrint->addWidget(barStato);
    tlbPrint->addActions({actPrntSetup, actPrint, actPDF});
    tlbPrint->addSeparator();
    actClose->setIconText(QStringLiteral("chiudi"));
    tlbPrint->addAction(actClose);
    layout->addWidget(tlbPrint);

    // The editor is sized to the page; the area scrolls round it.
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("panEditor"));
    // The area is left at its default of not resizing its widget; otherwise it would override the
    // size that FitPageToContent gives the editor.
    area->setWidget(rve->Widget());
    area->setAlignment(Qt::AlignHCenter);
    // The stretch gives the editor's area the window's spare height, and the bars keep theirs.
    layout->addWidget(area, 1);

    // The bands stand in two rows, as a cool bar wraps them, so that the window's width holds them.
    auto* clbar = new QWidget(this);
    clbar->setObjectName(QStringLiteral("clbar"));
    auto* rows = new QVBoxLayout(clbar);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(0);
    auto* bands = new QHBoxLayout;
    auto* secondBands = new QHBoxLayout;
    rows->addLayout(bands);
    rows->addLayout(secondBands);
    cmbFont = new QComboBox(clbar);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->setMaxVisibleItems(20);
    cmbFontSize = new QComboBox(clbar);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    cmbFontSize->setAccessibleName(Text("dimensione del carattere"));
    cmbFontSize->setEditable(true);
    // A size typed by hand, such as 13, is applied without being added to the list.
    cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    cmbFontSize->setMaxVisibleItems(20);
    for (const char* size : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        cmbFontSize->addItem(QString::fromLatin1(size));
    // Return in this edit is handled by eventFilter, before the edit itself sees it.
    cmbFontSize->lineEdit()->installEventFilter(this);
    // activated is sent for a choice made by the user, not for an index set in code, so
    // rveCurTextStyleChanged can move the box without applying a font.
    connect(cmbFont, &QComboBox::activated, this, [this] { cmbFontClick(); });
    connect(cmbFontSize, &QComboBox::activated, this, [this] { cmbFontSizeClick(); });
    // Covers a size that was typed and not picked from the list: it is applied when the focus
    // leaves the box.
    connect(cmbFontSize->lineEdit(), &QLineEdit::editingFinished, this, [this] { cmbFontSizeClick(); });
    bands->addWidget(cmbFont);
    bands->addWidget(cmbFontSize);

    tlbFont = toolBar("tlbFont");
    // The cast holds because a tool bar makes a QToolButton for a plain action. That button shares
    // the action's check, so rveStyleConversion can read btnBold while rveCurTextStyleChanged sets
    // actFontBold.
    const auto button = [&](QAction* action, const char* name) {
        tlbFont->addAction(action);
        auto* widget = static_cast<QToolButton*>(tlbFont->widgetForAction(action));
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    btnBold = button(actFontBold, "btnBold");
    btnItalic = button(actFontItalic, "btnItalic");
    btnUnderline = button(actFontUnderline, "btnUnderline");
    tlbFont->addActions({actSearch, actFontColor});
    tlbFont->addSeparator();
    // A button group is exclusive by default, so checking one alignment releases the others.
    // rveParaStyleConversion counts on that when it reads which of the four is down.
    auto* alignments = new QButtonGroup(this);
    const auto alignment = [&](QToolButton*& member, const char* name, const char* caption, const char* hint) {
        member = new QToolButton(tlbFont);
        member->setObjectName(QString::fromLatin1(name));
        member->setText(Text(caption));
        member->setToolTip(Text(hint));
        member->setCheckable(true);
        alignments->addButton(member);
        tlbFont->addWidget(member);
        // The four buttons share one handler; the new check is already set when clicked is sent,
        // so the handler need not be told which one was pressed.
        connect(member, &QToolButton::clicked, this, [this] { btnLeftClick(); });
    };
    alignment(btnLeft, "btnLeft", "sinistra", "allinea a sinistra");
    alignment(btnCenter, "btnCenter", "centro", "allinea al centro");
    alignment(btnRight, "btnRight", "destra", "allinea a destra");
    alignment(btnJustify, "btnJustify", "giustifica", "giustificato");
    // One button must be down from the start: an exclusive group does not check one by itself.
    btnLeft->setChecked(true);
    bands->addWidget(tlbFont);

    ToolBar2 = toolBar("ToolBar2");
    bands->addWidget(ToolBar2);
    bands->addStretch(1);
    ToolBar1 = toolBar("ToolBar1");
    ToolBar1->addActions({actUndo, actRedo, actCut, actCopy, actPaste, actDelete, actSelectAll});
    secondBands->addWidget(ToolBar1);
    tlbTable = toolBar("tlbTable");
    secondBands->addWidget(tlbTable);
    secondBands->addStretch(1);
    layout->addWidget(clbar);
}

// The table below copies the pointers as they are at this moment, so whatever it names must have
// been made before this runs. A null entry is passed over, because qobject_cast gives null for it.
void TfrmDocument::CreateToolIcons()
{
    // Freedesktop names first (the second one where icon themes differ), then the style's picture.
    struct Picture {
        QObject* target;
        const char* name;
        const char* alternative;
        QStyle::StandardPixmap fallback;
    };
    const Picture pictures[] = {
        {actOk, "document-save", nullptr, QStyle::SP_DialogSaveButton},
        {cmdNew, "document-new", nullptr, QStyle::SP_FileIcon},
        {actLoadRTF, "document-open", nullptr, QStyle::SP_DialogOpenButton},
        {actExportDocument, "document-save-as", nullptr, QStyle::SP_DialogSaveButton},
        {actApplyPageFormat, "view-refresh", nullptr, QStyle::SP_BrowserReload},
        {actPrntSetup, "document-page-setup", "document-properties", QStyle::SP_FileDialogDetailedView},
        {actPrint, "document-print", nullptr, QStyle::SP_FileDialogContentsView},
        {actPDF, "application-pdf", "x-office-document", QStyle::SP_FileIcon},
        {actClose, "window-close", nullptr, QStyle::SP_DialogCloseButton},
        {actFontBold, "format-text-bold", nullptr, QStyle::SP_FileDialogDetailedView},
        {actFontItalic, "format-text-italic", nullptr, QStyle::SP_FileDialogDetailedView},
        {actFontUnderline, "format-text-underline", nullptr, QStyle::SP_FileDialogDetailedView},
        {actSearch, "edit-find", nullptr, QStyle::SP_FileDialogContentsView},
        {actFontColor, "format-text-color", "preferences-desktop-font", QStyle::SP_DesktopIcon},
        {btnLeft, "format-justify-left", nullptr, QStyle::SP_ArrowLeft},
        {btnCenter, "format-justify-center", nullptr, QStyle::SP_ArrowUp},
        {btnRight, "format-justify-right", nullptr, QStyle::SP_ArrowRight},
        {btnJustify, "format-justify-fill", nullptr, QStyle::SP_FileDialogListView},
        {actBreak, "insert-horizontal-rule", nullptr, QStyle::SP_TitleBarMinButton},
        {actPageBreak, "insert-page-break", "go-bottom", QStyle::SP_ArrowDown},
        {actRemovePageBreak, "remove-page-break", "go-top", QStyle::SP_ArrowUp},
        {actImage, "insert-image", "image-x-generic", QStyle::SP_DirIcon},
        {actUndo, "edit-undo", nullptr, QStyle::SP_ArrowBack},
        {actRedo, "edit-redo", nullptr, QStyle::SP_ArrowForward},
        {actCut, "edit-cut", nullptr, QStyle::SP_TrashIcon},
        {actCopy, "edit-copy", nullptr, QStyle::SP_FileIcon},
        {actPaste, "edit-paste", nullptr, QStyle::SP_DialogOpenButton},
        {actDelete, "edit-delete", nullptr, QStyle::SP_TrashIcon},
        {actSelectAll, "edit-select-all", nullptr, QStyle::SP_FileDialogListView},
        {cmdPredefinedTables, "x-office-spreadsheet-template", "x-office-spreadsheet", QStyle::SP_FileDialogListView},
        {actCreateTable, "insert-table", "x-office-spreadsheet", QStyle::SP_FileDialogDetailedView},
        {actCellColor, "format-fill-color", "applications-graphics", QStyle::SP_DesktopIcon},
        {actMergeCells, "edit-table-cell-merge", "format-indent-less", QStyle::SP_ArrowLeft},
        {actUnMergeCells, "edit-table-cell-split", "format-indent-more", QStyle::SP_ArrowRight},
        {cmdInsColLeft, "edit-table-insert-row-below", "list-add", QStyle::SP_FileDialogNewFolder},
        {cmdCellBorders, "format-border-set-all", "view-fullscreen", QStyle::SP_TitleBarMaxButton},
    };
    for (const Picture& p : pictures) {
        const QIcon icon = ToolIcon(*this, {p.name, p.alternative}, p.fallback);
        // An icon set on an action shows wherever the action is placed, so no bar has to be
        // visited. Buttons that stand for no action, such as cmdNew and the four alignments, take
        // theirs directly.
        if (auto* action = qobject_cast<QAction*>(p.target)) action->setIcon(icon);
        else if (auto* button = qobject_cast<QToolButton*>(p.target)) button->setIcon(icon);
    }
}

// Built once and kept, so the last text and choices are still there the next time the user
// searches.
void TfrmDocument::CreateFindDialog()
{
    dlgFind = new QDialog(this);
    dlgFind->setObjectName(QStringLiteral("dlgFind"));
    dlgFind->setWindowTitle(QStringLiteral("Trova"));
    auto* layout = new QGridLayout(dlgFind);
    dlgFindText = new QLineEdit(dlgFind);
    dlgFindMatchCase = new QCheckBox(QStringLiteral("Maiuscole/minuscole"), dlgFind);
    dlgFindWholeWord = new QCheckBox(QStringLiteral("Solo parole intere"), dlgFind);
    dlgFindDown = new QCheckBox(QStringLiteral("Verso il basso"), dlgFind);
    dlgFindDown->setChecked(true);
    auto* find = new QPushButton(QStringLiteral("Trova successivo"), dlgFind);
    // As the default button it answers Return typed in the text field.
    find->setDefault(true);
    layout->addWidget(new QLabel(QStringLiteral("Trova:"), dlgFind), 0, 0);
    layout->addWidget(dlgFindText, 0, 1);
    layout->addWidget(find, 0, 2);
    layout->addWidget(dlgFindMatchCase, 1, 1);
    layout->addWidget(dlgFindWholeWord, 2, 1);
    layout->addWidget(dlgFindDown, 3, 1);
    connect(find, &QPushButton::clicked, this, [this] { dlgFindFind(); });
}

void TfrmDocument::FormCreate()
{
    // Runs after CreateToolBars has made the box and before the first rveCurTextStyleChanged,
    // which looks the current font up among these names.
    for (const QString& family : QFontDatabase::families()) cmbFont->addItem(family);
}

// ---- the stored form ----

clsString TfrmDocument::StoredText(const clsString& documentBytes)
{
    // CompressLZ changes the string in place, so it works on a copy and the caller's bytes stay as
    // they were.
    clsString bytes = documentBytes;
    bytes.CompressLZ(false);
    // The escaping comes last because compressed data can hold any byte value, and it is the
    // compressed form that goes into a text field. DocumentBytesOf undoes the two steps in the
    // opposite order.
    return bytes.EscapeLowBytes();
}

clsString TfrmDocument::DocumentBytesOf(const clsString& storedText)
{
    // Unescaping must come first: the decompressor needs the exact bytes that CompressLZ produced.
    clsString bytes = storedText.UnescapeLowBytes();
    bytes.DecompressLZ();
    return bytes;
}

// ---- opening and saving ----

void TfrmDocument::OpenDocument(TOrtanisDataSet* dataSet, const clsString& fieldName,
                                const clsStrings& predefinedTables)
{
    DocumentSet = dataSet;
    TextFieldName = fieldName;
    // The state of the previous document is dropped before anything can fail, so a failed opening
    // cannot leave the old key behind and let a later save write to the old row.
    documentId_ = 0;
    unreadable_ = false;
    DocumentBytes = clsString();
    // The last document may have left the editor in read-only mode.
    rve->SetReadOnly(false);
    rve->Clear();
    // A document without a stored page takes the standard one, not the last document's.
    rve->DocParameters = TRVDocParameters();
    // Follows Clear, when the styles that the last document brought in are no longer used by its
    // text.
    rve->DeleteUnusedStyles(true, true);
    bool loaded = false;
    try {
        if (DocumentSet) {
            DocumentSet->ReloadTableInfo();
            // The key is remembered, and not the row, because the dataset may stand on another row
            // by the time the text is saved.
            documentId_ = DocumentSet->GetIntFieldByName(KeyField(), kCurrentRow, -1);
        }
        // A key of 0 means there is no row to edit, so nothing is loaded and the failure branch
        // below applies.
        loaded = documentId_ != 0 && LoadText();
    } catch (...) {
        // An exception counts as a failed load. If it came before the key was read, documentId_ is
        // still 0 and the window opens empty, without the warning.
        loaded = false;
    }
    if (!loaded) {
        QApplication::beep();
        // Separates the two failures. With a key there is a stored text that must be protected;
        // without one there is nothing to lose, and the editor is simply blank and locked.
        if (documentId_ != 0) unreadable_ = true;
        // A load that broke off may have left part of the text in the editor.
        rve->Clear();
        rve->SetReadOnly(true);
        if (unreadable_)
            ShowWarningBox(Text("Il testo di questo documento non è leggibile: è aperto in sola lettura e non sarà "
                                "sovrascritto.\nCon \"Cancella tutto\" lo si sostituisce con un testo nuovo."));
    }
    rve->Format();
    // Read after loading, because the document may have brought its own page. The edits show
    // tenths of a millimetre: a width of 210 appears as 2100, which EditMillimetres turns back
    // into 210.
    const TRVDocParameters& page = rve->DocParameters;
    txtPageWidth->setText(QString::number(static_cast<int>(page.PageWidth * 10)));
    txtPageHeight->setText(QString::number(static_cast<int>(page.PageHeight * 10)));
    txtLeftMargin->setText(QString::number(static_cast<int>(page.LeftMargin * 10)));
    txtRightMargin->setText(QString::number(static_cast<int>(page.RightMargin * 10)));
    txtTopMargin->setText(QString::number(static_cast<int>(page.TopMargin * 10)));
    txtBottomMargin->setText(QString::number(static_cast<int>(page.BottomMargin * 10)));
    PredefinedTables.Clear();
    PredefinedTables.AddFrom(predefinedTables, false, false, false);
    // The table menu is rebuilt even when the text could not be loaded, so it does not keep the
    // tables of the last opening.
    RebuildPredefinedTablesMenu();
}

// Needs a DocumentSet. When the table names several key fields, the first one is used: both
// "ID,LANG" and "ID;LANG" give "ID". Without table information or keys, the dataset's first field
// stands in.
clsString TfrmDocument::KeyField() const
{
    ortanis::clsTableInfo info;
    if (DocumentSet->GetTableInfo(info) && !info.KeyFields.IsEmpty()) {
        return info.KeyFields.FirstToken(',').FirstToken(';');
    }
    return DocumentSet->GetFieldName(0);
}

bool TfrmDocument::LoadText()
{
    DocumentBytes = DocumentBytesOf(DocumentSet->GetTextFieldByName(TextFieldName, kCurrentRow, -1));
    // An empty field is a new document and not a failure: the editor stays blank and can be
    // written in.
    if (DocumentBytes.IsEmpty()) return true;
    TMemoryStream stream;
    stream.Write(DocumentBytes.c_str(), DocumentBytes.Length());
    // Writing leaves the position at the end of the stream, so it goes back to the start for the
    // load.
    stream.SetPosition(0);
    return rve->LoadRVFFromStream(stream);
}

// Writes DocumentBytes into the row and then the archive to its file. A false return comes with a
// reason worded to be set into the caller's sentence, without a closing full stop.
bool TfrmDocument::SaveText(QString& reason)
{
    if (!DocumentSet || !DocumentSet->GetOrtanisArchive() || documentId_ == 0) {
        reason = Text("nessun documento aperto");
        return false;
    }
    try {
        // The row is looked up again by key, since rows may have moved or gone since the document
        // was opened. A negative result means it no longer exists.
        const int row = DocumentSet->FindRowByIntName(KeyField(), documentId_, dsFindFirstNoMove);
        if (row < 0) {
            reason = Text("il documento non esiste più nell'archivio");
            return false;
        }
        const clsString stored = StoredText(DocumentBytes);
        // Compares by length and bytes, so a zero byte inside the text does not end the comparison
        // early.
        const auto same = [&stored](const clsString& text) {
            return std::string_view(text.c_str(), text.Length()) == std::string_view(stored.c_str(), stored.Length());
        };
        // A text as the archive holds it already is no change, and the archive is not written for it.
        if (!same(DocumentSet->GetTextFieldByName(TextFieldName, row, -1))) {
            DocumentSet->SetTextFieldByName(TextFieldName, stored, row, -1);
            // The field is read back because that shows whether it really took the text; a
            // difference is reported as a document that cannot be changed.
            if (!same(DocumentSet->GetTextFieldByName(TextFieldName, row, -1))) {
                reason = Text("il documento non si può modificare");
                return false;
            }
        }
        TOrtanisArchive* archive = DocumentSet->GetOrtanisArchive();
        // Called even when the field already held this text. After an earlier failure to write the
        // file, the field matches, and this call is what gives the file another chance.
        if (!archive->Save(false)) {
            // The cause is put in brackets inside the sentence, so its last character is cut off;
            // the caller adds its own punctuation.
            const clsString file = archive->GetArchive();
            // The text stays in the open archive; only its file is behind.
            reason = Text("l'archivio non si può scrivere sul suo file ") +
                     QFile::decodeName(QByteArray(file.c_str(), file.Length())) + QStringLiteral(" (") +
                     WriteFailureCause(archive->GetSaveError()).chopped(1) + QStringLiteral(")");
            return false;
        }
    } catch (...) {
        // Saving is started from Qt signals and from closing, and Qt does not support exceptions
        // passing through its event handling, so one becomes a reason like the other failures.
        reason = Text("errore dell'archivio");
        return false;
    }
    return true;
}

// Takes the text from the editor to the archive: stream, DocumentBytes, then SaveText.
// DocumentBytes holds the new content even when SaveText fails.
bool TfrmDocument::WriteDocument(QString& reason)
{
    rve->Format();
    TMemoryStream stream;
    rve->SaveRVFToStream(stream);
    // Pointer and size are passed together because the stream holds binary data, which may contain
    // zero bytes.
    DocumentBytes.SetBytes(stream.Memory(), stream.Size());
    return SaveText(reason);
}

bool TfrmDocument::actOkExecute()
{
    // Must come before WriteDocument: the editor was emptied when the load failed, so saving now
    // would put a blank document in place of the stored one.
    if (unreadable_) {
        QApplication::beep();
        ShowWarningBox(Text("Il testo di questo documento non è leggibile e non viene sovrascritto."));
        return false;
    }
    QString reason;
    if (WriteDocument(reason)) return true;
    QApplication::beep();
    ShowWarningBox(Text("Il documento non è stato salvato: ") + reason + QStringLiteral("."));
    return false;
}

// Returns whether the window may close. The save happens without a question; the user is asked
// only if it fails, and any answer but Yes keeps the window and its text.
bool TfrmDocument::FormCloseQuery()
{
    // With no document there is nowhere to save, and an unreadable one must stay as it is stored,
    // so both close at once.
    if (documentId_ == 0 || unreadable_) return true;
    QString reason;
    if (WriteDocument(reason)) return true;
    QApplication::beep();
    return ShowMessageBox(Text("Il documento non è stato salvato: ") + reason +
                              Text(".\nChiudere comunque, perdendo le modifiche?"),
                          true, MB_ICONWARNING | MB_YESNO) == IDYES;
}

void TfrmDocument::done(int result)
{
    // QDialog brings accept, reject and close() to this method, so one check covers them.
    // Returning without the base call leaves the window visible, and QDialog then ignores the
    // close.
    if (!FormCloseQuery()) return;
    QDialog::done(result);
}

void TfrmDocument::ClearDocument()
{
    if (ShowMessageBox(Text("Vuoi cancellare il testo del documento?"), false, MB_ICONQUESTION | MB_YESNOCANCEL) !=
        IDYES)
        return;
    // Replacing an unreadable text is what the user has just asked for.
    if (unreadable_ && documentId_ != 0) {
        // From here on saving is allowed again, and the next save replaces the text that could not
        // be read. Without a document the editor stays locked.
        unreadable_ = false;
        rve->SetReadOnly(false);
    }
    rve->SetMargins(5, 5, 5, 5);
    // Only the editor is emptied here. The stored text changes at the next save, and closing the
    // window is one too.
    rve->Clear();
    rve->DeleteUnusedStyles(true, true);
    rve->Format();
    // The bars are brought into line with the empty document directly, not left to wait for a
    // notice from the editor.
    rveCurTextStyleChanged();
    rveCurParaStyleChanged();
}

// ---- page format ----

int TfrmDocument::PagePixels(int millimetres) const
{
    // MmToPixels measures on a canvas, so a one-pixel image is given the window's resolution and
    // serves as one; nothing is drawn on it.
    QImage probe(1, 1, QImage::Format_RGB32);
    // Dots per inch become dots per metre, rounded by adding a half before the cut: 96 / 0.0254 is
    // 3779.53 and gives 3780. A page of 210 mm then comes to about 794 pixels.
    probe.setDotsPerMeterX(static_cast<int>(logicalDpiX() / 0.0254 + 0.5));
    probe.setDotsPerMeterY(static_cast<int>(logicalDpiY() / 0.0254 + 0.5));
    QPainter painter(&probe);
    TCanvas canvas(&painter);
    return MmToPixels(&canvas, millimetres);
}

void TfrmDocument::actApplyPageFormatExecute()
{
    TRVDocParameters& page = rve->DocParameters;
    // The values set below are in millimetres, so the unit has to say so too, whatever the loaded
    // document used.
    page.Units = rvuMillimeters;
    // The defaults are in tenths: a page of 210 by 297 mm with margins of 5 mm. An entry that
    // holds no number leaves its own length unchanged and does not stop the others.
    page.PageWidth = EditMillimetres(txtPageWidth, 2100, false, page.PageWidth);
    page.PageHeight = EditMillimetres(txtPageHeight, 2970, false, page.PageHeight);
    page.LeftMargin = EditMillimetres(txtLeftMargin, 50, true, page.LeftMargin);
    page.RightMargin = EditMillimetres(txtRightMargin, 50, true, page.RightMargin);
    page.TopMargin = EditMillimetres(txtTopMargin, 50, true, page.TopMargin);
    page.BottomMargin = EditMillimetres(txtBottomMargin, 50, true, page.BottomMargin);
    page.ZoomMode = rvzmPageWidth;
    // The page keeps its margins in millimetres while the editor takes pixels, in the order left,
    // top, right, bottom.
    rve->SetMargins(PagePixels(static_cast<int>(page.LeftMargin)), PagePixels(static_cast<int>(page.TopMargin)),
                    PagePixels(static_cast<int>(page.RightMargin)), PagePixels(static_cast<int>(page.BottomMargin)));
    rve->Format();
    // Called directly as well as through documentSizeChanged, because a new page height alone need
    // not change the size of the text and may send no signal.
    FitPageToContent();
}

// Sizes the editor as a sheet of the page's width and height, and widens it when the content
// cannot be fitted into the text width, so that the surrounding area scrolls to it.
void TfrmDocument::FitPageToContent()
{
    const TRVDocParameters& page = rve->DocParameters;
    QTextEdit* editor = rve->Editor();
    int width = PagePixels(static_cast<int>(page.PageWidth));
    const int widest = static_cast<int>(std::ceil(editor->document()->documentLayout()->documentSize().width()));
    if (widest > page.TextWidthPixels()) {
        // Round the text: the margins, the frame and a vertical scroll bar, shown or to come.
        QScrollBar* bar = editor->verticalScrollBar();
        // A visible scroll bar is already part of the difference between editor and viewport; a
        // hidden one is added from its size hint. With a 16-pixel bar and 4 pixels of frame and
        // margins, both cases give 20, so the width does not jump when the bar appears.
        const int around =
            editor->width() - editor->viewport()->width() + (bar->isVisible() ? 0 : bar->sizeHint().width());
        width = std::max(width, widest + around);
    }
    const QSize size(width, PagePixels(static_cast<int>(page.PageHeight)));
    // Resizing can lay the text out again and bring the signal back here. Doing nothing for an
    // unchanged size is what ends that round.
    if (editor->size() != size) editor->resize(size);
}

void TfrmDocument::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // OpenDocument fills the page edits but does not size the editor, so the page takes its shape
    // here. Edits that are still empty give the default page.
    actApplyPageFormatExecute();
}

// ---- character and paragraph formatting ----

void TfrmDocument::rveStyleConversion(int styleNo, int userData, int& newStyleNo)
{
    // Works on a copy: other text shares this style number and must not change with the selection,
    // and adding to the list below could move its elements.
    TFontInfo info = rvs.TextStyles.at(static_cast<size_t>(styleNo));
    // Sets or clears one flag and leaves the rest, so making italic text bold keeps it italic.
    const auto set = [&](int flag, bool on) { info.Style = on ? (info.Style | flag) : (info.Style & ~flag); };
    switch (userData) {
    case 1: set(fsBold, btnBold->isChecked()); break;
    case 2: set(fsItalic, btnItalic->isChecked()); break;
    case 3: set(fsUnderline, btnUnderline->isChecked()); break;
    // The pending font and size are set just before ApplyStyleConversion is called, which leads
    // back here for the styles it converts.
    case 4: info.FontName = PendingFontName; break;
    case 6: info.Size = PendingFontSize; break;
    case 7: info.Color = QColorToColor(dlgColors->currentColor()); break;
    default: break;
    }
    // An equal style is reused, so repeated formatting does not grow the list. Otherwise the new
    // one goes at the end and its number is the last position: added to a list of 6, it is number
    // 6.
    newStyleNo = rvs.FindTextStyle(info);
    if (newStyleNo < 0) {
        info.Standard = false;
        rvs.TextStyles.push_back(info);
        newStyleNo = static_cast<int>(rvs.TextStyles.size()) - 1;
    }
}

void TfrmDocument::rveParaStyleConversion(int paraNo, int& newParaNo)
{
    TParaInfo info = rvs.ParaStyles.at(static_cast<size_t>(paraNo));
    // One of the four buttons is down, so justified is what remains when the other three are not.
    info.Alignment = btnLeft->isChecked()     ? rvaLeft
                     : btnRight->isChecked()  ? rvaRight
                     : btnCenter->isChecked() ? rvaCenter
                                              : rvaJustify;
    // Reuses an equal paragraph style or appends one, as for text styles, so the numbers already
    // in use stay valid.
    newParaNo = rvs.FindParaStyle(info);
    if (newParaNo < 0) {
        info.Standard = false;
        rvs.ParaStyles.push_back(info);
        newParaNo = static_cast<int>(rvs.ParaStyles.size()) - 1;
    }
}

// The number passed here is not looked at: the paragraph handler reads the alignment from the
// buttons.
void TfrmDocument::btnLeftClick() { rve->ApplyParaStyleConversion(1); }

void TfrmDocument::actFontColorExecute()
{
    // Cancelling the dialog leaves the text as it is; 7 selects the colour in rveStyleConversion.
    if (dlgColors->exec() == QDialog::Accepted) rve->ApplyStyleConversion(7);
}

void TfrmDocument::cmbFontClick()
{
    // The index is -1 when the box shows no listed font, and the flag is up while the box is being
    // set from the text; in neither case is there a choice to apply.
    if (cmbFont->currentIndex() >= 0 && !UpdatingToolbar) {
        PendingFontName = cmbFont->currentText();
        rve->ApplyStyleConversion(4);
    }
    // Returns the focus to the text so that typing goes on there; a window not yet shown has no
    // focus to give.
    if (isVisible()) rve->Editor()->setFocus();
}

void TfrmDocument::cmbFontSizeClick()
{
    const QString text = cmbFontSize->currentText().trimmed();
    if (!text.isEmpty() && !UpdatingToolbar) {
        std::optional<TypedNumber> size;
        {
            // Focus leaving the box, for the warning or back to the text, must not read a refused
            // size a second time; the box shows the size in force again.
            const QSignalBlocker quiet(cmbFontSize->lineEdit());
            size = ReadIntegerField(text, cmbFontSize->accessibleName());
            if (!size) {
                // Puts the size of the current style back in place of the refused entry, while the
                // edit's signals are still blocked.
                rveCurTextStyleChanged();
                if (isVisible()) rve->Editor()->setFocus();
                return;
            }
        }
        // Zero, negative sizes and those above kMaxFontSize become 10: 1638 is applied as typed,
        // 1639 gives 10.
        PendingFontSize = size->value > 0 && size->value <= kMaxFontSize ? static_cast<int>(size->value) : 10;
        rve->ApplyStyleConversion(6);
    }
    if (isVisible()) rve->Editor()->setFocus();
}

void TfrmDocument::rveCurTextStyleChanged()
{
    // While this is up, the font and size handlers apply nothing, so showing the caret's style
    // cannot turn into a change of the text.
    UpdatingToolbar = true;
    const TFontInfo& info = rvs.TextStyles.at(static_cast<size_t>(rve->CurTextStyleNo()));
    // The match ignores case. A font that is not installed gives -1 and leaves the box without a
    // selection.
    cmbFont->setCurrentIndex(cmbFont->findText(info.FontName, Qt::MatchFixedString));
    cmbFontSize->setEditText(QString::number(info.Size));
    // setChecked does not send triggered, so these three lines start no conversion.
    actFontBold->setChecked(info.Style & fsBold);
    actFontItalic->setChecked(info.Style & fsItalic);
    actFontUnderline->setChecked(info.Style & fsUnderline);
    UpdatingToolbar = false;
}

void TfrmDocument::rveCurParaStyleChanged()
{
    // setChecked does not send clicked, so showing the alignment does not apply it, and the group
    // releases the button that was down before. An alignment not named here is shown as left.
    switch (rvs.ParaStyles.at(static_cast<size_t>(rve->CurParaStyleNo())).Alignment) {
    case rvaRight: btnRight->setChecked(true); break;
    case rvaCenter: btnCenter->setChecked(true); break;
    case rvaJustify: btnJustify->setChecked(true); break;
    default: btnLeft->setChecked(true); break;
    }
}

// ---- find, selection ----

void TfrmDocument::actSearchExecute()
{
    // Shown without blocking the window, so the text can be edited between searches; raise brings
    // it forward when it is already open.
    dlgFind->show();
    dlgFind->raise();
}

void TfrmDocument::dlgFindFind()
{
    // Each checked box adds one flag. Without rvseoDown the search is asked for without the
    // downward direction.
    const int options = (dlgFindMatchCase->isChecked() ? rvseoMatchCase : 0) |
                        (dlgFindWholeWord->isChecked() ? rvseoWholeWord : 0) |
                        (dlgFindDown->isChecked() ? rvseoDown : 0);
    if (!rve->SearchText(dlgFindText->text(), options))
        ShowWarningBox(QStringLiteral("Testo non trovato"), QStringLiteral("Ricerca completata"));
}

void TfrmDocument::actSelectAllExecute()
{
    rve->SelectAll();
    rve->Editor()->setFocus();
    rve->Editor()->viewport()->update();
}

void TfrmDocument::tlbPrintDblClick()
{
    // The object lasts until the method returns, so it covers the whole snapshot.
    clsMouseWait wait;
    SnapShot(this);
}

bool TfrmDocument::eventFilter(QObject* watched, QEvent* event)
{
    // The double click is noted but not consumed; it goes on to the base class below.
    if (watched == tlbPrint && event->type() == QEvent::MouseButtonDblClick) tlbPrintDblClick();
    // The top toolbar is watched before the size box exists.
    if (cmbFontSize && watched == cmbFontSize->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The size is applied here and the key is swallowed. Passed on, Return would make the
            // edit send editingFinished and apply the size a second time, and could then reach the
            // dialog's default button.
            cmbFontSizeClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
