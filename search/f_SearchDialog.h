// The search dialog: drives or a folder to search.
#pragma once

#include "app/TntSubForms.h"

class TSearchForm : public TTntSubForm {
  Q_OBJECT
public:
  explicit TSearchForm(QWidget* owner);
};
