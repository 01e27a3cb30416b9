// The eight pages of the main window: their grids, heading labels and the bound controls of the
// detail tabs.
#include "Mainmibo.h"

#include "OrtanisCheckBox.h"
#include "OrtanisComboBox.h"
#include "OrtanisDataSource.h"
#include "OrtanisEdit.h"
#include "OrtanisGrid.h"
#include "OrtanisMemo.h"
#include "OrtanisRadioGroup.h"
#include "OrtanisTreeView.h"
#include "Quillabel.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <tuple>
#include <utility>

namespace {

// The pale blue of the fields the recalculation writes.
const QColor kResultColor(0xEA, 0xF4, 0xFB);
// The background of the heading labels, the splash's colour.
constexpr TColor kHeadingColor = 12895311;
// The detail page control's width at the right edge of a page.
constexpr int kDetailWidth = 512;

// Captions and hints hold accented letters such as "unità", so they are decoded as UTF-8. Object
// names are plain ASCII and go through fromLatin1 instead.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The data source's name without its "dat": the middle of the names of its controls.
QString Stem(const TOrtanisDataSource* source) { return source->Name().mid(3); }

// The label is made without a parent. The layout that later receives it gives it one, and with
// that its owner, so a caller must put it into a form.
QLabel* Note(const char* text)
{
    auto* label = new QLabel(Text(text));
    label->setStyleSheet(QStringLiteral("color: gray"));
    return label;
}

// Like Note, it returns a widget without a parent, which belongs to nobody until a layout takes
// it. The arrow buttons pass an empty caption and set an icon afterwards.
QToolButton* Button(const char* name, const char* caption, const char* hint)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setText(Text(caption));
    button->setToolTip(Text(hint));
    // Its handler comes with the record actions; until then it is offered disabled.
    button->setEnabled(false);
    return button;
}

} // namespace

// ---- building blocks ----

namespace {

// Runs its work on every double click on the widget it watches; the widget owns it.
class DoubleClickFilter : public QObject {
public:
    // The widget is passed to QObject as the parent, so the filter is destroyed with it. That is
    // why Heading can create one with new and keep no pointer.
    DoubleClickFilter(QWidget* widget, std::function<void()> work) : QObject(widget), work_(std::move(work))
    {
        // Qt calls eventFilter only for objects the filter is installed on. Being the widget's
        // child would not be enough by itself.
        widget->installEventFilter(this);
    }

protected:
    // The watched object is not checked, because the constructor installs the filter on a single
    // widget. The work must not delete that widget, since the event is still to be delivered to
    // it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) work_();
        // False lets the event go on to the widget, so its own handling of the double click still
        // takes place.
        return false;
    }

private:
    std::function<void()> work_;
};

} // namespace

// With togglesGroupGrid set, a double click on the heading calls lblGruppiDblClick, whichever page
// the heading is on. The lambda holds the window's pointer, so the label must not outlive the
// window; it is created with the window as its owner.
TQuilLabel* TfrmMainMibo::Heading(const char* caption, bool togglesGroupGrid)
{
    auto* label = new TQuilLabel(this);
    if (togglesGroupGrid) new DoubleClickFilter(label->Widget(), [this] { lblGruppiDblClick(); });
    label->SetCaption(Text(caption));
    label->SetAlignment(taCenter);
    label->SetColor(kHeadingColor);
    label->SetShadowWidth(1);
    label->Font.Name = QStringLiteral("Verdana");
    label->Font.Style = fsBold;
    label->Font.Color = clWhite;
    // 17 pixels on the form's 96 dots an inch.
    label->Font.Size = 13;
    // 13 points at 96 dots an inch are 13 * 96 / 72, about 17 pixels, which fit in the fixed 26.
    // The fixed height also keeps headings level where columns stand side by side.
    label->Widget()->setFixedHeight(26);
    return label;
}

// The common setup of the data grids. hiddenColumns is a comma-separated list of field names
// without spaces, mostly the record keys and the sort field, which the user has no need to see.
// The caller places the grid's Widget() in a layout.
TOrtanisGrid* TfrmMainMibo::Grid(const char* name, TOrtanisDataSource* source, const char* hiddenColumns,
                                 bool rowSelect)
{
    auto* grid = new TOrtanisGrid(this);
    grid->SetName(QString::fromLatin1(name));
    // The component and its Qt widget carry separate names. Both get the same one, so that a Qt
    // lookup by object name finds the widget too.
    grid->Widget()->setObjectName(QString::fromLatin1(name));
    grid->SetRowCount(2);
    grid->SetDefaultColWidth(12);
    grid->SetDropDownRowCount(0);
    grid->SetRowMovingField("Ordine");
    grid->SetHiddenColumns(hiddenColumns);
    grid->SetRowSelect(rowSelect);
    // The source is attached last, so that the hidden columns, the row-moving field and the
    // selection mode are already in place when the grid first meets its data.
    grid->SetOrtanisDataSource(source);
    return grid;
}

