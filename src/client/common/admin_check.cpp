/*
 * Implements the administrator checks. idOk compares the trimmed ID box with globals().gsAid, and
 * passwordOk asks MemberStore over the given connection to verify the trimmed password for that
 * ID. confirm runs a blank test, then both checks in that order. checkOnLeave adds an event filter
 * that runs the matching check when a non-empty box loses focus, unless the focus moves to one of
 * the listed buttons.
 */
#include "common/admin_check.h"

#include <QApplication>
#include <QEvent>

#include "common/edits.h"
#include "common/globals.h"
#include "common/member_store.h"
#include "common/msgbox.h"

namespace pomini::ui {

AdminCheck::AdminCheck(remote::Connection& connection, const QString& caption, QWidget* parent,
                       bool upperCaseId)
    : QObject(parent),
      m_connection(connection),
      m_caption(caption),
      m_aid(new QLineEdit(QStringLiteral("ADMIN"), parent)),
      m_apw(new QLineEdit(parent)) {
    m_aid->setObjectName(QStringLiteral("edtAid"));
    m_apw->setObjectName(QStringLiteral("edtApw"));
    m_aid->setMaxLength(10);
    m_apw->setMaxLength(72);
    m_apw->setEchoMode(QLineEdit::Password);
    if (upperCaseId) setUpperCase(m_aid);
}

// On a mismatch with a message, the ID box is cleared and refocused.
bool AdminCheck::idOk(bool showMessage) {
    if (m_aid->text().trimmed() == globals().gsAid) return true;
    if (showMessage) {
        fnMsgBox(kMsgWrongAid, m_caption);
        m_aid->clear();
        m_aid->setFocus();
    }
    return false;
}

bool AdminCheck::passwordOk(bool showMessage) {
    if (MemberStore(m_connection).adminPasswordOk(globals().gsAid, m_apw->text().trimmed())) {
        return true;
    }
    if (showMessage) {
        fnMsgBox(kMsgWrongApw, m_caption);
        m_apw->clear();
        m_apw->setFocus();
    }
    return false;
}

AdminCheck::Result AdminCheck::confirm() {
    if (m_aid->text().trimmed().isEmpty() || m_apw->text().trimmed().isEmpty()) {
        return Result::Blank;
    }
    // Short-circuits: the password is not checked while the ID is wrong.
    if (!idOk(true) || !passwordOk(true)) return Result::Wrong;
    m_apw->clear();
    return Result::Ok;
}

void AdminCheck::checkOnLeave(std::initializer_list<QWidget*> buttons) {
    for (QWidget* b : buttons) m_buttons << b;
    m_aid->installEventFilter(this);
    m_apw->installEventFilter(this);
}

bool AdminCheck::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Runs only while the window is visible, so closing the dialog raises no messages.
    if (edit && event->type() == QEvent::FocusOut && edit->window()->isVisible()) {
        const bool toButton = m_buttons.contains(QApplication::focusWidget());
        if (!toButton && !edit->text().trimmed().isEmpty()) {
            if (edit == m_aid) idOk(true);
            if (edit == m_apw) passwordOk(true);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace pomini::ui
