/*
 * Builds the daily work log screen for one site and date. It shows the trade list with trade and
 * site headcounts, the chosen trade's workers, a work memo for each trade, a remark for the day's
 * photos, and two spreadsheet exports. query prepares the day through DayQuery, opens the trade
 * rows, sums the site totals once over all rows, stores the site, name and date it ran for, then
 * loads the remark and applies the "today only" filter. Each move in the trade list reloads that
 * trade's workers and memo. Saves and exports use the stored site and date. A change of site,
 * picker list or date clears everything through clearDay.
 */
#include "daily/nmib_wmemo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMap>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common/edits.h"
#include "common/excel_export.h"
#include "common/globals.h"
#include "common/juno_mask.h"
#include "common/msgbox.h"
#include "common/progress.h"
#include "daily/day_query.h"

namespace pomini::daily {
namespace {

const QString kMsgQueryFailed = QStringLiteral("조회 작업을 정상적으로 수행하지 못했습니다.");
const QString kAskWorkMemo = QStringLiteral(" 직종 작업내용을 저장하시겠습니까?");
const QString kAskRemark = QStringLiteral(" 일일 사진 비고를 저장하시겠습니까?");
const QString kAskExcel = QStringLiteral("작업일보를 EXCEL 로 저장하시겠습니까?");
const QString kExcelDone = QStringLiteral("저장이 완료 되었습니다");
const QString kCaptionSave = QStringLiteral("저장");
const QString kFigureTitles[] = {QStringLiteral("당일 인원"), QStringLiteral("당월 인원"),
                                 QStringLiteral("전일 누계"), QStringLiteral("총 누계"),
                                 QStringLiteral("전일 인원"), QStringLiteral("전일 대비")};

// The English locale groups thousands with commas, so 12345 is shown as "12,345" and -3 as "-3".
QString shownCount(qint64 n) { return QLocale(QLocale::English).toString(n); }

}  // namespace

TfrmNMIBWMemo::TfrmNMIBWMemo(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_store(connection),
      m_remarks(connection),
      m_connection(connection),
      m_picker(new ui::SitePicker(connection, this)) {
    setObjectName(QStringLiteral("frmNMIBWMemo"));
    setWindowTitle(kBWMemoCaption);
    m_heads.setObjectName(QStringLiteral("cdsHeads"));
    m_workers.setObjectName(QStringLiteral("cdsWorkers"));

    auto* right = new QVBoxLayout;
    right->addWidget(buildTop());
    right->addWidget(buildBody(), 1);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 4, 4, 4);
    h->addWidget(m_picker);
    h->addLayout(right, 1);

    // Any change of site, or closing the picker list, drops the shown day. Stale counts and memos
    // therefore never sit under a different site.
    connect(m_picker, &ui::SitePicker::siteChosen, this, [this] { clearDay(); });
    connect(m_picker, &ui::SitePicker::listClosed, this, [this] { clearDay(); });
    watchSets({&m_heads});
    // clearDay writes to m_memoWork, m_memoRemark and every figure label, so it can run only after
    // buildBody has created them.
    clearDay();
    resize(sizeHint());
    m_picker->query();
}

QSize TfrmNMIBWMemo::sizeHint() const {
    return ui::globals().gHyunchk ? QSize(700, 760) : QSize(1040, 760);
}

QWidget* TfrmNMIBWMemo::buildTop() {
    auto* panel = new QWidget(this);
    m_dtpDate = new ui::DateBox(panel);
    m_dtpDate->setObjectName(QStringLiteral("dtpDate"));
    m_dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dtpDate->setCalendarPopup(true);
    // If the session date does not parse as yyyyMMdd, the box starts on the computer's current
    // date instead.
    QDate today = QDate::fromString(ui::globals().gsDate, QStringLiteral("yyyyMMdd"));
    m_dtpDate->setDate(today.isValid() ? today : QDate::currentDate());
    connect(m_dtpDate, &QDateEdit::dateChanged, this, [this] { clearDay(); });
    auto button = [&](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, panel);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* btnQuery = button(QStringLiteral("조회"), QStringLiteral("btnQuery"));
    QPushButton* btnH = button(QStringLiteral("엑셀저장(횡)"), QStringLiteral("btnExcelH"));
    QPushButton* btnV = button(QStringLiteral("엑셀저장(종)"), QStringLiteral("btnExcelV"));
    connect(btnQuery, &QPushButton::clicked, this, [this] { query(); });
    connect(btnH, &QPushButton::clicked, this, [this] { exportHorizontal(); });
    connect(btnV, &QPushButton::clicked, this, [this] { exportVertical(); });
    QPushButton* close = makeCloseButton(panel);
    close->setAutoDefault(false);
    auto* t = new QHBoxLayout(panel);
    t->setContentsMargins(0, 0, 0, 0);
    t->addWidget(new QLabel(QStringLiteral("작업일자"), panel));
    t->addWidget(m_dtpDate);
    t->addWidget(btnQuery);
    t->addStretch(1);
    t->addWidget(btnH);
    t->addWidget(btnV);
    t->addWidget(close);
    return panel;
}

QWidget* TfrmNMIBWMemo::buildBody() {
    auto* panel = new QWidget(this);
    // The trades.
    auto* grpHeads = new QGroupBox(QStringLiteral("직종별"), panel);
    m_headModel = new remote::DataSetModel(&m_heads, this);
    m_headGrid = new QTableView(grpHeads);
    m_headGrid->setObjectName(QStringLiteral("dgrdHeads"));
    ui::pBindGrid(m_headGrid, m_headModel,
                  {{QStringLiteral("cname"), QStringLiteral("외주"), 120},
                   {QStringLiteral("oname"), QStringLiteral("직종"), 110},
                   {QStringLiteral("dinwon"), QStringLiteral("인원"), 50,
                    Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("###,###,###,##0")}},
                  [this](int row) {
                      if (m_heads.recNo() != row) m_heads.setRecNo(row);
                  });
    // Every change of the current trade row, including the one caused by filtering or first(),
    // goes through tradeChanged.
    connect(&m_heads, &remote::DataSet::currentChanged, this, [this] { tradeChanged(); });
    m_chkToday = new QCheckBox(QStringLiteral("당일 내용 있는 것 만 보기"), grpHeads);
    m_chkToday->setObjectName(QStringLiteral("chkToday"));
    connect(m_chkToday, &QCheckBox::toggled, this, [this](bool on) { setOnlyToday(on); });
    auto* figures = new QGridLayout;
    figures->addWidget(new QLabel(QStringLiteral("직종계"), grpHeads), 0, 1);
    figures->addWidget(new QLabel(QStringLiteral("현장계"), grpHeads), 0, 2);
    // Figure labels are stored as m_figures[i] for the trade column (k = 0) and m_figures[6 + i]
    // for the site column (k = 1), with rows in kFigureTitles order. For example, "전일 대비" is row i
    // = 5, so its labels are indices 5 and 11.
    for (int i = 0; i < 6; ++i) {
        figures->addWidget(new QLabel(kFigureTitles[i], grpHeads), 1 + i, 0);
        for (int k = 0; k < 2; ++k) {
            auto* l = new QLabel(grpHeads);
            l->setObjectName(QStringLiteral("lblFigure%1").arg(i + 6 * k));
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setMinimumWidth(80);
            l->setFrameShape(QFrame::StyledPanel);
            m_figures[i + 6 * k] = l;
            figures->addWidget(l, 1 + i, 1 + k);
        }
    }
    auto* hv = new QVBoxLayout(grpHeads);
    hv->addWidget(m_chkToday);
    hv->addWidget(m_headGrid, 1);
    hv->addLayout(figures);

    // The current trade's workers.
    auto* grpWorkers = new QGroupBox(QStringLiteral("근로자"), panel);
    m_workerModel = new remote::DataSetModel(&m_workers, this);
    m_workerGrid = new QTableView(grpWorkers);
    m_workerGrid->setObjectName(QStringLiteral("dgrdWorkers"));
    ui::pBindGrid(m_workerGrid, m_workerModel,
                  {{QStringLiteral("ljuno"),
                    QStringLiteral("주민등록번호"),
                    120,
                    Qt::AlignCenter,
                    {},
                    ui::junoDisplayMask()},
                   {QStringLiteral("lname"), QStringLiteral("이  름"), 90}},
                  [this](int row) {
                      if (m_workers.recNo() != row) m_workers.setRecNo(row);
                  });
    m_cmbOrder = new QComboBox(grpWorkers);
    m_cmbOrder->setObjectName(QStringLiteral("cmbOrder"));
    m_cmbOrder->addItems({QStringLiteral("근로자 이름순"), QStringLiteral("주민등록번호순")});
    // The new index goes to setOrder, which sets the combo again with signals blocked so it does
    // not call itself again.
    connect(m_cmbOrder, &QComboBox::currentIndexChanged, this, [this](int i) { setOrder(i); });
    m_edtSearch = new QLineEdit(grpWorkers);
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    // The search runs only while workers are open and the text is not empty, so clearing the box
    // leaves the current worker in place.
    connect(m_edtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_workers.active() || text.isEmpty()) return;
        m_workers.findNearest({text});
        syncGrid(m_workerGrid);
    });
    auto* wtop = new QHBoxLayout;
    wtop->addWidget(new QLabel(QStringLiteral("순  서"), grpWorkers));
    wtop->addWidget(m_cmbOrder);
    wtop->addWidget(m_edtSearch, 1);
    auto* wv = new QVBoxLayout(grpWorkers);
    wv->addLayout(wtop);
    wv->addWidget(m_workerGrid, 1);

    // The two memos.
    auto memo = [&](const QString& title, const QString& name, QPlainTextEdit*& edit,
                    void (TfrmNMIBWMemo::*save)()) {
        auto* box = new QGroupBox(title, panel);
        edit = new QPlainTextEdit(box);
        edit->setObjectName(name);
        auto* b = new QPushButton(QStringLiteral("저장"), box);
        b->setObjectName(name + QStringLiteral("Save"));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, save);
        auto* v = new QVBoxLayout(box);
        v->addWidget(edit, 1);
        auto* r = new QHBoxLayout;
        r->addStretch(1);
        r->addWidget(b);
        v->addLayout(r);
        return box;
    };
    QGroupBox* work = memo(QStringLiteral("작업내용 (직종별)"), QStringLiteral("memWork"),
                           m_memoWork, &TfrmNMIBWMemo::saveWorkMemo);
    QGroupBox* remark = memo(QStringLiteral("일일사진  비고"), QStringLiteral("memRemark"),
                             m_memoRemark, &TfrmNMIBWMemo::saveRemark);

    // The trades span rows 0 and 1 of the left column. Workers sit top right, the work memo below
    // them, and the remark runs the full width along the bottom.
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(grpHeads, 0, 0, 2, 1);
    g->addWidget(grpWorkers, 0, 1);
    g->addWidget(work, 1, 1);
    g->addWidget(remark, 2, 0, 1, 2);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    g->setRowStretch(0, 3);
    g->setRowStretch(1, 2);
    g->setRowStretch(2, 1);
    return panel;
}