// Stacks an optional heading over the widgets; a null heading is simply left out. The widgets
// become children of the returned column, which in turn needs a parent from the caller.
QWidget* TfrmMainMibo::Column(TQuilLabel* heading, std::initializer_list<QWidget*> widgets)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    if (heading) layout->addWidget(heading->Widget());
    // The last widget gets stretch 1 and takes the spare height, the others keep their natural
    // one. For {cmdRimuoviDalGruppo, grdUnitaGruppo} the button gets 0 and the grid 1. With an
    // empty list the body never runs, so end() - 1 is not evaluated.
    for (QWidget* widget : widgets) layout->addWidget(widget, widget == *(widgets.end() - 1) ? 1 : 0);
    return column;
}

// Builds the page and hands back two of its parts through the reference parameters details and
// splitter. The callers pass window members, which are therefore valid only after this call; the
// tabs must be added to details afterwards. The page owns the splitter, and the splitter owns both
// sides.
QWidget* TfrmMainMibo::MasterDetail(std::initializer_list<QWidget*> masters, QTabWidget*& details,
                                    QSplitter*& splitter, const char* detailsName, const char* splitterName)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QString::fromLatin1(splitterName));
    // Without this a user could drag the handle until one side vanished.
    splitter->setChildrenCollapsible(false);
    auto* master = new QWidget;
    auto* row = new QHBoxLayout(master);
    row->setContentsMargins(0, 0, 0, 0);
    // The same rule as in Column, but across: the last master takes the spare width. On the
    // portions page the units column gets 0 and the portions column 1.
    for (QWidget* widget : masters) row->addWidget(widget, widget == *(masters.end() - 1) ? 1 : 0);
    details = new QTabWidget;
    details->setObjectName(QString::fromLatin1(detailsName));
    splitter->addWidget(master);
    splitter->addWidget(details);
    // When the window is resized the master side takes the difference and the detail tabs keep
    // their width.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // The starting widths are 1043 - 512 = 531 for the master and 512 for the details. QSplitter
    // treats them as proportions if the real width differs from their sum.
    splitter->setSizes({1043 - kDetailWidth, kDetailWidth});
    layout->addWidget(splitter);
    return page;
}

// The control's name is built from the source and the field: for a source named datCondomini and
// the field CAP it is txtCondominiCAP. Binding the same field of the same source twice would
// therefore give two controls one name. The source must already exist, since Stem reads its name.
TOrtanisEdit* TfrmMainMibo::Edit(TOrtanisDataSource* source, const char* field, const char* hint)
{
    auto* edit = new TOrtanisEdit(this);
    edit->SetName(QStringLiteral("txt") + Stem(source) + QString::fromLatin1(field));
    edit->Widget()->setObjectName(edit->Name());
    edit->SetFieldName(field);
    edit->SetOrtanisDataSource(source);
    // The hint may be null, as in many calls for people and units; the edit then has no tooltip.
    if (hint) edit->Widget()->setToolTip(Text(hint));
    return edit;
}

// An Edit dressed as an output. It is bound to its field in the same way, so its name follows the
// same pattern, such as txtUnitaSupCalc.
TOrtanisEdit* TfrmMainMibo::Result(TOrtanisDataSource* source, const char* field, const char* hint)
{
    TOrtanisEdit* edit = Edit(source, field, hint);
    edit->SetAlignment(taRightJustify);
    // The recalculation writes these: nothing is typed into them, and Tab goes past them.
    edit->SetReadOnly(true);
    // ClickFocus leaves out the Tab key but still lets the mouse give the field the focus.
    edit->Widget()->setFocusPolicy(Qt::ClickFocus);
    // The change is made on a copy of the widget's own palette, so the text and selection colours
    // stay as they were; only Base, the background of entry fields, is replaced. The copy has to
    // be set back to take effect.
    QPalette colours = edit->Widget()->palette();
    colours.setColor(QPalette::Base, kResultColor);
    edit->Widget()->setPalette(colours);
    return edit;
}

