#pragma once
// "관리자 확인": a program user opening the member or user information passes
// the administrator's ID and password first.  The password is compared with
// the stored hash by the database, exactly.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "common/admin_check.h"
#include "remote/connection.h"

namespace pomini::membership {

class TfrmViwId : public QDialog {
    Q_OBJECT
public:
    explicit TfrmViwId(remote::Connection& connection, QWidget* parent = nullptr);

    QLineEdit* edtAid() const { return m_check->aid(); }
    QLineEdit* edtApw() const { return m_check->apw(); }

    // "확인": on success the window closes and the chosen screen opens
    // ("회원 정보 수정" when gsGubun is "M", else "사용자정보").
    void confirmClicked();

private:
    void openTarget();

    ui::AdminCheck* m_check;
    QPushButton* m_btnOk;
    QPushButton* m_btnClose;
};

}  // namespace pomini::membership
