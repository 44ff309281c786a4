/*
 * Gives list-and-form screens one mode, one set of button states and one error policy. The mode
 * comes from the watched data sets, or from setMode when no sets are watched, and refreshButtons
 * turns that mode into the enabled state of the query, add, save and remove buttons. runGuarded
 * passes to pRunGuarded, which records the outage and hands any std::exception to pScreenError,
 * which uses outageMessage for outages. pBindGrid and syncGrid keep a table's current row and its
 * set's current record together, and a grid property stops moves made by the set from reaching
 * rowPicked.
 */
#include "common/base_screen.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

#include "common/enter_flow.h"
#include "common/forms.h"
#include "common/grid.h"
#include "common/input_mode.h"
#include "common/msgbox.h"
#include "remote/dataset.h"
#include "remote/remote_error.h"

namespace pomini::ui {
namespace {

// Dynamic property that is true on a grid only while syncGrid moves its current index; the
// currentRowChanged handler in pBindGrid reads it and ignores those moves.
const char* const kSyncing = "pominiGridSyncing";

}  // namespace

// Builds three lines joined by newlines: the action line, the cause, and kMsgOutageKept.
QString outageMessage(const QString& action, const QString& caption, const std::exception& error) {
    QString cause;
    switch (remote::outageOf(error)) {
        case remote::Outage::None:
            // Not an outage, so there is no message; pScreenError only calls this after outageOf
            // has returned something other than None.
            return {};
        case remote::Outage::Unreachable:
            cause = kMsgOutageUnreachable;
            break;
        case remote::Outage::Lost:
            cause = kMsgOutageLost;
            break;
        case remote::Outage::TimedOut:
            cause = kMsgOutageTimedOut;
            break;
        case remote::Outage::Unavailable: {
            // The server's own reason when it names one other than its database.
            const auto& d = static_cast<const remote::DatabaseError&>(error);
            // The fixed database-down text is used when the code is "db_unavailable" or the server
            // sent no message; otherwise the server's message is shown as it came.
            cause = d.code() == QLatin1String("db_unavailable") || d.message().isEmpty()
                        ? kMsgOutageDbDown
                        : d.message();
            break;
        }
        case remote::Outage::Busy:
            cause = kMsgOutageBusy;
            break;
        case remote::Outage::StatementTimeout:
            cause = kMsgOutageStatementTimeout;
            break;
    }
    // A non-empty action wins. Otherwise kMsgOutageAction is filled with the caption, or with
    // kProgramTitle when the caption is empty too.
    const QString what = !action.isEmpty() ? action
                         : !caption.isEmpty() ? kMsgOutageAction.arg(caption)
                                              : kMsgOutageAction.arg(kProgramTitle);
    return what + QLatin1Char('\n') + cause + QLatin1Char('\n') + kMsgOutageKept;
}

// An outage always gets a warning box, even with an empty failMessage. A SessionError shows
// nothing. Any other error shows failMessage, or nothing when it is empty.
void pScreenError(const std::exception& error, const QString& failMessage, const QString& caption) {
    if (remote::outageOf(error) != remote::Outage::None) {
        fnMsgBox(outageMessage(failMessage, caption, error), caption, QMessageBox::Ok,
                 QMessageBox::Warning);
    } else if (dynamic_cast<const remote::SessionError*>(&error)) {
        // The connection's refusal handler has already ended the session.
    } else if (!failMessage.isEmpty()) {
        fnMsgBox(failMessage, caption, QMessageBox::Ok, QMessageBox::Warning);
    }
}

// The EnterFlow is parented to the screen, so Qt deletes it together with the screen.
TfrmBaseScreen::TfrmBaseScreen(QWidget* parent)
    : QWidget(parent), m_enterFlow(new EnterFlow(this)) {}

void TfrmBaseScreen::setButtons(QAbstractButton* query, QAbstractButton* add, QAbstractButton* save,
                                QAbstractButton* remove) {
    m_query = query;
    m_add = add;
    m_save = save;
    m_remove = remove;
    // Brings the newly given buttons into line with the current mode at once.
    refreshButtons();
}

// Appends to the watched sets; a set passed twice is watched twice. Any state change of a watched
// set refreshes the buttons.
void TfrmBaseScreen::watchSets(std::initializer_list<remote::DataSet*> sets) {
    for (remote::DataSet* set : sets) {
        m_sets.emplace_back(set);
        connect(set, &remote::DataSet::stateChanged, this, [this] { refreshButtons(); });
    }
    refreshButtons();
}

// Insert outranks Edit, and only then does the first watched set's active flag decide between
// NotQueried and Browse. Example: the first set is active and browsing while the second is in
// Edit, so the mode is Edit. A destroyed set reads as null and is skipped; a destroyed first set
// gives NotQueried.
TfrmBaseScreen::Mode TfrmBaseScreen::mode() const {
    if (m_sets.empty()) return m_mode;
    using State = remote::DataSet::State;
    auto any = [this](State state) {
        for (const auto& set : m_sets)
            if (set && set->state() == state) return true;
        return false;
    };
    if (any(State::Insert)) return Mode::Insert;
    if (any(State::Edit)) return Mode::Edit;
    if (!m_sets.front() || !m_sets.front()->active()) return Mode::NotQueried;
    return Mode::Browse;
}

// m_mode is stored even when sets are watched, but mode() then ignores it.
void TfrmBaseScreen::setMode(Mode mode) {
    m_mode = mode;
    refreshButtons();
}

// NotQueried enables query and add. Browse enables all four. Insert enables only save. Edit
// enables add, save and remove. Null or destroyed buttons are skipped.
void TfrmBaseScreen::refreshButtons() {
    const Mode mode = this->mode();
    const bool entering = mode == Mode::Insert || mode == Mode::Edit;
    if (m_query) m_query->setEnabled(!entering);
    if (m_add) m_add->setEnabled(mode != Mode::Insert);
    if (m_save) m_save->setEnabled(mode != Mode::NotQueried);
    if (m_remove) m_remove->setEnabled(mode == Mode::Browse || mode == Mode::Edit);
}

bool TfrmBaseScreen::fbQueried(const QString& message) {
    if (mode() != Mode::NotQueried) return true;
    fnMsgBox(message, windowTitle());
    return false;
}

// Only sets in Insert are cancelled; their stateChanged then refreshes the buttons. A screen
// without sets goes straight to Browse.
void TfrmBaseScreen::cancelNew() {
    for (const auto& set : m_sets)
        if (set && set->state() == remote::DataSet::State::Insert) set->cancel();
    if (m_sets.empty()) setMode(Mode::Browse);
}

QPushButton* TfrmBaseScreen::makeCloseButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("닫기"), parent ? parent : this);
    button->setObjectName(QStringLiteral("btnClose"));
    // Auto-default is off so the close button does not take the default role when it gets focus.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this] { closeScreen(); });
    return button;
}

