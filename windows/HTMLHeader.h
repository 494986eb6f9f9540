// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed head of every HTML report: doctype, title and style sheet, one item per line.
#pragma once

#include <QStringList>

// The 67 lines, exactly as every report begins; blanks at either end belong to the lines.
QStringList DesignedHTMLHeader();
