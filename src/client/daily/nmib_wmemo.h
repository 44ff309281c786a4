#pragma once
// "일일 출/퇴근 직종별 작업일보": a site's day as a work report, the headcount
// by subcontractor and trade (the day, the month, the day before, running
// totals), each trade's workers and work content, the day's remark, and the
// report as a workbook in two layouts.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <array>

#include "common/base_screen.h"
#include "common/site_picker.h"
#include "daily/bw_memo_book.h"
#include "daily/bw_memo_store.h"
#include "daily/day_remark_store.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"

namespace pomini::daily {

inline const QString kBWMemoCaption = QStringLiteral("일일 출/퇴근 직종별 작업일보");
inline const QString kMsgNoDayRows = QStringLiteral(" 일일 출/퇴근 사항이 없습니다. ");
inline const QString kMsgWorkMemoNotSaved =
    QStringLiteral("작업내용을 저장하지 못했습니다. 입력한 내용은 그대로 있습니다.");
inline const QString kMsgRemarkNotSaved =
    QStringLiteral("일일사진 비고를 저장하지 못했습니다. 입력한 내용은 그대로 있습니다.");

class TfrmNMIBWMemo : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    TfrmNMIBWMemo(remote::Connection& connection, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The site list's "조회".
    void load() override;
    // "조회" of the day.
    void query();
    void setWorkDate(const QDate& date);
    QString workDate() const;
    // "당일 내용 있는 것 만 보기".
    void setOnlyToday(bool on);
    // The worker list's order (0 name, 1 number).
    void setOrder(int index);
    // The two memos' "저장".
    void saveWorkMemo();
    void saveRemark();
    // "엑셀저장(종)" / "엑셀저장(횡)": the path written, empty when none.
    QString exportVertical();
    QString exportHorizontal();

    ui::SitePicker* picker() const { return m_picker; }
    remote::DataSet& heads() { return m_heads; }
    remote::DataSet& workers() { return m_workers; }
    QTableView* headGrid() const { return m_headGrid; }
    QTableView* workerGrid() const { return m_workerGrid; }
    QLineEdit* searchBox() const { return m_edtSearch; }
    QPlainTextEdit* workMemo() const { return m_memoWork; }
    QPlainTextEdit* remarkMemo() const { return m_memoRemark; }
    // "당일 인원", "당월 인원", "전일 누계", "총 누계", "전일 인원", "전일 대비"
    // of the current trade (0..5) and of the site (6..11).
    QLabel* figure(int i) const { return m_figures[i]; }

private:
    QWidget* buildTop();
    QWidget* buildBody();
    void clearDay();
    void tradeChanged();
    void showFigures();
    MemoTradeKey currentTrade() const;
    bool buildBook(MemoBook& book);
    QString exportBook(bool vertical);

    BWMemoStore m_store;
    DayRemarkStore m_remarks;
    remote::Connection& m_connection;
    ui::SitePicker* m_picker;
    remote::DataSet m_heads;
    remote::DataSet m_workers;
    remote::DataSetModel* m_headModel = nullptr;
    remote::DataSetModel* m_workerModel = nullptr;
    QDateEdit* m_dtpDate = nullptr;
    QTableView* m_headGrid = nullptr;
    QTableView* m_workerGrid = nullptr;
    QCheckBox* m_chkToday = nullptr;
    QComboBox* m_cmbOrder = nullptr;
    QLineEdit* m_edtSearch = nullptr;
    QPlainTextEdit* m_memoWork = nullptr;
    QPlainTextEdit* m_memoRemark = nullptr;
    std::array<QLabel*, 12> m_figures{};
    // The site's totals: tdinwon, tminwon, tjinwon, tinwon, tjdinwon, tdjinwon; maxinwon.
    std::array<qint64, 6> m_totals{};
    qint64 m_maxinwon = 0;
    QString m_scode;  // the site and date of what is shown
    QString m_sname;
    QString m_date;
};

}  // namespace pomini::daily