// Returns the Qt widget and not the component, because the callers use the memo directly as a
// whole tab. Its name follows the pattern of Edit with another prefix, for example
// memCondominiNote.
QWidget* TfrmMainMibo::Memo(TOrtanisDataSource* source, const char* field, const char* hint)
{
    auto* memo = new TOrtanisMemo(this);
    memo->SetName(QStringLiteral("mem") + Stem(source) + QString::fromLatin1(field));
    memo->Widget()->setObjectName(memo->Name());
    memo->SetFieldName(field);
    memo->SetOrtanisDataSource(source);
    memo->Widget()->setToolTip(Text(hint));
    return memo->Widget();
}

// Appends one line to a form: the label goes in column 0 and the widgets from column 1 on. In
// {Edit, nullptr, Note} the edit lands in column 1, column 2 stays empty and the note lands in
// column 3.
void TfrmMainMibo::Row(QGridLayout* form, const char* label, std::initializer_list<QWidget*> widgets)
{
    // QGridLayout reports one row even when empty, so the first line goes into row 1 and row 0
    // stays empty without taking height. After that each line lands below the last one used.
    const int row = form->rowCount();
    // An empty label leaves column 0 blank, which makes the line read as a continuation of the one
    // above, such as the second address line.
    if (label && *label) form->addWidget(new QLabel(Text(label)), row, 0);
    int column = 1;
    for (QWidget* widget : widgets) {
        // A lone widget takes the whole width; a null one leaves its column empty.
        if (widget) form->addWidget(widget, row, column, 1, widgets.size() == 1 ? -1 : 1);
        // The column advances for null entries too; this is what keeps results aligned. {nullptr,
        // nullptr, Result} puts the result in column 3, and since its size is 3, not 1, it does
        // not span the whole width.
        ++column;
    }
}

// Creates a scrolling tab and returns its grid through form, so it must run before the first Row
// on that form. The callers do this inside addTab, which ends before the next statement uses form.
QWidget* TfrmMainMibo::FormPage(QGridLayout*& form)
{
    auto* scroll = new QScrollArea;
    // The inner widget follows the width of the tab, and scroll bars appear only when the tab is
    // smaller than the form's minimum size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inside = new QWidget;
    auto* layout = new QVBoxLayout(inside);
    form = new QGridLayout;
    // Columns 1 and 3 share the spare width 3 to 2. The labels in column 0 and the small signs in
    // column 2, such as "=", keep their natural width.
    form->setColumnStretch(1, 3);
    form->setColumnStretch(3, 2);
    // The grid must belong to the inner widget's layout before rows are added, because that is how
    // widgets placed in it later get their parent.
    layout->addLayout(form);
    // The stretch below the grid takes the spare height, so the rows stay together at the top of a
    // tall tab.
    layout->addStretch(1);
    scroll->setWidget(inside);
    return scroll;
}

// ---- the pages ----

void TfrmMainMibo::CreatePages()
{
    // The data sources must exist before this runs, because the page builders read their names and
    // bind controls to them.
    pag = new QTabWidget;
    pag->setObjectName(QStringLiteral("pag"));
    pag->setTabPosition(QTabWidget::South);
    // The order of this table is the order of the tabs, from index 0 for "condomini" to 7 for
    // "doc.". Moving an entry changes the index of the pages after it.
    const std::pair<QWidget* (TfrmMainMibo::*)(), const char*> pages[] = {
        {&TfrmMainMibo::CondominiPage, "condomini"}, {&TfrmMainMibo::CoefficientiPage, "coeff."},
        {&TfrmMainMibo::PersonePage, "persone"},     {&TfrmMainMibo::UnitaPage, "unità"},
        {&TfrmMainMibo::PorzioniPage, "porzioni"},   {&TfrmMainMibo::GruppiPage, "gruppi"},
        {&TfrmMainMibo::TabellePage, "tabelle"},     {&TfrmMainMibo::DocumentiPage, "doc."},
    };
    for (const auto& [build, caption] : pages) pag->addTab((this->*build)(), Text(caption));
    // This table copies the page pointers, so it has to come after the loop in which the builders
    // assign them. Built earlier, it would hold whatever the members contained before.
    const std::pair<QWidget*, const char*> names[] = {
        {tbsCondomini, "tbsCondomini"}, {tbsCoefficienti, "tbsCoefficienti"}, {tbsPersone, "tbsPersone"},
        {tbsUnita, "tbsUnita"},         {tbsPorzioni, "tbsPorzioni"},         {tbsGruppi, "tbsGruppi"},
        {tbsTabelle, "tbsTabelle"},     {tbsDocumenti, "tbsDocumenti"},
    };
    for (const auto& [page, name] : names) page->setObjectName(QString::fromLatin1(name));
    // The window takes ownership of the tab widget and so of all the pages added to it.
    setCentralWidget(pag);
}

