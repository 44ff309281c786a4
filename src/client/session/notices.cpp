#include "session/notices.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/grid.h"
#include "remote/remote_sql.h"
#include "remote/servers.h"

namespace pomini::session {

using ui::globals;

namespace {

QString ymdLabel(const QString& yyyymmdd) {
    return yyyymmdd.mid(0, 4) + QStringLiteral("년 ") + yyyymmdd.mid(4, 2) + QStringLiteral("월 ") +
           yyyymmdd.mid(6, 2) + QStringLiteral("일");
}

// Notices addressed to the member: sent inside it, or by another member to it.
const QString kAddressed = QStringLiteral(
    "((u.mid = $1 and u.tmid = $1) or (u.tmid = $1 and u.mid <> u.tmid)) "
    "and (coalesce(u.edate, '') = '' or u.edate >= $3) and u.viewchk = '0' ");

const QString kNoticeRows =
    QStringLiteral(
        "select u.sdate, "
        "case when u.mid = $1 then u.mid else u.sid end as sendid, "
        "case when u.mid = $1 then (select e.ename from enter e where e.member_mid = u.mid "
        "order by e.ecode limit 1) else p.puname end as sendname, "
        "case when u.viewchk = '0' then '확인X' else '확인O' end as viewtext, "
        "case u.pgubn when 'N' then '노무' when 'G' then '공무' when 'C' then '자재' "
        "when 'B' then '내역' else '' end as gubn, "
        "u.mid, u.sid, u.no, u.fid, u.viewchk, u.userdesc "
        "from usernotice u left join puser p on p.member_mid = $1 and p.puid = u.sid "
        "where ") +
    kAddressed +
    QStringLiteral(
        "and u.fid in ($2, '*') and coalesce(u.pgubn, '') in ('', 'N') "
        "order by u.sdate desc");

// Confirmed rows light cyan (selected: navy with white text).
class ConfirmedDelegate : public QStyledItemDelegate {
public:
    ConfirmedDelegate(remote::DataSet& set, QObject* parent)
        : QStyledItemDelegate(parent), m_set(set) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int column = m_set.fieldIndex(QStringLiteral("viewchk"));
        if (column < 0 || index.row() >= m_set.recordCount()) return;
        if (m_set.valueAt(index.row(), column).toString() != QLatin1String("1")) return;
        option->backgroundBrush = QColor(0xe0, 0xff, 0xff);
        option->palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
    }

private:
    remote::DataSet& m_set;
};

}  // namespace

OperatorNotices loadOperatorNotices(remote::Servers& servers) {
    OperatorNotices out;
    const auto& g = globals();
    remote::Connection& base = servers.sckiBase();
    try {
        if (!servers.connectBase()) return out;
        remote::DataSet cdsNoticeBS;
        // The user's hidden notices come from the member database through its link.
        const QString sql = QStringLiteral(
            "select n.ntdate, n.ntno, n.ntdesc, n.ntdesc1 from notice n "
            "where n.ntedate >= $1 and n.program_prgcode in ('00', '20') "
            "and coalesce(n.ntupgrade, '') in ('', '1', '2', '3') "
            "and not exists (select 1 from dblink($4, format("
            "'select program_prgcode, ntdate, ntno, ntedate from noticechk "
            "where nmid = %L and nuser = %L and ntedate >= %L', $2::text, $3::text, $1::text)) "
            "as c(program_prgcode varchar(2), ntdate varchar(8), ntno varchar(2), "
            "ntedate varchar(8)) "
            "where c.program_prgcode = n.program_prgcode and c.ntdate = n.ntdate "
            "and c.ntno = n.ntno and c.ntedate = n.ntedate) "
            "order by n.ntdate, n.ntno desc");
        if (remote::fbTableOpen(base, cdsNoticeBS, QStringLiteral("dstpFind1"), sql,
                                {g.gsDate, g.gsMId, g.gsUser, servers.config().memberLink})) {
            QString text;
            QString last;
            for (cdsNoticeBS.first(); !cdsNoticeBS.eof(); cdsNoticeBS.next()) {
                last = cdsNoticeBS.asString(QStringLiteral("ntdate"));
                text += QStringLiteral(" --------------------- \n ★ ") + ymdLabel(last) +
                        QStringLiteral(" ★\n --------------------- \n") +
                        cdsNoticeBS.asString(QStringLiteral("ntdesc")) + QLatin1Char('\n') +
                        cdsNoticeBS.asString(QStringLiteral("ntdesc1")) + QStringLiteral("\n\n");
                ++out.count;
            }
            if (out.count > 0) {
                QString normalized = text;
                normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                out.lines = normalized.split(QLatin1Char('\n'));
                out.dateLabel = QStringLiteral("★ ") + ymdLabel(last) + QStringLiteral(" ★");
            }
        }
    } catch (...) {
        out = {};
    }
    base.disconnect();
    return out;
}