void TfrmNMIBWMemo::load() { m_picker->query(); }

void TfrmNMIBWMemo::setWorkDate(const QDate& date) { m_dtpDate->setDate(date); }

QString TfrmNMIBWMemo::workDate() const {
    return m_dtpDate->date().toString(QStringLiteral("yyyyMMdd"));
}

// Besides emptying the widgets and data sets, this resets the totals and the largest daily
// headcount and forgets the stored site, name and date. Later saves and exports rely on that
// stored day.
void TfrmNMIBWMemo::clearDay() {
    m_heads.close();
    m_workers.close();
    m_memoWork->clear();
    m_memoRemark->clear();
    for (QLabel* l : m_figures) l->clear();
    m_totals = {};
    m_maxinwon = 0;
    m_scode.clear();
    m_sname.clear();
    m_date.clear();
}

// The screen is cleared before the site check, so with no site the screen is left empty without
// any message.
void TfrmNMIBWMemo::query() {
    clearDay();
    const ui::SessionGlobals& g = ui::globals();
    const QString scode = m_picker->scode();
    const QString date = workDate();
    if (scode.isEmpty()) return;
    // Preparing the day and opening the trades share one guard. If either fails, the screen stays
    // cleared and no site or date is stored.
    if (!runGuarded(kMsgQueryFailed, [&] {
            DayQuery day(m_connection, g.gsMId, g.gsEcode, g.gsUser);
            day.prepare(date, scode);
            m_store.openHeads(m_heads, g.gsMId, g.gsEcode, scode, date);
        })) {
        return;
    }
    m_heads.clearFilter();
    // The site's figures count every trade, whatever the filter shows.
    const QStringList fields = {QStringLiteral("dinwon"), QStringLiteral("minwon"),
                                QStringLiteral("jinwon"), QStringLiteral("totinwon"),
                                QStringLiteral("jdinwon")};
    // Rows are read by index, so the cursor does not move. m_totals[0..4] sum the five fields, and
    // m_totals[5] sums dinwon − jdinwon. For rows (dinwon 10, jdinwon 7) and (3, 5) that gives 3 +
    // (−2) = 1, and m_maxinwon becomes 10, the largest single trade's dinwon.
    for (int row = 0; row < m_heads.recordCount(); ++row) {
        qint64 v[5];
        for (int k = 0; k < 5; ++k) {
            v[k] = m_heads.valueAt(row, m_heads.fieldIndex(fields[k])).toLongLong();
            m_totals[k] += v[k];
        }
        m_totals[5] += v[0] - v[4];
        m_maxinwon = std::max(m_maxinwon, v[0]);
    }
    // The day is stored only after the trades opened successfully; tradeChanged, the saves and the
    // exports all read these members.
    m_scode = scode;
    m_sname = m_picker->sname();
    m_date = date;
    QString remark;
    // If the remark fails to load, the method returns before the filter step. The trades stay open
    // without a filter and the remark stays empty.
    if (!runGuarded(kMsgQueryFailed,
                    [&] { remark = m_remarks.open(g.gsMId, g.gsEcode, date, scode); })) {
        return;
    }
    m_memoRemark->setPlainText(remark);
    // This applies the checkbox's current state, moves to the first trade and loads its workers
    // and memo.
    setOnlyToday(m_chkToday->isChecked());
}

