#pragma once
// "근로자 일용노무비명세서": one site's month of statement rows (workmon) with
// the day units, money, taxes, insurance and net pay of every worker, the
// site totals and headcount, the workers who moved within the month, the
// aggregation run ("집계작업"), the day edits of one worker recomputed by the
// wage rules and saved in one transaction, "근로자 추가" and the workbook.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <array>

#include "common/base_screen.h"
#include "common/edits.h"
#include "common/site_picker.h"
#include "common/year_month.h"
#include "core/wage.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"
#include "wages/wmon_rules.h"
#include "wages/wmon_store.h"
#include "wages/messages.h"

namespace pomini::wages {

inline const QString kMsgRunDone = QStringLiteral("집계작업이 완료되었습니다.");
inline const QString kCaptionRun = QStringLiteral("공수계산/집계");
inline const QString kAskWmonExcel =
    QStringLiteral("근로자 일용노무비 조회를 EXCEL로 저장하시겠습니까?");
inline const QString kMsgRunFailed =
    QStringLiteral("집계작업을 완료하지 못했습니다. 해당 월의 자료는 작업 전 그대로입니다.");
inline const QString kMsgExplainFailed = QStringLiteral("계산 내역을 불러오지 못했습니다.");
inline const QString kMsgNoDayRow = QStringLiteral("해당 날짜의 일용노무비 자료가 없습니다.");
inline const QString kMsgNoArrival =
    QStringLiteral("해당 날짜의 출근 기록이 없어 집계작업의 계산 내역이 없습니다.");
inline const QString kMsgReplaced =
    QStringLiteral("중복된 해당 날짜 내용을 삭제 후 추가작업하였습니다. ");

// The statement grid's columns in order (field names); day N is "wmwor" N.
const QStringList& wmonGridFields();

// The statement under the grid: the day columns tinted by the day titles and
// the rows of workers who moved within the month marked.
class WmonModel : public remote::DataSetModel {
    Q_OBJECT
public:
    WmonModel(remote::DataSet* set, QObject* parent);
    void setDayHeads(const WmonDayHeads& heads);
    void setCurrentRow(int row);
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int dayOf(int column) const;
    bool moved(int row) const;

    WmonDayHeads m_heads;
    int m_current = -1;
};

class TfrmNMIWMonV2 : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmNMIWMonV2(remote::Connection& connection, QWidget* parent = nullptr);

    // The site list's "조회".
    void load() override;
    // "조회": the statement, headcount and totals of the chosen site and month.
    void query();
    // "집계작업": the question, the run, its message and the query again.
    void runAggregation();
    // "수정": the edit panel over the current statement row.
    void openEdit();
    // "저장" of the edit panel.
    void saveEdit();
    // "닫기" of the edit panel.
    void closeEdit();
    // The movement panel of the current row.
    void showMoves();
    // "근로자 추가".
    void addWorkers();
    // "근로자 등록": the worker register.
    void openWorkerRegister();
    // "엑셀저장"; the path written, empty when none.
    QString exportExcel();
    // The right-click command on day `day` of the edit panel.
    void explainDay(int day);
    // The text shown by the last explanation (tests read it).
    QString lastExplanation() const { return m_lastExplanation; }

