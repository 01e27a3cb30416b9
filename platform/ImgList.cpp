/*
 * Keeps pictures of one fixed size and paints them by index, which is the order in which they were
 * added.
 */
#include "ImgList.h"

#include <QPainter>

int TImageList::Add(const QImage& picture)
{
    if (picture.width() != width_ || picture.height() != height_) return -1;
    images_.push_back(picture);
    return Count() - 1;
}

void TImageList::Draw(QPainter& painter, int x, int y, int index) const
{
    if (index < 0 || index >= Count()) return;
    painter.drawImage(x, y, images_[static_cast<std::size_t>(index)]);
}
