#pragma once
// "사원증 출력": the user picks workers, the choice is stored on the server and
// the card report opens in the print preview.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "remote/connection.h"
#include "common/labor_chooser.h"
#include "workers/labor_lookup_rules.h"
#include "workers/labor_lookup_store.h"
#include "workers/labor_site_filter.h"

namespace pomini::workers {

using ui::LaborChooser;

inline const QString kMsgAddCardWorkers = QStringLiteral("출력할 근로자를 추가하세요.");
inline const QString kPassStatus = QStringLiteral(" 한페이지당 9명씩 출력할 수 있습니다.   ");

class TfrmHlpLaborPass : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHlpLaborPass(remote::Connection& connection, QWidget* parent = nullptr);

    void query();
    // "사원증 출력": stores the choice, opens the card report, closes.
    void print();
    void pickSite() { m_site->pick(); }
    void setSite(const QString& scode, const QString& sname) { m_site->setSite(scode, sname); }

    LaborChooser* chooser() const { return m_chooser; }
    QCheckBox* chkSite() const { return m_site->checkBox(); }
    QWidget* siteFilter() const { return m_site; }
    QLabel* statusBar() const { return m_lblStatus; }
    QPushButton* btnPrint() const { return m_btnPrint; }

private:
    ChooserOwner owner() const;

    remote::Connection& m_connection;
    LaborLookupStore m_store;
    LaborChooser* m_chooser;
    LaborSiteFilter* m_site;
    QLabel* m_lblStatus;
    QPushButton* m_btnPrint;
};

}  // namespace pomini::workers
