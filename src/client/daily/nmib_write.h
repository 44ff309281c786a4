#pragma once
// "일일 근무시간 관리": for one site and work date every worker with an arrival,
// the terminal times, the hand-corrected times and the credited working time.
// A correction is stored beside the terminal time, never over it, and the
// worker's minutes are computed again with it in the same transaction.
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/base_screen.h"
#include "common/site_picker.h"
#include "daily/bwrite_store.h"
#include "daily/day_query.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"

namespace pomini::daily {

inline const QString kMsgChooseSite = QStringLiteral("현장을 선택하세요.");
inline const QString kMsgChangeAfterQuery =
    QStringLiteral("조회 작업 후 시간변경 작업 할 수 있습니다.");
inline const QString kMsgNothingToChange = QStringLiteral("시간을 변경할 내용이 없습니다.");
inline const QString kMsgNoSuchTime = QStringLiteral("사용할수 없는 시간입니다.");
inline const QString kMsgDateAndTime =
    QStringLiteral("수정할 날짜와 시간을 시간을 정확하게 입력하세요.");
inline const QString kMsgSaved = QStringLiteral("저장이 완료되었습니다.");
inline const QString kMsgNothingToExport = QStringLiteral("작업할 내용이 없습니다.");

// The correction panel: dragged by any point that is not a control.
class MovablePanel : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint m_grab;
};

class TfrmNMIBWrite : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmNMIBWrite(remote::Connection& connection, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The site list's "조회".
    void load() override;
    // "조회": the day's workers of the chosen site and work date.
    void queryDay();
    // "시간변경": opens the correction panel on the current row.
    void openCorrection();
    void closeCorrection();
    // "저장" of the panel.
    void save() override;
    // "엑셀저장".
    void exportExcel();

    ui::SitePicker* picker() const { return m_picker; }
    QDateEdit* dtpDate() const { return m_dtpDate; }
    QComboBox* cbOrder() const { return m_cbOrder; }
    QLineEdit* edtSearch() const { return m_edtSearch; }
    QLineEdit* edtScode() const { return m_edtScode; }
    remote::DataSet& list() { return m_list; }
    QTableView* grid() const { return m_grid; }
    QLabel* statusLabel() const { return m_status; }
    QFrame* pnlCorrection() const { return m_panel; }
    QLabel* lblWorker() const { return m_lblWorker; }
    QComboBox* cbInDate() const { return m_cbInDate; }
    QComboBox* cbOutDate() const { return m_cbOutDate; }
    QLineEdit* edtInTime() const { return m_edtInTime; }
    QLineEdit* edtOutTime() const { return m_edtOutTime; }
    QPushButton* btnClearIn() const { return m_btnClearIn; }
    QPushButton* btnClearOut() const { return m_btnClearOut; }
    QPushButton* btnChange() const { return m_btnChange; }
    QWidget* topBar() const { return m_topBar; }
    // The work date "yyyyMMdd".
    QString workDate() const;

private:
    void closeList();
    void applyOrder();
    void fillDateBoxes();
    void showCurrentRow();
    // Checks a clock box as it is left; false (and the focus back) when refused.
    bool checkClock(QLineEdit* box, bool arrival);

    remote::Connection& m_connection;
    DayQuery m_query;
    BWriteStore m_store;
    ui::SitePicker* m_picker;
    QWidget* m_topBar;
    QDateEdit* m_dtpDate;
    QLineEdit* m_edtScode;
    QPushButton* m_btnChange;
    QComboBox* m_cbOrder;
    QLineEdit* m_edtSearch;
    remote::DataSet m_list;
    remote::DataSetModel* m_model;
    QTableView* m_grid;
    QLabel* m_status;
    MovablePanel* m_panel;
    QLabel* m_lblWorker;
    QComboBox* m_cbInDate;
    QComboBox* m_cbOutDate;
    QLineEdit* m_edtInTime;
    QLineEdit* m_edtOutTime;
    QPushButton* m_btnClearIn;
    QPushButton* m_btnClearOut;
    bool m_checking = false;
};

}  // namespace pomini::daily
