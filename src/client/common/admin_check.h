#pragma once
// The administrator's ID and password boxes and their checks, shared by
// "관리자 확인" and the settings screen's administrator panel.  The ID must
// equal the logged-in member's administrator ID; the password is compared
// with the stored hash by the database, exactly (case matters).
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <initializer_list>

#include "remote/connection.h"

namespace pomini::ui {

inline const QString kMsgWrongAid = QStringLiteral("관리자 아이디가 틀렸습니다.");
inline const QString kMsgWrongApw = QStringLiteral("관리자 암호가 틀렸습니다.");
inline const QString kAdminOnly = QStringLiteral("관리자만 변경이 가능합니다.");

class AdminCheck : public QObject {
    Q_OBJECT
public:
    // Makes the two boxes under `parent`: the ID pre-filled "ADMIN" (upper
    // case as typed when asked), the password masked.
    AdminCheck(remote::Connection& connection, const QString& caption, QWidget* parent,
               bool upperCaseId);

    QLineEdit* aid() const { return m_aid; }
    QLineEdit* apw() const { return m_apw; }

    enum class Result { Blank, Wrong, Ok };
    // Blank when either box is empty; Wrong after naming the wrong value
    // (its box cleared and focused); Ok clears the password.
    Result confirm();
    bool idOk(bool showMessage);
    bool passwordOk(bool showMessage);
    // Names a wrong value as soon as its box is left, unless the focus goes to
    // one of `buttons` (which check or close anyway).
    void checkOnLeave(std::initializer_list<QWidget*> buttons);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    remote::Connection& m_connection;
    QString m_caption;
    QLineEdit* m_aid;
    QLineEdit* m_apw;
    QList<QPointer<QWidget>> m_buttons;
};

}  // namespace pomini::ui