int fiUserNoticeCount(remote::Servers& servers) {
    const auto& g = globals();
    remote::DataSet set;
    const QString sql = QStringLiteral("select count(*) as cnt from usernotice u where ") +
                        kAddressed + QStringLiteral("and u.fid in ($2, '*')");
    if (!remote::fbTableOpen(servers.sckiTotal(), set, QStringLiteral("dstpFind1"), sql,
                             {g.gsMId, g.gsUser, g.gsDate}) ||
        set.isEmpty()) {
        return 0;
    }
    return static_cast<int>(set.asInteger(QStringLiteral("cnt")));
}

TfrmVusernotice::TfrmVusernotice(remote::Servers& servers, QWidget* parent)
    : QWidget(parent),
      m_servers(servers),
      m_model(new remote::DataSetModel(&m_cdsNotice, this)),
      m_grid(new QTableView(this)),
      m_memo(new QPlainTextEdit(this)),
      m_chkAll(new QCheckBox(QStringLiteral("확인체크 일괄작업(종료시)"), this)) {
    setObjectName(QStringLiteral("frmVusernotice"));
    setWindowTitle(QStringLiteral("현장-본사 공지사항"));
    m_cdsNotice.setObjectName(QStringLiteral("cdsNotice"));
    m_grid->setObjectName(QStringLiteral("dbgNotice"));
    m_grid->setToolTip(
        QStringLiteral("확인체크를 마우스 더블클릭하시면 더이상 메세지가 나타나지 않습니다."));
    m_grid->setModel(m_model);
    ui::pInitGrid(m_grid);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setItemDelegate(new ConfirmedDelegate(m_cdsNotice, m_grid));
    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    static const Col cols[] = {{"sdate", "보낸일자", 80},
                               {"sendid", "보낸 ID", 80},
                               {"sendname", "보낸 사람", 110},
                               {"viewtext", "확인체크", 70},
                               {"gubn", "구분", 50}};
    for (const Col& c : cols) {
        remote::ColumnSpec spec;
        spec.field = QString::fromLatin1(c.field);
        spec.title = QString::fromUtf8(c.title);
        spec.width = c.width;
        spec.alignment = Qt::AlignCenter;
        if (spec.field == QLatin1String("sdate")) spec.displayMask = QStringLiteral("9999.99.99");
        m_model->addColumn(spec);
    }
    m_memo->setReadOnly(true);
    m_memo->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: #1e2a38; color: #f0f0f0; }"));
    auto* btnClose = new QPushButton(QStringLiteral("종료"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* status = new QLabel(QStringLiteral(" 공지사항 중지 : 기타 -> 공지사항 중지"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_chkAll);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 3);
    layout->addWidget(m_memo, 2);
    layout->addLayout(bottom);
    layout->addWidget(status);
    resize(480, 440);

    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { confirmCurrent(); });
    connect(&m_cdsNotice, &remote::DataSet::currentChanged, this, [this] { showCurrent(); });
    connect(&m_cdsNotice, &remote::DataSet::dataReset, this, [this] { showCurrent(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != m_cdsNotice.recNo()) {
                    m_cdsNotice.setRecNo(current.row());
                }
            });
    reload();
    for (size_t i = 0; i < m_model->columnSpecs().size(); ++i) {
        m_grid->setColumnWidth(static_cast<int>(i), m_model->columnSpecs()[i].width);
    }
}

void TfrmVusernotice::reload() {
    const auto& g = globals();
    remote::fbTableOpen(m_servers.sckiTotal(), m_cdsNotice, QStringLiteral("dstpFind3"),
                        kNoticeRows, {g.gsMId, g.gsUser, g.gsDate});
    showCurrent();
}

void TfrmVusernotice::showCurrent() {
    m_memo->clear();
    if (!m_cdsNotice.active() || m_cdsNotice.isEmpty()) return;
    const QString sdate = m_cdsNotice.asString(QStringLiteral("sdate"));
    QString text = QStringLiteral("\n ▶ ") + ymdLabel(sdate) + QStringLiteral(" \n\n") +
                   m_cdsNotice.asString(QStringLiteral("userdesc")) + QStringLiteral("\n\n");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_memo->setPlainText(text);
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || current.row() != m_cdsNotice.recNo()) {
        m_grid->setCurrentIndex(m_model->index(m_cdsNotice.recNo(), 0));
    }
}