// When subWindowOf finds an MDI frame, that frame is closed so the whole window goes; otherwise
// the screen closes itself.
void TfrmBaseScreen::closeScreen() {
    if (QMdiSubWindow* sub = subWindowOf(this)) {
        sub->close();
    } else {
        close();
    }
}

void TfrmBaseScreen::setDefaultButton(QAbstractButton* button) {
    m_enterFlow->setDefaultButton(button);
}

// An empty caption falls back to the window title, and the outage of this run is kept in
// m_lastOutage.
bool TfrmBaseScreen::runGuarded(const QString& failMessage, const std::function<void()>& fn,
                                const QString& caption) {
    return pRunGuarded(failMessage, caption.isEmpty() ? windowTitle() : caption, fn,
                       &m_lastOutage);
}

// The outage is reset first, so a success leaves None. Only std::exception is caught; any other
// thrown type passes on to the caller.
bool pRunGuarded(const QString& failMessage, const QString& caption,
                 const std::function<void()>& fn, remote::Outage* outage) {
    if (outage) *outage = remote::Outage::None;
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        if (outage) *outage = remote::outageOf(e);
        pScreenError(e, failMessage, caption);
    }
    return false;
}

void pBindGrid(QTableView* grid, remote::DataSetModel* model,
               std::initializer_list<remote::ColumnSpec> columns,
               std::function<void(int row)> rowPicked) {
    // The model is set before the selection model is used below, because setModel gives the view a
    // new selection model.
    grid->setModel(model);
    pInitGrid(grid);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    for (const remote::ColumnSpec& c : columns) model->addColumn(c);
    // Widths are read from every column spec of the model, including columns that were added
    // before this call.
    for (int c = 0; c < int(model->columnSpecs().size()); ++c) {
        grid->setColumnWidth(c, model->columnSpecs()[c].width);
    }
    remote::DataSet* set = model->dataSet();
    // Both connections use the grid as context, so Qt drops them when the grid is destroyed.
    auto sync = [grid] { TfrmBaseScreen::syncGrid(grid); };
    QObject::connect(set, &remote::DataSet::currentChanged, grid, sync);
    QObject::connect(set, &remote::DataSet::dataReset, grid, sync);
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [grid, rowPicked](const QModelIndex& current) {
                         // Invalid indexes, for example after a reset, and moves made by syncGrid
                         // do not call rowPicked. An empty rowPicked is allowed.
                         if (!current.isValid() || grid->property(kSyncing).toBool()) return;
                         if (rowPicked) rowPicked(current.row());
                     });
}

// A negative recNo, meaning no current record, leaves the grid alone. No index is set when the row
// is already current and selected, so no redundant signal fires. Example: recNo 3 with the grid on
// row 1 sets index (3, 0) while the syncing flag is true.
void TfrmBaseScreen::syncGrid(QTableView* grid) {
    auto* model = qobject_cast<remote::DataSetModel*>(grid->model());
    if (!model) return;
    const int r = model->dataSet()->recNo();
    if (r < 0) return;
    const QModelIndex current = grid->currentIndex();
    if (current.isValid() && current.row() == r && grid->selectionModel()->isRowSelected(r)) return;
    grid->setProperty(kSyncing, true);
    grid->setCurrentIndex(model->index(r, 0));
    grid->setProperty(kSyncing, false);
}

// Runs on every show, before the base handler: the Enter flow starts watching and pImeNameClear
// runs.
void TfrmBaseScreen::showEvent(QShowEvent* event) {
    m_enterFlow->watch();
    pImeNameClear(this);
    QWidget::showEvent(event);
}

void TfrmBaseScreen::keyPressEvent(QKeyEvent* event) {
    // Esc is taken over only in Insert mode; in every other mode it goes to QWidget.
    if (event->key() == Qt::Key_Escape && mode() == Mode::Insert) {
        cancelNew();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace pomini::ui
