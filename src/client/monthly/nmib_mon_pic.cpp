/*
 * Shows one worker's month of arrival and departure photos as a 6×7 calendar, along with the
 * worker's registered photo. The worker panel chooses the worker. load reads the month into
 * m_daySet, fetches the registered photo, remembers the year and month, then filters and fills the
 * calendar. Each PhotoCell keeps its day, its images and its times, so double-clicking a photo can
 * enlarge it and print can build the report from the cells. Changing the worker or the month, or
 * clicking the filter, closes m_daySet and empties the calendar. After that, printing and
 * re-filtering do nothing until the next query.
 */
#include "monthly/nmib_mon_pic.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "monthly/messages.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "common/photo.h"
#include "core/month_weeks.h"
#include "remote/remote_sql.h"

namespace pomini::monthly {
namespace {

const QString kCaption = QStringLiteral("개인 월별 출/퇴근사진");
const QString kMsgQueryFailed = QStringLiteral("출/퇴근사진 조회 실패");
const QString kMsgPrint = QStringLiteral("프린트 하시겠습니까? ");
const QString kStatusSiteBound =
    QStringLiteral("타현장에서 출/퇴근을 찍은 경우 전체현장 내용보기를 체크하세요.     ");
const QString kLoading = QStringLiteral("사진 Loading ...");
const char* const kWeekdays[] = {"일(SUN)", "월(MON)", "화(TUE)", "수(WED)",
                                 "목(THU)", "금(FRI)", "토(SAT)"};
constexpr int kEnlargedW = 150;
constexpr int kEnlargedH = 132;

// The cell's pieces placed by hand: the arrival photo on the left, the
// departure strip on the right, the times along the bottom.
class CellFrame : public QFrame {
public:
    explicit CellFrame(QWidget* parent) : QFrame(parent) {}
    // Set by buildCalendar right after construction, before the frame is ever resized. resizeEvent
    // dereferences it without a check.
    PhotoCell* cell = nullptr;

protected:
    // For example, with a 120×84 cell and line=14, the arrival photo is 59×54 at (1,1) and the
    // departure photo is 58×54 at (61,1). The departure time sits at y=55 and the arrival time at
    // y=69. The date label was created first, so it fills the cell beneath the others.
    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        const int w = width(), h = height(), line = 14;
        cell->date->setGeometry(0, 0, w, h);
        cell->img->setGeometry(1, 1, w / 2 - 1, h - 2 * line - 2);
        cell->imgO->setGeometry(w / 2 + 1, 1, w - w / 2 - 2, h - 2 * line - 2);
        cell->lblO->setGeometry(2, h - 2 * line - 1, w - 4, line);
        cell->lbl->setGeometry(2, h - line - 1, w - 4, line);
    }
};

QLabel* photoLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setScaledContents(true);
    return l;
}

// A null image clears the label, so a missing photo leaves a blank area instead of an old picture.
void showImage(QLabel* label, const QImage& image) {
    if (image.isNull()) {
        label->clear();
    } else {
        label->setPixmap(QPixmap::fromImage(image));
    }
}

// The picture shown where a worker has no registered photo.
QPixmap placeholderPicture() {
    // Drawn at 90×110, the same fixed size given to m_imgLabor and m_image1.
    QPixmap p(90, 110);
    p.fill(QColor(236, 239, 243));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(180, 188, 200));
    g.drawEllipse(QRectF(27, 18, 36, 40));
    g.drawRoundedRect(QRectF(14, 64, 62, 50), 24, 24);
    return p;
}

// Missing times show as empty text instead of Qt's text for an invalid date.
QString timeText(const QDateTime& t, const QString& format) {
    return t.isValid() ? t.toString(format) : QString();
}

}  // namespace

