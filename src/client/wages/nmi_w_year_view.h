#pragma once
// "현장별 연집계 조회": every site's statement rows of a year month by month,
// three lines per group (headcount, work units, gross pay) with the earlier
// years carried over ("전년이월"), the year ("소계") and both ("누계"), and the
// same over all groups ("계").  Only groups with rows in the year are listed.
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "common/base_screen.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "wages/totals_kit.h"
#include "wages/totals_store.h"

namespace pomini::wages {

inline const QString kMsgCheckYear = QStringLiteral("조회할 년도를 확인하세요.");
inline const QString kMsgNothingToSave = QStringLiteral("저장할 내용이 없습니다.");
inline const QString kMsgYearSaved = QStringLiteral("저장이 완료 되었습니다");

class TfrmNMIWYearView : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmNMIWYearView(remote::Connection& connection, QWidget* parent = nullptr);

    // "조회".
    void load() override;
    // "엑셀저장"; the path written, empty when none.
    QString exportExcel();
    QSize sizeHint() const override { return {1400, 600}; }

    QSpinBox* spnYear() const { return m_year; }
    GroupingBox* grouping() const { return m_grouping; }
    // Three rows per group: name (spanning them), the line's label ("인원",
    // "공수", "노임"), "1 월" … "12 월", "전년이월", "소계", "누계".
    QTableWidget* grid() const { return m_grid; }
    QTableWidget* totalGrid() const { return m_totalGrid; }
    remote::DataSet& groups() { return m_set; }
    // The group under the cursor (0-based), -1 without one.
    int currentGroup() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeResult();
    void fill(QTableWidget* grid, const remote::DataSet& set);
    QString nameTitle() const;
    void moveGroup(int step);

    TotalsStore m_store;
    QSpinBox* m_year;
    GroupingBox* m_grouping;
    remote::DataSet m_set;
    remote::DataSet m_totals;
    QTableWidget* m_grid;
    QTableWidget* m_totalGrid;
    int m_queriedYear = 0;
    Grouping m_queriedGrouping = Grouping::Site;
};

}  // namespace pomini::wages
