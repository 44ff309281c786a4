/*
 * Lets the user pick workers of one site into a target list, fix each chosen worker's
 * subcontractor and trade, and add a work-day row for each of them on one date with a given number
 * of units. query() first deletes this user's earlier scratch rows for the "tm_laborapp" table,
 * then reopens the source list for m_scode. pickCode() edits one target row through a code lookup;
 * it is reached from the "..." button a PickDelegate paints in grid columns 2 and 3, or by
 * double-clicking those cells. work() goes through the target rows in order and splits the
 * workers' names into added and skipped by what addWorkday returns. The dialog is accepted
 * whenever at least one row was added.
 */
#include "workers/hlp_labor_app.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "common/base_screen.h"
#include "common/globals.h"
#include "common/hlp_one.h"
#include "common/msgbox.h"
#include "common/progress.h"
#include "workers/labor_lookup_rules.h"

namespace pomini::workers {
namespace {

const QString kCaption = QStringLiteral("근로자 추가");
const QString kStatus = QStringLiteral(
    " 타현장 근로자를 추가하려면 [근로자등록] - 타현장버튼으로 현장이동 후 작업할 수 있습니다.");
const QString kHint = QStringLiteral("외주/직종은 DoubleClick으로 변경하여 추가할 수 있습니다.");

// A cell with a small "..." button at its right end.
class PickDelegate : public QStyledItemDelegate {
public:
    PickDelegate(std::function<void(int row)> picked, QObject* parent)
        : QStyledItemDelegate(parent), m_picked(std::move(picked)) {}

    // An 18-pixel strip at the cell's right edge, inset 1 pixel at the top and bottom. For a cell
    // at x=100 with width 120 (right()=219) and height 20, the strip covers x 201..218 and is 18
    // pixels high.
    static QRect buttonRect(const QRect& cell) {
        return QRect(cell.right() - 18, cell.top() + 1, 18, cell.height() - 2);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        // The text is drawn in a cell narrowed by 19 pixels (the 18-pixel button plus a 1-pixel
        // gap), so long names are elided before they reach the button.
        o.rect.setRight(o.rect.right() - 19);
        QStyledItemDelegate::paint(p, o, index);
        const QRect b = buttonRect(option.rect);
        // save/restore keeps these pen changes from affecting what the view paints next.
        p->save();
        p->fillRect(b, option.palette.button());
        p->setPen(option.palette.mid().color());
        // The outline is shrunk by one pixel on the right and bottom so it stays inside the filled
        // strip.
        p->drawRect(b.adjusted(0, 0, -1, -1));
        p->setPen(option.palette.buttonText().color());
        p->drawText(b, Qt::AlignCenter, QStringLiteral("..."));
        p->restore();
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // Only a release inside the button opens the lookup, and returning true consumes it.
        // Presses and clicks elsewhere go to the base class, so the cell still selects as usual.
        if (event->type() == QEvent::MouseButtonRelease &&
            buttonRect(option.rect).contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            m_picked(index.row());
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<void(int row)> m_picked;
};

}  // namespace

TfrmHlpLaborApp::TfrmHlpLaborApp(remote::Connection& connection, QString scode, QWidget* parent)
    : QDialog(parent), m_store(connection), m_scode(std::move(scode)) {
    setObjectName(QStringLiteral("frmHlpLaborApp"));
    setWindowTitle(kCaption);
    m_chooser = new LaborChooser(false, this);
    // work() reads tm_lscode, tm_lccode and tm_locode from the target rows, and pickCode() writes
    // cname, oname, tm_lccode and tm_locode, so these fields must stay in this mapping.
    m_chooser->setTargetColumns(
        {{QStringLiteral("cname"), QStringLiteral("외주"), 110},
         {QStringLiteral("oname"), QStringLiteral("직종"), 90},
         {QStringLiteral("sname"), QStringLiteral("현장"), 120}},
        {{QStringLiteral("tm_lscode"), QStringLiteral("lscode")},
         {QStringLiteral("sname"), QStringLiteral("sname")},
         {QStringLiteral("tm_lccode"), QStringLiteral("lccode")},
         {QStringLiteral("cname"), QStringLiteral("cname")},
         {QStringLiteral("tm_locode"), QStringLiteral("locode")},
         {QStringLiteral("oname"), QStringLiteral("oname")}});
    QTableView* right = m_chooser->targetGrid();
    right->setColumnHidden(4, true);
    right->setToolTip(kHint);
    // Both delegates are parented to the grid and are deleted with it. Column 2 opens the
    // subcontractor lookup and column 3 the trade lookup.
    right->setItemDelegateForColumn(2, new PickDelegate([this](int r) { pickCode(r, true); }, right));
    right->setItemDelegateForColumn(3, new PickDelegate([this](int r) { pickCode(r, false); }, right));
    // A double-click anywhere in either cell does the same as the small button, so the user does
    // not have to hit the 18-pixel strip.
    connect(right, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.column() == 2 || i.column() == 3) pickCode(i.row(), i.column() == 2);
    });
    connect(m_chooser, &LaborChooser::queryRequested, this, [this] { query(); });