void TfrmNMIBWMemo::setOnlyToday(bool on) {
    {
        // Signals are blocked so that setting the box from code does not call this method again
        // through toggled.
        const QSignalBlocker b(m_chkToday);
        m_chkToday->setChecked(on);
    }
    if (!m_heads.active()) return;
    if (on) {
        // The filter keeps only trades with a positive dinwon for the day.
        m_heads.setFilter([](const remote::RowRef& r) {
            return r.value(QStringLiteral("dinwon")).toLongLong() > 0;
        });
    } else {
        m_heads.clearFilter();
    }
    m_heads.first();
    syncGrid(m_headGrid);
    // This is called directly so the workers, memo and figures follow the new first row.
    tradeChanged();
}

// The trade key comes from the current trade row's ccode and ocode. On an empty list the values
// come from whatever asString returns for no row.
MemoTradeKey TfrmNMIBWMemo::currentTrade() const {
    return {m_heads.asString(QStringLiteral("ccode")), m_heads.asString(QStringLiteral("ocode"))};
}

void TfrmNMIBWMemo::tradeChanged() {
    // Workers and memo are emptied and the figures redrawn before the early return, so an empty or
    // closed trade list shows nothing stale.
    m_workers.close();
    m_memoWork->clear();
    showFigures();
    if (!m_heads.active() || m_heads.isEmpty()) return;
    const ui::SessionGlobals& g = ui::globals();
    const MemoTradeKey trade = currentTrade();
    QString memo;
    if (!runGuarded(kMsgQueryFailed, [&] {
            m_store.openWorkers(m_workers, g.gsMId, g.gsEcode, m_scode, m_date, trade,
                                m_cmbOrder->currentIndex() == 0);
            memo = m_store.workMemo(g.gsMId, g.gsEcode, m_scode, m_date, trade);
        })) {
        return;
    }
    // Index 0 sorts by name and then number, so equal names still come out in a fixed order. Any
    // other index sorts by number alone.
    m_workers.setIndexFieldNames(m_cmbOrder->currentIndex() == 0 ? QStringLiteral("lname;ljuno")
                                                                 : QStringLiteral("ljuno"));
    m_workers.first();
    syncGrid(m_workerGrid);
    m_memoWork->setPlainText(memo);
}

