#pragma once
// The code lookup dialog: offers the rows of a select, searches in them and
// copies the chosen row's values into named fields or controls of the screens
// that are open.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include "common/forms.h"
#include "remote/connection.h"
#include "remote/dataset.h"
#include "remote/dataset_model.h"
#include "remote/wire.h"

namespace pomini::ui {

// A receiver of the chosen row given by pointer: a line edit or label gets
// the value, a data set the value in `field` of its current row.
struct HelpTarget {
    QPointer<QObject> object;
    QString resultField;  // field of the chosen row
    QString field;        // field of a data set target
};

struct HelpCodeArgs {
    QString sql;               // the select; values as $1, $2, ...
    QString namedQuery;        // instead of sql: one of the server's named queries
                               // (before login); the search then filters locally
    remote::Params params;     // its values
    QString fields;            // shown fields "code/name1;name2" or "code;name1;..."
    QString titles;            // one title per shown field
    FormFactory inputFactory;  // creates the screen that adds new codes (may be empty)
    QString inputCaption;      // "거래처정보" also offers the string search
    QString inputFormName;     // empty: no "추 가" button
    QString startValue;
    QString receiveObjects;  // "frmX.edtCode;frmX.cdsRow" one per result
    QString receiveFields;   // field of a data set target, one per result
    QString resultFields;    // field of the chosen row, one per result
    QString widths;          // one width per shown field
    QList<HelpTarget> targets;  // receivers by pointer, after the named ones
};

class TfrmHlpOne : public QDialog {
    Q_OBJECT
public:
    TfrmHlpOne(remote::Connection& connection, HelpCodeArgs args, QWidget* parent = nullptr);
    ~TfrmHlpOne() override;

    // The rows were opened (a failed open leaves the dialog empty).
    bool opened() const { return m_set.active(); }
    remote::DataSet& rows() { return m_set; }
    QTableView* grid() const { return m_dgrdOne; }
    QLineEdit* searchBox() const { return m_edtSearch; }
    QCheckBox* stringSearch() const { return m_chkString; }
    QPushButton* addButton() const { return m_btnAdd; }

    // "선 택": copies the current row's values to the receivers and accepts.
    void choose();
    // Column title click: orders by the column and moves it to the front.
    void orderByColumn(int logicalColumn);

    // True while a lookup dialog exists.
    static bool isOpen();

    // "취 소", Esc: closes the rows, writes nothing.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openRows(const QString& likeText);
    void buildColumns();
    void syncGridToSet();
    void addNewCode();

    remote::Connection& m_connection;
    HelpCodeArgs m_args;
    QStringList m_shownFields;
    remote::DataSet m_set;
    remote::DataSetModel* m_model;
    QTableView* m_dgrdOne;
    QLineEdit* m_edtSearch;
    QCheckBox* m_chkString;
    QPushButton* m_btnAdd;
    QPushButton* m_btnSelect;
    QPushButton* m_btnCancel;
};

// Opens the lookup modally (nothing when one is already open).  The rows come
// from the application connection when it is connected, else the sign-up
// connection.  Returns the dialog's result (Accepted when a row was chosen).
int pHelpCodeC(const HelpCodeArgs& args);

}  // namespace pomini::ui
