/*
 * Builds the face enrolment screen. The left side lists the workers with the chosen worker's
 * registered photo; the right side shows his terminal reads for a period and his reference photos
 * as thumbnails. Choosing a worker (grid click, search, reopen) runs workerChosen, which clears
 * both lists and reloads the photo and references; reads load only from the query button.
 * Double-clicking a read enrols it, double-clicking a reference removes it, and the buttons copy a
 * reference to the registered photo or post a reset and then mark the rows. All SQL goes through
 * m_store, and thumbnails keep a read's fields in item roles that readOf turns back into a
 * FaceRead.
 */
#include "daily/nmi_labor_fmgr.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "common/edits.h"
#include "common/globals.h"
#include "common/juno_mask.h"
#include "common/msgbox.h"
#include "common/photo.h"
#include "daily/face_reset.h"

namespace pomini::daily {
namespace {

const QString kOrderName = QStringLiteral("근로자 이름순");
const QString kOrderJuno = QStringLiteral("주민등록번호순");
const QString kOrderSiteCode = QStringLiteral("현장 코드순");
const QString kOrderSiteName = QStringLiteral("현장 명칭순");
const QString kCaptionEnrol = QStringLiteral("사진 등록");
const QString kCaptionRemove = QStringLiteral("사진 삭제");
const QString kCaptionSave = QStringLiteral("사진저장");
const QString kCaptionReset = QStringLiteral("자료초기화");
const QString kDateFormat = QStringLiteral("yyyy.MM.dd");
// The period is 30 days wide: a start of 2026.03.01 gives an end of 2026.03.31, which is 31 days
// counted inclusively.
constexpr int kPeriodDays = 30;
// Thumbnail icon size; each list's grid cell adds 60 by 48 for the caption.
const QSize kThumb(120, 90);

// What a thumbnail carries besides its picture.
enum Role { SiteRole = Qt::UserRole + 1, CardRole, TimeRole, DateRole, KindRole, KeyRole };

// Returns the column for a field name. Any other field, which in kOrders can only be sname,
// becomes the 95-wide "현장" column; ljuno is shown through the worker number display mask.
remote::ColumnSpec column(const QString& field) {
    if (field == QLatin1String("lname")) return {field, QStringLiteral("이름"), 60};
    if (field == QLatin1String("ljuno")) {
        return {field, QStringLiteral("주민등록번호"), 110, Qt::AlignCenter,
                {},    ui::junoDisplayMask()};
    }
    if (field == QLatin1String("lscode")) {
        return {field, QStringLiteral("현장코드"), 70, Qt::AlignCenter};
    }
    return {field, QStringLiteral("현장"), 95};
}

// The grid's columns and the set's order for each item of the order box.
struct Order {
    // The combo caption, the set's index fields joined by ";", and the grid's four columns in
    // display order.
    const QString* name;
    const char* index;
    const char* columns[4];
};
// The first two entries order by worker. The two site orders are offered only when m_siteOrders
// allows four items.
const Order kOrders[] = {
    {&kOrderName, "lname;ljuno", {"lname", "ljuno", "lscode", "sname"}},
    {&kOrderJuno, "ljuno", {"ljuno", "lname", "lscode", "sname"}},
    {&kOrderSiteCode, "lscode;ljuno", {"lscode", "sname", "lname", "ljuno"}},
    {&kOrderSiteName, "sname;ljuno", {"sname", "lscode", "lname", "ljuno"}},
};

// "2026-03-02 08:01:02" → "2026.03.02 08:01:02"; "20260302" → "2026.03.02".
QString shownTime(const QString& t) { return QString(t).replace(QLatin1Char('-'), '.'); }
// Only an 8-character date is reformatted; any other text is returned as it is.
QString shownDate(const QString& d) {
    return d.size() == 8 ? d.left(4) + '.' + d.mid(4, 2) + '.' + d.mid(6) : d;
}

}  // namespace

// periodEndOf and periodStartOf are inverses: a start plus 30 days, or an end minus 30 days.
QDate periodEndOf(const QDate& start) { return start.addDays(kPeriodDays); }
QDate periodStartOf(const QDate& end) { return end.addDays(-kPeriodDays); }

TfrmNMILaborFMgr::TfrmNMILaborFMgr(remote::Connection& connection, remote::Connection& base,
                                   const remote::ClientConfig& config, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_store(connection, base, config),
      m_config(config),
      m_model(new remote::DataSetModel(&m_workers, this)) {
    setObjectName(QStringLiteral("frmNMILaborFMgr"));
    setWindowTitle(kFMgrCaption);

    auto* panels = new QHBoxLayout;
    panels->addWidget(buildLeft());
    panels->addWidget(buildRight(), 1);

    auto* btnReset = new QPushButton(QStringLiteral("얼굴인식 초기화"), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    auto* btnSave = new QPushButton(QStringLiteral("근로자 기본사진으로 저장"), this);
    btnSave->setObjectName(QStringLiteral("btnSavePhoto"));
    QPushButton* btnClose = makeCloseButton(this);
    btnClose->setText(QStringLiteral("작업종료"));
    connect(btnReset, &QPushButton::clicked, this, [this] { resetFaceData(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { saveRegisteredPhoto(); });
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnReset, btnSave}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(btnClose);

    auto* status = new QHBoxLayout;
    for (const QString& text :
         {QStringLiteral("얼굴인식 현장 근로자만 조회됩니다."),
          QStringLiteral("근로자 등록 현장별 얼굴인식 자료사진을 등록합니다. ")}) {
        auto* l = new QLabel(text, this);
        l->setFrameShape(QFrame::StyledPanel);
        l->setStyleSheet(QStringLiteral("color: #a03020; padding: 3px;"));
        status->addWidget(l, 1);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(panels, 1);
    layout->addLayout(buttons);
    layout->addLayout(status);

    const ui::SessionGlobals& g = ui::globals();
    // gsDate, in yyyyMMdd form, is the session's working date, with today's date used when it is
    // empty. The period ends on that date and starts 30 days earlier.
    const QDate today = QDate::fromString(g.gsDate.isEmpty() ? ui::fsToday() : g.gsDate,
                                          QStringLiteral("yyyyMMdd"));
    // Both date boxes emit dateChanged here, but their handlers return at once under
    // m_movingPeriod, so the span set here is kept.
    setPeriod(periodStartOf(today), today);
    setMode(Mode::Browse);

    // An empty address marks the face database as unknown. load then only warns, and
    // loadReferences leaves the references empty.
    m_faceDbIp = m_store.faceDbAddress(m_lookup);
    // A site-bound user (gHyunchk) is offered only the two worker orders at first; other users
    // also get the site orders.
    m_siteOrders = !g.gHyunchk;
    // This must run before openWorkers, which sorts the set by the combo's current item.
    applyOrder(0);
    // First open: the company's workers, limited to the user's site only when he is site-bound.
    // Closed workers are not selected here, and faceOnly is false; requeryWorkers later opens with
    // faceOnly true.
    openWorkers({g.gsEcode, g.gHyunchk ? g.gsScode : QString(), false, false});
    resize(sizeHint());
}

QSize TfrmNMILaborFMgr::sizeHint() const { return {960, 660}; }

QWidget* TfrmNMILaborFMgr::buildLeft() {
    auto* p = new QWidget(this);
    p->setObjectName(QStringLiteral("pnlLeft"));
    p->setFixedWidth(340);
    m_cmbOrder = new QComboBox(p);
    m_cmbOrder->setObjectName(QStringLiteral("cmbOrder"));
    m_edtSearch = new QLineEdit(p);
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    auto* btnSearch = new QPushButton(QStringLiteral("검색"), p);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setAutoDefault(false);
    connect(btnSearch, &QPushButton::clicked, this, [this] { searchNearest(); });
    connect(m_edtSearch, &QLineEdit::returnPressed, this, [this] { searchNearest(); });

    m_grid = new QTableView(p);
    m_grid->setObjectName(QStringLiteral("dbgLabor"));
    // The set moves to the clicked row only when it differs. The worker's panels are reloaded
    // either way.
    ui::pBindGrid(m_grid, m_model, {}, [this](int row) {
        if (m_workers.recNo() != row) m_workers.setRecNo(row);
        workerChosen();
    });
    connect(m_cmbOrder, &QComboBox::activated, this, [this](int i) { applyOrder(i); });

    m_imgPhoto = new QLabel(p);
    m_imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    m_imgPhoto->setFixedSize(150, 180);
    m_imgPhoto->setFrameShape(QFrame::Box);
    m_imgPhoto->setAlignment(Qt::AlignCenter);
    m_imgPhoto->setScaledContents(true);

    m_chkAll = new QCheckBox(QStringLiteral("전체 근로자 "), p);
    m_chkAll->setObjectName(QStringLiteral("chkAll"));
    // The all-workers box is shown only to a site-bound user.
    m_chkAll->setVisible(ui::globals().gHyunchk);
    m_chkClose = new QCheckBox(QStringLiteral("마감 근로자"), p);
    m_chkClose->setObjectName(QStringLiteral("chkClose"));
    for (QCheckBox* c : {m_chkAll, m_chkClose}) {
        // Each click on either box reopens the list with the boxes' current states.
        connect(c, &QCheckBox::clicked, this, [this] { requeryWorkers(); });
    }

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("보기"), p));
    top->addWidget(m_cmbOrder, 1);
    auto* search = new QHBoxLayout;
    search->addWidget(m_edtSearch, 1);
    search->addWidget(btnSearch);
    auto* checks = new QVBoxLayout;
    checks->addWidget(m_chkAll);
    checks->addWidget(m_chkClose);
    checks->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_imgPhoto);
    bottom->addLayout(checks, 1);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(top);
    v->addLayout(search);
    v->addWidget(m_grid, 1);
    v->addLayout(bottom);
    return p;
}

QWidget* TfrmNMILaborFMgr::buildRight() {
    auto* p = new QWidget(this);
    p->setObjectName(QStringLiteral("pnlRight"));
    m_dtpFrom = new ui::DateBox(p);
    m_dtpTo = new ui::DateBox(p);
    m_dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    m_dtpTo->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit* d : {m_dtpFrom, m_dtpTo}) {
        d->setDisplayFormat(kDateFormat);
        d->setCalendarPopup(true);
    }
    // Moving either date moves the other to keep the 30-day span: a start of 03.10 sets the end to
    // 04.09. The guard in setPeriod stops the second box's signal from moving the first one back.
    connect(m_dtpFrom, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { setPeriod(d, periodEndOf(d)); });
    connect(m_dtpTo, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { setPeriod(periodStartOf(d), d); });
    auto* btnQuery = new QPushButton(QStringLiteral("조회하기"), p);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnQuery->setAutoDefault(false);
    connect(btnQuery, &QPushButton::clicked, this, [this] { load(); });

    auto makeList = [p](const char* name) {
        auto* l = new QListWidget(p);
        l->setObjectName(QLatin1String(name));
        l->setViewMode(QListView::IconMode);
        l->setIconSize(kThumb);
        l->setGridSize(QSize(kThumb.width() + 60, kThumb.height() + 48));
        l->setResizeMode(QListView::Adjust);
        l->setMovement(QListView::Static);
        l->setWordWrap(true);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        return l;
    };
    m_lstReads = makeList("lstReads");
    m_lstRefs = makeList("lstRefs");
    // A double-click passes the item's row, which enrolRead and removeReference look up again.
    connect(m_lstReads, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* i) { enrolRead(m_lstReads->row(i)); });
    connect(m_lstRefs, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* i) { removeReference(m_lstRefs->row(i)); });
    m_lblCount = new QLabel(QStringLiteral("0 EA"), p);
    m_lblCount->setObjectName(QStringLiteral("lblCount"));

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("출/퇴근 기간"), p));
    period->addWidget(m_dtpFrom);
    period->addWidget(new QLabel(QStringLiteral("~"), p));
    period->addWidget(m_dtpTo);
    period->addWidget(btnQuery);
    auto* hint =
        new QLabel(QStringLiteral("근로자 등록 현장의 해당기간  카드번호 사진을 조회합니다."), p);
    hint->setStyleSheet(QStringLiteral("color: #2050a0;"));
    period->addStretch(1);
    auto* refsTitle = new QHBoxLayout;
    auto* refs = new QLabel(QStringLiteral("등록된 자료"), p);
    refs->setStyleSheet(QStringLiteral("font-weight: bold;"));
    refsTitle->addWidget(refs);
    refsTitle->addWidget(new QLabel(QStringLiteral("[Double Click] 사진삭제"), p));
    refsTitle->addStretch(1);
    refsTitle->addWidget(m_lblCount);

    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(period);
    v->addWidget(hint);
    v->addWidget(new QLabel(QStringLiteral("[Double Click] 사진등록"), p));
    v->addWidget(m_lstReads, 3);
    v->addLayout(refsTitle);
    v->addWidget(m_lstRefs, 2);
    return p;
}

