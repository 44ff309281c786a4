#include "common/enter_flow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace pomini::ui {
namespace {

const char* const kWatched = "pominiEnterFlow";

bool isEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier);
}

bool canTakeFocus(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// Tab's move: the next widget of the focus chain that takes focus by Tab.
void focusNext(QWidget* from) {
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (canTakeFocus(w) && w->window() == from->window() && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace

bool isFlowInput(const QWidget* widget) {
    if (!widget) return false;
    const QWidget* parent = widget->parentWidget();
    if (qobject_cast<const QLineEdit*>(widget)) {
        // The editor inside a combo or spin box belongs to its box.
        return !(qobject_cast<const QComboBox*>(parent) ||
                 qobject_cast<const QAbstractSpinBox*>(parent));
    }
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget);
}

EnterFlow::EnterFlow(QWidget* form, QAbstractButton* defaultButton)
    : QObject(form), m_form(form), m_default(defaultButton) {
    watch();
}

void EnterFlow::watch() {
    for (QWidget* w : m_form->findChildren<QWidget*>()) {
        if (!isFlowInput(w) || w->property(kWatched).toBool()) continue;
        // A combo box in a list's cell is the list's business.
        if (qobject_cast<QAbstractItemView*>(w->parentWidget()) ||
            (w->parentWidget() &&
             qobject_cast<QAbstractItemView*>(w->parentWidget()->parentWidget()))) {
            continue;
        }
        w->setProperty(kWatched, true);
        w->installEventFilter(this);
    }
}

bool EnterFlow::isLastInput(QWidget* input) const {
    // The inputs after this one in the focus chain, up to the form's end.
    for (QWidget* w = input->nextInFocusChain(); w && w != input; w = w->nextInFocusChain()) {
        if (!m_form->isAncestorOf(w)) continue;
        if (isFlowInput(w) && !qobject_cast<QAbstractItemView*>(w) && canTakeFocus(w)) {
            // Wrapping around to an earlier input means there is none after it.
            QWidget* first = nullptr;
            for (QWidget* c = m_form->nextInFocusChain(); c && c != m_form;
                 c = c->nextInFocusChain()) {
                if (m_form->isAncestorOf(c) && isFlowInput(c) && canTakeFocus(c)) {
                    first = c;
                    break;
                }
            }
            return w == first;
        }
    }
    return true;
}

bool EnterFlow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isEnter(key)) return QObject::eventFilter(watched, event);
    if (qobject_cast<QAbstractItemView*>(widget)) {
        focusNext(widget);
        return true;
    }
    // An open drop-down takes Enter as its choice.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->view()->isVisible()) {
        return false;
    }
    if (qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)) return false;
    // The control's own Enter (returnPressed, a spin box's interpretation) runs
    // first; moving on follows it.
    QPointer<QWidget> from(widget);
    const bool last = m_default && isLastInput(widget);
    QPointer<QAbstractButton> button(m_default);
    QMetaObject::invokeMethod(
        this,
        [from, last, button] {
            if (!from) return;
            if (last && button && button->isVisible() && button->isEnabled()) {
                button->setFocus();
                button->click();
            } else if (from->hasFocus()) {
                focusNext(from);
            }
        },
        Qt::QueuedConnection);
    if (qobject_cast<QLineEdit*>(widget)) {
        // Let the edit emit returnPressed, but keep Enter from a dialog's own
        // default-button handling.
        static_cast<QLineEdit*>(widget)->event(event);
        return true;
    }
    return false;
}

}  // namespace pomini::ui
