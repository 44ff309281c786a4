#pragma once
// "근로자조회": a read-only list of workers filtered by age, name, employment
// dates, state, number check, nationality, disability and managed status,
// with its workbook export.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

#include "common/base_screen.h"
#include "common/edits.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"
#include "workers/labor_lookup_store.h"

namespace pomini::workers {

inline const QString kMsgNeedJunoCheck =
    QStringLiteral("주민등록번호 체크를 적어도 한개는 해주시기 바랍니다.");
inline const QString kMsgNeedStateCheck =
    QStringLiteral("근로자상태 체크를 적어도 한개는 해주시기 바랍니다.");
inline const QString kMsgNeedNationCheck =
    QStringLiteral("내국인, 외국인 체크를 적어도 한개는 해주시기 바랍니다.");
inline const QString kMsgLeaveAndEmployed =
    QStringLiteral("퇴사일과 현재 재직중은 같이 체크할 수 없습니다.");
inline const QString kMsgLeaveAndMonths = QStringLiteral(
    "퇴사일과 입사일 현재 기준 개월 이상을 같이 체크할 경우 조건이 상충될 수 있습니다.");
inline const QString kMsgNothingFound = QStringLiteral("조회할 내용이 없습니다.");
inline const QString kMsgQueried = QStringLiteral("조회를 완료하였습니다.");
inline const QString kMsgNothingToDo = QStringLiteral("작업할 내용이 없습니다.");
inline const QString kMsgExcelDone = QStringLiteral(" 저장작업이 완료되었습니다. ");

class TfrmNMLaborView : public ui::TfrmBaseScreen {
    Q_OBJECT
public:
    explicit TfrmNMLaborView(remote::Connection& connection, QWidget* parent = nullptr);

    // "조회", "엑셀저장" (returns the file written, empty when none).
    void load() override;
    void query() { load(); }
    QString exportExcel();
    // The local order: 0 "근로자 이름", 1 "주민등록번호", 2 "현장명칭", 3 "현장명칭+직종명칭".
    void setOrder(int index);
    void searchNearest(const QString& text);

    remote::DataSet& workers() { return m_set; }
    QTableView* grid() const { return m_grid; }
    QCheckBox* check(const QString& objectName) const;
    QSpinBox* spnAge() const { return m_spnAge; }
    QSpinBox* spnMonths() const { return m_spnMonths; }
    QLineEdit* edtName() const { return m_edtName; }
    ui::DateField* date(int which) const { return m_dates[which]; }  // 입사 from, to, 퇴사 from, to
    QRadioButton* disability(int which) const { return m_disability[which]; }  // 전체, 장애인, 제외
    QComboBox* cmbOrder() const { return m_cmbOrder; }
    QLabel* statusCount() const { return m_lblCount; }
    QLabel* statusNote() const { return m_lblNote; }
    // The titles of the grid's columns as shown, left to right.
    QStringList shownTitles() const;
    QSize sizeHint() const override { return {970, 640}; }

private:
    QCheckBox* addCheck(const QString& name, const QString& text, bool checked);
    LaborViewFilter filter() const;
    void buildColumns(bool foreign, bool disability);

    LaborLookupStore m_store;
    remote::DataSet m_set;
    remote::DataSetModel* m_model;
    QTableView* m_grid;
    QList<QCheckBox*> m_checks;
    QSpinBox* m_spnAge;
    QSpinBox* m_spnMonths;
    QLineEdit* m_edtName;
    ui::DateField* m_dates[4];
    QRadioButton* m_disability[3];
    QComboBox* m_cmbOrder;
    QLineEdit* m_edtSearch;
    QLabel* m_lblCount;
    QLabel* m_lblNote;
};

}  // namespace pomini::workers