// Setting one box emits dateChanged, whose handler calls setPeriod again. The flag makes that
// nested call return, so the pair given here is what both boxes end up showing.
void TfrmNMILaborFMgr::setPeriod(const QDate& start, const QDate& end) {
    if (m_movingPeriod) return;
    m_movingPeriod = true;
    m_dtpFrom->setDate(start);
    m_dtpTo->setDate(end);
    m_movingPeriod = false;
}

// The sort comes from the combo's current item. When the open fails and the set is not active, no
// sort or move is done, but workerChosen still runs and clears the panels.
void TfrmNMILaborFMgr::openWorkers(const FaceWorkerFilter& filter) {
    m_store.openWorkers(m_workers, ui::globals().gsMId, filter);
    if (m_workers.active()) {
        m_workers.setIndexFieldNames(QLatin1String(kOrders[m_cmbOrder->currentIndex()].index));
        m_workers.first();
    }
    workerChosen();
}

void TfrmNMILaborFMgr::requeryWorkers() {
    const ui::SessionGlobals& g = ui::globals();
    // A user without a site sees the workers of every face-recognition site.
    m_siteOrders = !g.gHyunchk || m_chkAll->isChecked();
    // The order goes back to the first item, because the number of items can change from 4 to 2.
    applyOrder(0);
    openWorkers({g.gsEcode, g.gHyunchk ? g.gsScode : QString(), m_chkClose->isChecked(), true});
}

