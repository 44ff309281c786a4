/*
 * Builds the windows shown after login and the text they show. loadOperatorNotices and
 * loadArvNotice read rows from the base connection and turn them into line lists, which the main
 * window panel or TfrmARVNotice then display. TfrmVusernotice reads the waiting head-office/site
 * notices through NoticeStore into one dataset, which a grid model, a colouring delegate and a
 * memo all share. It writes confirmations back when the user double-clicks a row or closes with
 * the box ticked. The grid's current row and the dataset's record number follow each other both
 * ways, and each window re-centres itself through a NoticePlacer owned by its frame.
 */
#include "session/notices.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "common/globals.h"
#include "common/grid.h"
#include "remote/servers.h"
#include "session/directory_store.h"
#include "session/notice_store.h"

namespace pomini::session {

using ui::globals;

namespace {

// Cuts the string at fixed offsets 0-4, 4-6 and 6-8 and adds the year, month and day units; a
// shorter string leaves the missing parts empty, because mid() past the end returns an empty
// string.
QString ymdLabel(const QString& yyyymmdd) {
    return yyyymmdd.mid(0, 4) + QStringLiteral("년 ") + yyyymmdd.mid(4, 2) + QStringLiteral("월 ") +
           yyyymmdd.mid(6, 2) + QStringLiteral("일");
}

// Confirmed rows light cyan (selected: navy with white text).
class ConfirmedDelegate : public QStyledItemDelegate {
public:
    ConfirmedDelegate(remote::DataSet& set, QObject* parent)
        : QStyledItemDelegate(parent), m_set(set) {}
    // Reads viewchk straight from the dataset by row number, so model row n must be dataset record
    // n. A dataset without the field, or a row past the record count, keeps the default style.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int column = m_set.fieldIndex(QStringLiteral("viewchk"));
        if (column < 0 || index.row() >= m_set.recordCount()) return;
        if (m_set.valueAt(index.row(), column).toString() != QLatin1String("1")) return;
        // Both the plain background and the selection colours change, so a confirmed row still
        // looks different while it is selected.
        option->backgroundBrush = QColor(0xe0, 0xff, 0xff);
        option->palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
    }

private:
    remote::DataSet& m_set;
};

// Places a notice's frame with its centre on the main window's centre, kept
// inside the area that holds it.
class NoticePlacer : public QObject {
public:
    // centreOnMainWindow looks for a child with this object name, so each frame gets at most one
    // placer.
    static constexpr const char* kName = "noticePlacer";

    // Parented to the frame, so the placer goes away with the frame, and Qt then removes its
    // filter from the main window.
    NoticePlacer(QWidget* frame, QWidget* main) : QObject(frame), m_frame(frame), m_main(main) {
        setObjectName(QLatin1String(kName));
        main->installEventFilter(this);
        placeSoon();
    }

    // Only watches: returning false lets the main window handle its own Show and Resize as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_main && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
            placeSoon();
        return false;
    }

private:
    // After the event: the main window's layout has then placed the area.
    void placeSoon() {
        // The placer is the timer's context object, so a pending placement is dropped if the
        // placer is destroyed first.
        QTimer::singleShot(0, this, [this] { place(); });
    }

    void place() {
        // m_main is a QPointer, so a destroyed main window reads as null here instead of dangling.
        if (!m_main || !m_main->isVisible()) return;
        // Moved by the user: left where it is.
        if (m_placed && m_frame->pos() != m_placedAt) return;
        // The area is the frame's parent, which is the MDI area when the form sits in a
        // sub-window. The centre is worked out in global coordinates and then mapped into the
        // area.
        QWidget* area = m_frame->parentWidget();
        const QPoint centre = m_main->mapToGlobal(m_main->rect().center());
        // Example: a main-window centre at global (800, 450) and a 480x440 frame give a top-left
        // of (560, 230) before mapping.
        QPoint topLeft = centre - QPoint(m_frame->width() / 2, m_frame->height() / 2);
        if (area) {
            topLeft = area->mapFromGlobal(topLeft);
            // max(0, …) keeps the upper bound at 0 or more. A frame wider or taller than the area
            // is then pinned to the left or top edge, and std::clamp never gets a reversed range.
            topLeft.setX(std::clamp(topLeft.x(), 0, std::max(0, area->width() - m_frame->width())));
            topLeft.setY(
                std::clamp(topLeft.y(), 0, std::max(0, area->height() - m_frame->height())));
        }
        m_frame->move(topLeft);
        m_placed = true;
        // Stores the position actually reached after move(), which is what the moved-by-user check
        // above compares against.
        m_placedAt = m_frame->pos();
    }

