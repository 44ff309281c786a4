#pragma once
// The login window: member ID and password, user ID and password, the two
// remember boxes and the buttons "접속", "취소", "회원가입".
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "session/mem_login.h"

namespace pomini::session {

// Said once on a computer when "아이디/비밀번호 저장" is ticked and the
// password cannot be kept there (no keyring, or it refused).
inline const QString kMsgPasswordNotKept = QStringLiteral(
    "이 컴퓨터에서는 비밀번호를 저장할 수 없습니다.\n"
    "아이디만 저장되며, 비밀번호는 접속할 때마다 입력해야 합니다.");

class TfrmMemlogin : public QDialog {
    Q_OBJECT
public:
    // Result of "회원가입" (the program then opens the sign-up window).
    static constexpr int ResultSignUp = 100;

    explicit TfrmMemlogin(remote::Servers& servers, QWidget* parent = nullptr);

    QLineEdit* edtMid() const { return m_edtMid; }
    QLineEdit* edtMpw() const { return m_edtMpw; }
    QLineEdit* edtPuid() const { return m_edtPuid; }
    QLineEdit* edtPupw() const { return m_edtPupw; }
    QCheckBox* ckRemember() const { return m_ckRemember; }
    QCheckBox* ckUserRemember() const { return m_ckUserRemember; }
    QPushButton* btnConnect() const { return m_btnConnect; }
    bool adminLogin() const { return m_login.adminLogin(); }

    // "접속".
    void connectClicked();
    // Stores or clears the remembered values as the boxes say; a password
    // that cannot be kept is said once (kMsgPasswordNotKept).
    void storeRemembered();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* fieldFor(MemLogin::Field field) const;

    remote::Servers& m_servers;
    MemLogin m_login;
    QLineEdit* m_edtMid;
    QLineEdit* m_edtMpw;
    QLineEdit* m_edtPuid;
    QLineEdit* m_edtPupw;
    QCheckBox* m_ckRemember;
    QCheckBox* m_ckUserRemember;
    QPushButton* m_btnConnect;
    QPushButton* m_btnCancel;
    QPushButton* m_button3;
    QLabel* m_lblUserId;
    QLabel* m_lblWeb;
};

}  // namespace pomini::session
