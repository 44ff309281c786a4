#pragma once
// "관리자 확인": a program user opening the member or user information passes
// the administrator's ID and password first.  The password is compared with
// the stored hash by the database, exactly.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "remote/connection.h"

namespace pomini::membership {

class TfrmViwId : public QDialog {
    Q_OBJECT
public:
    explicit TfrmViwId(remote::Connection& connection, QWidget* parent = nullptr);

    QLineEdit* edtAid() const { return m_edtAid; }
    QLineEdit* edtApw() const { return m_edtApw; }

    // "확인": on success the window closes and the chosen screen opens
    // ("회원 정보 수정" when gsGubun is "M", else "사용자정보").
    void confirmClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool idOk(bool showMessage);
    bool passwordOk(bool showMessage);
    void openTarget();

    remote::Connection& m_connection;
    QLineEdit* m_edtAid;
    QLineEdit* m_edtApw;
    QPushButton* m_btnOk;
    QPushButton* m_btnClose;
};

}  // namespace pomini::membership