    QWidget* m_frame;
    QPointer<QWidget> m_main;
    bool m_placed = false;
    QPoint m_placedAt;
};

}  // namespace

void centreOnMainWindow(QWidget* form) {
    // The MDI sub-window is moved when the form sits in one; otherwise the form itself is moved.
    QWidget* frame =
        qobject_cast<QMdiSubWindow*>(form->parentWidget()) ? form->parentWidget() : form;
    // A frame without a parent is a top-level window and would be its own window(), so it gets no
    // placer.
    QWidget* main = frame->parentWidget() ? frame->window() : nullptr;
    // showEvent calls this on every show; finding the named direct child here stops a second
    // placer from being created.
    if (!main || frame->findChild<QObject*>(QLatin1String(NoticePlacer::kName),
                                            Qt::FindDirectChildrenOnly)) {
        return;
    }
    // Not leaked: the new placer is a child of the frame.
    new NoticePlacer(frame, main);
}

OperatorNotices loadOperatorNotices(remote::Servers& servers) {
    OperatorNotices out;
    const auto& g = globals();
    // Taken outside the try, so it can still be disconnected after the catch.
    remote::Connection& base = servers.sckiBase();
    try {
        // The person's hidden notices from the member database, the notices
        // from the base database.
        const QString hidden = NoticeStore(servers.sckiTotal()).operatorNoticeMarks(g.gsDate);
        // If the base connection cannot be made, the result is an empty OperatorNotices.
        if (!servers.connectBase()) return out;
        remote::DataSet cdsNoticeBS;
        if (DirectoryStore(base).openOperatorNotices(cdsNoticeBS, g.gsDate, hidden)) {
            QString text;
            QString last;
            for (cdsNoticeBS.first(); !cdsNoticeBS.eof(); cdsNoticeBS.next()) {
                // When the loop ends, last holds the date of the final row, and that date becomes
                // the panel's date label.
                last = cdsNoticeBS.asString(QStringLiteral("ntdate"));
                text += QStringLiteral(" --------------------- \n ★ ") + ymdLabel(last) +
                        QStringLiteral(" ★\n --------------------- \n") +
                        cdsNoticeBS.asString(QStringLiteral("ntdesc")) + QLatin1Char('\n') +
                        cdsNoticeBS.asString(QStringLiteral("ntdesc1")) + QStringLiteral("\n\n");
                ++out.count;
            }
            if (out.count > 0) {
                // Notice texts may contain CRLF, so they are normalised before splitting to keep
                // carriage returns out of the lines. The blank lines that end each block stay in
                // the list as empty strings.
                QString normalized = text;
                normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                out.lines = normalized.split(QLatin1Char('\n'));
                out.dateLabel = QStringLiteral("★ ") + ymdLabel(last) + QStringLiteral(" ★");
            }
        }
    } catch (...) {
        // Any error, even after some rows were read, gives no notices at all: count 0, no lines
        // and no label.
        out = {};
    }
    base.disconnect();
    return out;
}

int fiUserNoticeCount(remote::Servers& servers) {
    const auto& g = globals();
    return NoticeStore(servers.sckiTotal()).waitingCount(g.gsMId, g.gsUser, g.gsDate);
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
    // The delegate reads the same dataset the model shows, so it can colour the confirmed rows.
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
        // Only the sent date gets a display mask, which shows its digits split by dots.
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
    // Editing is switched off above, so a double-click is the only way to confirm a single notice.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { confirmCurrent(); });
    connect(&m_cdsNotice, &remote::DataSet::currentChanged, this, [this] { showCurrent(); });
    connect(&m_cdsNotice, &remote::DataSet::dataReset, this, [this] { showCurrent(); });
    // The grid's row is copied into the dataset, whose currentChanged then runs showCurrent. Each
    // side moves the other only when the two differ, so the sync does not loop.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != m_cdsNotice.recNo()) {
                    m_cdsNotice.setRecNo(current.row());
                }
            });
    // Loads the rows first; the column widths are then set from the same specs.
    reload();
    for (size_t i = 0; i < m_model->columnSpecs().size(); ++i) {
        m_grid->setColumnWidth(static_cast<int>(i), m_model->columnSpecs()[i].width);
    }
}

