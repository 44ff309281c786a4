/*
 * A site chooser panel holding an optional period box, a search line with "조회", three filter
 * radios and a grid over the m_sites data set. A filter change closes the list and emits
 * listClosed; "조회" runs the owning screen's load. query reads the list through m_opener or the
 * store, sorts it by name and emits queried, then siteChosen. Moving the current record also emits
 * siteChosen with its scode.
 */
#include "common/site_picker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/base_screen.h"
#include "common/edits.h"
#include "common/globals.h"

namespace pomini::ui {

SitePicker::SitePicker(remote::Connection& connection, TfrmBaseScreen* screen, Period period,
                       bool hideWhenSiteBound)
    : QWidget(screen),
      m_store(connection),
      m_periodKind(period),
      m_model(new remote::DataSetModel(&m_sites, this)),
      m_edtSearch(new QLineEdit(this)),
      m_rbAll(new QRadioButton(QStringLiteral("전체현장"), this)),
      m_rbIng(new QRadioButton(QStringLiteral("진행현장"), this)),
      m_rbEnd(new QRadioButton(QStringLiteral("마감현장"), this)),
      m_btnView(new QPushButton(QStringLiteral("조회"), this)),
      m_grid(new QTableView(this)) {
    setObjectName(QStringLiteral("pnlSites"));
    m_sites.setObjectName(QStringLiteral("cdsSite"));
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_edtSearch->setPlaceholderText(QStringLiteral("검색할 단어를 입력하세요"));
    m_btnView->setObjectName(QStringLiteral("btnView"));
    m_btnView->setAutoDefault(false);
    m_grid->setObjectName(QStringLiteral("dgrdSite"));
    // This is set before the toggled handlers are connected, so the starting choice neither closes
    // the list nor emits anything.
    m_rbIng->setChecked(true);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* rb : {m_rbAll, m_rbIng, m_rbEnd}) group->addButton(rb);

    pBindGrid(m_grid, m_model,
                     {{QStringLiteral("sname"), QStringLiteral("현장 명칭"), 170},
                      {QStringLiteral("scode"), QStringLiteral("현장코드"), 70, Qt::AlignCenter},
                      {QStringLiteral("magam"), QStringLiteral("상태"), 44, Qt::AlignCenter}},
                     [this](int row) {
                         // The set is moved only when the clicked row differs from its current
                         // record.
                         if (m_sites.recNo() != row) m_sites.setRecNo(row);
                     });
    m_grid->setFixedWidth(310);

    // "조회" beside the search line: the radio buttons alone fill the
    // narrowest site panel.
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_edtSearch, 1);
    searchRow->addWidget(m_btnView);
    auto* radioRow = new QHBoxLayout;
    for (QRadioButton* rb : {m_rbAll, m_rbIng, m_rbEnd}) radioRow->addWidget(rb);
    radioRow->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // Without a period the box is never made, so period() returns an empty string and setPeriod
    // does nothing.
    if (period != Period::None) {
        m_period = new DateBox(QDate::currentDate(), this);
        m_period->setObjectName(QStringLiteral("dtpPeriod"));
        m_period->setDisplayFormat(period == Period::Month ? QStringLiteral("yyyy-MM")
                                                           : QStringLiteral("yyyy-MM-dd"));
        m_period->setCalendarPopup(period == Period::Day);
        const QString today = globals().gsDate;
        // The session date is used only when it is 8 characters long and parses as yyyyMMdd;
        // otherwise the box keeps the current date.
        if (today.size() == 8) setPeriod(QDate::fromString(today, QStringLiteral("yyyyMMdd")));
        v->addWidget(m_period);
        connect(m_period, &QDateEdit::dateChanged, this,
                [this] { emit periodChanged(this->period()); });
    }
    v->addLayout(searchRow);
    v->addLayout(radioRow);
    v->addWidget(m_grid, 1);

    // "조회" is the screen's load, which queries the list with what it needs.
    connect(m_btnView, &QPushButton::clicked, screen, [screen] { screen->load(); });
    const std::pair<QRadioButton*, SiteFilter> radios[] = {
        {m_rbAll, SiteFilter::All}, {m_rbIng, SiteFilter::InProgress}, {m_rbEnd, SiteFilter::Closed}};
    for (const auto& [rb, filter] : radios) {
        // A filter set by the program as well as by a click closes the list.
        connect(rb, &QRadioButton::toggled, this, [this, f = filter](bool on) {
            // Unchecked toggles are ignored. setFilter stores m_filter before checking the radios,
            // so the toggle it triggers matches m_filter and does not call setFilter again.
            if (on && f != m_filter) setFilter(f);
        });
    }
    connect(m_edtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Searching needs an open list and a non-empty text, and m_searchAllowed, when set, can
        // refuse it.
        if (!m_sites.active() || text.isEmpty()) return;
        if (m_searchAllowed && !m_searchAllowed()) return;
        m_sites.findNearest({text});
    });
    connect(&m_sites, &remote::DataSet::currentChanged, this, [this] { emit siteChosen(scode()); });

    if (hideWhenSiteBound && globals().gHyunchk) setVisible(false);
}

