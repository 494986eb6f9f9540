// SPDX-License-Identifier: GPL-3.0-or-later
// Draws Tavinor's pictures and writes them as PNG files.
//
//   draw-pictures OUTDIR [--preview PREVIEWDIR]
//
// Everything is plain QPainter geometry so the pictures can be changed here and
// regenerated instead of being edited by hand. The toolbar strips use fuchsia as
// their transparent colour, so they are drawn with real alpha first and then
// flattened: half-covered pixels must never mix with fuchsia or the icons get a
// pink fringe in the toolbar.

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>

namespace {

// One palette for everything, so the toolbar and the icon look like a family.
const QColor kInk(0x2f, 0x3b, 0x4a);  // outlines
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kPaperShade(0xe4, 0xea, 0xf1);
const QColor kPaperFold(0xc9, 0xd3, 0xde);
const QColor kTextLine(0x9a, 0xa8, 0xb8);
const QColor kBlue(0x2f, 0x6f, 0xc0);
const QColor kBlueDark(0x1c, 0x46, 0x80);
const QColor kBlueLight(0x6f, 0xa8, 0xe8);
const QColor kGlass(0xd8, 0xec, 0xfc);
const QColor kGlassDeep(0x9c, 0xc8, 0xef);
const QColor kGreen(0x3c, 0xa4, 0x3c);
const QColor kGreenLight(0x7c, 0xd0, 0x6a);
const QColor kGreenDark(0x1f, 0x62, 0x1f);
const QColor kRed(0xe0, 0x3c, 0x32);
const QColor kRedLight(0xf4, 0x7a, 0x6a);
const QColor kRedDark(0x8a, 0x1c, 0x16);
const QColor kFolder(0xf6, 0xc6, 0x4a);
const QColor kFolderLight(0xff, 0xe2, 0x8a);
const QColor kFolderBack(0xdc, 0xa4, 0x2c);
const QColor kFolderDark(0x96, 0x66, 0x10);
const QColor kWood(0xb8, 0x76, 0x3c);
const QColor kWoodLight(0xd6, 0x98, 0x5a);
const QColor kWoodDark(0x6a, 0x3e, 0x18);
const QColor kSkin(0xfa, 0xd4, 0xa6);
const QColor kSkinDark(0x9a, 0x62, 0x30);
const QColor kHandle(0x4a, 0x50, 0x5a);
const QColor kHandleLight(0x7a, 0x82, 0x8e);
const QColor kArrowGrey(0x50, 0x50, 0x50);

const QRgb kKey = qRgb(255, 0, 255);

// The light toolbar face that half-covered edge pixels are mixed with instead.
const QColor kFace(0xee, 0xee, 0xee);

QPen pen(const QColor& c, qreal w) {
  return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QLinearGradient vgrad(qreal y0, qreal y1, const QColor& a, const QColor& b) {
  QLinearGradient g(0, y0, 0, y1);
  g.setColorAt(0, a);
  g.setColorAt(1, b);
  return g;
}

QLinearGradient dgrad(QPointF p0, QPointF p1, const QColor& a, const QColor& b) {
  QLinearGradient g(p0, p1);
  g.setColorAt(0, a);
  g.setColorAt(1, b);
  return g;
}

// ---------------------------------------------------------------- 16 px toolbar
// Each function draws into a 16 x 16 coordinate box. Lines that must be one
// pixel sharp sit on half coordinates.

void sheet16(QPainter& p, qreal l, qreal t, qreal r, qreal b, qreal fold) {
  QPainterPath path;
  path.moveTo(l, t);
  path.lineTo(r - fold, t);
  path.lineTo(r, t + fold);
  path.lineTo(r, b);
  path.lineTo(l, b);
  path.closeSubpath();
  p.setPen(pen(kInk, 1));
  p.setBrush(vgrad(t, b, kPaper, kPaperShade));
  p.drawPath(path);
  QPolygonF ear;
  ear << QPointF(r - fold, t) << QPointF(r - fold, t + fold) << QPointF(r, t + fold);
  p.setBrush(kPaperFold);
  p.drawPolygon(ear);
}

void magnifier16(QPainter& p) {
  // Handle first so the rim sits on top of its end.
  p.setPen(pen(kInk, 3.6));
  p.drawLine(QPointF(10.2, 10.2), QPointF(13.6, 13.6));
  p.setPen(pen(kHandleLight, 1.6));
  p.drawLine(QPointF(10.4, 10.4), QPointF(13.5, 13.5));

  const QPointF c(6.5, 6.5);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(c, 5.6, 5.6);
  p.setBrush(kBlue);
  p.drawEllipse(c, 4.7, 4.7);
  QRadialGradient g(QPointF(5.2, 5.2), 4.8);
  g.setColorAt(0, QColor(0xf4, 0xfa, 0xff));
  g.setColorAt(1, kGlassDeep);
  p.setBrush(g);
  p.drawEllipse(c, 3.6, 3.6);
  p.setPen(pen(Qt::white, 1.1));
  p.drawArc(QRectF(c.x() - 2.3, c.y() - 2.3, 4.6, 4.6), 100 * 16, 70 * 16);
}

void folderArrow16(QPainter& p) {
  QPainterPath back;
  back.moveTo(0.5, 3.5);
  back.lineTo(5.5, 3.5);
  back.lineTo(7.0, 5.0);
  back.lineTo(12.5, 5.0);
  back.lineTo(12.5, 14.5);
  back.lineTo(0.5, 14.5);
  back.closeSubpath();
  p.setPen(pen(kFolderDark, 1));
  p.setBrush(kFolderBack);
  p.drawPath(back);

  QPainterPath front;
  front.moveTo(0.5, 14.5);
  front.lineTo(2.5, 7.5);
  front.lineTo(14.5, 7.5);
  front.lineTo(12.5, 14.5);
  front.closeSubpath();
  p.setBrush(vgrad(7.5, 14.5, kFolderLight, kFolder));
  p.drawPath(front);

  // A bent arrow diving into the folder from the top right.
  QPainterPath arrow;
  arrow.moveTo(15.0, 0.5);
  arrow.lineTo(15.0, 3.0);
  arrow.cubicTo(12.5, 3.0, 11.0, 3.6, 11.0, 6.0);
  arrow.lineTo(13.0, 6.0);
  arrow.lineTo(9.5, 10.0);
  arrow.lineTo(6.0, 6.0);
  arrow.lineTo(8.0, 6.0);
  arrow.cubicTo(8.0, 2.0, 10.5, 0.5, 15.0, 0.5);
  arrow.closeSubpath();
  p.setPen(pen(kGreenDark, 1));
  p.setBrush(dgrad(QPointF(14, 0), QPointF(9, 10), kGreenLight, kGreen));
  p.drawPath(arrow);
}

void cross16(QPainter& p) {
  p.setPen(QPen(kRedDark, 4.4, Qt::SolidLine, Qt::SquareCap));
  p.drawLine(QPointF(4.0, 4.0), QPointF(12.0, 12.0));
  p.drawLine(QPointF(12.0, 4.0), QPointF(4.0, 12.0));
  p.setPen(QPen(kRed, 2.4, Qt::SolidLine, Qt::SquareCap));
  p.drawLine(QPointF(4.0, 4.0), QPointF(12.0, 12.0));
  p.drawLine(QPointF(12.0, 4.0), QPointF(4.0, 12.0));
  p.setPen(QPen(kRedLight, 1.0, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(4.3, 3.6), QPointF(7.0, 6.3));
  p.drawLine(QPointF(11.7, 3.6), QPointF(9.0, 6.3));
}

void sheetHand16(QPainter& p) {
  sheet16(p, 1.5, 0.5, 11.5, 13.5, 3);
  p.setPen(QPen(kTextLine, 1));
  for (qreal y : {4.5, 6.5, 8.5})
    p.drawLine(QPointF(3, y), QPointF(y < 5 ? 8 : 10, y));

  // A hand pointing left at the text.
  QPainterPath finger;
  finger.addRoundedRect(QRectF(4.5, 9.5, 6.5, 2.0), 1.0, 1.0);
  QPainterPath fist;
  fist.addRoundedRect(QRectF(9.5, 9.0, 6.0, 6.5), 2.0, 2.0);
  QPainterPath hand = finger.united(fist);
  p.setPen(pen(kSkinDark, 1));
  p.setBrush(kSkin);
  p.drawPath(hand);
  p.setPen(QPen(kSkinDark, 1));
  p.drawLine(QPointF(10.5, 13.0), QPointF(13.0, 13.0));
  p.drawLine(QPointF(10.5, 11.5), QPointF(12.0, 11.5));
}

void question16(QPainter& p) {
  const QPointF c(8, 8);
  p.setPen(Qt::NoPen);
  p.setBrush(kBlueDark);
  p.drawEllipse(c, 7.5, 7.5);
  QRadialGradient g(QPointF(6, 5), 8);
  g.setColorAt(0, kBlueLight);
  g.setColorAt(1, kBlue);
  p.setBrush(g);
  p.drawEllipse(c, 6.5, 6.5);

  QPainterPath q;
  q.moveTo(5.6, 6.2);
  q.cubicTo(5.6, 3.2, 10.4, 3.2, 10.4, 6.0);
  q.cubicTo(10.4, 7.8, 8.0, 7.6, 8.0, 9.6);
  p.setPen(pen(Qt::white, 2.0));
  p.setBrush(Qt::NoBrush);
  p.drawPath(q);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(8.0, 12.2), 1.2, 1.2);
}

void door16(QPainter& p) {
  // Frame, then the open leaf swung towards the viewer.
  p.setPen(pen(kWoodDark, 1));
  p.setBrush(QColor(0x3a, 0x2a, 0x1c));
  p.drawRect(QRectF(1.5, 0.5, 8.0, 14.5));

  QPainterPath leaf;
  leaf.moveTo(1.5, 0.5);
  leaf.lineTo(6.5, 2.0);
  leaf.lineTo(6.5, 15.5);
  leaf.lineTo(1.5, 15.0);
  leaf.closeSubpath();
  p.setBrush(dgrad(QPointF(1, 0), QPointF(7, 0), kWoodLight, kWood));
  p.drawPath(leaf);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xff, 0xd8, 0x40));
  p.drawEllipse(QPointF(5.2, 8.6), 0.8, 0.8);