    remote::DataSet& statement() { return m_wmon; }
    remote::DataSet& totals() { return m_totals; }
    remote::DataSet& moves() { return m_moves; }
    WmonModel* model() const { return m_model; }
    ui::SitePicker* picker() const { return m_picker; }
    ui::YearMonthEdit* yearMonth() const { return m_yearMonth; }
    QComboBox* cbSearch() const { return m_cbSearch; }
    QLineEdit* edtSearch() const { return m_edtSearch; }
    QCheckBox* columnCheck(int i) const { return m_chk[i]; }
    QTableView* grid() const { return m_grid; }
    QLabel* lblInwon() const { return m_lblInwon; }
    QLabel* totalLabel(const QString& field) const;
    QFrame* pnlUpdate() const { return m_pnlUpdate; }
    QFrame* pnlLabor() const { return m_pnlLabor; }
    QLabel* movesTitle() const { return m_lblMoves; }
    QLabel* movesSum() const { return m_lblMovesSum; }
    QLineEdit* dayUnits(int day) const { return m_dbw[day - 1]; }
    QLineEdit* dayRate(int day) const { return m_dbu[day - 1]; }
    QLabel* dayAmount(int day) const { return m_dbk[day - 1]; }
    QLabel* dayTax(int day) const { return m_dbb[day - 1]; }
    QLabel* dayLabel(int day) const { return m_lbl[day - 1]; }
    QWidget* dayRow(int day) const { return m_dayRows[day - 1]; }
    QLabel* sumUnits() const { return m_dbwt; }
    QLabel* sumAmount() const { return m_dbkt; }
    QLabel* sumTax() const { return m_dbbt; }
    ui::AmountEdit* edtUpr() const { return m_edtUpr; }
    ui::AmountEdit* edtB() const { return m_edtB; }
    ui::AmountEdit* edtY() const { return m_edtY; }
    ui::AmountEdit* edtG() const { return m_edtG; }
    QCheckBox* chkLabor() const { return m_chkLabor; }
    QPushButton* btnRun() const { return m_btnRun; }
    QPushButton* btnEdit() const { return m_btnEdit; }
    QPushButton* btnAdd() const { return m_btnAdd; }
    QPushButton* btnExcel() const { return m_btnExcel; }
    QPushButton* btnSave() const { return m_btnSave; }
    QLabel* lblName() const { return m_lblName; }
    QLabel* lblJuno() const { return m_lblJuno; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTop();
    QWidget* buildTotals();
    QFrame* buildEditPanel();
    QFrame* buildMovesPanel();
    void closeStatement();
    void rebuildDayHeads();
    void applyColumnChecks();
    void applyOrder();
    void search(const QString& text);
    void fillTotals();
    // Day edits: entering a units or rate field, leaving it.
    void dayEntered(int day, bool rate);
    void dayLeft(int day, bool rate);
    void recomputeDay(int day);
    void showDay(int day);
    void sumDays();
    int daysInMonth() const;
    WmonKey currentKey() const;

    WmonStore m_store;
    remote::Connection& m_connection;
    remote::DataSet m_wmon;
    remote::DataSet m_totals;
    remote::DataSet m_moves;
    WmonModel* m_model;
    remote::DataSetModel* m_movesModel = nullptr;
    WmonDayHeads m_heads;
    ui::SitePicker* m_picker;
    QWidget* m_pnlSite = nullptr;
    QWidget* m_pnlMain = nullptr;
    ui::YearMonthEdit* m_yearMonth = nullptr;
    QComboBox* m_cbSearch = nullptr;
    QLineEdit* m_edtSearch = nullptr;
    std::array<QCheckBox*, 5> m_chk{};
    QPushButton* m_btnQuery = nullptr;
    QPushButton* m_btnRun = nullptr;
    QPushButton* m_btnEdit = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnExcel = nullptr;
    QLabel* m_lblInwon = nullptr;
    QTableView* m_grid = nullptr;
    QWidget* m_pnlTotals = nullptr;

    // The edit panel.
    QFrame* m_pnlUpdate = nullptr;
    QLabel* m_lblName = nullptr;
    QLabel* m_lblJuno = nullptr;
    std::array<QWidget*, 31> m_dayRows{};
    std::array<QLabel*, 31> m_lbl{};
    std::array<QLineEdit*, 31> m_dbw{};
    std::array<QLineEdit*, 31> m_dbu{};
    std::array<QLabel*, 31> m_dbk{};
    std::array<QLabel*, 31> m_dbb{};
    QLabel* m_dbwt = nullptr;
    QLabel* m_dbkt = nullptr;
    QLabel* m_dbbt = nullptr;
    ui::AmountEdit* m_edtUpr = nullptr;
    ui::AmountEdit* m_edtB = nullptr;
    ui::AmountEdit* m_edtY = nullptr;
    ui::AmountEdit* m_edtG = nullptr;
    QCheckBox* m_chkLabor = nullptr;
    QPushButton* m_btnSave = nullptr;
    // What the panel holds: the statement row and month it edits, the daily
    // wage rows as loaded and as recomputed, the units as loaded, the
    // settings the recomputation uses, and the units and rate of the field
    // being edited (vdOldWor, vdOldUpr).
    WmonKey m_editKey;
    QString m_editMonth;
    QString m_editRunSeen;  // the run stamp when the days were read
    QString m_editName;
    QString m_loadedUpr;
    WageMonth m_loaded;
    WageMonth m_days;
    std::array<bool, 31> m_changed{};
    core::TaxRow m_tax;
    core::ColumnRow m_settings;
    double m_oldWor = 0;
    double m_oldUpr = 0;
    int m_editDay = 0;  // the day whose field has the focus, 0 for none
    bool m_editRate = false;

    // The movement panel.
    QFrame* m_pnlLabor = nullptr;
    QLabel* m_lblMoves = nullptr;
    QTableView* m_gridMoves = nullptr;
    QLabel* m_lblMovesSum = nullptr;
    QPoint m_dragFrom;

    QString m_lastExplanation;
};

}  // namespace pomini::wages
