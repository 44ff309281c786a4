#pragma once
// "근로자 추가": daily wage rows for chosen workers of the statement's site
// on one work date; a worker who already has a row that day is skipped.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/edits.h"
#include "remote/connection.h"
#include "common/labor_chooser.h"
#include "workers/labor_lookup_rules.h"
#include "workers/labor_lookup_store.h"

namespace pomini::workers {

using ui::LaborChooser;

inline const QString kMsgAddDayWorkers = QStringLiteral("추가할 근로자를 추가해 주세요");
inline const QString kMsgBadUnits = QStringLiteral(" 적용할 공수를 정확하게 입력하세요.");
inline const QString kMsgAddDayDone = QStringLiteral("근로자추가 작업 완료!");

class TfrmHlpLaborApp : public QDialog {
    Q_OBJECT
public:
    // `scode`: the statement screen's current site.
    TfrmHlpLaborApp(remote::Connection& connection, QString scode, QWidget* parent = nullptr);
    // exec() returns Accepted when the rows were added (the statement queries again).

    void query();
    void work();
    // The "..." of a chosen row's "외주" (true) or "직종" (false) cell.
    void pickCode(int row, bool subcontractor);

    LaborChooser* chooser() const { return m_chooser; }
    ui::DateField* workDate() const { return m_date; }
    QLineEdit* edtUnits() const { return m_edtUnits; }
    QLabel* statusBar() const { return m_lblStatus; }
    QPushButton* btnWork() const { return m_btnWork; }

private:
    ChooserOwner owner() const;

    LaborLookupStore m_store;
    QString m_scode;
    LaborChooser* m_chooser;
    ui::DateField* m_date;
    QLineEdit* m_edtUnits;
    QLabel* m_lblStatus;
    QPushButton* m_btnWork;
};

}  // namespace pomini::workers