QWidget* TfrmMainMibo::CondominiPage()
{
    grdCondomini2 = Grid("grdCondomini2", datCondomini, "idCondominio,Ordine,SupVol", false);
    // MasterDetail fills in pagDatiCondomini and splitCondomini as well as returning the page, so
    // the tabs below can only be added after this statement. The grid has to be created first,
    // since its widget is passed in. Most of the other pages follow the same order.
    tbsCondomini = MasterDetail({Column(Heading("Condomini", true), {grdCondomini2->Widget()})}, pagDatiCondomini,
                                splitCondomini, "pagDatiCondomini", "splitCondomini");
    QGridLayout* form = nullptr;
    pagDatiCondomini->addTab(FormPage(form), Text("Condominio"));
    Row(form, "Nome del condominio", {Edit(datCondomini, "Nome", "nome del condominio")->Widget()});
    Row(form, "Via", {Edit(datCondomini, "Indirizzo", "via del condominio")->Widget()});
    Row(form, "", {Edit(datCondomini, "Indirizzo2", "eventuale riga aggiuntiva per la via/indirizzo altri")->Widget()});
    Row(form, "CAP", {Edit(datCondomini, "CAP", "codice avviamento postale")->Widget()});
    Row(form, "Comune", {Edit(datCondomini, "Comune", "comune")->Widget()});
    Row(form, "Provincia", {Edit(datCondomini, "Provincia", "provincia")->Widget()});
    Row(form, "Telefono", {Edit(datCondomini, "Telefono", "telefono")->Widget()});
    Row(form, "Fax", {Edit(datCondomini, "Fax", "numero di fax")->Widget()});
    Row(form, "email", {Edit(datCondomini, "EMail", "email")->Widget()});
    Row(form, "Codice fiscale", {Edit(datCondomini, "CF", "codice fiscale")->Widget()});
    Row(form, "IBAN", {Edit(datCondomini, "IBAN", "codice IBAN")->Widget()});
    grdParametri = Grid("grdParametri", datParametri, "idCondominio,idParametro,Ordine", false);
    pagDatiCondomini->addTab(grdParametri->Widget(), Text("Parametri"));
    pagDatiCondomini->addTab(Memo(datCondomini, "Note", "Note libere"), Text("Note"));
    return tbsCondomini;
}

QWidget* TfrmMainMibo::CoefficientiPage()
{
    grdCoefficienti = Grid("grdCoefficienti", datCoefficienti, "idCoefficiente,idCondominio,Ordine", false);
    tbsCoefficienti = MasterDetail({Column(Heading("Coefficienti", true), {grdCoefficienti->Widget()})},
                                   pagDatiCoefficienti, splitCoefficienti, "pagDatiCoefficienti", "splitCoefficienti");
    QGridLayout* form = nullptr;
    pagDatiCoefficienti->addTab(FormPage(form), Text("Coefficiente"));
    Row(form, "Nome", {Edit(datCoefficienti, "Nome", "nome del coefficiente")->Widget()});
    auto* ambit = new TOrtanisRadioGroup(this);
    ambit->SetName(QStringLiteral("rdgCoefficientiAmbito"));
    ambit->Widget()->setObjectName(ambit->Name());
    // The item index is the stored ambit.
    for (const char* item : {"Superficie Porzione", "Superficie Unità Immobiliare", "Volume Porzione",
                             "Volume Unità Immobiliare", "Superficie Radiante Porzione", "Superficie Radiante Unità",
                             "Kw potenza termica porzione", "Kw potenza termica unità"})
        ambit->AddItem(Text(item));
    // The items are in place before the field is bound, so a stored value finds its button. They
    // run from 0, "Superficie Porzione", to 7, "Kw potenza termica unità", with portions on even
    // and units on odd numbers. Inserting or reordering items would change the meaning of the
    // values already stored; a new one belongs at the end.
    ambit->SetFieldName("Ambito");
    ambit->SetOrtanisDataSource(datCoefficienti);
    ambit->Widget()->setToolTip(Text("àmbito di applicazione del coefficiente"));
    Row(form, "Ambito", {ambit->Widget()});
    grdValori = Grid("grdValori", datValori, "idValoreCoefficiente,idCoefficiente,Ordine", false);
    pagDatiCoefficienti->addTab(grdValori->Widget(), Text("Valori"));
    return tbsCoefficienti;
}

