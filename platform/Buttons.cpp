/*
 * Wraps a QPushButton so that its clicked signal, raised by the user or by Click(), runs OnClick.
 */
#include "Buttons.h"

#include <QPushButton>

TBitBtn::TBitBtn(TComponent* owner) : TWinControl(owner, new QPushButton)
{
    auto* button = static_cast<QPushButton*>(Widget());
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        // Checked at each click, since the handler may be unassigned or the button already being
        // destroyed.
        if (!IsDestroying() && OnClick) OnClick(this);
    });
}

AnsiString TBitBtn::Caption() const
{
    return Widget() ? static_cast<QPushButton*>(Widget())->text() : AnsiString();
}

void TBitBtn::SetCaption(const AnsiString& caption)
{
    if (Widget()) static_cast<QPushButton*>(Widget())->setText(caption);
}

void TBitBtn::Click()
{
    if (Widget()) static_cast<QPushButton*>(Widget())->click();
}
