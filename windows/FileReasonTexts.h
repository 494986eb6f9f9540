// SPDX-License-Identifier: GPL-3.0-or-later
// The words for the reasons why a file step was refused, as the failure lists show them.
#pragma once

#include "platform/FileReasons.h"

#include <QString>

// The reason in the program's language, without a final full stop.
QString ReasonText(const Refusal& why);
