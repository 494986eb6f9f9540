// Picture lists and their loading from the program's own resources.
#include "platform/ImageList.h"

#include <QDirIterator>
#include <QImage>

int ImageList::Add(const QPixmap& picture) {
  images_.push_back(picture);
  return int(images_.size()) - 1;
}

void ImageList::AddStrip(const QImage& strip, QColor mask) {
  if (strip.isNull() || width_ <= 0)
    return;
  for (int x = 0; x + width_ <= strip.width(); x += width_) {
    QImage piece = strip.copy(x, 0, width_, height_).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = mask.rgb();
    for (int y = 0; y < piece.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(piece.scanLine(y));
      for (int i = 0; i < piece.width(); ++i)
        if ((line[i] & 0xFFFFFF) == (key & 0xFFFFFF))
          line[i] = 0;
    }
    images_.push_back(QPixmap::fromImage(piece));
  }
}

QPixmap ImageList::Image(int index) const {
  return index >= 0 && index < images_.size() ? images_[index] : QPixmap();
}

QIcon ImageList::Icon(int index) const {
  const QPixmap p = Image(index);
  return p.isNull() ? QIcon() : QIcon(p);
}

void LoadBitmapList(ImageList* list, const QString& name, QColor mask) {
  if (!list)
    return;
  list->Clear();
  QDirIterator it(QStringLiteral(":/res"));
  while (it.hasNext()) {
    const QString path = it.next();
    if (it.fileInfo().completeBaseName().compare(name, Qt::CaseInsensitive) == 0) {
      list->AddStrip(QImage(path), mask);
      return;
    }
  }
}
