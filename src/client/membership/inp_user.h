#pragma once
// "사용자정보": the member's program users.  A user bound to a site works on
// that site only.  Passwords are stored as hashes by the database: the list
// never carries them, and a password changes only when one is typed.
// Setting "로그인상태" to "미사용" empties the user's session key, which ends a
// session left open elsewhere.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/base_screen.h"
#include "common/edits.h"
#include "membership/user_store.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"

namespace pomini::membership {

class TfrmInpUser : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmInpUser(remote::Connection& connection, QWidget* parent = nullptr);

    remote::DataSet& cdsUser() { return m_cdsUser; }
    QTableView* dbgUser() const { return m_dbgUser; }
    QLineEdit* edtPuid() const { return m_edtPuid; }
    QLineEdit* edtPupw() const { return m_edtPupw; }
    QLineEdit* edtPuname() const { return m_edtPuname; }
    QLineEdit* edtPtemail() const { return m_edtPtemail; }
    QLineEdit* edtPthp() const { return m_edtPthp; }
    QLineEdit* edtSname() const { return m_edtSname; }
    QLineEdit* edtPuscode() const { return m_edtPuscode; }
    QComboBox* cmbLogin() const { return m_cmbLogin; }

    void queryList(const QString& nearPuid = QString());
    // Moves to a user of the list; false when he is not listed.
    bool selectUser(const QString& puid);
    void addClicked();
    void saveClicked();
    void deleteClicked();
    void siteClicked();
    void siteClearClicked();
    // The checks made when the ID / mobile number edit is left.
    void puidLeft();
    void pthpLeft();

protected:
    void cancelNew() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRow();
    bool checkPuid();

    UserStore m_store;
    remote::DataSet m_cdsUser;
    remote::DataSetModel* m_model;
    QTableView* m_dbgUser;
    QLineEdit* m_edtPuid;
    QLineEdit* m_edtPupw;
    QLineEdit* m_edtPuname;
    QLineEdit* m_edtPtemail;
    ui::TelEdit* m_edtPthp;
    QLineEdit* m_edtSname;
    QLineEdit* m_edtPuscode;
    QPushButton* m_btnSite;
    QPushButton* m_btnSiteClear;
    QComboBox* m_cmbLogin;
    QPushButton* m_btnAdd;
    QPushButton* m_btnSave;
    QPushButton* m_btnDelete;
    QPushButton* m_btnClose;
};

}  // namespace pomini::membership