QWidget* TfrmMainMibo::PersonePage()
{
    grdPersone2 = Grid("grdPersone2", datPersone, "idCondominio,idPersona,Ordine", false);
    tbsPersone = MasterDetail({Column(Heading("Persone", true), {grdPersone2->Widget()})}, pagDatiPersone, splitPersone,
                              "pagDatiPersone", "splitPersone");
    QGridLayout* form = nullptr;
    pagDatiPersone->addTab(FormPage(form), Text("Persona"));
    Row(form, "Nome/Ditta", {Edit(datPersone, "Nominativo", "nome del proprietario")->Widget()});
    Row(form, "Via", {Edit(datPersone, "Indirizzo", "via e numero civico")->Widget()});
    Row(form, "", {Edit(datPersone, "Indirizzo2")->Widget()});
    Row(form, "CAP", {Edit(datPersone, "CAP")->Widget()});
    Row(form, "Comune", {Edit(datPersone, "Comune")->Widget()});
    Row(form, "Provincia", {Edit(datPersone, "Provincia")->Widget()});
    Row(form, "Telefono", {Edit(datPersone, "Telefono")->Widget()});
    Row(form, "Cellulare", {Edit(datPersone, "Cellulare", "numero di cellulare")->Widget()});
    Row(form, "email", {Edit(datPersone, "EMail")->Widget()});
    Row(form, "Codice fiscale", {Edit(datPersone, "CF")->Widget()});
    Row(form, "IBAN", {Edit(datPersone, "IBAN")->Widget()});
    pagDatiPersone->addTab(Memo(datPersone, "Note", "Note libere"), Text("Note"));
    return tbsPersone;
}

QWidget* TfrmMainMibo::UnitaPage()
{
    grdUnita = Grid("grdUnita", datUnita, "idCondominio,idUnita,Ordine", false);
    tbsUnita = MasterDetail({Column(Heading("Unità immobiliari", true), {grdUnita->Widget()})}, pagDatiUnita, splitUnita,
                            "pagDatiUnita", "splitUnita");
    QGridLayout* form = nullptr;
    pagDatiUnita->addTab(FormPage(form), Text("Unità immobiliare"));
    Row(form, "Interno", {Edit(datUnita, "Interno")->Widget()});
    Row(form, "Piano", {Edit(datUnita, "Piano")->Widget(), nullptr, Note("altezza di piano in cifre (1,2...)")});
    Row(form, "Foglio", {Edit(datUnita, "Foglio", "foglio di mappa catastale")->Widget()});
    Row(form, "Mappale", {Edit(datUnita, "Mappale")->Widget()});
    Row(form, "Subalterno", {Edit(datUnita, "Subalterno")->Widget()});
    // Two sources meet in this combo box: list supplies the text shown and the key, while field
    // belongs to datUnita, the record being edited. The name is passed in full because it does not
    // follow the field: the box for idPersona is cboUnitaPersona.
    const auto combo = [this](const char* name, const char* field, TOrtanisDataSource* list, const char* shown,
                              const char* key, const char* hint) {
        auto* box = new TOrtanisComboBox(this);
        box->SetName(QString::fromLatin1(name));
        box->Widget()->setObjectName(box->Name());
        box->SetFieldName(field);
        box->SetViewDataSource(list);
        box->SetViewFieldName(shown);
        box->SetViewKeyFieldName(key);
        box->SetOrtanisDataSource(datUnita);
        box->Widget()->setToolTip(Text(hint));
        return box->Widget();
    };
    Row(form, "Categoria",
        {combo("cboUnitaCategoria", "idCategoria", datCategorieView, "Categoria", "idCategoria", "categoria catastale")});
    Row(form, "Proprietario", {combo("cboUnitaPersona", "idPersona", datPersoneView, "Nominativo", "idPersona",
                                     "nome del proprietario")});
    // The null entry skips column 2, so the area stands in column 1 and the volume in column 3,
    // above the two columns of results that follow.
    Row(form, "Superficie e volume",
        {Result(datUnita, "SupCalc", "Superficie reale")->Widget(), nullptr,
         Result(datUnita, "VolCalc", "Volume reale")->Widget()});
    // These notes are the headings of the columns below: the weighted sums of the portions in
    // column 1, the unit's virtual values in column 3.
    Row(form, "", {Note("ragguaglio porzioni"), nullptr, Note("virtuale dell'unità")});
    // std::tuple deduces const char* from each literal whatever its length, so the entries share
    // one type and can form a list. The first pass makes the line "Superficie" with SupRagg in
    // column 1 and SupVirt in column 3.
    for (const auto& [label, weighted, virtualOne] :
         {std::tuple{"Superficie", "SupRagg", "SupVirt"}, std::tuple{"Volume", "VolRagg", "VolVirt"},
          std::tuple{"Superficie radiante", "RadRagg", "RadVirt"},
          std::tuple{"Kw potenza termica", "TrmRagg", "TrmVirt"}})
        Row(form, label, {Result(datUnita, weighted)->Widget(), nullptr, Result(datUnita, virtualOne)->Widget()});
    grdRagguaglioUnita =
        Grid("grdRagguaglioUnita", datRagguaglioUnita, "idRagguaglio,idCondominio,idUnita,idPorzione,Ordine", false);
    pagDatiUnita->addTab(grdRagguaglioUnita->Widget(), Text("Coefficienti"));
    grdParametriUnita =
        Grid("grdParametriUnita", datParametriUnita, "idCondominio,idUnita,idParametroUnita,Ordine", false);
    pagDatiUnita->addTab(grdParametriUnita->Widget(), Text("Parametri"));
    pagDatiUnita->addTab(Memo(datUnita, "Note", "Note libere"), Text("Note"));
    return tbsUnita;
}