void TfrmNMILaborFMgr::applyOrder(int index) {
    // The combo is rebuilt only when the item count changes. An index out of range, such as 3
    // after dropping to two items, falls back to 0.
    const int items = m_siteOrders ? 4 : 2;
    if (m_cmbOrder->count() != items) {
        m_cmbOrder->clear();
        for (int i = 0; i < items; ++i) m_cmbOrder->addItem(*kOrders[i].name);
    }
    if (index < 0 || index >= items) index = 0;
    m_cmbOrder->setCurrentIndex(index);
    const Order& o = kOrders[index];
    m_model->clearColumns();
    // The model's columns are rebuilt in the order's sequence, then each grid column gets its
    // spec's width.
    for (const char* f : o.columns) m_model->addColumn(column(QLatin1String(f)));
    for (int c = 0; c < int(m_model->columnSpecs().size()); ++c) {
        m_grid->setColumnWidth(c, m_model->columnSpecs()[c].width);
    }
    // The set is re-sorted only while it is open.
    if (m_workers.active()) m_workers.setIndexFieldNames(QLatin1String(o.index));
}

void TfrmNMILaborFMgr::searchNearest() {
    const QString text = m_edtSearch->text().trimmed();
    if (!m_workers.active() || m_workers.isEmpty() || text.isEmpty()) return;
    m_workers.findNearest({text});
    // syncGrid brings the grid's current row to the set's record before the panels reload.
    syncGrid(m_grid);
    workerChosen();
}

