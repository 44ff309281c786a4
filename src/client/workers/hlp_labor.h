#pragma once
// "전체/타현장 근로자 검색": a user bound to one site moves chosen workers of
// other sites to his site.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "remote/connection.h"
#include "common/labor_chooser.h"
#include "workers/labor_lookup_rules.h"
#include "workers/labor_lookup_store.h"
#include "workers/labor_site_filter.h"

namespace pomini::workers {

using ui::LaborChooser;

inline const QString kMsgAddMoveWorkers = QStringLiteral("현장 이동할 근로자를 추가하세요.");
inline const QString kMsgMoveDone = QStringLiteral("작업 완료!");

class TfrmHlpLabor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHlpLabor(remote::Connection& connection, QWidget* parent = nullptr);
    // exec() returns Accepted when workers were moved (the register queries again).

    // "조회", "작업".
    void query();
    void work();
    // The "..." of "현장별": the in-progress sites other than the user's.
    void pickSite() { m_site->pick(); }

    LaborChooser* chooser() const { return m_chooser; }
    QCheckBox* chkSite() const { return m_site->checkBox(); }
    QLineEdit* edtSite() const { return m_site->nameEdit(); }
    QString siteCode() const { return m_site->scode(); }
    void setSite(const QString& scode, const QString& sname) { m_site->setSite(scode, sname); }
    QPushButton* btnWork() const { return m_btnWork; }

private:
    ChooserOwner owner() const;

    remote::Connection& m_connection;
    LaborLookupStore m_store;
    LaborChooser* m_chooser;
    LaborSiteFilter* m_site;
    QPushButton* m_btnWork;
};

}  // namespace pomini::workers
