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
#include "remote/remote_error.h"

class QAbstractButton;
class QPushButton;
class QTableView;

namespace pomini::remote {
class DataSet;
}

namespace pomini::ui {

class EnterFlow;

inline const QString kMsgQueryFirst = QStringLiteral("조회 작업 후 작업할 수 있습니다.");

// What an outage message says: the cause, then that nothing typed is lost.
inline const QString kMsgOutageUnreachable = QStringLiteral("서버에 연결할 수 없습니다.");
inline const QString kMsgOutageLost = QStringLiteral("처리 중에 서버와의 연결이 끊어졌습니다.");
inline const QString kMsgOutageTimedOut =
    QStringLiteral("서버가 제한 시간 안에 응답하지 않았습니다.");
inline const QString kMsgOutageDbDown =
    QStringLiteral("서버의 데이터베이스가 응답하지 않습니다(다시 시작하는 중일 수 있습니다).");
inline const QString kMsgOutageBusy = QStringLiteral("서버가 바빠서 요청을 처리하지 못했습니다.");
inline const QString kMsgOutageStatementTimeout =
    QStringLiteral("서버의 처리 시간이 제한을 넘었습니다.");
inline const QString kMsgOutageKept =
    QStringLiteral("입력한 내용은 화면에 그대로 있습니다. 잠시 후 다시 시도하십시오.");
// The action line when the caller named none: "<caption> 작업에 실패했습니다."
inline const QString kMsgOutageAction = QStringLiteral("%1 작업에 실패했습니다.");

// The message of an outage (remote::outageOf): what failed (`action`, else
// the caption's work), why, and that what was typed is still there.  Empty
// when `error` is no outage.
QString outageMessage(const QString& action, const QString& caption, const std::exception& error);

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
    // policy: an outage (server gone, lost, silent, or answering 503/504) →
    // outageMessage with `failMessage` as the action, shown even when
    // `failMessage` is empty; a refused session → nothing more (the session
    // layer has ended it, with its message); anything else → `failMessage`
    // (a warning under the screen's caption).  True when `fn` finished.  The
    // caption is the screen's unless given.  Nothing on the screen changes:
    // the typed values and the sets' edit or insert state stay for a retry.
    bool runGuarded(const QString& failMessage, const std::function<void()>& fn,
                    const QString& caption = QString());
    // The outage that made the last runGuarded fail; None after a success or
    // another error.  A save whose answer may have been lost keeps what it
    // reserved (a new code) for the retry.
    remote::Outage lastOutage() const { return m_lastOutage; }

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
    remote::Outage m_lastOutage = remote::Outage::None;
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
// runGuarded for a panel or dialog that is not a screen; `outage`, when
// given, receives the failure's outage (None on success).
bool pRunGuarded(const QString& failMessage, const QString& caption,
                 const std::function<void()>& fn, remote::Outage* outage = nullptr);

}  // namespace pomini::ui
