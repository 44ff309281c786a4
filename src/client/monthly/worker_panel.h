#pragma once
// The worker list of the personal monthly screens: "진행" / "마감" / "전체",
// the order "근로자 이름순" / "주민등록번호순" with its search box, "조회" and
// the grid of name, number (masked unless the user may see numbers) and
// register site.  A site-bound user sees his own site's workers only.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QWidget>

#include "monthly/personal_store.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"

namespace pomini::ui {
class TfrmBaseScreen;
}

namespace pomini::monthly {

class WorkerPanel : public QWidget {
    Q_OBJECT
public:
    WorkerPanel(remote::Connection& connection, ui::TfrmBaseScreen* screen);

    // Worker "조회": opens the list on its first worker.  False when it failed.
    bool query();
    // True with an open list holding a worker.
    bool hasWorker() const { return m_workers.active() && !m_workers.isEmpty(); }
    QString juno() const;
    QString name() const;
    QString siteName() const;

    remote::DataSet& workers() { return m_workers; }
    QTableView* grid() const { return m_grid; }
    QRadioButton* rbIng() const { return m_rbIng; }
    QRadioButton* rbMagam() const { return m_rbMagam; }
    QRadioButton* rbAll() const { return m_rbAll; }
    QComboBox* cbSearch() const { return m_cbSearch; }
    QLineEdit* edtSearch() const { return m_edtSearch; }
    QPushButton* btnQuery() const { return m_btnQuery; }

signals:
    // Another worker became current (a query, a move, the search).
    void workerChanged();
    // "진행", "마감" or "전체" was clicked.
    void filterClicked();

private:
    WorkerFilter filter() const;
    WorkerOrder order() const;
    void applyOrder();

    PersonalStore m_store;
    ui::TfrmBaseScreen* m_screen;
    remote::DataSet m_workers;
    remote::DataSetModel* m_model;
    QRadioButton* m_rbIng;
    QRadioButton* m_rbMagam;
    QRadioButton* m_rbAll;
    QComboBox* m_cbSearch;
    QLineEdit* m_edtSearch;
    QPushButton* m_btnQuery;
    QTableView* m_grid;
};

// A site-bound user's day rows: only his own site's, unless he asked to see
// every site (" 전체 현장 내용보기").
void filterToOwnSite(remote::DataSet& days, bool everySite);

}  // namespace pomini::monthly