QWidget* TfrmMainMibo::PorzioniPage()
{
    // This grid shows datUnita, the same source as grdUnita on the units page and
    // grdUnitaPerGruppi on the groups page. A change to how that source is set up concerns all
    // three.
    grdInterniPorzioni = Grid("grdInterniPorzioni", datUnita, "idCondominio,idUnita,Ordine", true);
    grdPorzioni = Grid("grdPorzioni", datPorzioni, "idCondominio,idPorzione,idUnita", false);
    QWidget* units = Column(Heading("Unità", true), {grdInterniPorzioni->Widget()});
    // The units list only serves to pick a unit, so it stays narrow and the portions grid beside
    // it gets the remaining width.
    units->setFixedWidth(170);
    tbsPorzioni = MasterDetail({units, Column(Heading("Porzioni", true), {grdPorzioni->Widget()})}, pagDatiPorzioni,
                               splitPorzioni, "pagDatiPorzioni", "splitPorzioni");
    QGridLayout* form = nullptr;
    pagDatiPorzioni->addTab(FormPage(form), Text("Porzione"));
    Row(form, "Nome dell'ambiente", {Edit(datPorzioni, "Nome", "Nome della porzione (es: cucina)")->Widget()});
    // Each line reads as formula = result: for "Superficie reale" SupForm is typed in column 1,
    // the sign stands in column 2 and SupCalc appears in column 3.
    for (const auto& [label, formula, result] :
         {std::tuple{"Superficie reale", "SupForm", "SupCalc"}, std::tuple{"Superficie finestrata", "FinForm", "FinCalc"},
          std::tuple{"Superficie radiante", "RadForm", "RadCalc"},
          std::tuple{"Kw potenza termica", "TrmForm", "TrmCalc"}, std::tuple{"Altezza media", "AltForm", "AltCalc"}})
        Row(form, label,
            {Edit(datPorzioni, formula)->Widget(), new QLabel(QStringLiteral("=")), Result(datPorzioni, result)->Widget()});
    // The volume has no formula of its own here, so two null entries keep its result in column 3
    // under the others.
    Row(form, "Volume", {nullptr, nullptr, Result(datPorzioni, "VolCalc")->Widget()});
    // lblK is created without text and kept as a member so that it can be filled in later. It must
    // exist before the next Row, which places it in column 4.
    lblK = new QLabel;
    lblK->setObjectName(QStringLiteral("lblK"));
    // The stored K is the denominator: with a K of 8 the line reads 1/ 8.
    Row(form, "Rapporto 'K'", {nullptr, new QLabel(QStringLiteral("1/")), Result(datPorzioni, "K")->Widget(), lblK});
    for (const auto& [label, result] :
         {std::pair{"Superficie ragguagliata", "SupRagg"}, std::pair{"Volume ragguagliato", "VolRagg"},
          std::pair{"Sup. radiante ragg.", "RadRagg"}, std::pair{"Kw pot. termica ragg.", "TrmRagg"}})
        Row(form, label, {nullptr, nullptr, Result(datPorzioni, result)->Widget()});
    grdRagguaglioPorz =
        Grid("grdRagguaglioPorz", datRagguaglioPorz, "idRagguaglio,idCondominio,idUnita,idPorzione,Ordine", false);
    pagDatiPorzioni->addTab(grdRagguaglioPorz->Widget(), Text("Coefficienti"));
    return tbsPorzioni;
}