void TfrmVusernotice::reload() {
    const auto& g = globals();
    // The result of the open is not checked here; showCurrent handles a dataset that is inactive
    // or empty.
    NoticeStore(m_servers.sckiTotal()).openWaiting(m_cdsNotice, g.gsMId, g.gsUser, g.gsDate);
    showCurrent();
}

void TfrmVusernotice::showCurrent() {
    // Cleared first, so an inactive or empty dataset leaves the memo blank instead of still
    // showing the previous notice.
    m_memo->clear();
    if (!m_cdsNotice.active() || m_cdsNotice.isEmpty()) return;
    const QString sdate = m_cdsNotice.asString(QStringLiteral("sdate"));
    QString text = QStringLiteral("\n ▶ ") + ymdLabel(sdate) + QStringLiteral(" \n\n") +
                   m_cdsNotice.asString(QStringLiteral("userdesc")) + QStringLiteral("\n\n");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_memo->setPlainText(text);
    const QModelIndex current = m_grid->currentIndex();
    // The grid is moved only when its row differs from the dataset's record.
    if (!current.isValid() || current.row() != m_cdsNotice.recNo()) {
        m_grid->setCurrentIndex(m_model->index(m_cdsNotice.recNo(), 0));
    }
}

void TfrmVusernotice::confirmCurrent() {
    if (!m_cdsNotice.active() || m_cdsNotice.isEmpty()) return;
    const auto value = [this](const char* f) {
        return m_cdsNotice.asString(QString::fromLatin1(f));
    };
    // The server is asked first. NoticeStore::confirm raises remote errors, so a failure leaves
    // this method before the local row is touched, and the row stays unconfirmed.
    NoticeStore(m_servers.sckiTotal())
        .confirm({value("mid"), value("sid"), value("sdate"), value("no"), value("fid")});
    // The local row is then marked by hand instead of reloading the list; viewchk makes the
    // delegate colour the row and viewtext fills the check column.
    m_cdsNotice.edit();
    m_cdsNotice.setValue(QStringLiteral("viewchk"), QStringLiteral("1"));
    m_cdsNotice.setValue(QStringLiteral("viewtext"), QStringLiteral("확인O"));
    m_cdsNotice.post();
}

void TfrmVusernotice::closeEvent(QCloseEvent* event) {
    // Bulk confirmation happens only at close, and only when the box is ticked.
    if (m_chkAll->isChecked()) {
        const auto& g = globals();
        try {
            NoticeStore(m_servers.sckiTotal()).confirmAll(g.gsMId, g.gsUser, g.gsDate);
        } catch (...) {
            // The notices simply show again next time.
        }
    }
    // The window closes whether or not the bulk confirmation worked.
    m_cdsNotice.close();
    event->accept();
}

void TfrmVusernotice::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Called after the base showEvent; later shows find the placer that already exists and create
    // no new one.
    centreOnMainWindow(this);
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
    // The lines from loadArvNotice are joined back with newlines for display.
    m_memo->setPlainText(lines.join(QLatin1Char('\n')));
    auto* btnClose = new QPushButton(QStringLiteral("닫기"), this);
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    resize(420, 260);
}

void TfrmARVNotice::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    centreOnMainWindow(this);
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
            // left(6) passes the year and month when gsDate is in yyyymmdd form.
            if (DirectoryStore(base).openUnpaidFees(set, g.gsMId, g.gsDate.left(6)) &&
                !set.isEmpty()) {
                // The title's year and month come from the row that is current right after the
                // open; the loop below then walks every row from the first.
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
        // An error gives the same empty list as a member with no unpaid fees.
        lines.clear();
    }
    base.disconnect();
    return lines;
}

}  // namespace pomini::session
