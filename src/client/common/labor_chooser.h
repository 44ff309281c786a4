#pragma once
// The two-list worker chooser of the transfer, add-to-a-day and ID-card
// dialogs: the workers on the left, the chosen ones on the right, moved with
// ">", "<", "<<", ordered by a choice or a column title, searched by the
// nearest row.  It holds no SQL: the dialog fills both lists on "조회"
// (source fields ljuno, lname, gubn, lscode, lonal1, laboruse, lmag, lsecno,
// ldumy; target fields tm_ljuno, tm_lname, tm_lsecno, tm_ldumy).
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWidget>
#include <initializer_list>

#include "common/juno_mask.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"

namespace pomini::ui {


class LaborChooser : public QWidget {
    Q_OBJECT
public:
    // Source fields copied into a chosen row: target field ← source field.
    struct Copy {
        QString target;
        QString source;
    };
    // `rightDoubleClickRemoves`: double-clicking the right list acts as "<".
    LaborChooser(bool rightDoubleClickRemoves, QWidget* parent = nullptr);

    // The columns of the right list after number and name, and what a chosen
    // row takes from its source row besides number, name and the copies of
    // lsecno and ldumy.  Call before the first query.
    void setTargetColumns(std::initializer_list<remote::ColumnSpec> extra,
                          std::initializer_list<Copy> copies);

    remote::DataSet& source() { return m_source; }
    remote::DataSet& target() { return m_target; }
    QTableView* sourceGrid() const { return m_sourceGrid; }
    QTableView* targetGrid() const { return m_targetGrid; }
    QComboBox* sortChoice() const { return m_sort; }
    QLineEdit* searchBox() const { return m_search; }
    QPushButton* btnQuery() const { return m_btnQuery; }
    QPushButton* btnAdd() const { return m_btnAdd; }
    QPushButton* btnAddAll() const { return m_btnAddAll; }
    QPushButton* btnRemove() const { return m_btnRemove; }
    QPushButton* btnRemoveAll() const { return m_btnRemoveAll; }

    // ">": the selected left rows, or the current one; a worker already on the
    // right is not added twice.
    void addSelected();
    // "<": the selected right rows, or the current one.  "<<": all of them.
    void removeSelected();
    void removeAll();
    // The sort choice (0 name, 1 number, 2 contract end, 3 site code).
    void setSortChoice(int index);
    // A title click on the left list: order by it, move it to the front.
    void sortSourceByColumn(int column);
    void sortTargetByColumn(int column);
    // The search box: the nearest left row in the current order.
    void searchNearest(const QString& text);
    // After the dialog filled both lists: the first sort choice.
    void queried();

    // Whether a source row is drawn in green (closed or managed worker).
    static bool greenRow(const QString& laboruse, const QString& lmag);

signals:
    // "조회" was pressed.
    void queryRequested();

private:
    void orderTarget();

    remote::DataSet m_source;
    remote::DataSet m_target;
    remote::DataSetModel* m_sourceModel;
    remote::DataSetModel* m_targetModel;
    QTableView* m_sourceGrid;
    QTableView* m_targetGrid;
    QComboBox* m_sort;
    QLineEdit* m_search;
    QPushButton* m_btnQuery;
    QPushButton* m_btnAdd;
    QPushButton* m_btnAddAll;
    QPushButton* m_btnRemove;
    QPushButton* m_btnRemoveAll;
    QHBoxLayout* m_lists;
    QList<Copy> m_copies;
    QString m_targetOrder;  // set by a title click on the right list
};

}  // namespace pomini::ui