// recNo must be non-negative as well as the set being open and non-empty.
bool TfrmNMILaborFMgr::hasWorker() const {
    return m_workers.active() && !m_workers.isEmpty() && m_workers.recNo() >= 0;
}

// Returns a null string when no worker is chosen, so callers pass empty values instead of a stale
// worker's values.
QString TfrmNMILaborFMgr::worker(const char* field) const {
    return hasWorker() ? m_workers.asString(QLatin1String(field)) : QString();
}

void TfrmNMILaborFMgr::workerChosen() {
    // The reads belong to the previous worker, so they are cleared here and come back only through
    // load.
    m_lstReads->clear();
    m_lstRefs->clear();
    showCount();
    loadPhoto();
    if (hasWorker()) loadReferences();
}

// The label stays empty when the worker has no registered photo row or the open fails.
void TfrmNMILaborFMgr::loadPhoto() {
    m_imgPhoto->clear();
    if (!hasWorker()) return;
    const ui::SessionGlobals& g = ui::globals();
    remote::DataSet photo;
    if (m_store.openRegisteredPhoto(photo, g.gsMId, g.gsEcode, worker("ljuno")) &&
        !photo.isEmpty()) {
        photo.first();
        ui::pImageEditing(photo, QStringLiteral("lpphoto"), m_imgPhoto);
    }
}