  QPainterPath arrow;
  arrow.moveTo(7.0, 6.5);
  arrow.lineTo(11.0, 6.5);
  arrow.lineTo(11.0, 4.0);
  arrow.lineTo(15.3, 8.0);
  arrow.lineTo(11.0, 12.0);
  arrow.lineTo(11.0, 9.5);
  arrow.lineTo(7.0, 9.5);
  arrow.closeSubpath();
  p.setPen(pen(kGreenDark, 1));
  p.setBrush(vgrad(4, 12, kGreenLight, kGreen));
  p.drawPath(arrow);
}

void listFloppy16(QPainter& p) {
  sheet16(p, 0.5, 0.5, 10.5, 13.5, 3);
  for (qreal y : {3.5, 5.5, 7.5, 9.5}) {
    p.setPen(QPen(kBlue, 1));
    p.drawPoint(QPointF(2.5, y));
    p.setPen(QPen(kTextLine, 1));
    p.drawLine(QPointF(4, y), QPointF(y < 4 ? 6.5 : 8.5, y));
  }

  // Floppy disk in the lower right corner.
  QPainterPath disk;
  disk.moveTo(7.5, 7.5);
  disk.lineTo(14.0, 7.5);
  disk.lineTo(15.5, 9.0);
  disk.lineTo(15.5, 15.5);
  disk.lineTo(7.5, 15.5);
  disk.closeSubpath();
  p.setPen(pen(kBlueDark, 1));
  p.setBrush(vgrad(7, 16, kBlueLight, kBlue));
  p.drawPath(disk);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xd4, 0xda, 0xe2));
  p.drawRect(QRectF(9.0, 8.0, 5.0, 3.0));
  p.setBrush(kBlueDark);
  p.drawRect(QRectF(12.0, 8.0, 1.0, 2.0));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(9.0, 12.0, 5.0, 3.5));
}

