#pragma once
// Notices after login: the operator's notices (main window panel), the
// head-office/site notices (TfrmVusernotice) and the unpaid-fee notice
// (TfrmARVNotice).
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QWidget>

#include "remote/dataset.h"
#include "remote/dataset_model.h"

namespace pomini::remote {
class Servers;
}

namespace pomini::session {

struct OperatorNotices {
    int count = 0;
    QStringList lines;  // the panel's text, line by line
    QString dateLabel;  // "★ yyyy년 mm월 dd일 ★" of the last notice
};

// The operator notices still running today that this user has not hidden.
// Any failure gives no notices.  Disconnects the base connection.
OperatorNotices loadOperatorNotices(remote::Servers& servers);

// Head-office/site notices waiting for this user's confirmation.
int fiUserNoticeCount(remote::Servers& servers);

// Centres the window of `form` (its MDI sub-window) on the main window: now
// when that is on screen, else as soon as it is shown; again whenever the main
// window changes size, until the user moves the notice.  The notices open
// during the login, before the main window is shown.
void centreOnMainWindow(QWidget* form);

class TfrmVusernotice : public QWidget {
    Q_OBJECT
public:
    explicit TfrmVusernotice(remote::Servers& servers, QWidget* parent = nullptr);

    remote::DataSet& rows() { return m_cdsNotice; }
    QTableView* grid() const { return m_grid; }
    QPlainTextEdit* memo() const { return m_memo; }
    QCheckBox* checkAll() const { return m_chkAll; }

    // Double-click on a row: confirms that notice.
    void confirmCurrent();
    void reload();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showCurrent();

    remote::Servers& m_servers;
    remote::DataSet m_cdsNotice;
    remote::DataSetModel* m_model;
    QTableView* m_grid;
    QPlainTextEdit* m_memo;
    QCheckBox* m_chkAll;
};

class TfrmARVNotice : public QWidget {
    Q_OBJECT
public:
    explicit TfrmARVNotice(const QStringList& lines, QWidget* parent = nullptr);
    QPlainTextEdit* memo() const { return m_memo; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* m_memo;
};

// The unpaid-fee text of the member's open notices from this month on; empty
// when there is none.  Disconnects the base connection.
QStringList loadArvNotice(remote::Servers& servers);

}  // namespace pomini::session
