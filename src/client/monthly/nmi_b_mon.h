#pragma once
// "월별 출/퇴근 관리": one site's month, every worker who arrived there, with
// the arrival and departure of each day under a day header tinted by the
// holiday calendar; exported to a workbook and printed.  It only reads.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "monthly/messages.h"
#include "common/base_screen.h"
#include "common/site_picker.h"
#include "common/year_month.h"
#include "monthly/month_sheet_rules.h"
#include "monthly/month_sheet_store.h"
#include "monthly/month_sheet_view.h"
#include "remote/connection.h"
#include "remote/dataset.h"

namespace pomini::monthly {

inline const QString kMsgSaved = QStringLiteral("저장이 완료 되었습니다");
inline const QString kAskPrint = QStringLiteral("프린트 하시겠습니까? ");
inline const QString kCaptionPrint = QStringLiteral("프린트");
inline const QString kAskMonthSheetExcel =
    QStringLiteral("월별출퇴근관리를 EXCEL 로 저장하시겠습니까?");

class TfrmNMQBMon;

class TfrmNMIBMon : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmNMIBMon(remote::Connection& connection, QWidget* parent = nullptr);

    // The site list's "조회" (the picker's button).
    void load() override;
    // "조회": the sheet of the chosen site and month.
    void query();
    // "엑셀저장" and "프린트".
    void exportExcel();
    void print();
    // The printed report of the sheet as it stands.
    TfrmNMQBMon report() const;
    // The workbook's path for the chosen month and site.
    QString excelPath() const;

    remote::DataSet& sheet() { return m_sheet; }
    MonthSheetModel* sheetModel() const { return m_model; }
    const DayHead& dayHead(int day) const { return m_heads[day - 1]; }
    const DayHeads& dayHeads() const { return m_heads; }
    ui::SitePicker* picker() const { return m_picker; }
    QWidget* pnlLeft() const { return m_pnlLeft; }
    ui::YearMonthEdit* yearMonth() const { return m_yearMonth; }
    QComboBox* cbSearch() const { return m_cbSearch; }
    QTableView* grid() const { return m_grid; }
    QPushButton* btnQuery() const { return m_btnQuery; }
    QPushButton* btnExcel() const { return m_btnExcel; }
    QPushButton* btnPrint() const { return m_btnPrint; }
    QLabel* statusText() const { return m_status; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTop();
    void closeSheet();
    void rebuildDayHeads();
    void resort();
    SheetOrder order() const;

    MonthSheetStore m_store;
    remote::Connection& m_connection;
    remote::DataSet m_sheet;
    DayHeads m_heads;
    MonthSheetModel* m_model;
    ui::SitePicker* m_picker;
    QWidget* m_pnlLeft = nullptr;
    ui::YearMonthEdit* m_yearMonth = nullptr;
    QComboBox* m_cbSearch = nullptr;
    QPushButton* m_btnQuery = nullptr;
    QPushButton* m_btnExcel = nullptr;
    QPushButton* m_btnPrint = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace pomini::monthly