using Draw16 = std::function<void(QPainter&)>;

const Draw16 kToolbar[] = {magnifier16, folderArrow16, cross16,     sheetHand16,
                           question16,  door16,        listFloppy16};

// Mixes half-covered pixels with the toolbar face and keys out the rest, so
// nothing in the strip ever mixes with fuchsia.
QImage flattenOnKey(const QImage& src) {
  QImage in = src.convertToFormat(QImage::Format_ARGB32);
  QImage out(in.size(), QImage::Format_RGB32);
  for (int y = 0; y < in.height(); ++y) {
    for (int x = 0; x < in.width(); ++x) {
      const QRgb px = in.pixel(x, y);
      const int a = qAlpha(px);
      if (a < 100) {
        out.setPixel(x, y, kKey);
        continue;
      }
      auto mix = [a](int c, int face) { return (c * a + face * (255 - a) + 127) / 255; };
      out.setPixel(x, y,
                   qRgb(mix(qRed(px), kFace.red()), mix(qGreen(px), kFace.green()),
                        mix(qBlue(px), kFace.blue())));
    }
  }
  return out;
}

// Greyed and lightened, like a button that cannot be pressed.
QImage disabledLook(const QImage& strip) {
  QImage out = strip.copy();
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      const QRgb px = out.pixel(x, y);
      if ((px & 0xffffff) == (kKey & 0xffffff))
        continue;
      const int lum = (qRed(px) * 30 + qGreen(px) * 59 + qBlue(px) * 11) / 100;
      const int g = 128 + lum * 110 / 255;
      out.setPixel(x, y, qRgb(g, g, g));
    }
  }
  return out;
}