TfrmNMIBMonPic::TfrmNMIBMonPic(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_store(connection),
      m_connection(connection),
      m_workers(new WorkerPanel(connection, this)),
      m_yearMonth(new ui::YearMonthEdit(ui::globals().gsDate, this)),
      m_cbHyun(new QCheckBox(QStringLiteral(" 전체 현장 내용 보기"), this)),
      m_lblStatus(new QLabel(this)),
      m_lblWorker(new QLabel(this)),
      m_imgLabor(photoLabel(this, QStringLiteral("imgLabor"))),
      m_image1(new QLabel(this)),
      m_label1(new QLabel(kLoading, this)),
      m_label7(new QLabel(this)),
      m_image2(photoLabel(this, QStringLiteral("Image2"))),
      m_image3(photoLabel(this, QStringLiteral("Image3"))) {
    setObjectName(QStringLiteral("frmNMIBMonPic"));
    setWindowTitle(kCaption);
    const ui::SessionGlobals& g = ui::globals();
    m_daySet.setObjectName(QStringLiteral("cdsDay"));
    m_cbHyun->setObjectName(QStringLiteral("cbHyun"));
    m_cbHyun->setToolTip(QStringLiteral("(타현장 출/퇴근내용 모두 보기)"));
    m_lblStatus->setObjectName(QStringLiteral("stbStatus"));
    m_lblStatus->setFrameShape(QFrame::StyledPanel);
    m_lblWorker->setObjectName(QStringLiteral("lblWorker"));
    m_lblWorker->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px;"));
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setToolTip(QStringLiteral("직원관리 등록 사진"));
    // m_image1 holds the placeholder. loadPhoto shows exactly one of it and m_imgLabor, depending
    // on whether a registered photo was found.
    m_image1->setPixmap(placeholderPicture());
    m_image1->setScaledContents(true);
    for (QLabel* l : {m_imgLabor, m_image1}) l->setFixedSize(90, 110);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setStyleSheet(QStringLiteral(
        "background: #fff8c0; color: #303030; font-weight: bold; padding: 6px; "
        "border: 1px solid #a0a0a0;"));
    m_label1->hide();
    m_label7->setObjectName(QStringLiteral("Label7"));
    m_label7->setStyleSheet(QStringLiteral("color: blue; font-weight: bold; font-size: 14px;"));
    for (QLabel* l : {m_image2, m_image3}) {
        l->setFixedSize(kEnlargedW, kEnlargedH);
        l->setFrameShape(QFrame::Box);
    }

    auto* btnQuery = new QPushButton(QStringLiteral("조회"), this);
    auto* btnPrt = new QPushButton(QStringLiteral("프린트"), this);
    btnQuery->setObjectName(QStringLiteral("Button1"));
    btnPrt->setObjectName(QStringLiteral("btnPrt"));
    QPushButton* btnClose = makeCloseButton(this);
    btnClose->setObjectName(QStringLiteral("Button3"));
    for (QPushButton* b : {btnQuery, btnPrt, btnClose}) b->setAutoDefault(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_yearMonth);
    bar->addWidget(btnQuery);
    bar->addWidget(btnPrt);
    bar->addWidget(btnClose);
    bar->addStretch(1);
    auto* note = new QLabel(
        QStringLiteral(" 출/퇴근사진을 DOUBLE CLICK 하면 크게 볼 수 있습니다.  "), this);
    note->setWordWrap(true);
    auto* enlarged = new QHBoxLayout;
    auto* dayBox = new QVBoxLayout;
    dayBox->addWidget(m_label7);
    dayBox->addWidget(note);
    dayBox->addStretch(1);
    enlarged->addLayout(dayBox);
    enlarged->addWidget(m_image2);
    enlarged->addWidget(m_image3);
    enlarged->addStretch(1);
    auto* photoBox = new QVBoxLayout;
    photoBox->addWidget(m_lblWorker);
    auto* photoRow = new QHBoxLayout;
    photoRow->addWidget(m_imgLabor);
    photoRow->addWidget(m_image1);
    photoRow->addStretch(1);
    photoBox->addLayout(photoRow);
    photoBox->addWidget(m_label1);
    photoBox->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addLayout(bar);
    right->addWidget(m_cbHyun);
    auto* upperRight = new QHBoxLayout;
    upperRight->addLayout(photoBox);
    upperRight->addLayout(enlarged, 1);
    right->addLayout(upperRight, 1);
    auto* top = new QHBoxLayout;
    m_workers->setFixedWidth(300);
    top->addWidget(m_workers);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(buildCalendar(), 1);
    layout->addWidget(m_lblStatus);

    // The whole-site checkbox and its hint appear only when the session has a site code.
    m_cbHyun->setVisible(!g.gsScode.isEmpty());
    if (!g.gsScode.isEmpty()) m_lblStatus->setText(kStatusSiteBound);

    connect(btnQuery, &QPushButton::clicked, this, [this] { load(); });
    connect(btnPrt, &QPushButton::clicked, this, [this] { print(); });
    // Each of these handlers closes the month's records, so a later print asks for a new query.
    connect(m_workers, &WorkerPanel::filterClicked, this, [this] { clearCalendar(); });
    connect(m_workers, &WorkerPanel::workerChanged, this, [this] {
        clearCalendar();
        clearPhoto();
        m_lblWorker->setText(m_workers->hasWorker()
                                 ? m_workers->name() + QStringLiteral("   ") +
                                       ui::fsJunoShown(m_workers->juno())
                                 : QString());
    });
    connect(m_yearMonth, &ui::YearMonthEdit::changed, this, [this] { clearCalendar(); });
    // Re-filters the records already held and refills the calendar. applySiteFilter does nothing
    // once the records have been closed.
    connect(m_cbHyun, &QCheckBox::toggled, this, [this] { applySiteFilter(); });
    setDefaultButton(btnQuery);
    // Starts with both photos hidden and every calendar cell hidden.
    clearPhoto();
    clearCalendar();
    resize(sizeHint());
}

QSize TfrmNMIBMonPic::sizeHint() const { return {1120, 860}; }

QWidget* TfrmNMIBMonPic::buildCalendar() {
    auto* calendar = new QFrame(this);
    calendar->setObjectName(QStringLiteral("pnlCalendar"));
    calendar->setStyleSheet(QStringLiteral("QFrame#pnlCalendar { background: white; }"));
    auto* grid = new QGridLayout(calendar);
    grid->setSpacing(2);
    grid->setContentsMargins(2, 2, 2, 2);
    for (int h = 1; h <= 7; ++h) {
        auto* head = new QLabel(QString::fromUtf8(kWeekdays[h - 1]), calendar);
        head->setAlignment(Qt::AlignCenter);
        head->setFixedHeight(22);
        const QString colour = h == 1 ? QStringLiteral("red") : h == 7 ? QStringLiteral("blue")
                                                                        : QStringLiteral("black");
        head->setStyleSheet(QStringLiteral("background: rgb(171, 202, 214); font-weight: bold; "
                                           "color: %1;")
                                .arg(colour));
        grid->addWidget(head, 0, h - 1);
    }
    for (int v = 1; v <= 6; ++v) {
        for (int h = 1; h <= 7; ++h) {
            PhotoCell& c = m_cells[v - 1][h - 1];
            const QString hv = QStringLiteral("%1%2").arg(h).arg(v);
            auto* frame = new CellFrame(calendar);
            frame->cell = &c;
            c.panel = frame;
            frame->setObjectName(QStringLiteral("pnlCal") + hv);
            // The rule is scoped by object name so the border falls on the frame only and not on
            // its QLabel children, which are also QFrames.
            frame->setStyleSheet(QStringLiteral("QFrame#pnlCal%1 { background: white; border: 1px "
                                                "solid rgb(200, 208, 216); }")
                                     .arg(hv));
            c.date = new QLabel(frame);
            c.date->setAlignment(Qt::AlignCenter);
            c.date->setStyleSheet(
                QStringLiteral("color: rgb(225, 233, 240); font-size: 16pt; background: white;"));
            c.img = photoLabel(frame, QStringLiteral("imgCal") + hv);
            c.imgO = photoLabel(frame, QStringLiteral("imgCalO") + hv);
            c.lbl = new QLabel(frame);
            c.lblO = new QLabel(frame);
            c.lbl->setObjectName(QStringLiteral("lbl") + hv);
            c.lblO->setObjectName(QStringLiteral("lblO") + hv);
            c.lbl->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
            c.lblO->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
            c.lblO->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The calH/calV properties mark these labels for eventFilter and tell it which cell a
            // double-click came from.
            for (QLabel* photo : {c.img, c.imgO}) {
                photo->installEventFilter(this);
                photo->setProperty("calH", h);
                photo->setProperty("calV", v);
            }
            frame->setMinimumSize(120, 84);
            grid->addWidget(frame, v, h - 1);
        }
    }
    for (int v = 1; v <= 6; ++v) grid->setRowStretch(v, 1);
    return calendar;
}

bool TfrmNMIBMonPic::eventFilter(QObject* watched, QEvent* event) {
    // Only labels carrying calH react; the double-click is consumed there and never reaches the
    // base class.
    if (event->type() == QEvent::MouseButtonDblClick && watched->property("calH").isValid()) {
        enlarge(watched->property("calH").toInt(), watched->property("calV").toInt());
        return true;
    }
    return TfrmBaseScreen::eventFilter(watched, event);
}

void TfrmNMIBMonPic::enlarge(int h, int v) {
    const PhotoCell& c = cell(h, v);
    // The heading is the cell's "MM/DD" tooltip. The images come from the stored QImages, so a day
    // without a photo clears the enlarged view.
    m_label7->setText(c.panel->toolTip());
    showImage(m_image2, c.in);
    showImage(m_image3, c.out);
}

void TfrmNMIBMonPic::clearCalendar() {
    // Closing m_daySet is what makes print and applySiteFilter refuse until load runs again.
    m_daySet.close();
    clearCells();
}

void TfrmNMIBMonPic::clearCells() {
    m_label7->clear();
    m_image2->clear();
    m_image3->clear();
    for (auto& row : m_cells) {
        for (PhotoCell& c : row) {
            // The labels keep their pixmaps here, but the panels are hidden and fillCalendar
            // clears the labels before showing any panel again.
            c.panel->hide();
            c.day = 0;
            c.in = c.out = QImage();
            c.inTime = c.outTime = QDateTime();
        }
    }
}

void TfrmNMIBMonPic::clearPhoto() {
    m_photo = QImage();
    m_imgLabor->clear();
    m_imgLabor->hide();
    m_image1->hide();
}

void TfrmNMIBMonPic::loadPhoto() {
    const ui::SessionGlobals& g = ui::globals();
    m_photo = QImage();
    // The registered photo is optional: any std::exception leaves m_photo null and brings up the
    // placeholder.
    try {
        m_photo = ui::fiDecodePhoto(m_store.registeredPhoto(g.gsMId, g.gsEcode, m_workers->juno()));
    } catch (const std::exception&) {
        // The photo is a courtesy: any failure shows the placeholder.
        m_photo = QImage();
    }
    showImage(m_imgLabor, m_photo);
    m_imgLabor->setVisible(!m_photo.isNull());
    m_image1->setVisible(m_photo.isNull());
}

void TfrmNMIBMonPic::load() {
    if (!m_workers->hasWorker()) {
        ui::fnMsgBox(kMsgQueryWorkersFirst, windowTitle());
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    const QString juno = m_workers->juno();
    const QString yyyymm = m_yearMonth->yyyymm();
    // A failed read says why and leaves the calendar and the photo as they were.
    if (!runGuarded(kMsgQueryFailed, [&] {
            m_store.openPhotoMonth(m_daySet, g.gsMId, g.gsEcode, juno, yyyymm);
        })) {
        return;
    }
    clearCells();
    loadPhoto();
    // The year and month are kept with the data, so fillCalendar and the report use the queried
    // month even if the edit is changed later.
    m_year = m_yearMonth->year()->value();
    m_month = m_yearMonth->month()->value();
    m_daySet.setIndexFieldNames(QStringLiteral("pliwdnal"));
    applySiteFilter();
}

void TfrmNMIBMonPic::applySiteFilter() {
    if (!m_daySet.active()) return;
    filterToOwnSite(m_daySet, m_cbHyun->isChecked());
    fillCalendar();
}

void TfrmNMIBMonPic::fillCalendar() {
    m_label1->setText(kLoading);
    m_label1->show();
    // repaint paints the banner at once, because the fill loop runs without returning to the event
    // loop.
    m_label1->repaint();
    // The first record of each date in the filtered view, in its order.
    QMap<QString, int> firstRow;
    const int nal = m_daySet.fieldIndex(QStringLiteral("pliwdnal"));
    for (int r = 0; r < m_daySet.recordCount(); ++r) {
        const QString date = m_daySet.valueAt(r, nal).toString();
        // Keeps only the earliest row for each date. For example, records for "20240305" at rows 2
        // and 5 give row 2.
        if (!firstRow.contains(date)) firstRow.insert(date, r);
    }
    const int inTime = m_daySet.fieldIndex(QStringLiteral("pliwdintime"));
    const int inPic = m_daySet.fieldIndex(QStringLiteral("pliwdinpic"));
    const int outTime = m_daySet.fieldIndex(QStringLiteral("plowdouttime"));
    const int outPic = m_daySet.fieldIndex(QStringLiteral("plowdoutpic"));
    const core::MonthGrid grid = core::monthGrid(m_year, m_month);
    for (int v = 1; v <= 6; ++v) {
        for (int h = 1; h <= 7; ++h) {
            PhotoCell& c = m_cells[v - 1][h - 1];
            // Every cell is reset and its labels cleared, so the days a new filter removes leave
            // nothing behind.
            c.day = grid.dayAt(v, h);
            c.in = c.out = QImage();
            c.inTime = c.outTime = QDateTime();
            c.img->clear();
            c.imgO->clear();
            c.lbl->clear();
            c.lblO->clear();
            if (c.day == 0) {
                c.panel->hide();
                continue;
            }
            const QString md = QStringLiteral("%1/%2")
                                   .arg(m_month, 2, 10, QLatin1Char('0'))
                                   .arg(c.day, 2, 10, QLatin1Char('0'));
            c.panel->setToolTip(md);
            c.date->setText(md);
            c.panel->show();
            // The key is built as yyyyMMdd to match pliwdnal. For example, 2024, 3 and 5 give
            // "20240305".
            const QString date = QStringLiteral("%1%2%3")
                                     .arg(m_year, 4, 10, QLatin1Char('0'))
                                     .arg(m_month, 2, 10, QLatin1Char('0'))
                                     .arg(c.day, 2, 10, QLatin1Char('0'));
            const auto found = firstRow.constFind(date);
            if (found == firstRow.constEnd()) continue;
            const int r = *found;
            c.inTime = m_daySet.valueAt(r, inTime).toDateTime();
            c.outTime = m_daySet.valueAt(r, outTime).toDateTime();
            c.lbl->setText(timeText(c.inTime, QStringLiteral("MM-dd HH:mm")));
            c.lblO->setText(timeText(c.outTime, QStringLiteral("MM-dd HH:mm")));
            c.in = ui::fiDecodePhoto(m_daySet.valueAt(r, inPic).toByteArray());
            c.out = ui::fiDecodePhoto(m_daySet.valueAt(r, outPic).toByteArray());
            showImage(c.img, c.in);
            showImage(c.imgO, c.out);
        }
    }
    m_label1->hide();
}

MonPicReportInput TfrmNMIBMonPic::reportInput() {
    MonPicReportInput in;
    in.photo = m_photo;
    in.name = m_workers->name();
    in.juno = ui::fsJunoShown(m_workers->juno());
    in.site = m_workers->siteName();
    in.yearText = m_yearMonth->year()->text();
    in.monthText = m_yearMonth->month()->text();
    in.year = m_year;
    in.month = m_month;
    // If the server time cannot be read, the guard shows its message and the report still goes
    // ahead without printedAt.
    runGuarded(kMsgQueryFailed, [&] {
        in.printedAt = remote::fdServerDateTime(m_connection)
                           .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    });
    for (const auto& row : m_cells) {
        for (const PhotoCell& c : row) {
            // Includes only the shown days that have at least one time or photo, keyed by day of
            // the month, with times down to the second.
            if (c.day == 0 || !c.panel->isVisibleTo(this)) continue;
            if (!c.inTime.isValid() && !c.outTime.isValid() && c.in.isNull() && c.out.isNull()) {
                continue;
            }
            in.days.insert(c.day, {timeText(c.inTime, QStringLiteral("MM-dd HH:mm:ss")),
                                   timeText(c.outTime, QStringLiteral("MM-dd HH:mm:ss")), c.in,
                                   c.out});
        }
    }
    return in;
}

void TfrmNMIBMonPic::print() {
    // m_daySet is closed by clearCalendar, so printing needs a fresh query whose result holds at
    // least one record, and then the user's confirmation.
    if (!m_daySet.active() || m_daySet.isEmpty()) {
        ui::fnMsgBox(kMsgNothingToDo, windowTitle());
        return;
    }
    if (!ui::fbAsk(kMsgPrint, QStringLiteral("프린트"))) return;
    TfrmNMQBMonPic(reportInput()).preview(this);
}

}  // namespace pomini::monthly
