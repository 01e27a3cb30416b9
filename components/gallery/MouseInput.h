// Qt's mouse events in the class library's terms, for the gallery's self-drawn controls.
#pragma once

#include "Controls.h"

#include <QMouseEvent>

namespace quilgrafica {

// Modifier keys and held buttons as the class library's shift state.
inline int ShiftOf(const QMouseEvent& event) { return ShiftStateOf(event.modifiers(), event.buttons()); }

// Presses of other buttons do not reach the controls.
inline bool KnownButton(Qt::MouseButton button)
{
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

inline TMouseButton ButtonOf(Qt::MouseButton button)
{
    if (button == Qt::RightButton) return mbRight;
    if (button == Qt::MiddleButton) return mbMiddle;
    return mbLeft;
}

inline QPoint PositionOf(const QMouseEvent& event) { return event.position().toPoint(); }

} // namespace quilgrafica