void TfrmVusernotice::confirmCurrent() {
    if (!m_cdsNotice.active() || m_cdsNotice.isEmpty()) return;
    const auto value = [this](const char* f) {
        return m_cdsNotice.asString(QString::fromLatin1(f));
    };
    const remote::Params key{value("mid"), value("sid"), value("sdate"), value("no"), value("fid")};
    remote::pExecSql(m_servers.sckiTotal(), QStringLiteral("dstpFind3"),
                     QStringLiteral("update usernotice set viewchk = '1' where mid = $1 "
                                    "and sid = $2 and sdate = $3 and no = $4 and fid = $5"),
                     key);
    m_cdsNotice.edit();
    m_cdsNotice.setValue(QStringLiteral("viewchk"), QStringLiteral("1"));
    m_cdsNotice.setValue(QStringLiteral("viewtext"), QStringLiteral("확인O"));
    m_cdsNotice.post();
}

void TfrmVusernotice::closeEvent(QCloseEvent* event) {
    if (m_chkAll->isChecked()) {
        const auto& g = globals();
        try {
            remote::pExecSql(
                m_servers.sckiTotal(), QStringLiteral("dstpFind3"),
                QStringLiteral("update usernotice set viewchk = '1' "
                               "where (mid, sid, sdate, no, fid) in (select u.mid, u.sid, "
                               "u.sdate, u.no, u.fid from usernotice u where ") +
                    kAddressed +
                    QStringLiteral("and u.fid in ($2, '*') and coalesce(u.pgubn, '') in ('', 'N') "
                                   "and u.sdate <= $3)"),
                {g.gsMId, g.gsUser, g.gsDate});
            remote::pExecSql(m_servers.sckiTotal(), QStringLiteral("dstpFind3"),
                             QStringLiteral("commit"));
        } catch (...) {
            // The notices simply show again next time.
        }
    }
    m_cdsNotice.close();
    event->accept();
}

void TfrmVusernotice::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

TfrmARVNotice::TfrmARVNotice(const QStringList& lines, QWidget* parent)
    : QWidget(parent), m_memo(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("frmARVNotice"));
    setWindowTitle(QStringLiteral("미납금 공지사항"));
    m_memo->setReadOnly(true);
    m_memo->setPlainText(lines.join(QLatin1Char('\n')));
    auto* btnClose = new QPushButton(QStringLiteral("닫기"), this);
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    resize(420, 260);
}

void TfrmARVNotice::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QStringList loadArvNotice(remote::Servers& servers) {
    const auto& g = globals();
    QStringList lines;
    remote::Connection& base = servers.sckiBase();
    try {
        if (servers.connectBase()) {
            remote::DataSet set;
            if (remote::fbTableOpen(
                    base, set, QStringLiteral("dstpFind1"),
                    QStringLiteral("select innal, incontents from arvnotice "
                                   "where member_mid = $1 and innal >= $2 "
                                   "and coalesce(incontents, '') <> '' "
                                   "and coalesce(inchknal, '') = '' order by innal"),
                    {g.gsMId, g.gsDate.left(6)}) &&
                !set.isEmpty()) {
                const QString innal = set.asString(QStringLiteral("innal"));
                QString text = QStringLiteral("▶ ") + innal.mid(0, 4) + QStringLiteral("년 ") +
                               innal.mid(4, 2) + QStringLiteral("월 미수금현황입니다.");
                for (set.first(); !set.eof(); set.next()) {
                    text += QLatin1Char('\n') + set.asString(QStringLiteral("incontents"));
                }
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                lines = text.split(QLatin1Char('\n'));
            }
        }
    } catch (...) {
        lines.clear();
    }
    base.disconnect();
    return lines;
}

}  // namespace pomini::session
