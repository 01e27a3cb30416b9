/*
 * Asks a question with up to two text fields and two options, in a dialog that can be used again.
 * The constructor builds all controls once; Prepare then fills them, hides those whose texts are
 * empty and refits the window, so it belongs before each showing. Ok and cancel leave their answer
 * in result_ and set the choice back to radA, while the typed texts stay readable in the fields.
 */
#include "TfrmAsk.h"

#include "AnsiString.h"
#include "Utilitiesgrafiche.h"
#include "WindowLook.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProxyStyle>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

using quilbase::clsString;

namespace {

// The explanations stand on a cream ground.
QLabel* Explanation(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setWordWrap(true);
    // A label does not paint its own ground by default, so the palette colour below would not show
    // without this.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(255, 251, 240));
    label->setPalette(palette);
    return label;
}

// Passwords are echoed as "#", whatever the desktop's style would show.
class HashEcho : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // The hint's value is the character code itself; every other hint goes on to the
        // underlying style.
        if (hint == SH_LineEdit_PasswordCharacter) return '#';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TfrmAsk::TfrmAsk(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Opzione"));
    setFont(QFont(QStringLiteral("Verdana")));

    auto* body = new QVBoxLayout;
    panText = new QWidget(this);
    auto* text = new QVBoxLayout(panText);
    lblText1 = new QLabel(QStringLiteral("Testo 1"), panText);
    txtText1 = new QLineEdit(panText);
    lblText2 = new QLabel(QStringLiteral("Testo 2"), panText);
    txtText2 = new QLineEdit(panText);
    auto* echo = new HashEcho;
    // setStyle does not take ownership, so the field is made the parent and the style is deleted
    // with it.
    echo->setParent(txtText2);
    txtText2->setStyle(echo);
    for (QWidget* control : {static_cast<QWidget*>(lblText1), static_cast<QWidget*>(txtText1),
                             static_cast<QWidget*>(lblText2), static_cast<QWidget*>(txtText2)})
        text->addWidget(control);
    body->addWidget(panText);

    panOptions = new QWidget(this);
    auto* options = new QVBoxLayout(panOptions);
    radA = new QRadioButton(QStringLiteral("Opzione A"), panOptions);
    lblA = Explanation("Testo opzione A", panOptions);
    radB = new QRadioButton(QStringLiteral("Opzione B"), panOptions);
    lblB = Explanation("Testo opzione B", panOptions);
    // A button group is exclusive by default: checking one option clears the other, and a click
    // cannot clear the checked one. With radA checked at the start there is always a choice.
    auto* group = new QButtonGroup(panOptions);
    group->addButton(radA);
    group->addButton(radB);
    radA->setChecked(true);
    for (QWidget* control : {static_cast<QWidget*>(radA), static_cast<QWidget*>(lblA), static_cast<QWidget*>(radB),
                             static_cast<QWidget*>(lblB)})
        options->addWidget(control);
    options->addStretch();
    body->addWidget(panOptions, 1);

    tlb = new QToolBar(this);
    tlb->setOrientation(Qt::Vertical);
    actOk = tlb->addAction(QStringLiteral("ok"));
    actOk->setToolTip(QStringLiteral("conferma la duplicazione"));
    // The button names its own hint; the action keeps the longer one.
    if (QWidget* cmdOk = tlb->widgetForAction(actOk)) cmdOk->setToolTip(QStringLiteral("conferma"));
    actCancel = tlb->addAction(QStringLiteral("annulla"));
    actCancel->setToolTip(QStringLiteral("annulla"));
    OkCancelButtons(*tlb, *actOk, *actCancel);
    connect(actOk, &QAction::triggered, this, [this] { actOkExecute(); });
    connect(actCancel, &QAction::triggered, this, [this] { actCancelExecute(); });
    // The toolbar has no signal for a double click, so its events pass through eventFilter.
    tlb->installEventFilter(this);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(tlb);
}

// Empty strings switch parts off. An empty prompt1 hides the whole text panel, the second field
// included, whatever prompt2 holds; the options panel goes when both options are empty. An option
// carries two texts split at "=": "Copy=Keeps the original" puts "Copy" on the button and the rest
// in the explanation below it.
void TfrmAsk::Prepare(const clsString& caption, const clsString& prompt1, const clsString& text1, bool password,
                      const clsString& prompt2, const clsString& text2, const clsString& optionA,
                      const clsString& optionB)
{
    result_ = 0;
    setWindowTitle(ToAnsiString(caption));
    lblText1->setText(ToAnsiString(prompt1));
    txtText1->setText(ToAnsiString(text1));
    lblText2->setText(ToAnsiString(prompt2));
    txtText2->setText(ToAnsiString(text2));
    lblText2->setVisible(!prompt2.IsEmpty());
    txtText2->setVisible(!prompt2.IsEmpty());
    txtText2->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    radA->setText(ToAnsiString(optionA.FirstToken('=')));
    lblA->setText(ToAnsiString(optionA.AfterFirst('=', true)));
    radB->setText(ToAnsiString(optionB.FirstToken('=')));
    lblB->setText(ToAnsiString(optionB.AfterFirst('=', true)));
    panText->setVisible(!prompt1.IsEmpty());
    panOptions->setVisible(!optionA.IsEmpty() || !optionB.IsEmpty());
    radB->setVisible(!optionB.IsEmpty());
    lblB->setVisible(!optionB.IsEmpty());
    FitToTexts();
}

// The order matters: cached sizes are dropped first, then the layout is computed anew, and
// adjustSize comes last because it takes the size the layout now asks for.
void TfrmAsk::FitToTexts()
{
    // The window is kept between questions and its texts change while it is hidden, when no
    // layout hears of it: every cached size goes, so the explanations get the lines they wrap to.
    for (QWidget* child : findChildren<QWidget*>()) child->updateGeometry();
    for (QLayout* child : findChildren<QLayout*>()) child->invalidate();
    layout()->activate();
    adjustSize();
}

// Reads the field as it stands, after a cancel too; the text lasts until it is edited or Prepare
// replaces it.
clsString TfrmAsk::Text1() const { return ToClsString(txtText1->text()); }
clsString TfrmAsk::Text2() const { return ToClsString(txtText2->text()); }

void TfrmAsk::actOkExecute()
{
    // Read before the choice is set back, or the answer would always be 1. With radB checked,
    // result_ becomes 2 and radA is then checked for the next question. A question without options
    // gives 1, since the hidden radA is still checked, which tells it from a cancel's 0.
    result_ = radA->isChecked() ? 1 : radB->isChecked() ? 2 : 0;
    radA->setChecked(true);
    QDialog::accept();
}

void TfrmAsk::actCancelExecute()
{
    result_ = 0;
    radA->setChecked(true);
    QDialog::reject();
}

// Escape and the window's close button arrive here, so they count as a cancel. actCancelExecute
// calls QDialog::reject by its qualified name; a plain reject() there would come back here without
// end.
void TfrmAsk::reject() { actCancelExecute(); }

// Sets the focus anew at each showing. isVisibleTo asks whether the panel itself is hidden within
// the dialog, apart from whether the dialog is on the screen yet.
void TfrmAsk::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Never on the option clicked in the last question, where a blank typed would check it.
    if (panText->isVisibleTo(this)) {
        txtText1->setFocus();
        // With the proposed text selected, the first key typed replaces it.
        txtText1->selectAll();
    } else {
        radA->setFocus();
    }
}

// Returning true ends the double click here; everything else takes the dialog's usual way.
bool TfrmAsk::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tlb && event->type() == QEvent::MouseButtonDblClick) {
        tlbDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAsk::tlbDblClick() { SnapShot(this); }
