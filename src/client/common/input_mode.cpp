/*
 * Sets input-method hints on text controls. takesText decides which widgets count, pImeNameClear
 * wipes the hints on every such descendant of a form, and pHanEngMode switches the Latin
 * preference on a single control.
 */
#include "common/input_mode.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace pomini::ui {
namespace {

bool takesText(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

}  // namespace

void pImeNameClear(QWidget* form) {
    if (!form) return;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (takesText(w)) w->setInputMethodHints(Qt::ImhNone);
    }
}

void pHanEngMode(int mode, QWidget* window) {
    if (!window || (mode != 0 && mode != 1)) return;
    // A window that is not itself a text control hands the change to its focused child; with no
    // focused child nothing changes.
    QWidget* target = takesText(window) ? window : window->focusWidget();
    if (!target) return;
    Qt::InputMethodHints hints = target->inputMethodHints();
    if (mode == 1) {
        // Mode 1 removes both Latin hints, while mode 0 only adds the preference and leaves the
        // other hints as they were.
        hints &= ~(Qt::ImhPreferLatin | Qt::ImhLatinOnly);
    } else {
        hints |= Qt::ImhPreferLatin;
    }
    target->setInputMethodHints(hints);
}

}  // namespace pomini::ui
