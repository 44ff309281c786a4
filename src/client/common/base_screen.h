#pragma once
// The common behaviour of list-and-form screens: the lifecycle (load, save,
// remove, cancel a new row), Enter moves to the next control and presses the
// default button on the last one, Esc cancels a new row, the query/add/save/
// delete button states, the "query first" guard, the close button, grid
// set-up bound to a data set, and one error policy for every remote call.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <vector>

#include "remote/dataset_model.h"

class QAbstractButton;
class QPushButton;
class QTableView;

namespace pomini::remote {
class DataSet;
}

namespace pomini::ui {

class EnterFlow;

inline const QString kMsgQueryFirst = QStringLiteral("조회 작업 후 작업할 수 있습니다.");

class TfrmBaseScreen : public QWidget {
    Q_OBJECT
public:
    enum class Mode { NotQueried, Browse, Insert, Edit };

    explicit TfrmBaseScreen(QWidget* parent = nullptr);

    // The lifecycle the buttons call: 조회, 저장, 삭제, and Esc on a new row.
    virtual void load() {}
    virtual void save() {}
    virtual void remove() {}
    // Esc on a new row runs it; the default cancels the new rows of the
    // watched sets.
    virtual void cancelNew();

    // The sets whose state is the screen's mode: NotQueried while the first
    // is closed, Insert while any holds a new row, Edit while any is being
    // edited, else Browse.  A screen without sets sets its mode itself.
    void watchSets(std::initializer_list<remote::DataSet*> sets);
    Mode mode() const;
    bool newRow() const { return mode() == Mode::Insert; }
    // Buttons whose enabled state follows the mode (any may be null).
    void setButtons(QAbstractButton* query, QAbstractButton* add, QAbstractButton* save,
                    QAbstractButton* remove);
    void setMode(Mode mode);

    // True when the list was queried; otherwise shows `message` and is false.
    bool fbQueried(const QString& message = kMsgQueryFirst);

    // "닫기": closes the screen's frame window (or the screen itself).
    QPushButton* makeCloseButton(QWidget* parent = nullptr);
    void closeScreen();

    // The button Enter presses on the form's last input.
    void setDefaultButton(QAbstractButton* button);

    // Runs `fn`; any remote, database or rule error becomes the one message
    // policy: no server → "서버 연결 오류"; a refused session → nothing more
    // (the session layer has ended it, with its message); anything else →
    // `failMessage` (a warning under the screen's caption).  True when `fn`
    // finished.  The caption is the screen's unless given.
    bool runGuarded(const QString& failMessage, const std::function<void()>& fn,
                    const QString& caption = QString());

    // Moves the grid's current row to the set's current record.
    static void syncGrid(QTableView* grid);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshButtons();

    Mode m_mode = Mode::NotQueried;
    std::vector<QPointer<remote::DataSet>> m_sets;
    QPointer<QAbstractButton> m_query;
    QPointer<QAbstractButton> m_add;
    QPointer<QAbstractButton> m_save;
    QPointer<QAbstractButton> m_remove;
    EnterFlow* m_enterFlow;
};

// Sets `grid` up over `model` (whole-row selection, row height, header; Enter
// in it is Tab by the form's Enter rule), adds `columns`, and keeps the grid's
// current row and the set's current record together.  `rowPicked` runs when
// the user moves to another row (never while the set moves the grid).
void pBindGrid(QTableView* grid, remote::DataSetModel* model,
               std::initializer_list<remote::ColumnSpec> columns,
               std::function<void(int row)> rowPicked = {});

// The one message policy for an error outside a screen (dialogs, panels).
void pScreenError(const std::exception& error, const QString& failMessage, const QString& caption);
// runGuarded for a panel or dialog that is not a screen.
bool pRunGuarded(const QString& failMessage, const QString& caption,
                 const std::function<void()>& fn);

}  // namespace pomini::ui
