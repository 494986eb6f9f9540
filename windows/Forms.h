// SPDX-License-Identifier: GPL-3.0-or-later
// The program's long-lived windows, created in this order at start-up and owned by the
// application; windows reach each other through this record, not through globals.
#pragma once

class TMainForm;
class TStatusForm;
class TOptionsForm;
class TSearchForm;
struct Options;

struct TForms {
  TMainForm* MainForm = nullptr;
  TStatusForm* StatusForm = nullptr;
  TOptionsForm* OptionsForm = nullptr;
  TSearchForm* SearchForm = nullptr;
  // What the user chose in the options dialog; commands read it here.
  Options* Settings = nullptr;
};
