// Pictures and mouse gestures shared by the chess board tests. Picture i is a 40 x 40 square of
// its own colour; the piece pictures (2 on) cover only the middle, so a square shows both.
#pragma once

#include "ChessBoardView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <map>
#include <string>

namespace chessboardtest {

inline QColor PictureColour(int picture) { return QColor(18 * picture, 250 - 15 * picture, 100 + 10 * picture); }

inline TImageList MakePictures()
{
    TImageList pictures(40, 40);
    for (int i = 0; i < 14; ++i) {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(i < 2 ? PictureColour(i) : QColor(Qt::transparent));
        if (i >= 2) {
            QPainter painter(&image);
            painter.fillRect(10, 10, 20, 20, PictureColour(i));
        }
        pictures.Add(image);
    }
    return pictures;
}

// The square picture at the corner and the picture at the middle of the square drawn at (x, y).
inline std::pair<QColor, QColor> Shown(const QImage& image, int x, int y)
{
    return {image.pixelColor(x + 2, y + 2), image.pixelColor(x + 20, y + 20)};
}

// An empty board with the pieces given by coordinates and the side to move.
inline AnsiString Board(const std::map<std::string, char>& pieces, char side = 'W')
{
    std::string text(64, '-');
    for (const auto& [square, letter] : pieces)
        text[static_cast<std::size_t>(quilgrafica::TChessBoardView::SquareIndex(square[0], square[1]))] = letter;
    text += side;
    text += "+++++";
    return QString::fromLatin1(text.c_str());
}

// The pixel at the middle of a square when White is at the bottom.
inline QPoint Centre(const char* square)
{
    const int index = quilgrafica::TChessBoardView::SquareIndex(square[0], square[1]);
    return {40 * (index % 8) + 20, 40 * (index / 8) + 20};
}

inline void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void Drag(QWidget* widget, QPoint from, QPoint to)
{
    Send(widget, QEvent::MouseMove, from, Qt::NoButton);
    Send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Send(widget, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    Send(widget, QEvent::MouseMove, to, Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

} // namespace chessboardtest
