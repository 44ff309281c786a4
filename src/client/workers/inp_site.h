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
#include "common/edits.h"
#include "common/site_picker.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"
#include "workers/site_rules.h"
#include "workers/site_store.h"

namespace pomini::workers {

using ui::kMsgQueryFirst;
inline const QString kMsgAddFirst = QStringLiteral("추가를 클릭한 후 작업을 진행하세요.");
inline const QString kMsgBadMobile = QStringLiteral("휴대폰번호를 정확하게 입력하세요.");
inline const QString kMsgNoSiteName = QStringLiteral("현장명을 입력하세요.");
inline const QString kMsgSiteNameTaken = QStringLiteral("이미 등록된 현장명입니다. 확인 하세요.");
inline const QString kMsgSiteSaved = QStringLiteral("현장정보 저장이 완료 되었습니다.");
inline const QString kMsgSiteSaveFailed = QStringLiteral("현장정보 저장 실패");
inline const QString kMsgNeedCode = QStringLiteral("코드를 입력하신후 진행하세요.");
inline const QString kMsgNeedName = QStringLiteral("명칭을 입력하신후 진행하세요.");

using ui::telWarning;

class TfrmInpSite : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    TfrmInpSite(remote::Connection& connection, QString supportTel, QWidget* parent = nullptr);

    // The buttons and panels' actions.
    void load() override;
    void query() { load(); }
    void addSite();
    void save() override;
    void saveSite() { save(); }
    void remove() override;
    void deleteSite() { remove(); }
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

    remote::DataSet& sites() { return m_picker->sites(); }
    QTableView* grid() const { return m_picker->grid(); }
    QLineEdit* edtSearch() const { return m_picker->searchBox(); }
    // The edit of a site column ("sname", "stel", "sadate", "sskumk", ...).
    QLineEdit* edit(const QString& column) const { return m_edits.value(column); }
    // The current value of a column as it would be saved.
    QString fieldValue(const QString& column) const;
    QComboBox* cmbHp() const { return m_mobile->prefix(); }
    QLineEdit* edtHp2() const { return m_mobile->middle(); }
    QLineEdit* edtHp3() const { return m_mobile->last(); }
    QComboBox* cmbSnuse() const { return m_cmbSnuse; }
    QComboBox* cmbSyschk() const { return m_cmbSyschk; }
    QPushButton* btnAdd() const { return m_btnAdd; }
    QFrame* pnlCalendar() const { return m_pnlCalendar; }
    QCalendarWidget* calendar() const { return m_pnlCalendar->calendar(); }
    QWidget* pnlLeft() const { return m_picker; }
    QWidget* pnlRight() const { return m_pnlRight; }
    QLabel* statusBar() const { return m_lblStatus; }
    QSize sizeHint() const override;

protected:
    void cancelNew() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildRight();
    QLineEdit* addEdit(const QString& column, int maxLength, bool readOnly = false);
    void loadRow();
    void clearFields();
    SiteValues values() const;
    void requeryAt(const QString& name);
    QString today() const;

    SiteStore m_store;
    QString m_supportTel;
    ui::SitePicker* m_picker;
    QString m_rowName;  // the name of the row when it was last selected
    QString m_newCode;
    bool m_addHidden = false;

    QWidget* m_pnlRight = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QMap<QString, QLineEdit*> m_edits;
    QList<ui::DateField*> m_dates;
    ui::MobileEdit* m_mobile = nullptr;
    ui::TelEdit* m_tel = nullptr;
    QComboBox* m_cmbSnuse = nullptr;
    QComboBox* m_cmbSyschk = nullptr;
    ui::CalendarPanel* m_pnlCalendar = nullptr;
    QLabel* m_lblStatus = nullptr;
};

}  // namespace pomini::workers
