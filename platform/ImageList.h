// SPDX-License-Identifier: GPL-3.0-or-later
// A list of equally sized pictures addressed by index, standing in for the image lists
// of toolbars, column headers and file icons.
#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

class ImageList {
public:
  explicit ImageList(int width = 16, int height = 16) : width_(width), height_(height) {}

  int Count() const { return int(images_.size()); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void Clear() {
    images_.clear();
    images2x_.clear();
  }
  // Adds a picture; its index is returned.
  int Add(const QPixmap& picture);
  // Cuts a strip into pictures of the list's width; pixels of mask become transparent.
  void AddStrip(const QImage& strip, QColor mask);
  // The same pictures drawn at twice the size, for screens of twice the density.
  void AddStrip2x(const QImage& strip, QColor mask);
  QPixmap Image(int index) const;
  // Every size there is of the picture, to be handed to Qt together.
  QList<QPixmap> Sizes(int index) const;
  QIcon Icon(int index) const;

private:
  static QList<QPixmap> cut(const QImage& strip, QColor mask, int width, int height);
  int width_;
  int height_;
  QList<QPixmap> images_;
  QList<QPixmap> images2x_;
};

// Empties list and, when the program has a picture resource of that name (any case),
// adds its pictures with mask as the transparent colour, and those of "name@2x" beside.
void LoadBitmapList(ImageList* list, const QString& name, QColor mask);
