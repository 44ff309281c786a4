/*
 * Searches postal addresses through an HTTP JSON service and writes the chosen one into the asking
 * screen. pZipSearch clears the shared result, stores the target, runs the modal dialog, then
 * calls pZipApply. The dialog asks AddressSearch for one page at a time, shows it, and on a choice
 * fills the shared ZipResult. pZipApply copies that result into the target's data set and edits,
 * then clears both. The result and the target are function-local statics shared by every caller.
 */
#include "membership/zip_help.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/input_mode.h"
#include "common/msgbox.h"
#include "remote/servers.h"

namespace pomini::membership {
namespace {

const QString kCaption = QStringLiteral("우편번호 검색");
const QString kMsgNoService = QStringLiteral("주소 검색 서비스가 설정되어 있지 않습니다.");
const QString kMsgUnreachable =
    QStringLiteral("주소 검색 서비스에 연결할 수 없습니다.\r인터넷 연결 상태를 확인하세요.");
const QString kMsgBadAnswer = QStringLiteral("주소 검색 서비스의 응답을 읽을 수 없습니다.");
const QString kMsgNoQuery = QStringLiteral("검색어를 입력하세요.");
const QString kMsgNothing = QStringLiteral("검색 결과가 없습니다.");
const QString kHint =
    QStringLiteral("도로명, 건물번호, 지번 또는 우편번호를 입력하세요. (예: 세종대로 110)");

// Missing or non-string members come back as empty text, with surrounding spaces removed.
QString field(const QJsonObject& o, const char* name) {
    return o.value(QLatin1String(name)).toString().trimmed();
}

}  // namespace

ZipResult& zipResult() {
    static ZipResult r;
    return r;
}

ZipTarget& zipTarget() {
    static ZipTarget t;
    return t;
}

AddressPage AddressSearch::search(const QString& query, int page, int pageSize) const {
    AddressPage result;
    result.page = page;
    // With no configured URL, no request is sent; the page comes back with ok false and the "no
    // service" message.
    if (m_url.trimmed().isEmpty()) {
        result.message = kMsgNoService;
        return result;
    }
    QUrl url(m_url.trimmed());
    QUrlQuery q(url);
    q.addQueryItem(QStringLiteral("q"), query);
    q.addQueryItem(QStringLiteral("page"), QString::number(page));
    q.addQueryItem(QStringLiteral("size"), QString::number(pageSize));
    url.setQuery(q);

    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    // The transfer timeout aborts a stalled transfer. The timer 500 ms later ends the wait in case
    // the reply never finishes, and the reply is then aborted.
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply* reply = nam.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(m_timeoutMs + 500, &loop, &QEventLoop::quit);
    // The local loop keeps network and timer events running while user input is held back, so the
    // dialog cannot be used during the wait; the loop is skipped when the reply has already
    // finished.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!reply->isFinished()) reply->abort();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    // Status 0 means no HTTP answer arrived: either the connection failed or the request was
    // aborted after the time limit.
    if (status == 0) {
        result.message = kMsgUnreachable;
        return result;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonObject answer = doc.object();
    // A non-200 answer shows the service's own error.message when one is sent, otherwise the
    // unreadable-answer message.
    if (status != 200) {
        // The service explains a refused search in Korean ("검색어를 입력하세요." ...).
        const QString said =
            answer.value(QLatin1String("error")).toObject().value("message").toString();
        result.message = said.isEmpty() ? kMsgBadAnswer : said;
        return result;
    }
    // A 200 answer must be a JSON object with a results array; anything else is reported as
    // unreadable.
    if (!doc.isObject() || !answer.value(QLatin1String("results")).isArray()) {
        result.message = kMsgBadAnswer;
        return result;
    }
    result.ok = true;
    // total counts all matches across pages and drives paging; a missing total becomes 0.
    result.total = answer.value(QLatin1String("total")).toInt();
    for (const QJsonValue& v : answer.value(QLatin1String("results")).toArray()) {
        const QJsonObject o = v.toObject();
        result.items.push_back({field(o, "zipNo"), field(o, "roadAddrPart1"),
                                field(o, "addrDetail"), field(o, "roadAddrPart2"),
                                field(o, "jibunAddr")});
    }
    return result;
}

TfrmZipHelp::TfrmZipHelp(QString url, int timeoutMs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      m_service(std::move(url), timeoutMs),
      m_edtQuery(new QLineEdit(this)),
      m_btnSearch(new QPushButton(QStringLiteral("검색"), this)),
      m_grid(new QTableWidget(0, 3, this)),
      m_lblMessage(new QLabel(kHint, this)),
      m_lblPage(new QLabel(this)),
      m_btnPrior(new QPushButton(QStringLiteral("이전"), this)),
      m_btnNext(new QPushButton(QStringLiteral("다음"), this)),
      m_edtDetail(new QLineEdit(this)),
      m_btnSelect(new QPushButton(QStringLiteral("선택"), this)),
      m_btnClose(new QPushButton(QStringLiteral("닫기"), this)) {
    setObjectName(QStringLiteral("frmZipHelp"));
    setWindowTitle(kCaption);
    m_edtQuery->setObjectName(QStringLiteral("edtQuery"));
    m_edtQuery->setMaxLength(60);
    m_edtDetail->setObjectName(QStringLiteral("edtDetail"));
    m_edtDetail->setMaxLength(40);
    m_grid->setObjectName(QStringLiteral("grdAddr"));
    m_lblMessage->setObjectName(QStringLiteral("lblMessage"));
    // Auto-default is off so that Enter in the query or detail edit reaches their returnPressed
    // handlers instead of pressing a button.
    for (QPushButton* b : {m_btnSearch, m_btnPrior, m_btnNext, m_btnSelect, m_btnClose}) {
        b->setAutoDefault(false);
    }
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("우편번호"), QStringLiteral("도로명주소"), QStringLiteral("지번주소")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setColumnWidth(0, 70);
    m_grid->setColumnWidth(1, 300);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("주소"), this));
    top->addWidget(m_edtQuery, 1);
    top->addWidget(m_btnSearch);
    auto* paging = new QHBoxLayout;
    paging->addStretch(1);
    paging->addWidget(m_lblPage);
    paging->addWidget(m_btnPrior);
    paging->addWidget(m_btnNext);
    auto* detail = new QHBoxLayout;
    detail->addWidget(new QLabel(QStringLiteral("상세주소"), this));
    detail->addWidget(m_edtDetail, 1);
    detail->addWidget(m_btnSelect);
    detail->addWidget(m_btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_lblMessage);
    layout->addWidget(m_grid, 1);
    layout->addLayout(paging);
    layout->addLayout(detail);
    resize(640, 440);
    if (parent) move(parent->window()->frameGeometry().center() - rect().center());

    connect(m_btnSearch, &QPushButton::clicked, this, [this] { search(); });
    connect(m_edtQuery, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(m_btnPrior, &QPushButton::clicked, this, [this] { priorPage(); });
    connect(m_btnNext, &QPushButton::clicked, this, [this] { nextPage(); });
    connect(m_btnSelect, &QPushButton::clicked, this, [this] { choose(); });
    connect(m_btnClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    connect(m_edtDetail, &QLineEdit::returnPressed, this, [this] { choose(); });
    m_grid->installEventFilter(this);
    // Shows the empty state first: no rows and the hint, with paging and select disabled.
    showPage();
    ui::pImeNameClear(this);
    ui::pHanEngMode(1, m_edtQuery);
}

void TfrmZipHelp::search(int page) {
    // Only page 1 rereads the edit; paging reuses the stored query, so text changed after a search
    // is ignored until the next new search.
    if (page == 1) m_query = m_edtQuery->text().trimmed();
    // An empty query clears the previous results and shows "enter a search term" without calling
    // the service.
    if (m_query.isEmpty()) {
        m_page = AddressPage{};
        m_page.message = kMsgNoQuery;
        showPage();
        return;
    }
    setCursor(Qt::WaitCursor);
    m_page = m_service.search(m_query, page, kPageSize);
    unsetCursor();
    // A successful answer with no rows is reported as "no results"; a failure keeps the message
    // the search returned.
    if (m_page.ok && m_page.items.empty()) m_page.message = kMsgNothing;
    showPage();
    // Focus moves to the grid only when there are rows, so that Enter then leads on to the detail
    // edit.
    if (!m_page.items.empty()) m_grid->setFocus();
}

void TfrmZipHelp::nextPage() {
    // Example with 45 matches: on page 2, 40 < 45, so page 3 loads; on page 3, 60 < 45 fails and
    // nothing happens.
    if (m_page.ok && m_page.page * kPageSize < m_page.total) search(m_page.page + 1);
}

void TfrmZipHelp::priorPage() {
    if (m_page.ok && m_page.page > 1) search(m_page.page - 1);
}

void TfrmZipHelp::showPage() {
    m_grid->setRowCount(0);
    m_grid->setRowCount(static_cast<int>(m_page.items.size()));
    for (int r = 0; r < static_cast<int>(m_page.items.size()); ++r) {
        const AddressItem& a = m_page.items[r];
        const QString road =
            a.roadAddrPart2.isEmpty() ? a.roadAddrPart1 : a.roadAddrPart1 + ' ' + a.roadAddrPart2;
        m_grid->setItem(r, 0, new QTableWidgetItem(a.zipNo));
        m_grid->setItem(r, 1, new QTableWidgetItem(road));
        m_grid->setItem(r, 2, new QTableWidgetItem(a.jibunAddr));
    }
    if (!m_page.items.empty()) m_grid->setCurrentCell(0, 0);
    // Rounds up: 45 matches in pages of 20 give 3 pages, and 0 matches give 0 pages, which blanks
    // the page label.
    const int pages = (m_page.total + kPageSize - 1) / kPageSize;
    m_lblPage->setText(
        m_page.ok && pages > 0
            ? QStringLiteral("%1 / %2 (총 %3건)").arg(m_page.page).arg(pages).arg(m_page.total)
            : QString());
    m_btnPrior->setEnabled(m_page.ok && m_page.page > 1);
    m_btnNext->setEnabled(m_page.ok && m_page.page < pages);
    m_btnSelect->setEnabled(!m_page.items.empty());
    if (m_page.ok && !m_page.items.empty()) {
        m_lblMessage->setText(
            QStringLiteral("주소를 고른 후 상세주소를 입력하고 [선택]을 누르세요."));
    } else {
        m_lblMessage->setText(m_page.message.isEmpty() ? kHint
                                                       : ui::msgDisplayText(m_page.message));
    }
}

void TfrmZipHelp::choose() {
    const int row = m_grid->currentRow();
    // Without a valid current row nothing is chosen and the dialog stays open.
    if (row < 0 || row >= static_cast<int>(m_page.items.size())) return;
    const AddressItem& a = m_page.items[row];
    const QString detail = m_edtDetail->text().trimmed();
    ZipResult& r = zipResult();
    r.gsZcode = a.zipNo;
    r.gsZAddress1 = a.roadAddrPart1;
    // A typed detail address replaces the service's addrDetail; an empty edit keeps the service
    // value.
    r.gsZAddress2 = detail.isEmpty() ? a.addrDetail : detail;
    r.gsZAddress3 = a.roadAddrPart2;
    r.gsZAddressOld1 = a.jibunAddr;
    accept();
}

bool TfrmZipHelp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter on a row moves on to the detail address, as the choice needs it.
            m_edtDetail->setFocus();
            // Consuming the key keeps the grid from handling Enter itself.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool pZipApply() {
    ZipResult& r = zipResult();
    ZipTarget& t = zipTarget();
    bool written = false;
    // An empty code means the dialog closed without a choice; a code equal to the literal "zipNo"
    // is also treated as no choice.
    if (!r.gsZcode.isEmpty() && r.gsZcode != QLatin1String("zipNo")) {
        if (remote::DataSet* set = t.gcpCDataSet) {
            // A set already in edit or insert state is written as it is; an inactive set is not
            // put into edit mode but still receives the values.
            const bool editing = set->state() == remote::DataSet::State::Edit ||
                                 set->state() == remote::DataSet::State::Insert;
            try {
                if (!editing && set->active()) set->edit();
                if (!t.gspAddrold1.isEmpty()) set->setValue(t.gspAddrold1, r.gsZAddressOld1);
                if (!t.gspAddrold2.isEmpty()) {
                    set->setValue(t.gspAddrold2, QLatin1Char(' ') + r.gsZAddress2);
                }
            } catch (const std::exception&) {
                // A set that cannot take the old address still gets the edits below.
            }
        }
        // Target edits destroyed while the dialog was open read as null through QPointer and are
        // skipped.
        if (t.gcpZipCode) t.gcpZipCode->setText(r.gsZcode);
        if (t.gcpAddr1) t.gcpAddr1->setText(r.gsZAddress1);
        if (t.gcpAddr2) t.gcpAddr2->setText(r.gsZAddress2);
        if (t.gcpAddr3) t.gcpAddr3->setText(r.gsZAddress3);
        written = true;
    }
    // Both globals are cleared whether or not anything was written, so the next search starts
    // empty.
    t = ZipTarget{};
    r = ZipResult{};
    return written;
}

bool pZipSearch(const ZipTarget& target, QWidget* parent) {
    // Clearing a stale result first means a dialog closed without a choice leaves gsZcode empty,
    // and pZipApply then writes nothing.
    zipResult() = ZipResult{};
    zipTarget() = target;
    QString url;
    // 30 seconds is used when no server set exists; otherwise the server configuration supplies
    // both the URL and the limit.
    int timeoutMs = 30000;
    if (remote::Servers* servers = ui::globals().servers) {
        url = servers->config().addressSearchUrl;
        timeoutMs = servers->config().timeoutMs;
    }
    // Without a service the target is dropped, the message is shown and false is returned, without
    // opening the dialog.
    if (url.trimmed().isEmpty()) {
        zipTarget() = ZipTarget{};
        ui::fnMsgBox(kMsgNoService, kCaption);
        return false;
    }
    {
        // The dialog lives in its own block so that it is destroyed before the result is applied.
        TfrmZipHelp dialog(url, timeoutMs, parent);
        dialog.exec();
    }
    return pZipApply();
}

}  // namespace pomini::membership