void TfrmNMIBWMemo::showFigures() {
    for (QLabel* l : m_figures) l->clear();
    if (!m_heads.active()) return;
    // The site column always shows the stored totals, whichever trade is current.
    for (int k = 0; k < 6; ++k) m_figures[6 + k]->setText(shownCount(m_totals[k]));
    if (m_heads.isEmpty()) {
        // With no trade rows, the trade column shows only "0" under "전일 대비" and leaves the other
        // five cells blank.
        m_figures[5]->setText(QStringLiteral("0"));
        return;
    }
    const QString fields[] = {QStringLiteral("dinwon"), QStringLiteral("minwon"),
                              QStringLiteral("jinwon"), QStringLiteral("totinwon"),
                              QStringLiteral("jdinwon")};
    for (int k = 0; k < 5; ++k) m_figures[k]->setText(shownCount(m_heads.asInteger(fields[k])));
    // The trade's "전일 대비" is today's headcount minus the previous day's: dinwon 8 and jdinwon 11
    // show "-3".
    m_figures[5]->setText(shownCount(m_heads.asInteger(QStringLiteral("dinwon")) -
                                     m_heads.asInteger(QStringLiteral("jdinwon"))));
}

void TfrmNMIBWMemo::setOrder(int index) {
    {
        const QSignalBlocker b(m_cmbOrder);
        m_cmbOrder->setCurrentIndex(index);
    }
    m_edtSearch->clear();
    m_edtSearch->setFocus();
    // The combo and search box are reset even with no workers open. The new order then takes
    // effect at the next tradeChanged.
    if (!m_workers.active()) return;
    m_workers.setIndexFieldNames(index == 0 ? QStringLiteral("lname;ljuno")
                                            : QStringLiteral("ljuno"));
    m_workers.first();
    syncGrid(m_workerGrid);
}

