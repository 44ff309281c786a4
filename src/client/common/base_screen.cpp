#include "common/base_screen.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "common/input_mode.h"
#include "common/msgbox.h"

namespace pomini::ui {

TfrmBaseScreen::TfrmBaseScreen(QWidget* parent) : QWidget(parent) {}

void TfrmBaseScreen::setButtons(QAbstractButton* query, QAbstractButton* add, QAbstractButton* save,
                                QAbstractButton* remove) {
    m_query = query;
    m_add = add;
    m_save = save;
    m_remove = remove;
    setMode(m_mode);
}

void TfrmBaseScreen::setMode(Mode mode) {
    m_mode = mode;
    const bool entering = mode == Mode::Insert || mode == Mode::Edit;
    if (m_query) m_query->setEnabled(!entering);
    if (m_add) m_add->setEnabled(mode != Mode::Insert);
    if (m_save) m_save->setEnabled(mode != Mode::NotQueried);
    if (m_remove) m_remove->setEnabled(mode == Mode::Browse || mode == Mode::Edit);
}

bool TfrmBaseScreen::fbQueried(const QString& message) {
    if (m_mode != Mode::NotQueried) return true;
    fnMsgBox(message, windowTitle());
    return false;
}

void TfrmBaseScreen::cancelNewRow() { setMode(Mode::Browse); }

void TfrmBaseScreen::watchChildren() {
    if (m_watching) return;
    m_watching = true;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w)) {
            w->installEventFilter(this);
        }
    }
}

void TfrmBaseScreen::showEvent(QShowEvent* event) {
    watchChildren();
    pImeNameClear(this);
    QWidget::showEvent(event);
}

bool TfrmBaseScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // Enter moves on, as a Tab would; the control's own Enter still runs first.
            QMetaObject::invokeMethod(
                this, [this] { focusNextChild(); }, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmBaseScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_mode == Mode::Insert) {
        cancelNewRow();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace pomini::ui