void TfrmNMILaborFMgr::loadReferences() {
    m_lstRefs->clear();
    // References need a known face database address. The count is refreshed even when nothing
    // loads, so it reads "0 EA".
    if (!m_faceDbIp.isEmpty() && hasWorker()) {
        remote::DataSet refs;
        if (m_store.openReferences(refs, ui::globals().gsMId, worker("lscode"), worker("ljuno"))) {
            // References have no remark key, so their KeyRole is left empty.
            fillThumbnails(m_lstRefs, refs, QStringLiteral("lfscode"), QStringLiteral("lffcode"),
                           QStringLiteral("lfnal"), QStringLiteral("lfgubun"), QStringLiteral("at"),
                           {}, QStringLiteral("lfpic"));
        }
    }
    showCount();
}

void TfrmNMILaborFMgr::showCount() {
    m_lblCount->setText(QString::number(m_lstRefs->count()) + QStringLiteral(" EA"));
}

void TfrmNMILaborFMgr::fillThumbnails(QListWidget* list, remote::DataSet& set,
                                      const QString& siteField, const QString& cardField,
                                      const QString& dateField, const QString& kindField,
                                      const QString& timeField, const QString& keyField,
                                      const QString& picField) {
    list->clear();
    for (set.first(); !set.eof(); set.next()) {
        const QImage image = ui::fiDecodePhoto(set.value(picField).toByteArray());
        if (image.isNull()) continue;  // a photo that does not decode is left out
        const QString site = set.asString(siteField);
        const QString time = set.asString(timeField);
        const QString kind = set.asString(kindField);
        const QString date = set.asString(dateField);
        auto* item =
            new QListWidgetItem(QIcon(QPixmap::fromImage(image.scaled(kThumb, Qt::KeepAspectRatio,
                                                                      Qt::SmoothTransformation))),
                                site + '/' + shownTime(time) + '/' + kind + '/' + shownDate(date));
        item->setData(SiteRole, site);
        item->setData(CardRole, set.asString(cardField));
        item->setData(TimeRole, time);
        item->setData(DateRole, date);
        item->setData(KindRole, kind);
        // An empty keyField stores a null key instead of reading a field.
        item->setData(KeyRole, keyField.isEmpty() ? QString() : set.asString(keyField));
        item->setToolTip(set.asString(cardField));
        list->addItem(item);
    }
}

// The roles are read in FaceRead's field order: site, card, time, date, kind, key.
FaceRead TfrmNMILaborFMgr::readOf(const QListWidgetItem* item) {
    return {item->data(SiteRole).toString(), item->data(CardRole).toString(),
            item->data(TimeRole).toString(), item->data(DateRole).toString(),
            item->data(KindRole).toString(), item->data(KeyRole).toString()};
}

void TfrmNMILaborFMgr::load() {
    // The database warning comes before the worker check, so it shows even when no worker is
    // chosen.
    if (m_faceDbIp.isEmpty()) {
        ui::fnMsgBox(kMsgFaceDbDown, kFMgrCaption);
        return;
    }
    m_lstReads->clear();
    if (!hasWorker()) return;
    remote::DataSet reads;
    // faceSite is true when the worker's site has syschk "2", which adds his face-tablet reads.
    // Both dates are sent as yyyyMMdd.
    if (m_store.openReads(reads, ui::globals().gsMId, worker("lscode"), worker("rfcode"),
                          worker("ljuno"), worker("syschk") == QLatin1String("2"),
                          m_dtpFrom->date().toString(QStringLiteral("yyyyMMdd")),
                          m_dtpTo->date().toString(QStringLiteral("yyyyMMdd")))) {
        fillThumbnails(m_lstReads, reads, QStringLiteral("site"), QStringLiteral("card"),
                       QStringLiteral("nal"), QStringLiteral("kind"), QStringLiteral("at"),
                       QStringLiteral("key"), QStringLiteral("pic"));
    }
    // References are reloaded with the reads, even when the read query failed.
    loadReferences();
}