QWidget* TfrmMainMibo::GruppiPage()
{
    grdGruppi = Grid("grdGruppi", datGruppi, "idCondominio,idGruppo,Icona,Ordine", false);
    // The grid and the tree below show the same source. A widget hidden explicitly stays hidden
    // when its page is shown and takes no room in the layout, so the tree fills the panel.
    grdGruppi->Widget()->hide();
    trvGruppi = new TOrtanisTreeView(this);
    trvGruppi->SetName(QStringLiteral("trvGruppi"));
    trvGruppi->Widget()->setObjectName(trvGruppi->Name());
    trvGruppi->SetTableName("Gruppi");
    trvGruppi->SetKeyField("idGruppo");
    trvGruppi->SetNameField("Nome");
    trvGruppi->SetLinkField("idBase");
    // Groups with the same Ordine are sorted by name.
    trvGruppi->SetOrderBy("Ordine,Nome");
    trvGruppi->SetOrtanisDataSource(datGruppi);
    // Both unit grids select whole rows, because the two buttons are about the selected unit and
    // not about a single cell.
    grdUnitaGruppo = Grid("grdUnitaGruppo", datUnitaGruppo, "idUnitaGruppo,idCondominio,idGruppo,Ordine", true);
    grdUnitaPerGruppi = Grid("grdUnitaPerGruppi", datUnita, "idCondominio,idUnita,Ordine", true);
    // The arrows follow the panels, which stand as groups, units of the group, all units. Removing
    // points right, towards the full list; adding points left, towards the group.
    cmdRimuoviDalGruppo = Button("cmdRimuoviDalGruppo", "", "toglie l'unità selezionata dal gruppo");
    cmdRimuoviDalGruppo->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    cmdAggiungiAlGruppo = Button("cmdAggiungiAlGruppo", "", "aggiunge l'unità selezionata al gruppo");
    cmdAggiungiAlGruppo->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));

    // This page has three lists and no detail tabs, so it builds its own splitter instead of using
    // MasterDetail.
    tbsGruppi = new QWidget;
    auto* layout = new QVBoxLayout(tbsGruppi);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* panels = new QSplitter(Qt::Horizontal);
    panels->setChildrenCollapsible(false);
    panels->addWidget(Column(Heading("Gruppi", true), {grdGruppi->Widget(), trvGruppi->Widget()}));
    panels->addWidget(Column(Heading("unità del gruppo"), {cmdRimuoviDalGruppo, grdUnitaGruppo->Widget()}));
    panels->addWidget(Column(Heading("tutte le unità immobiliari"), {cmdAggiungiAlGruppo, grdUnitaPerGruppi->Widget()}));
    layout->addWidget(panels);
    return tbsGruppi;
}

