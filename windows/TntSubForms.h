// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every secondary window: the desktop's UI font, edit margins that follow
// it, Escape closes (hides) the window, and a paint step that runs the window's layout.
#pragma once

#include <QWidget>

class TTntSubForm : public QWidget {
  Q_OBJECT
public:
  // Creates a window of class T, runs its paint step once and then its creation handler,
  // in that order. The window is a top-level window of its own, not a child of owner:
  // it must stay usable while the main window is disabled during a search. Whoever
  // holds it deletes it.
  template <class T, class... Args>
  static T* Make(QWidget* owner, Args&&... args) {
    T* form = new T(owner, std::forward<Args>(args)...);
    TTntSubForm* base = form;
    base->PaintStep();
    base->FormCreate();
    return form;
  }

  // Layout of the derived window, then the font step. Runs before every repaint.
  void PaintStep();

protected:
  explicit TTntSubForm(QWidget* owner);

  // Centres the window over its owner the first time it is shown; afterwards it stays
  // where the user left it. For windows that are designed so.
  void CentreOverOwnerOnFirstShow() { centreOnFirstShow_ = true; }
  // The start of a designed dialog: its object name and title, a dialog's frame with a
  // close button that stays above the main window, and its first place over the owner.
  void SetUpDialog(const QString& name, const QString& title);
  QWidget* Owner() const { return owner_; }
  void showEvent(QShowEvent* event) override;

  virtual void FormCreate() {}
  // The derived window's layout; measures controls with the font of the last paint.
  virtual void FormPaint() {}

  void paintEvent(QPaintEvent* event) override;

private:
  void applyMessageFont();

  QWidget* owner_;
  bool centreOnFirstShow_ = false;
};