// This needs a queried day with at least one trade, since the memo belongs to the current trade,
// and it asks before saving.
void TfrmNMIBWMemo::saveWorkMemo() {
    if (!fbQueried()) return;
    if (m_heads.isEmpty()) return;
    if (!ui::fbAsk(kAskWorkMemo, kCaptionSave)) return;
    const ui::SessionGlobals& g = ui::globals();
    const MemoTradeKey trade = currentTrade();
    const QString text = m_memoWork->toPlainText();
    // A failed save says so; the text stays in the memo for another try.
    runGuarded(kMsgWorkMemoNotSaved,
               [&] { m_store.saveWorkMemo(g.gsMId, g.gsEcode, m_scode, m_date, trade, text); });
}

// Unlike the work memo, the remark belongs to the whole site and day, so an empty trade list does
// not stop the save.
void TfrmNMIBWMemo::saveRemark() {
    if (!fbQueried()) return;
    if (!ui::fbAsk(kAskRemark, kCaptionSave)) return;
    const ui::SessionGlobals& g = ui::globals();
    const QString text = m_memoRemark->toPlainText();
    runGuarded(kMsgRemarkNotSaved,
               [&] { m_remarks.save(g.gsMId, g.gsEcode, m_date, m_scode, text); });
}

// Workers and memos for the whole day are fetched again for every trade, independent of the grids.
// The book's site totals come from m_totals: index 0 gives tdinwon, 2 gives tjinwon and 3 gives
// tinwon.
bool TfrmNMIBWMemo::buildBook(MemoBook& book) {
    const ui::SessionGlobals& g = ui::globals();
    std::vector<MemoWorker> workers;
    std::vector<std::pair<MemoTradeKey, QString>> memos;
    if (!runGuarded(kMsgQueryFailed, [&] {
            workers = m_store.dayWorkers(g.gsMId, g.gsEcode, m_scode, m_date);
            memos = m_store.dayMemos(g.gsMId, g.gsEcode, m_scode, m_date);
        })) {
        return false;
    }
    // The tab between the two codes keeps ("AB","C") and ("A","BC") as different keys.
    auto key = [](const QString& c, const QString& o) { return c + QLatin1Char('\t') + o; };
    QMap<QString, QString> memoOf;
    for (const auto& [k, memo] : memos) memoOf.insert(key(k.ccode, k.ocode), memo);
    QMap<QString, QPair<QStringList, QStringList>> namesOf;
    for (const MemoWorker& w : workers) {
        auto& names = namesOf[key(w.ccode, w.ocode)];
        names.first << w.lname;
        // Only the first six characters of the resident number are kept; a shorter value is kept
        // whole.
        names.second << w.ljuno.left(6);
    }
    book.date = m_date;
    book.siteName = m_sname;
    book.tdinwon = m_totals[0];
    book.tjinwon = m_totals[2];
    book.tinwon = m_totals[3];
    book.maxinwon = m_maxinwon;
    book.remark = m_memoRemark->toPlainText();
    // The trades in headcount order, as the list shows them.
    for (int row = 0; row < m_heads.recordCount(); ++row) {
        auto f = [&](const char* name) {
            const int c = m_heads.fieldIndex(QLatin1String(name));
            return m_heads.valueAt(row, c);
        };
        MemoBookTrade t;
        t.cname = f("cname").toString();
        t.oname = f("oname").toString();
        t.dinwon = f("dinwon").toLongLong();
        t.jinwon = f("jinwon").toLongLong();
        t.totinwon = f("totinwon").toLongLong();
        const QString k = key(f("ccode").toString(), f("ocode").toString());
        // A trade with no workers or no memo gets empty lists or an empty string, because
        // QMap::value returns a default for a missing key.
        t.names = namesOf.value(k).first;
        t.births = namesOf.value(k).second;
        t.memo = memoOf.value(k);
        book.trades.push_back(std::move(t));
    }
    return true;
}

