// The program's windows share one face and open centred on the screen.
#pragma once

#include "Graphics.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// The program's Verdana face at the pixel size.
inline QFont VerdanaFace(int pixelSize)
{
    TFont font;
    font.Name = QStringLiteral("Verdana");
    QFont face = font.ToQFont();
    face.setPixelSize(pixelSize);
    return face;
}

inline void CentreOnScreen(QWidget& window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}