// scale 2 draws the same pictures for screens of twice the density, at their own detail.
QImage toolbarStrip(int scale = 1) {
  const int n = int(std::size(kToolbar)), side = 16 * scale;
  QImage strip(side * n, side, QImage::Format_RGB32);
  strip.fill(kKey);
  QPainter out(&strip);
  for (int i = 0; i < n; ++i) {
    QImage cell(side, side, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    QPainter p(&cell);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    kToolbar[i](p);
    p.end();
    out.drawImage(side * i, 0, flattenOnKey(cell));
  }
  return strip;
}

// Sort marks are tiny and must be pixel exact, so they are set row by row.
QImage arrowsStrip() {
  QImage strip(32, 16, QImage::Format_RGB32);
  strip.fill(kKey);
  QPainter p(&strip);
  for (int row = 0; row < 4; ++row) {
    const int w = 7 - 2 * row;
    const int x = 4 + row;
    p.fillRect(QRect(x, 6 + row, w, 1), kArrowGrey);       // pointing down
    p.fillRect(QRect(16 + x, 9 - row, w, 1), kArrowGrey);  // pointing up
  }
  return strip;
}

// ---------------------------------------------------------- large, true alpha
// Drawn in a 256 x 256 box and scaled; outlines never get thinner than one
// device pixel so the small renderings keep their shape.

struct Big {
  QPainter& p;
  qreal px;  // one device pixel in box units
  qreal line(qreal w) const { return std::max(w, px); }
};

QPainterPath sheetPath(const QRectF& r, qreal fold) {
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  return path;
}

// A document page; both copies call this with the same content so they read
// as identical.
void bigSheet(Big& b, const QRectF& r, bool detailed) {
  QPainter& p = b.p;
  const qreal fold = r.width() * 0.26;
  const qreal w = b.line(8);

  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawPath(sheetPath(r.translated(5, 6), fold));

  p.setPen(pen(kInk, w));
  p.setBrush(vgrad(r.top(), r.bottom(), kPaper, kPaperShade));
  p.drawPath(sheetPath(r, fold));

  QPolygonF ear;
  ear << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
      << QPointF(r.right(), r.top() + fold);
  p.setBrush(kPaperFold);
  p.drawPolygon(ear);

  const qreal left = r.left() + r.width() * 0.16;
  const qreal right = r.right() - r.width() * 0.16;
  const qreal span = right - left;
  const qreal bar = std::max(r.height() * 0.07, 2 * b.px);

  // Title bar, then lines of text of fixed, varied lengths.
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawRoundedRect(QRectF(left, r.top() + r.height() * 0.16, span * 0.55, bar), bar / 2, bar / 2);

  const double lens[] = {1.0, 0.82, 0.94, 0.6, 0.88, 0.72};
  const int lines = detailed ? 6 : 3;
  const qreal top = r.top() + r.height() * 0.36;
  const qreal step = (r.bottom() - r.height() * 0.12 - top) / lines;
  p.setBrush(kTextLine);
  for (int i = 0; i < lines; ++i) {
    const qreal h = detailed ? bar * 0.6 : std::max(bar * 0.6, b.px);
    p.drawRoundedRect(QRectF(left, top + i * step, span * lens[i], h), h / 2, h / 2);
  }
}

void bigMagnifier(Big& b, QPointF c, qreal radius, QPointF handleEnd, int glassAlpha) {
  QPainter& p = b.p;
  const qreal rim = radius * 0.26;
  const QPointF dir = (handleEnd - c) / std::hypot(handleEnd.x() - c.x(), handleEnd.y() - c.y());
  const QPointF handleStart = c + dir * (radius + rim * 0.2);
  const qreal thick = radius * 0.46;

  p.setPen(pen(kInk, thick + 2 * b.line(8)));
  p.drawLine(handleStart, handleEnd);
  QLinearGradient hg(handleStart + QPointF(dir.y(), -dir.x()) * thick / 2,
                     handleStart - QPointF(dir.y(), -dir.x()) * thick / 2);
  hg.setColorAt(0, kHandleLight);
  hg.setColorAt(1, kHandle);
  p.setPen(QPen(QBrush(hg), thick, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(handleStart, handleEnd);

  // Glass with a soft tint so the page underneath can show through, then
  // the rim as rings on top of it.
  const qreal inner = radius - rim / 2;
  QRadialGradient glass(c - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
  glass.setColorAt(0, QColor(0xf6, 0xfb, 0xff, glassAlpha));
  glass.setColorAt(1, QColor(kGlassDeep.red(), kGlassDeep.green(), kGlassDeep.blue(), glassAlpha));
  p.setPen(Qt::NoPen);
  p.setBrush(glass);
  p.drawEllipse(c, inner, inner);

  const qreal ink = b.line(8);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kInk, rim + 2 * ink));
  p.drawEllipse(c, radius, radius);
  p.setPen(QPen(QBrush(dgrad(c - QPointF(radius, radius), c + QPointF(radius, radius), kBlueLight,
                             kBlueDark)),
                rim));
  p.drawEllipse(c, radius, radius);

  const qreal hr = radius * 0.62;
  p.setPen(pen(QColor(255, 255, 255, 220), std::max(radius * 0.14, b.px)));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(c.x() - hr, c.y() - hr, 2 * hr, 2 * hr), 105 * 16, 60 * 16);
}

// Equals sign inside the lens: the two pages are the same.
void bigEquals(Big& b, QPointF c, qreal radius) {
  QPainter& p = b.p;
  const qreal w = radius * 1.0;
  const qreal h = std::max(radius * 0.24, b.px);
  const qreal gap = std::max(radius * 0.22, b.px);
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawRoundedRect(QRectF(c.x() - w / 2, c.y() - gap / 2 - h, w, h), h / 3, h / 3);
  p.drawRoundedRect(QRectF(c.x() - w / 2, c.y() + gap / 2, w, h), h / 3, h / 3);
}

// The same drawing as vectors, for desktops that scale the icon to any size: drawn as at
// 256 pixels, where every line has its full width.
bool saveSvg(const QString& path, const std::function<void(Big&)>& draw) {
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setSize(QSize(256, 256));
  svg.setViewBox(QRect(0, 0, 256, 256));
  svg.setTitle(QStringLiteral("Tavinor"));
  svg.setDescription(QStringLiteral("Two identical pages under a magnifier"));
  QPainter p;
  if (!p.begin(&svg)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  p.setRenderHint(QPainter::Antialiasing);
  Big b{p, 1.0};
  draw(b);
  p.end();
  std::printf("wrote %s (scalable)\n", qPrintable(path));
  return true;
}

QImage renderBig(int size, const std::function<void(Big&)>& draw) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 256.0, size / 256.0);
  Big b{p, 256.0 / size};
  draw(b);
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

void drawAppIcon(Big& b) {
  const bool detailed = b.px < 4;
  bigSheet(b, QRectF(14, 6, 124, 164), detailed);
  bigSheet(b, QRectF(78, 40, 124, 164), detailed);
  const QPointF c(170, 170);
  bigMagnifier(b, c, 52, QPointF(240, 240), 235);
  bigEquals(b, c, 52);
}

void drawSearchPicture(Big& b) {
  const bool detailed = b.px < 4;
  bigSheet(b, QRectF(10, 6, 124, 164), detailed);
  bigSheet(b, QRectF(60, 34, 124, 164), detailed);
  bigMagnifier(b, QPointF(150, 150), 56, QPointF(238, 238), 150);
}

// --------------------------------------------------------------------- output

bool save(const QImage& img, const QString& path) {
  if (!img.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("wrote %s (%dx%d)\n", qPrintable(path), img.width(), img.height());
  return true;
}

// Enlarged copy for looking at: transparency on a checkerboard, and for the
// keyed strips a second row showing them as the toolbar will.
QImage enlarged(const QImage& img, int factor, bool keyed) {
  const int w = img.width() * factor, h = img.height() * factor;
  QImage out(w, keyed ? 2 * h + factor : h, QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  for (int y = 0; y < out.height(); y += 8)
    for (int x = 0; x < w; x += 8)
      p.fillRect(x, y, 8, 8,
                 ((x + y) / 8) % 2 ? QColor(0xcc, 0xcc, 0xcc) : QColor(0xf8, 0xf8, 0xf8));
  p.drawImage(QRect(0, 0, w, h), img);
  if (keyed) {
    QImage shown = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if ((shown.pixel(x, y) & 0xffffff) == (kKey & 0xffffff))
          shown.setPixel(x, y, qRgba(0, 0, 0, 0));
    p.fillRect(QRect(0, h + factor, w, h), QColor(0xef, 0xef, 0xef));
    p.drawImage(QRect(0, h + factor, w, h), shown);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: draw-pictures OUTDIR [--preview DIR]\n");
    return 2;
  }
  const QString dir = args.at(1);
  QString preview;
  const int at = args.indexOf(QStringLiteral("--preview"));
  if (at > 0 && at + 1 < args.size())
    preview = args.at(at + 1);

  const QImage toolbar = toolbarStrip();
  const QImage toolbarOff = disabledLook(toolbar);
  const QImage arrows = arrowsStrip();
  const QImage kvist = renderBig(32, drawSearchPicture);
  // For screens of twice the density: Qt takes "name@2x.png" beside "name.png".
  const QImage toolbar2 = toolbarStrip(2);
  const QImage kvist2 = renderBig(64, drawSearchPicture);
  const QImage icon = renderBig(256, drawAppIcon);
  const QImage icon32 = renderBig(32, drawAppIcon);

  bool ok = save(toolbar, dir + "/Toolbar.png") && save(toolbarOff, dir + "/Toolbar1.png") &&
            save(arrows, dir + "/Arrows.png") && save(kvist, dir + "/Kvist.png") &&
            save(icon, dir + "/tavinor.png") && save(icon32, dir + "/tavinor-32.png") &&
            save(toolbar2, dir + "/Toolbar@2x.png") &&
            save(disabledLook(toolbar2), dir + "/Toolbar1@2x.png") &&
            save(kvist2, dir + "/Kvist@2x.png");
  // The desktop's icon theme takes the icon in these sizes as well (hicolor).
  for (const int size : {16, 24, 48, 64, 128})
    ok = ok && save(renderBig(size, drawAppIcon), dir + QStringLiteral("/tavinor-%1.png").arg(size));
  ok = ok && saveSvg(dir + "/tavinor.svg", drawAppIcon);
  if (!ok)
    return 1;

  if (!preview.isEmpty()) {
    ok = save(enlarged(toolbar, 8, true), preview + "/Toolbar-8x.png") &&
         save(enlarged(toolbarOff, 8, true), preview + "/Toolbar1-8x.png") &&
         save(enlarged(arrows, 8, true), preview + "/Arrows-8x.png") &&
         save(enlarged(kvist, 8, false), preview + "/Kvist-8x.png") &&
         save(enlarged(icon32, 8, false), preview + "/tavinor-32-8x.png") &&
         save(enlarged(renderBig(16, drawAppIcon), 8, false), preview + "/tavinor-16-8x.png") &&
         save(enlarged(renderBig(64, drawAppIcon), 4, false), preview + "/tavinor-64-4x.png") &&
         save(enlarged(icon.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 8,
                       false),
              preview + "/tavinor-256to16-8x.png") &&
         save(enlarged(renderBig(256, drawSearchPicture), 1, false), preview + "/Kvist-256.png");
  }
  return ok ? 0 : 1;
}
