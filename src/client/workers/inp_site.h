#pragma once
// "현장정보": the member's construction sites.  A new site also gets its
// "총공종" sub-construction and its default working-time rows; sites are never
// deleted here, only closed ("마감").
#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "common/base_screen.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"
#include "workers/site_store.h"

namespace pomini::workers {

inline const QString kMsgQueryFirst = QStringLiteral("조회 작업 후 작업할 수 있습니다.");
inline const QString kMsgAddFirst = QStringLiteral("추가를 클릭한 후 작업을 진행하세요.");
inline const QString kMsgBadMobile = QStringLiteral("휴대폰번호를 정확하게 입력하세요.");
inline const QString kMsgNoSiteName = QStringLiteral("현장명을 입력하세요.");
inline const QString kMsgSiteNameTaken = QStringLiteral("이미 등록된 현장명입니다. 확인 하세요.");
inline const QString kMsgSiteSaved = QStringLiteral("현장정보 저장이 완료 되었습니다.");
inline const QString kMsgSiteSaveFailed = QStringLiteral("현장정보 저장 실패");
inline const QString kMsgNeedCode = QStringLiteral("코드를 입력하신후 진행하세요.");
inline const QString kMsgNeedName = QStringLiteral("명칭을 입력하신후 진행하세요.");

// The telephone check's warnings by result 1 to 5 (index 0 unused).
QString telWarning(int result);
// The delete button's message and the status bar, around the support number.
QString siteDeleteMessage(const QString& supportTel);
QString siteStatusText(const QString& supportTel);

class TfrmInpSite : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    TfrmInpSite(remote::Connection& connection, QString supportTel, QWidget* parent = nullptr);

    // The buttons and panels' actions.
    void query();
    void addSite();
    void saveSite();
    void deleteSite();
    void setFilter(SiteFilter filter);
    // Leaving "공급가액", "부가세액" and "전화번호".
    void supplyLeft();
    void vatLeft();
    void telLeft();
    // Area code "..." of the telephone (false) or fax (true) number.
    void lookupAreaCode(bool fax);
    // Address "...": the postal code search for this row.
    void searchAddress();
    void clearAddress();
    // Date "..." / "X" of "계약일자", "착공일자", "완공일자", "확정완공" (0 to 3).
    void openCalendar(int which);
    void clearDate(int which);
    void calendarChoose();
    void calendarClose();

    remote::DataSet& sites() { return m_cdsSite; }
    QTableView* grid() const { return m_dgrdSite; }
    QLineEdit* edtSearch() const { return m_edtSearch; }
    // The edit of a site column ("sname", "stel", "sadate", "sskumk", ...).
    QLineEdit* edit(const QString& column) const { return m_edits.value(column); }
    // The current value of a column as it would be saved.
    QString fieldValue(const QString& column) const;
    QComboBox* cmbHp() const { return m_cmbHp; }
    QLineEdit* edtHp2() const { return m_edtHp2; }
    QLineEdit* edtHp3() const { return m_edtHp3; }
    QComboBox* cmbSnuse() const { return m_cmbSnuse; }
    QComboBox* cmbSyschk() const { return m_cmbSyschk; }
    QPushButton* btnAdd() const { return m_btnAdd; }
    QFrame* pnlCalendar() const { return m_pnlCalendar; }
    QCalendarWidget* calendar() const { return m_calendar; }
    QWidget* pnlLeft() const { return m_pnlLeft; }
    QWidget* pnlRight() const { return m_pnlRight; }
    QLabel* statusBar() const { return m_lblStatus; }
    QSize sizeHint() const override;

protected:
    void cancelNewRow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLeft();
    QWidget* buildRight();
    QLineEdit* addEdit(const QString& column, int maxLength, bool readOnly = false);
    void loadRow();
    void clearFields();
    SiteValues values() const;
    void syncGridToSet();
    void requeryAt(const QString& name);
    QString today() const;

    remote::Connection& m_connection;
    SiteStore m_store;
    QString m_supportTel;
    remote::DataSet m_cdsSite;
    remote::DataSetModel* m_model;
    SiteFilter m_filter = SiteFilter::InProgress;
    QString m_rowName;  // the name of the row when it was last selected
    QString m_newCode;
    bool m_addHidden = false;
    int m_calendarTarget = -1;

    QWidget* m_pnlLeft = nullptr;
    QWidget* m_pnlRight = nullptr;
    QLineEdit* m_edtSearch = nullptr;
    QRadioButton* m_rbAll = nullptr;
    QRadioButton* m_rbIng = nullptr;
    QRadioButton* m_rbEnd = nullptr;
    QPushButton* m_btnView = nullptr;
    QTableView* m_dgrdSite = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnSave = nullptr;
    QPushButton* m_btnDel = nullptr;
    QPushButton* m_btnClose = nullptr;
    QMap<QString, QLineEdit*> m_edits;
    QList<QPushButton*> m_dateButtons;
    QComboBox* m_cmbHp = nullptr;
    QLineEdit* m_edtHp2 = nullptr;
    QLineEdit* m_edtHp3 = nullptr;
    QComboBox* m_cmbSnuse = nullptr;
    QComboBox* m_cmbSyschk = nullptr;
    QFrame* m_pnlCalendar = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QLabel* m_lblStatus = nullptr;
};

}  // namespace pomini::workers
