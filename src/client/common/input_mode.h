#pragma once
// Keyboard input mode of text controls.  Qt has no per-window switch of the
// Korean input method; the nearest thing is the input-method hints, which the
// platform's input method follows where it can.
class QWidget;

namespace pomini::ui {

// Clears the input-method hints of every text-taking control on the form
// (edits, combo boxes, memos, date pickers, grids), so each starts in the
// user's own input mode.  Screens call it at creation.
void pImeNameClear(QWidget* form);

// Mode 1: native (Korean) input for the window's text control; mode 0: Latin
// input; any other mode does nothing.  `window` is the control or a form
// (then its focused control).
void pHanEngMode(int mode, QWidget* window);

}  // namespace pomini::ui