QWidget* TfrmMainMibo::TabellePage()
{
    grdTabelle = Grid("grdTabelle", datTabelle, "idCondominio,idTabella,Ordine", false);
    tbsTabelle = MasterDetail({Column(Heading("Tabelle millesimali"), {grdTabelle->Widget()})}, pagDatiTabelle,
                              splitTabelle, "pagDatiTabelle", "splitTabelle");
    QGridLayout* form = nullptr;
    pagDatiTabelle->addTab(FormPage(form), Text("Tabella"));
    Row(form, "Nome", {Edit(datTabelle, "Nome")->Widget()});
    Row(form, "Codice", {Edit(datTabelle, "Codice", "codice tabella richiamabile nelle formule")->Widget()});
    cmdFormule = Button("cmdFormule", "?", "");
    // With two entries the formula does not span the form: the edit stays in column 1 and the help
    // button sits beside it in column 2.
    Row(form, "Formula", {Edit(datTabelle, "Formula", "formula per il calcolo dei millesimi")->Widget(), cmdFormule});
    Row(form, "Decimali",
        {Edit(datTabelle, "Decimali", "Numero di decimali per l'arrotondamento del risultato")->Widget()});
    // The choices come from datGruppiView, not from datGruppi, which drives the tree on the groups
    // page. The field bound is the idGruppo of the table record.
    auto* group = new TOrtanisComboBox(this);
    group->SetName(QStringLiteral("cboTabelleGruppo"));
    group->Widget()->setObjectName(group->Name());
    group->SetFieldName("idGruppo");
    group->SetViewDataSource(datGruppiView);
    group->SetViewFieldName("Nome");
    group->SetViewKeyFieldName("idGruppo");
    group->SetOrtanisDataSource(datTabelle);
    Row(form, "Gruppo", {group->Widget()});
    Row(form, "Totale millesimi", {Result(datTabelle, "TotMillesimi")->Widget()});
    // The name is the prefix plus the whole field name, so bForza1000 gives chkTabellebForza1000.
    const auto check = [this](const char* field, const char* caption, const char* hint) {
        auto* box = new TOrtanisCheckBox(this);
        box->SetName(QStringLiteral("chkTabelle") + QString::fromLatin1(field));
        box->Widget()->setObjectName(box->Name());
        box->SetCaption(Text(caption));
        box->SetFieldName(field);
        box->SetOrtanisDataSource(datTabelle);
        box->Widget()->setToolTip(Text(hint));
        return box->Widget();
    };
    Row(form, "Opzioni",
        {check("bRapporta1000", "Rapporta a 1000 millesimi",
               "rapporta i millesimi calcolati a 1000, ad esempio per altezze di piano")});
    Row(form, "", {check("bForza1000", "Forza il totale a 1000 millesimi",
                         "elimina l'eventuale arrotondamento (es: 999 millesimi -> 1000)")});
    // Unlike the other grids this one is bound to no data source; its cells have to be filled by
    // code. The two columns take 123 + 325 = 448, which fits in the 512 of the detail side.
    grdMacro = new TStringGrid(this);
    grdMacro->SetName(QStringLiteral("grdMacro"));
    grdMacro->Widget()->setObjectName(grdMacro->Name());
    grdMacro->SetFixedCols(0);
    grdMacro->SetColCount(2);
    grdMacro->SetColWidths(0, 123);
    grdMacro->SetColWidths(1, 325);
    // Without a minimum the grid could be squeezed inside the scrolling form. At 22 pixels a row,
    // 240 shows about ten rows.
    grdMacro->Widget()->setMinimumHeight(240);
    // A help text to read: the heading is its first row, not the view's own numbered headers.
    if (auto* help = qobject_cast<QTableWidget*>(grdMacro->Widget())) {
        help->horizontalHeader()->hide();
        help->verticalHeader()->hide();
        // A hidden vertical header still decides the height of the rows, so this setting works
        // after hide().
        help->verticalHeader()->setDefaultSectionSize(22);
        // This only stops the user from opening an editor; code can still write the cells.
        help->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // The grid is added directly because Row starts at column 1. Here it begins at column 0, and
    // the span of -1 carries it to the right edge.
    form->addWidget(grdMacro->Widget(), form->rowCount(), 0, 1, -1);
    grdMillesimi = Grid("grdMillesimi", datMillesimi, "idCondominio,idMillesimo,idTabella,Ordine", false);
    pagDatiTabelle->addTab(grdMillesimi->Widget(), Text("Millesimi"));
    return tbsTabelle;
}

QWidget* TfrmMainMibo::DocumentiPage()
{
    // Testo is hidden along with the keys, so the document's text does not fill a column of the
    // list.
    grdDocumenti = Grid("grdDocumenti", datDocumenti, "idCondominio,idDocumento,Testo,Ordine", false);
    tbsDocumenti = MasterDetail({Column(Heading("Documenti"), {grdDocumenti->Widget()})}, pagDatiDocumenti,
                                splitDocumenti, "pagDatiDocumenti", "splitDocumenti");
    QGridLayout* form = nullptr;
    pagDatiDocumenti->addTab(FormPage(form), Text("Documento"));
    Row(form, "Nome", {Edit(datDocumenti, "Nome")->Widget()});
    Row(form, "Data di creazione", {Edit(datDocumenti, "Creato")->Widget()});
    Row(form, "Data ultima modifica", {Edit(datDocumenti, "Modificato")->Widget()});
    cmdApriDocumento = Button("cmdApriDocumento", "apre il documento per la modifica", "");
    // As the only entry in its list the button spans the full width from column 1.
    Row(form, "", {cmdApriDocumento});
    return tbsDocumenti;
}
