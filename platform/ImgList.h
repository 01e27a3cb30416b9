// The class library's image list: pictures of one size, drawn by number.
#pragma once

#include <QImage>

#include <vector>

class QPainter;

class TImageList {
public:
    TImageList(int width, int height) : width_(width), height_(height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }
    // The picture's number, or -1 when it is not of the list's size.
    int Add(const QImage& picture);
    // The picture with its top-left corner at (x, y); nothing for a number not in the list.
    void Draw(QPainter& painter, int x, int y, int index) const;

private:
    int width_;
    int height_;
    std::vector<QImage> images_;
};