void TfrmNMILaborFMgr::enrolRead(int row) {
    QListWidgetItem* item = m_lstReads->item(row);
    if (!item || !hasWorker()) return;
    if (!ui::fbAsk(kAskEnrol, kCaptionEnrol)) return;
    const ui::SessionGlobals& g = ui::globals();
    // enrol returns 1, 0 or -1. When runGuarded reports failure this method returns without a
    // message of its own.
    int written = -1;
    if (!runGuarded(kMsgFaceWorkFailed, [&] {
            written =
                m_store.enrol(g.gsMId, g.gsEcode, worker("ljuno"), worker("lscode"), readOf(item));
        })) {
        return;
    }
    // 0 means the read is enrolled already, and -1 means no such read of the worker. Only a
    // written row reloads the references.
    if (written == 0) {
        ui::fnMsgBox(kMsgEnrolled, kFMgrCaption);
        return;
    }
    if (written < 0) {
        ui::fnMsgBox(kMsgFaceWorkFailed, kFMgrCaption);
        return;
    }
    loadReferences();
}

void TfrmNMILaborFMgr::removeReference(int row) {
    QListWidgetItem* item = m_lstRefs->item(row);
    if (!item || !hasWorker()) return;
    if (!ui::fbAsk(kAskRemove, kCaptionRemove)) return;
    if (!runGuarded(kMsgFaceWorkFailed, [&] {
            m_store.removeReference(ui::globals().gsMId, worker("lscode"), worker("ljuno"),
                                    readOf(item));
        })) {
        return;
    }
    // The item is removed from the list instead of reloading the references, whatever row count
    // removeReference returned.
    delete m_lstRefs->takeItem(row);
    showCount();
}

void TfrmNMILaborFMgr::saveRegisteredPhoto() {
    if (!hasWorker()) return;
    // A reference must exist and be selected; the current item alone is not enough, since it can
    // be set without being selected.
    if (m_lstRefs->count() == 0) {
        ui::fnMsgBox(kMsgNoRefs, kFMgrCaption);
        return;
    }
    QListWidgetItem* item = m_lstRefs->currentItem();
    if (!item || !item->isSelected()) {
        ui::fnMsgBox(kMsgPickRef, kFMgrCaption);
        return;
    }
    if (!ui::fbAsk(kAskSavePhoto, kCaptionSave)) return;
    const ui::SessionGlobals& g = ui::globals();
    qint64 written = 0;
    if (!runGuarded(kMsgFaceWorkFailed, [&] {
            written = m_store.saveRegisteredPhoto(g.gsMId, g.gsEcode, worker("ljuno"),
                                                  worker("lscode"), readOf(item));
        })) {
        return;
    }
    // The photo is reloaded even when nothing was written; the message depends on the row count.
    loadPhoto();
    ui::fnMsgBox(written > 0 ? kMsgPhotoSaved : kMsgFaceWorkFailed, kFMgrCaption);
}

void TfrmNMILaborFMgr::resetFaceData() {
    if (!hasWorker()) return;
    if (!ui::fbAsk(kAskReset, kCaptionReset)) return;
    const ui::SessionGlobals& g = ui::globals();
    // The service settings come from the config, and the site and number come from the chosen
    // worker.
    FaceResetRequest request{m_config.faceServiceUrl, m_config.faceServiceCaFile,
                             m_config.timeoutMs,      g.gsMId,
                             worker("lscode"),        worker("ljuno")};
    const FaceResetReply reply = postFaceReset(request);
    // A failed request shows the error text, then the failure message after "\r\r".
    if (!reply.sent) {
        ui::fnMsgBox(reply.text + QStringLiteral("\r\r") + kMsgResetFailed, kFMgrCaption);
        return;
    }
    // The shown answer has its quotes stripped; judgeFaceAnswer strips the raw body itself.
    const QString answer = faceAnswerText(reply.text);
    switch (judgeFaceAnswer(reply.text)) {
        case FaceResetVerdict::Done:
            // Only a Done verdict marks the rows, and the done message shows only when markReset
            // succeeded.
            if (runGuarded(kMsgFaceWorkFailed, [&] {
                    m_store.markReset(g.gsMId, worker("lscode"), worker("ljuno"));
                })) {
                ui::fnMsgBox(kMsgResetDone, kFMgrCaption);
            }
            return;
        case FaceResetVerdict::Busy:
            ui::fnMsgBox(answer + QStringLiteral("\r\r") + kMsgResetBusy, kFMgrCaption);
            return;
        case FaceResetVerdict::Refused:
            ui::fnMsgBox(answer + QStringLiteral("\r\r") + kMsgResetRefused, kFMgrCaption);
            return;
    }
}

}  // namespace pomini::daily
