// TfrmPreview: the styles tab of the customisation panel. The editor maps its radio group, option
// boxes and twelve clickable frame lines onto a style's Frame and ExtraFrame words.
#include "Preview.h"

#include "GTable.h"
#include "Quilstyle.h"
#include "Utilitiescomuni.h"
#include "clsMouseWait.h"
#include "clsXML.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <string>
#include <vector>

using quilbase::clsString;

namespace {

// Edits one style at a time. ShowStyle loads the style picked in lstStili, or clicked in the
// preview, through ShowStyleFont and ShowStyleFrame into the fields, SampleFont, SampleColour and
// FrameLineLook. The edits wait there until ApplyStyle, called when the panel's changes are
// applied, writes them to the style in grd. Reading and writing share the tables kLineBits,
// kAlignmentBits and kOptions, whose positions are also the indexes of the lines, radio buttons
// and check boxes. Creating and removing a style act on grd at once.
constexpr int kDefaultFrame = static_cast<int>(0x80000000u);
// The frame bit of each clickable line, by its index.
constexpr std::array<int, TfrmPreview::kFrameLines> kLineBits = {0x4,   0x10,  0x40,  0x100,    0x8,      0x20,
                                                                  0x80,  0x200, 0x400000, 0x200000, 0x800000, 0x100000};
// The alignment bits by radio item; reading tests them in kAlignmentOrder, the first found wins.
constexpr std::array<int, 6> kAlignmentBits = {0x400, 0x1000, 0x800, 0x4000, 0x8000, 0x2000};
// Item 0 is not tested: it is what ShowStyleFrame settles on when none of these bits is set.
constexpr std::array<int, 5> kAlignmentOrder = {5, 4, 3, 2, 1};
// 340 is 0x4 + 0x10 + 0x40 + 0x100, the four outer lines; 544 is 0x20 + 0x200, the inner right and
// left ones; 1 has no line bit, so it clears them all. The buttons in CreateStylesTab name
// positions 0 and 2, so entries cannot be moved freely.
constexpr std::array<int, 10> kFramePresets = {340, 1020, 1, 380, 500, 980, 860, 544, 136, kDefaultFrame};

struct Option {
    const char* name;
    const char* caption;
    const char* hint;
    int bit;
};
// The index in this table is the index in OptionBoxes, which must have room for every entry.
// ApplyStyle and ShowStyleFrame pair the two by it.
const Option kOptions[] = {
    {"ck3D", "Effetto 3D", "Effetto 3D applicato al bordo delle celle", 0x2000000},
    {"ckBarCode", "Codice a Barre", "Stamp il codice a barre", 0x80000},
    {"ckNoWrap", "No auto \"a capo\"", "I testi più lunghi della cella verranno tagliati senza andare a capo", 0x1000000},
    {"ckBlank", "Svuota cella se nulla", "Se il valore della cella è 0 viene cancellata", 0x4000000},
    {"ckFixed", "Spaziatura fissa", "I caratteri verranno spaziati equamente nel riquadro", 0x10000000},
};

// A style's settings as its module stores them, leaving its name aside.
std::string Look(const TQuilStyle& style)
{
    TQuilStyle copy(clsString("-"));
    copy.Assign(style);
    // Assign brings the name along, so the neutral one is set after it; styles that differ in name
    // alone then give the same text.
    copy.Name = "-";
    quilbase::clsXML root(quilbase::xkDocument, nullptr, {});
    copy.ExportConfiguration(&root);
    const clsString text = root.ToString();
    return std::string(text.c_str(), static_cast<size_t>(text.Length()));
}

// The name of a cell's own copy of the model: the model's name followed by the cell's number.
bool IsCellCopy(const clsString& name, const clsString& model)
{
    // For the model Head, Head12 and HEAD3 are copies; Head itself is too short and Head2b has a
    // letter after the number. A style that merely happens to be called Head2 passes as well, so
    // ApplyStyle compares the looks too.
    if (name.Length() <= model.Length() || name.Left(model.Length()).CompareNoCase(model) != 0) return false;
    for (int i = model.Length(); i < name.Length(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// A bar painted with the brush pattern of a line's look: black on white for the frame lines,
// light green with a grey outline for the shadow bars.
void PaintLook(QWidget& bar, int look, bool shadow)
{
    // The order follows the values of the bs constants, since a look is used directly as the
    // index; the mask with 7 keeps it inside the eight entries.
    static const Qt::BrushStyle patterns[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,
                                              Qt::VerPattern,   Qt::FDiagPattern, Qt::BDiagPattern,
                                              Qt::CrossPattern, Qt::DiagCrossPattern};
    QPainter painter(&bar);
    painter.fillRect(bar.rect(), Qt::white);
    const QColor colour = shadow ? QColor(0xC9, 0xE9, 0xC9) : QColor(Qt::black);
    painter.fillRect(bar.rect(), QBrush(colour, patterns[look & 7]));
    if (shadow) {
        painter.setPen(Qt::gray);
        painter.drawRect(bar.rect().adjusted(0, 0, -1, -1));
    }
}

// One clickable frame line around the drawn cell.
class FrameLine : public QWidget {
public:
    FrameLine(QWidget* panel, TfrmPreview& owner, int index) : QWidget(panel), owner_(owner), index_(index)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The look lives in the owner and not in the line, so whoever changes FrameLineLook has to
    // call update on the line. Index 8 and above are the shadow bars.
    void paintEvent(QPaintEvent*) override { PaintLook(*this, owner_.FrameLineLook[index_], index_ >= 8); }
    void mousePressEvent(QMouseEvent*) override { owner_.ToggleFrameLine(index_); }

private:
    TfrmPreview& owner_;
    int index_;
};

// A sample bar of the legend, in one fixed look.
class LegendBar : public QWidget {
public:
    explicit LegendBar(int look) : look_(look) { setFixedSize(40, 7); }

protected:
    void paintEvent(QPaintEvent*) override { PaintLook(*this, look_, false); }

private:
    int look_;
};

// The drawn cell and, around it, the rings of the frame: shadow bars outermost, then the outer
// and the inner lines. Each side's bar keeps clear of the corners, so a click hits one line.
constexpr int kFramePanelWidth = 180, kFramePanelHeight = 132;
constexpr int kLineThickness = 7, kShadowThickness = 8, kRingStep = 13;

QRect FrameLineRect(int index)
{
    const int ring = index < 4 ? 1 : index < 8 ? 2 : 0;
    const int thickness = ring == 0 ? kShadowThickness : kLineThickness;
    const QRect box(ring * kRingStep, ring * kRingStep, kFramePanelWidth - 2 * ring * kRingStep,
                    kFramePanelHeight - 2 * ring * kRingStep);
    // Every ring lists its sides as top, right, bottom, left.
    const int side = index % 4;
    const int corner = thickness + 2;
    switch (side) {
    case 0: return {box.left() + corner, box.top(), box.width() - 2 * corner, thickness};
    case 1: return {box.right() + 1 - thickness, box.top() + corner, thickness, box.height() - 2 * corner};
    case 2: return {box.left() + corner, box.bottom() + 1 - thickness, box.width() - 2 * corner, thickness};
    default: return {box.left(), box.top() + corner, thickness, box.height() - 2 * corner};
    }
}

// The cell the lines frame, drawn under them.
class FrameCell : public QWidget {
public:
    FrameCell() { setFixedSize(kFramePanelWidth, kFramePanelHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int inset = 3 * kRingStep;
        const QRect cell = rect().adjusted(inset, inset, -inset, -inset);
        painter.fillRect(cell, Qt::white);
        painter.setPen(Qt::gray);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
};

// The fallback for an empty field, the current value for one that holds no number.
int WholeNumber(const QLineEdit* field, int fallback, int current)
{
    // Zero and negative numbers are kept as typed, which lets -1 stand in the fixed width field.
    return WholeFieldValue(field->text(), field->accessibleName(), fallback, current);
}

} // namespace

QWidget* TfrmPreview::CreateStylesTab()
{
    tbsStili = new QWidget;
    tbsStili->setObjectName(QStringLiteral("tbsStili"));
    auto* layout = new QHBoxLayout(tbsStili);
    lstStili = new QListWidget;
    lstStili->setObjectName(QStringLiteral("lstStili"));
    lstStili->setSortingEnabled(true);
    lstStili->setFixedWidth(161);
    // The list is still empty here, so ShowStyle cannot run before the fields it fills exist. An
    // empty name arrives when no entry is current.
    connect(lstStili, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        if (!name.isEmpty()) ShowStyle(ToClsString(name));
    });
    layout->addWidget(lstStili);
    auto* pages = new QTabWidget;
    layout->addWidget(pages, 1);

    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tbsStiliGenerali"));
    auto* generalLayout = new QVBoxLayout(general);
    ckAllineamento = new QButtonGroup(general);
    auto* alignment = new QGridLayout;
    const char* const captions[] = {"&Sinistra", "&Destra", "&Centrato", "Alternato &1", "Alternato &2", "Alternato &3"};
    for (int i = 0; i < 6; ++i) {
        auto* item = new QRadioButton(QString::fromUtf8(captions[i]));
        item->setToolTip(QStringLiteral("Allineamento del testo dello stile"));
        // The id is the position in kAlignmentBits; ShowStyleFrame finds the button by it and
        // ApplyStyle reads it back.
        ckAllineamento->addButton(item, i);
        alignment->addWidget(item, i / 2, i % 2);
    }
    generalLayout->addLayout(alignment);
    auto* cmdFont = new QPushButton(QStringLiteral(" Carattere"));
    cmdFont->setObjectName(QStringLiteral("cmdFont"));
    cmdFont->setToolTip(QStringLiteral("Apre la finestra della scelta del carattere"));
    connect(cmdFont, &QPushButton::clicked, this, [this] { cmdFontClick(); });
    generalLayout->addWidget(cmdFont);
    auto* cmdColor = new QPushButton(QStringLiteral("Colore di sfondo..."));
    cmdColor->setObjectName(QStringLiteral("cmdColor"));
    connect(cmdColor, &QPushButton::clicked, this, [this] { cmdColorClick(); });
    generalLayout->addWidget(cmdColor);
    lblTesto = new QLabel(QStringLiteral("Testo di esempio"));
    lblTesto->setObjectName(QStringLiteral("lblTesto"));
    lblTesto->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint the background colour that ShowSample puts in its
    // palette.
    lblTesto->setAutoFillBackground(true);
    SampleFont.Name = QStringLiteral("Verdana");
    SampleFont.Size = 8;
    ShowSample();
    generalLayout->addWidget(lblTesto);
    FramePanel = new FrameCell;
    FramePanel->setObjectName(QStringLiteral("panFrame"));
    for (int i = 0; i < kFrameLines; ++i) {
        auto* line = new FrameLine(FramePanel, *this, i);
        line->setObjectName(i < 8 ? QStringLiteral("shp%1").arg(i) : QStringLiteral("shpw%1").arg(i - 8));
        line->setGeometry(FrameLineRect(i));
        FrameLines[i] = line;
    }
    generalLayout->addWidget(FramePanel, 0, Qt::AlignHCenter);
    auto* legend = new QGridLayout;
    struct Sample {
        int look;
        const char* caption;
        const char* hint;
    };
    const Sample samples[] = {
        {bsSolid, "Visibile", "Le linee di questo tipo vengono stampate"},
        {bsCross, "Nascosta", "Le linee di questo tipo non vengono stampate"},
        {bsFDiagonal, "Predefinita", "Le linee di questo tipo hanno lo stile predefinito per la riga o la colonna"},
    };
    for (int i = 0; i < 3; ++i) {
        auto* bar = new LegendBar(samples[i].look);
        auto* caption = new QLabel(QString::fromUtf8(samples[i].caption));
        for (QWidget* part : {static_cast<QWidget*>(bar), static_cast<QWidget*>(caption)})
            part->setToolTip(QString::fromUtf8(samples[i].hint));
        LegendBars[i] = bar;
        LegendCaptions[i] = caption;
        legend->addWidget(bar, i, 0);
        legend->addWidget(caption, i, 1);
    }
    legend->setColumnStretch(2, 1);
    generalLayout->addLayout(legend);
    const auto button = [this](const char* name, const char* caption, const char* hint, auto body) {
        auto* push = new QPushButton(QString::fromUtf8(caption));
        push->setObjectName(QString::fromLatin1(name));
        push->setToolTip(QString::fromUtf8(hint));
        connect(push, &QPushButton::clicked, this, body);
        return push;
    };
    // The argument is a position in kFramePresets: -1 asks for the one after the last used, 2 has
    // no line bits and 0 is the four outer lines.
    cmdSuggerisci = button("cmdSuggerisci", "Riquadri", "Imposta vari tipi di riquadro (premere ripetutamente)",
                           [this] { ApplyFramePreset(-1); });
    generalLayout->addWidget(cmdSuggerisci);
    generalLayout->addWidget(button("cmdNessuno", "Nessun riquadro", "Toglie tutti i bordi dallo stile",
                                    [this] { ApplyFramePreset(2); }));
    generalLayout->addWidget(button("cmdSingolo", "Riquadro singolo", "Imposta una bordatura standard",
                                    [this] { ApplyFramePreset(0); }));
    generalLayout->addStretch(1);
    pages->addTab(general, QStringLiteral("&Generali"));

    auto* advanced = new QWidget;
    advanced->setObjectName(QStringLiteral("tbsStiliAvanzate"));
    auto* form = new QFormLayout(advanced);
    const auto edit = [form](const char* name, const char* label) {
        auto* field = new QLineEdit;
        field->setObjectName(QString::fromLatin1(name));
        field->setAccessibleName(QString::fromUtf8(label));
        form->addRow(QString::fromUtf8(label), field);
        return field;
    };
    txtDoubleBorderSize = edit("txtDoubleBorderSize", "Doppio margine");
    txtPenWidth = edit("txtPenWidth", "Spessore linee");
    txtShadowWidth = edit("txtShadowWidth", "Spessore ombre");
    txtFixedWidth = edit("txtFixedWidth", "Larghezza fissa");
    const auto box = [form](const char* name, const char* caption, const char* hint) {
        auto* check = new QCheckBox(QString::fromUtf8(caption));
        check->setObjectName(QString::fromLatin1(name));
        check->setToolTip(QString::fromUtf8(hint));
        form->addRow(check);
        return check;
    };
    ckFrameDefault = box("ckFrameDefault", "Riquadro predefinito", "Il riquadro sarà quello di default");
    ckFontDefault = box("ckFontDefault", "Carattere pred.", "Il carattere sarà quello di default");
    for (size_t i = 0; i < std::size(kOptions); ++i)
        OptionBoxes[i] = box(kOptions[i].name, kOptions[i].caption, kOptions[i].hint);
    ckVerticalLine = box("ckVerticalLine", "Divisione verticale",
                         "disegna una riga verticale in mezzo alla cella, dividendola in due");
    form->addRow(button("cmdAggiungiStile", "Crea Stile", "Crea uno stile", [this] { cmdAggiungiStileClick(); }));
    form->addRow(button("cmdEliminaStile", "Rimuovi stile", "Elimina lo stile selezionato",
                        [this] { actEliminaStileExecute(); }));
    pages->addTab(advanced, QStringLiteral("&Avanzate"));
    return tbsStili;
}

void TfrmPreview::FillStyleList()
{
    // Clearing the list could otherwise report a new current entry and let ShowStyle overwrite the
    // fields. The fill itself makes no style current, so applying changes no style until one is
    // picked.
    const QSignalBlocker quiet(lstStili);
    lstStili->clear();
    for (int i = 0; i < grd.GetStylesCount(); ++i)
        if (const TQuilStyle* style = grd.GetStyleP(i)) lstStili->addItem(ToAnsiString(style->Name));
    lstStili->sortItems();
}

void TfrmPreview::grdClickCell(GTableCell* cell)
{
    if (!cell) return;
    const TQuilStyle* style = cell->GetStyle();
    const auto found = style ? lstStili->findItems(ToAnsiString(style->Name), Qt::MatchExactly) : QList<QListWidgetItem*>();
    if (found.isEmpty()) {
        // A cell without a style, or with one that is not listed, leaves no style chosen, and
        // applying then changes none.
        lstStili->setCurrentRow(-1);
        return;
    }
    lstStili->setCurrentItem(found[0]);
    // Called directly because the list reports nothing when this style was already the current
    // one; the fields are then loaded again and unapplied edits dropped. When the entry does
    // change, ShowStyle runs twice with the same result.
    ShowStyle(style->Name);
}

void TfrmPreview::ShowStyle(const clsString& name)
{
    const TQuilStyle* style = grd.GetStyleP(name);
    if (!style) return;
    // Restarts the round of frames, so the next press of cmdSuggerisci gives preset 0.
    FramePresetIndex = -1;
    txtDoubleBorderSize->setText(QString::number(style->DoubleBorderSizeDmm));
    txtPenWidth->setText(QString::number(style->PenWidthDmm));
    txtFixedWidth->setText(QString::number(style->FixedWidthDmm));
    txtShadowWidth->setText(QString::number(style->ShadowSizeDmm));
    ShowStyleFont(*style);
    ShowStyleFrame(style->Frame, style->ExtraFrame, false);
}

void TfrmPreview::ShowStyleFont(const TQuilStyle& style)
{
    // A style without a font of its own leaves the sample as it is.
    ckFontDefault->setChecked(style.Font() == nullptr);
    if (!style.Font()) return;
    SampleFont = *style.Font();
    SampleColour = style.Brush() ? style.Brush()->Color : clWhite;
    ShowSample();
}

void TfrmPreview::ShowSample()
{
    lblTesto->setFont(SampleFont.ToQFont());
    QPalette palette = lblTesto->palette();
    palette.setColor(QPalette::Window, ColorToQColor(SampleColour));
    palette.setColor(QPalette::WindowText, ColorToQColor(SampleFont.Color));
    lblTesto->setPalette(palette);
}

void TfrmPreview::cmdFontClick()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, SampleFont.ToQFont(), this);
    if (!ok) return;
    SampleFont.Name = chosen.family();
    // A font sized in pixels has a point size of -1; the size in use is kept then.
    if (chosen.pointSize() > 0) SampleFont.Size = chosen.pointSize();
    SampleFont.Style = (chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                       (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0);
    ShowSample();
}

void TfrmPreview::cmdColorClick()
{
    const QColor chosen = QColorDialog::getColor(ColorToQColor(SampleColour), this);
    if (!chosen.isValid()) return;
    SampleColour = QColorToColor(chosen);
    ShowSample();
}

void TfrmPreview::ShowStyleFrame(int frame, int extraFrame, bool linesOnly)
{
    const bool byDefault = frame == kDefaultFrame;
    ckFrameDefault->setChecked(byDefault);
    for (int i = 0; i < kFrameLines; ++i) {
        FrameLineLook[i] = byDefault ? bsFDiagonal : (frame & kLineBits[i]) != 0 ? bsSolid : bsCross;
        FrameLines[i]->update();
    }
    // Presets stop here, so alignment, options and the vertical line keep what the user has set.
    if (linesOnly) return;
    // Item 0, left, holds when no other alignment bit is found. With both 0x800 and 0x1000 set,
    // 0x800 is tested first and gives item 2, centred.
    int item = 0;
    for (const int candidate : kAlignmentOrder)
        if (frame & kAlignmentBits[candidate]) {
            item = candidate;
            break;
        }
    ckAllineamento->button(item)->setChecked(true);
    for (size_t i = 0; i < std::size(kOptions); ++i) OptionBoxes[i]->setChecked(!byDefault && (frame & kOptions[i].bit));
    ckVerticalLine->setChecked(extraFrame & 1);
}

// Works on the numbers of the looks: exclusive or with 6 trades 0, solid, for 6, cross, and 4,
// diagonal, for 2, horizontal. ApplyStyle takes solid alone as a line that is set.
void TfrmPreview::ToggleFrameLine(int index)
{
    if (index < 0 || index >= kFrameLines) return;
    // Solid and cross hatch swap; the default look turns horizontal and back.
    FrameLineLook[index] ^= 6;
    FrameLines[index]->update();
}

void TfrmPreview::ApplyFramePreset(int index)
{
    // From -1 the first press gives 0, and after the last of the ten, 9, the remainder brings it
    // back to 0.
    if (index < 0) index = (FramePresetIndex + 1) % static_cast<int>(kFramePresets.size());
    if (index >= static_cast<int>(kFramePresets.size())) return;
    FramePresetIndex = index;
    // The frame check box follows too: the last preset ticks it and the others untick it. The
    // style itself changes when it is applied.
    ShowStyleFrame(kFramePresets[index], 0, true);
}

void TfrmPreview::ApplyStyle(const clsString& name)
{
    TQuilStyle* style = grd.GetStyleP(name);
    if (!style) return;
    // The header's cells draw with copies of their row's style; those not restyled on their own
    // follow it, or a change of the style would not show on its text.
    std::vector<TQuilStyle*> copies;
    // Taken before the first field is written: once the style has changed, its copies no longer
    // match it and would not be found.
    const std::string before = Look(*style);
    for (int i = 0; i < grd.GetStylesCount(); ++i) {
        TQuilStyle* copy = grd.GetStyleP(i);
        // With Head as the style, Head3 follows while it still looks the same; Head4, restyled on
        // its own, keeps its settings. The pointers hold because no style is added or removed
        // before the last loop.
        if (copy && copy != style && IsCellCopy(copy->Name, style->Name) && Look(*copy) == before)
            copies.push_back(copy);
    }
    style->DoubleBorderSizeDmm = WholeNumber(txtDoubleBorderSize, 1, style->DoubleBorderSizeDmm);
    style->PenWidthDmm = WholeNumber(txtPenWidth, 1, style->PenWidthDmm);
    // An empty width means no fixed width.
    style->FixedWidthDmm = WholeNumber(txtFixedWidth, -1, style->FixedWidthDmm);
    style->ShadowSizeDmm = WholeNumber(txtShadowWidth, 4, style->ShadowSizeDmm);
    if (ckFontDefault->isChecked()) {
        style->DropFontAndBrush();
    } else {
        style->AssignFont(SampleFont);
        // The panel offers a colour alone, so the brush keeps its pattern; a style without a brush
        // gets a solid one.
        style->SetBrush(SampleColour, style->Brush() ? style->Brush()->Style : bsSolid);
    }
    // The word is built from the widgets, not changed in place. Left alignment with the four outer
    // lines gives 0x400 | 0x154, that is 0x554.
    int frame = kDefaultFrame;
    if (!ckFrameDefault->isChecked()) {
        const int item = ckAllineamento->checkedId();
        // checkedId is -1 while no button is checked, which counts as left.
        frame = kAlignmentBits[item < 0 ? 0 : item];
        for (int i = 0; i < kFrameLines; ++i)
            if (FrameLineLook[i] == bsSolid) frame |= kLineBits[i];
    }
    for (size_t i = 0; i < std::size(kOptions); ++i)
        if (OptionBoxes[i]->isChecked()) frame |= kOptions[i].bit;
    style->Frame = frame;
    style->ExtraFrame = ckVerticalLine->isChecked() ? 1 : 0;
    for (TQuilStyle* copy : copies) {
        // Assign overwrites the name, and a copy that lost its own could no longer be told from
        // the style.
        const clsString own = copy->Name;
        if (!style->Font()) copy->DropFontAndBrush();
        copy->Assign(*style);
        copy->Name = own;
    }
}

void TfrmPreview::cmdAggiungiStileClick()
{
    AnsiString name;
    if (!InputQuery(QStringLiteral("Millesimo"), QStringLiteral("Inserire il nome del nuovo stile"), name) ||
        name.isEmpty())
        return;
    // A new style starts with the four outer lines, as preset 0. It is put in grd only; the module
    // gets it with the next SaveAndRefresh.
    grd.CreateStyle(ToClsString(name), 340, 0);
    FillStyleList();
}

void TfrmPreview::actEliminaStileExecute()
{
    const QListWidgetItem* item = lstStili->currentItem();
    if (!item) return;
    const QString name = item->text();
    if (ShowMessageBox("Elimino lo stile " + name, true, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // Removed from grd at once but not saved here, unlike a deleted parameter; the next
    // SaveAndRefresh stores the change.
    grd.RemoveStyle(ToClsString(name));
    FillStyleList();
}
