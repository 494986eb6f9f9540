// SPDX-License-Identifier: GPL-3.0-or-later
// The tree list's check boxes, as painted: their edge stands out from the row on a light
// and on a dark palette, ticked or not, selected or not.
#include "platform/TreeList.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPalette>
#include <cmath>

namespace {

// As the WCAG define them.
double Luminance(QColor c) {
  const auto linear = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}
double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Whether area holds a box whose four sides stand out from back by 3:1, the least for the
// edge of a control: the bounds of the pixels that stand out, each side drawn all along
// but for rounded corners.
bool ShowsABox(const QImage& image, QRect area, QColor back, std::string& why) {
  const auto out = [&](int x, int y) { return Contrast(image.pixelColor(x, y), back) >= 3; };
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (out(x, y))
        box |= QRect(x, y, 1, 1);
  if (box.width() < 8 || box.height() < 8) {
    why = "no box stands out";
    return false;
  }
  for (int x = box.left() + 2; x <= box.right() - 2; ++x)
    if (!out(x, box.top()) || !out(x, box.bottom())) {
      why = "a side is missing at x " + std::to_string(x);
      return false;
    }
  for (int y = box.top() + 2; y <= box.bottom() - 2; ++y)
    if (!out(box.left(), y) || !out(box.right(), y)) {
      why = "a side is missing at y " + std::to_string(y);
      return false;
    }
  return true;
}

TEST(TreeList, CheckBoxEdgesStandOutOnLightAndDarkPalettes) {
  const struct {
    const char* name;
    QColor window, base, text, highlight;
  } palettes[] = {
      {"light", QColor(239, 239, 239), Qt::white, Qt::black, QColor(48, 140, 198)},
      // Adwaita's dark scheme, as a desktop's platform theme hands it over.
      {"dark", QColor(53, 53, 53), QColor(36, 36, 36), Qt::white, QColor(53, 132, 228)},
  };
  for (const auto& p : palettes) {
    QPalette palette;
    palette.setColor(QPalette::Window, p.window);
    palette.setColor(QPalette::Button, p.window);
    palette.setColor(QPalette::Base, p.base);
    palette.setColor(QPalette::AlternateBase, p.window);
    palette.setColor(QPalette::Text, p.text);
    palette.setColor(QPalette::WindowText, p.text);
    palette.setColor(QPalette::ButtonText, p.text);
    palette.setColor(QPalette::Highlight, p.highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    ResultTree tree(1);
    PNode rows[3];
    for (PNode& row : rows) {
      row = tree.AppendChild();
      tree.SetCheckType(row, ctCheckBox);
    }
    tree.SetCheckState(rows[1], csCheckedNormal);
    TreeList list(tree, {"Name"});
    list.setPalette(palette);
    list.SetRowHeight(24);
    list.resize(200, 120);
    list.show();
    list.SelectNode(rows[2]);
    const QImage image = list.viewport()->grab().toImage();
    for (int i = 0; i < 3; ++i) {
      QRect cell = list.visualRect(list.Model().IndexOf(rows[i]));
      cell.setWidth(40);
      const QColor back = palette.color(i == 2 ? QPalette::Highlight : QPalette::Base);
      std::string why;
      EXPECT_TRUE(ShowsABox(image, cell, back, why))
          << p.name << ", " << (i == 0 ? "unticked" : i == 1 ? "ticked" : "selected") << ": "
          << why;
    }
  }
}

}  // namespace
