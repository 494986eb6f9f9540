// SPDX-License-Identifier: GPL-3.0-or-later
// Picture lists and their loading from the program's own resources.
#include "platform/ImageList.h"

#include <QDirIterator>
#include <QImage>

int ImageList::Add(const QPixmap& picture) {
  images_.push_back(picture);
  // The returned value is the new picture's index: the old count.
  return int(images_.size()) - 1;
}

QList<QPixmap> ImageList::cut(const QImage& strip, QColor mask, int width, int height) {
  QList<QPixmap> out;
  if (strip.isNull() || width <= 0)
    return out;
  // The strip is cut left to right into pieces of the given width, and a narrower rest is dropped.
  // A 50-pixel strip with width 16 gives pieces at 0, 16 and 32, and the last 2 columns are lost.
  for (int x = 0; x + width <= strip.width(); x += width) {
    // ARGB32 makes each scan line an array of QRgb values with an alpha channel that can be
    // cleared.
    QImage piece = strip.copy(x, 0, width, height).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = mask.rgb();
    for (int y = 0; y < piece.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(piece.scanLine(y));
      for (int i = 0; i < piece.width(); ++i)
        if ((line[i] & 0xFFFFFF) == (key & 0xFFFFFF))
          line[i] = 0;
    }
    out.push_back(QPixmap::fromImage(piece));
  }
  return out;
}

void ImageList::AddStrip(const QImage& strip, QColor mask) {
  images_ += cut(strip, mask, width_, height_);
}

void ImageList::AddStrip2x(const QImage& strip, QColor mask) {
  // The pieces are twice as large, and a device pixel ratio of 2 draws them at the same logical
  // size as the plain ones.
  for (QPixmap picture : cut(strip, mask, 2 * width_, 2 * height_)) {
    picture.setDevicePixelRatio(2);
    images2x_.push_back(picture);
  }
}

QPixmap ImageList::Image(int index) const {
  return index >= 0 && index < images_.size() ? images_[index] : QPixmap();
}

QList<QPixmap> ImageList::Sizes(int index) const {
  QList<QPixmap> out;
  if (index >= 0 && index < images_.size())
    out.push_back(images_[index]);
  // The double-size picture is added only when both lists have the same count, so an index never
  // pairs pictures from strips that do not match.
  if (index >= 0 && index < images2x_.size() && images2x_.size() == images_.size())
    out.push_back(images2x_[index]);
  return out;
}

QIcon ImageList::Icon(int index) const {
  QIcon icon;
  for (const QPixmap& p : Sizes(index))
    icon.addPixmap(p);
  return icon;
}

void LoadBitmapList(ImageList* list, const QString& name, QColor mask) {
  if (!list)
    return;
  // The list is cleared first, so it stays empty when no resource matches.
  list->Clear();
  QString one, two;
  QDirIterator it(QStringLiteral(":/res"));
  while (it.hasNext()) {
    const QString path = it.next();
    const QString base = it.fileInfo().completeBaseName();
    if (base.compare(name, Qt::CaseInsensitive) == 0)
      one = path;
    else if (base.compare(name + QStringLiteral("@2x"), Qt::CaseInsensitive) == 0)
      two = path;
  }
  if (one.isEmpty())
    return;
  list->AddStrip(QImage(one), mask);
  if (!two.isEmpty())
    list->AddStrip2x(QImage(two), mask);
}