bool SitePicker::query() {
    const SessionGlobals& g = globals();
    // A site-bound user gets only their own site; for others a null string leaves out the scode
    // condition.
    const QString only = g.gHyunchk ? g.gsScode : QString();
    bool ok = false;
    // A list that could not be read says why and stays as it was.
    const auto read = [&] {
        ok = m_opener ? m_opener(m_sites, m_filter, only)
                      : m_store.open(m_sites, g.gsMId, m_filter, only);
    };
    TfrmBaseScreen* screen = nullptr;
    // The nearest TfrmBaseScreen ancestor runs the read; without one the generic guard is used
    // with the window's title.
    for (QObject* o = parent(); o && !screen; o = o->parent()) {
        screen = qobject_cast<TfrmBaseScreen*>(o);
    }
    if (screen) {
        screen->runGuarded(kMsgSiteListFailed, read);
    } else {
        pRunGuarded(kMsgSiteListFailed, window()->windowTitle(), read);
    }
    if (ok) {
        m_sites.setIndexFieldNames(QStringLiteral("sname"));
        m_sites.first();
        TfrmBaseScreen::syncGrid(m_grid);
    }
    // queried is emitted on failure too. siteChosen follows only on success, with the first row's
    // code, or an empty one when the list has no rows.
    emit queried(ok);
    if (ok) emit siteChosen(scode());
    return ok;
}

void SitePicker::setFilter(SiteFilter filter) {
    m_filter = filter;
    m_rbAll->setChecked(filter == SiteFilter::All);
    m_rbIng->setChecked(filter == SiteFilter::InProgress);
    m_rbEnd->setChecked(filter == SiteFilter::Closed);
    // Until the next query the list stays closed, so scode() and sname() return empty strings.
    m_sites.close();
    emit listClosed();
}

QString SitePicker::scode() const {
    if (!m_sites.active() || m_sites.isEmpty()) return {};
    return m_sites.asString(QStringLiteral("scode"));
}

QString SitePicker::sname() const {
    if (!m_sites.active() || m_sites.isEmpty()) return {};
    return m_sites.asString(QStringLiteral("sname"));
}

QString SitePicker::period() const {
    if (!m_period) return {};
    // Month periods give a yyyyMM string and day periods give yyyyMMdd.
    return m_period->date().toString(m_periodKind == Period::Month ? QStringLiteral("yyyyMM")
                                                                   : QStringLiteral("yyyyMMdd"));
}

void SitePicker::setPeriod(const QDate& date) {
    // Invalid dates are ignored.
    if (m_period && date.isValid()) m_period->setDate(date);
}

}  // namespace pomini::ui