    m_date = new ui::DateField(this);
    m_date->edit()->setObjectName(QStringLiteral("edtWorkDate"));
    // The work date defaults to the session date when one is set, otherwise to today.
    m_date->setValue(ui::globals().gsDate.isEmpty() ? ui::fsToday() : ui::globals().gsDate);
    // Units start at "1.0". Four characters allow values such as "0.5" or "1.25"; work() validates
    // the text through readWorkUnits.
    m_edtUnits = new QLineEdit(QStringLiteral("1.0"), this);
    m_edtUnits->setObjectName(QStringLiteral("edtUnits"));
    m_edtUnits->setMaxLength(4);
    m_edtUnits->setFixedWidth(50);
    m_btnWork = new QPushButton(QStringLiteral("작업"), this);
    m_btnWork->setObjectName(QStringLiteral("btnWork"));
    auto* btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_btnWork, &QPushButton::clicked, this, [this] { work(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // With auto-default off, pressing Enter in the date or units field does not trigger 작업 and
    // start adding rows.
    for (QPushButton* b : {m_btnWork, btnCancel}) b->setAutoDefault(false);
    m_lblStatus = new QLabel(kStatus, this);
    m_lblStatus->setObjectName(QStringLiteral("stbStatus"));
    m_lblStatus->setFrameShape(QFrame::StyledPanel);

    auto* inputs = new QHBoxLayout;
    inputs->addWidget(ui::fieldLabel(QStringLiteral("출역일자"), this));
    inputs->addWidget(m_date);
    inputs->addWidget(ui::fieldLabel(QStringLiteral("공수"), this));
    inputs->addWidget(m_edtUnits);
    inputs->addStretch(1);
    inputs->addWidget(m_btnWork);
    inputs->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_chooser, 1);
    layout->addLayout(inputs);
    layout->addWidget(m_lblStatus);
    resize(900, 540);
}

// Identifies this user's scratch rows on the server. The store calls in query() and work() all
// take this key.
ChooserOwner TfrmHlpLaborApp::owner() const {
    const auto& g = ui::globals();
    return {g.gsMId, g.gsEcode, g.gsUser};
}

void TfrmHlpLaborApp::query() {
    // The target is cleared before the source is reopened, so choices from an earlier query never
    // mix with the new list. queried() runs last inside the guarded block.
    ui::pRunGuarded(kMsgWorkersQueryFailed, kCaption, [&] {
        m_store.clearTargets(m_chooser->target(), QStringLiteral("tm_laborapp"), owner());
        m_store.openWorkers(m_chooser->source(), owner(), m_scode, QString());
        m_chooser->queried();
    });
}

void TfrmHlpLaborApp::pickCode(int row, bool subcontractor) {
    remote::DataSet& target = m_chooser->target();
    // An inactive set or a row outside 0..recordCount-1 is ignored; for example, row 3 of a 3-row
    // set returns at once.
    if (!target.active() || row < 0 || row >= target.recordCount()) return;
    // The set is moved to the clicked row so the lookup writes into that row and no other.
    target.setRecNo(row);
    const QString mid = ui::globals().gsMId;
    ui::HelpCodeArgs args = subcontractor ? LaborLookupStore::subcontractorLookup(mid)
                                          : LaborLookupStore::tradeLookup(mid);
    const QString name = subcontractor ? QStringLiteral("cname") : QStringLiteral("oname");
    const QString code = subcontractor ? QStringLiteral("ccode") : QStringLiteral("ocode");
    const QString field = subcontractor ? QStringLiteral("tm_lccode") : QStringLiteral("tm_locode");
    // The lookup copies the chosen name into the same-named field and the code into tm_lccode or
    // tm_locode, which work() later sends to addWorkday.
    args.targets = {{&target, name, name}, {&target, code, field}};
    ui::pHelpCodeC(args);
    // The row is posted only while the set is still in Edit, so the new codes are stored in it
    // before another row is selected.
    if (target.state() == remote::DataSet::State::Edit) target.post();
}

void TfrmHlpLaborApp::work() {
    remote::DataSet& target = m_chooser->target();
    if (!target.active() || target.isEmpty()) {
        ui::fnMsgBox(kMsgAddDayWorkers, kCaption);
        return;
    }
    QString units;
    // Invalid unit text stops here, before the confirmation, and the dialog stays open.
    if (!readWorkUnits(m_edtUnits->text(), &units)) {
        ui::fnMsgBox(kMsgBadUnits, kCaption);
        return;
    }
    const QString day = m_date->value();
    const int count = target.recordCount();
    if (!ui::fbAsk(QStringLiteral("선택된 인원이 ") + QString::number(count) +
                       QStringLiteral("명 입니다 ") + QStringLiteral("\r\r") +
                       ui::dateDisplay(day) +
                       QStringLiteral(" 에 이미 출역한 근로자는 추가되지 않습니다. ") +
                       QStringLiteral("\r") + QStringLiteral("근로자를 추가 하시겠습니까?"),
                   QStringLiteral("추가"))) {
        return;
    }
    QStringList skipped;
    QStringList added;
    bool finished = false;
    {
        // The progress lives only inside this block, so it is destroyed before any of the message
        // boxes below appear.
        ui::MainProgress progress(count);
        // The empty message string is passed because the outcome is reported below. finished is
        // false when the loop stops early, and in that case added holds the workers stored before
        // the stop.
        finished = ui::pRunGuarded(QString(), kCaption, [&] {
            for (int i = 0; i < count; ++i) {
                target.setRecNo(i);
                const DayWorker w{target.asString(QStringLiteral("tm_ljuno")),
                                  target.asString(QStringLiteral("tm_lname")),
                                  target.asString(QStringLiteral("tm_lscode")),
                                  target.asString(QStringLiteral("tm_lccode")),
                                  target.asString(QStringLiteral("tm_locode"))};
                (m_store.addWorkday(owner(), day, w, units) ? added : skipped) << w.lname;
                progress.step();
            }
        });
    }
    // If the run stopped early, the names already added are listed joined by '/', for example
    // "김철수/이영희". The dialog is accepted only when that list is not empty, so the caller queries
    // again only if something changed.
    if (!finished) {
        ui::fnMsgBox(QStringLiteral("근로자추가 작업이 중단되었습니다.") +
                         (added.isEmpty() ? QString()
                                          : QStringLiteral("\r\r추가된 근로자: ") +
                                                added.join(QLatin1Char('/'))),
                     kCaption, QMessageBox::Ok, QMessageBox::Warning);
        if (!added.isEmpty()) accept();
        return;
    }
    // If skipped holds "A" and "B", the message reads "A/B 제외 " followed by the completion text.
    ui::fnMsgBox((skipped.isEmpty() ? QString()
                                    : skipped.join(QLatin1Char('/')) + QStringLiteral(" 제외 ")) +
                     kMsgAddDayDone,
                 kCaption);
    accept();
}

}  // namespace pomini::workers