// Returns the written path on success and an empty string on every other outcome: not queried, no
// trade rows, save declined, a fetch failure or a writer error.
QString TfrmNMIBWMemo::exportBook(bool vertical) {
    if (!fbQueried()) return {};
    if (m_heads.isEmpty()) {
        ui::fnMsgBox(kMsgNoDayRows, kBWMemoCaption);
        return {};
    }
    const QString path = ui::fsExcelPath(
        (vertical ? QStringLiteral("작업일보(종)_") : QStringLiteral("작업일보(횡)_")) + m_date +
        QStringLiteral("_") + m_sname);
    if (!ui::fbAskExcelSave(kAskExcel, path)) return {};
    MemoBook book;
    if (!buildBook(book)) return {};
    // The progress bar has one step per trade, and the writer advances it through the callback.
    ui::MainProgress progress(int(book.trades.size()));
    QString error;
    const bool ok = vertical ? fbWriteMemoVertical(
                                   path, book, [&] { progress.step(); }, &error)
                             : fbWriteMemoHorizontal(
                                   path, book, [&] { progress.step(); }, &error);
    if (!ok) {
        // The writer's own error text is shown as a warning, and no path is returned.
        ui::fnMsgBox(error, QStringLiteral("EXCEL 저장"), QMessageBox::Ok, QMessageBox::Warning);
        return {};
    }
    ui::fnMsgBox(kExcelDone, QStringLiteral("EXCEL 저장"));
    return path;
}

QString TfrmNMIBWMemo::exportVertical() { return exportBook(true); }
QString TfrmNMIBWMemo::exportHorizontal() { return exportBook(false); }

}  // namespace pomini::daily
