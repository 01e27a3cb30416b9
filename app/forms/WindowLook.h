// The program's windows share one face, open centred on the screen and give their tool buttons
// pictures.
#pragma once

#include "DesktopSession.h"
#include "Graphics.h"

#include <QAction>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <initializer_list>

// The program's Verdana face at the pixel size.
inline QFont VerdanaFace(int pixelSize)
{
    TFont font;
    font.Name = QStringLiteral("Verdana");
    QFont face = font.ToQFont();
    face.setPixelSize(pixelSize);
    return face;
}

// Centres the window's whole frame, title bar included, on the available area of its screen,
// shrinking the window first where it would not fit. frame is what the window manager adds round
// the inside.
inline void CentreOnScreen(QWidget& window, const QMargins& frame)
{
    const QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    window.resize(window.size().boundedTo(area.size().shrunkBy(frame)));
    const QSize outer = window.size().grownBy(frame);
    // A top-level window's position is its frame's corner; a window that cannot shrink enough
    // keeps its title bar on the area.
    window.move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

// Before the window has shown, the frame of the program's other windows.
inline void CentreOnScreen(QWidget& window) { CentreOnScreen(window, ExpectedFrame(window)); }

// The first of the freedesktop icon names the icon themes have (null names are skipped), else
// the style's own picture, so that no button is left without one.
inline QIcon ToolIcon(const QWidget& widget, std::initializer_list<const char*> themeNames,
                      QStyle::StandardPixmap fallback)
{
    for (const char* name : themeNames) {
        if (!name) continue;
        const QIcon icon = DesktopIcon(QString::fromLatin1(name));
        if (!icon.isNull()) return icon;
    }
    return widget.style()->standardIcon(fallback);
}

// A dialog's side tool bar of "ok" and "annulla": raised buttons with their picture over the
// caption.
inline void OkCancelButtons(QToolBar& bar, QAction& ok, QAction& cancel)
{
    bar.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar.setIconSize(QSize(32, 32));
    ok.setIcon(ToolIcon(bar, {"dialog-ok"}, QStyle::SP_DialogOkButton));
    cancel.setIcon(ToolIcon(bar, {"dialog-cancel"}, QStyle::SP_DialogCancelButton));
    for (QAction* action : {&ok, &cancel})
        if (auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action))) {
            button->setAutoRaise(false);
            button->setMinimumWidth(72);
        }
}
