// "개인 월별 출/퇴근사진" against the real servers: the photo calendar of March
// 2026, pictures that do not decode, the registered photo or its placeholder,
// the enlarged view, and the printed page read back from its PDF.
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QtTest>

#include "common/globals.h"
#include "monthly/nmib_mon_pic.h"
#include "monthly/nmqb_mon_pic.h"
#include "personal_member_test.h"

using namespace pomini;

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString nal(int day) { return QStringLiteral("202603%1").arg(day, 2, 10, QLatin1Char('0')); }

}  // namespace

class MonPicTest : public clienttest::PersonalMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startPersonalTests(); }
    void cleanupTestCase() { stopPersonalTests(); }
    void init() {
        resetRows();
        m_msg.clear();
    }

    void calendarEnlargedViewAndReport() {
        // Twenty days of photos: JPEG arrivals, PNG departures; the 5th has no
        // departure, the 7th's arrival bytes are no picture.
        const QByteArray jpeg = picture("JPG", QColor(40, 120, 200));
        const QByteArray png = picture("PNG", QColor(200, 60, 40));
        for (int day = 1; day <= 20; ++day) {
            const std::string d = nal(day).toStdString();
            addArrival(kHong, d.c_str(), "000001", 7, day,
                       480, day == 7 ? QByteArray("not a picture") : jpeg);
            if (day != 5) addDeparture(kHong, d.c_str(), 17, 30, png);
        }
        addRegisteredPhoto(kHong, picture("PNG", QColor(30, 160, 90)));

        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        auto* screen = clienttest::openScreen<monthly::TfrmNMIBMonPic>(
            *main, QStringLiteral("TfrmNMIBMonPic"));
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QStringLiteral("개인 월별 출/퇴근사진"));
        QVERIFY(!screen->cbHyun()->isVisible());
        // Nothing to print before a query.
        screen->print();
        QCOMPARE(m_msg.texts, QStringList{QStringLiteral("작업할 내용이 없습니다.")});
        m_msg.clear();

        screen->workerPanel()->query();
        QVERIFY(screen->workerPanel()->workers().locate(QStringLiteral("lname"),
                                                       {QStringLiteral("홍길동")}));
        screen->yearMonth()->setYyyymm(QStringLiteral("202603"));
        screen->load();
        QCOMPARE(m_msg.texts, QStringList());  // no message for the bad picture
        QVERIFY(!screen->label1()->isVisible());
        QVERIFY(screen->imgLabor()->isVisibleTo(screen));
        QVERIFY(!screen->placeholder()->isVisibleTo(screen));

        // March 2026: the 1st on Sunday, five week rows, 31 cells shown.
        int shown = 0, timed = 0, arrivals = 0, departures = 0;
        for (int v = 1; v <= 6; ++v) {
            for (int h = 1; h <= 7; ++h) {
                const monthly::PhotoCell& c = screen->cell(h, v);
                if (!c.panel->isVisibleTo(screen)) continue;
                ++shown;
                if (!c.lbl->text().isEmpty()) ++timed;
                if (!c.in.isNull()) ++arrivals;
                if (!c.out.isNull()) ++departures;
            }
        }
        QCOMPARE(shown, 31);
        QCOMPARE(timed, 20);
        QCOMPARE(arrivals, 19);
        QCOMPARE(departures, 19);
        // Cells: the 1st at Sunday of row 1, the 5th Thursday, the 7th Saturday.
        const monthly::PhotoCell& first = screen->cell(1, 1);
        QCOMPARE(first.panel->toolTip(), QStringLiteral("03/01"));
        QCOMPARE(first.lbl->text(), QStringLiteral("03-01 07:01"));
        QCOMPARE(first.lblO->text(), QStringLiteral("03-01 17:30"));
        const monthly::PhotoCell& fifth = screen->cell(5, 1);
        QCOMPARE(fifth.lbl->text(), QStringLiteral("03-05 07:05"));
        QCOMPARE(fifth.lblO->text(), QString());
        QVERIFY(!fifth.in.isNull() && fifth.out.isNull());
        const monthly::PhotoCell& seventh = screen->cell(7, 1);
        QVERIFY(seventh.in.isNull() && !seventh.out.isNull());
        QVERIFY(seventh.img->pixmap().isNull());
        QVERIFY(screen->cell(1, 5).panel->isVisibleTo(screen));  // the 29th, row 5 Sunday
        QVERIFY(screen->cell(3, 5).panel->isVisibleTo(screen));   // 31st
        QVERIFY(!screen->cell(4, 5).panel->isVisibleTo(screen));
        QVERIFY(!screen->cell(1, 6).panel->isVisibleTo(screen));

        // A double click on the 2nd's departure photo enlarges the day's pair.
        QTest::mouseDClick(screen->cell(2, 1).imgO, Qt::LeftButton);
        QCOMPARE(screen->label7()->text(), QStringLiteral("03/02"));
        QVERIFY(!screen->image2()->pixmap().isNull());
        QVERIFY(!screen->image3()->pixmap().isNull());
        // The arrival (a blue JPEG, lossy) left, the departure (a red PNG) right.
        const QColor arrival = screen->image2()->pixmap().toImage().pixelColor(10, 10);
        QVERIFY(arrival.blue() > 150 && arrival.red() < 80);
        QCOMPARE(screen->image3()->pixmap().toImage().pixelColor(10, 10), QColor(200, 60, 40));
        shot(screen, QStringLiteral("nmib_mon_pic"));

        // "프린트": the question, then the preview maximised.
        bool maximised = false;
        clienttest::onModal<QPrintPreviewDialog>([&maximised](QPrintPreviewDialog* d) {
            maximised = d->windowState().testFlag(Qt::WindowMaximized);
            d->reject();
        });
        screen->print();
        QCOMPARE(m_msg.texts, QStringList{QStringLiteral("프린트 하시겠습니까? ")});
        QCOMPARE(m_msg.captions, QStringList{QStringLiteral("프린트")});
        QVERIFY(maximised);

        // The same page as a PDF: header, calendar, times and the photos.
        const QString pdf = QDir(m_home.path()).filePath(QStringLiteral("monpic.pdf"));
        QString error;
        QVERIFY2(monthly::TfrmNMQBMonPic(screen->reportInput()).writePdf(pdf, &error),
                 qPrintable(error));
        const QString text = run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        for (const QString& expected :
             {QStringLiteral("홍길동"), QStringLiteral("801231-1******"), QStringLiteral("강남현장"),
              QStringLiteral("출력일자"), QStringLiteral("2026년"),
              // The font draws 日 and 土 with the glyphs of the Kangxi radicals,
              // so text readers give those back: only the Korean half is read.
              QStringLiteral("일("), QStringLiteral("토("), QStringLiteral("03-01"), QStringLiteral("07:01:00"),
              QStringLiteral("17:30:00")}) {
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
        }
        QVERIFY2(!text.contains(QStringLiteral("1234567")), qPrintable(text));
        // 19 arrivals, 19 departures and the registered photo.
        const QStringList images =
            run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(images.size() - 2, 39);
        const QString shots = qEnvironmentVariable("POMINI_SCREENSHOT_DIR",
                                                   QStringLiteral("screenshots"));
        QDir().mkpath(shots);
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                         QStringLiteral("70"), QStringLiteral("-singlefile"), pdf,
                                         QDir(shots).filePath(QStringLiteral("nmqb_mon_pic"))});
        QVERIFY(QFile::exists(QDir(shots).filePath(QStringLiteral("nmqb_mon_pic.png"))));

        // Another month empties the calendar and the enlarged view.
        screen->yearMonth()->month()->setValue(4);
        QVERIFY(!screen->days().active());
        QVERIFY(screen->label7()->text().isEmpty());
        QVERIFY(!screen->cell(2, 1).panel->isVisibleTo(screen));
        main->close();
    }

    void placeholderAndSiteFilter() {
        const QByteArray jpeg = picture("JPG", QColor(40, 120, 200));
        addArrival(kKim, "20260302", "000001", 7, 0, 480, jpeg);
        addArrival(kKim, "20260303", "000002", 7, 0, 480, jpeg);
        auto main = mainAs(QStringLiteral("SITEU"));
        QVERIFY(main);
        monthly::TfrmNMIBMonPic screen(main->servers().sckiTotal());
        screen.show();
        QVERIFY(screen.cbHyun()->isVisible());
        QCOMPARE(screen.statusLabel()->text(),
                 QStringLiteral("타현장에서 출/퇴근을 찍은 경우 전체현장 내용보기를 체크하세요.     "));
        screen.workerPanel()->query();
        QVERIFY(screen.workerPanel()->workers().locate(QStringLiteral("lname"),
                                                      {QStringLiteral("김영희")}));
        screen.yearMonth()->setYyyymm(QStringLiteral("202603"));
        screen.load();
        // No registered photo: the placeholder.
        QVERIFY(!screen.imgLabor()->isVisible());
        QVERIFY(screen.placeholder()->isVisible());
        // The other site's day stays empty until the box is ticked.
        QVERIFY(screen.cell(2, 1).lbl->text().isEmpty() == false);
        QVERIFY(screen.cell(3, 1).lbl->text().isEmpty());
        screen.cbHyun()->setChecked(true);
        QCOMPARE(screen.cell(3, 1).lbl->text(), QStringLiteral("03-03 07:00"));
        main->close();
    }

    // With the server gone "조회" says what failed and why, and the calendar
    // and the registered photo stay as they were.
    void queryThroughAnOutage() {
        addArrival(kHong, "20260302", "000001", 7, 0, 480, picture("JPG", QColor(40, 120, 200)));
        addRegisteredPhoto(kHong, picture("PNG", QColor(30, 160, 90)));
        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        monthly::TfrmNMIBMonPic screen(main->servers().sckiTotal());
        screen.show();
        screen.workerPanel()->query();
        QVERIFY(screen.workerPanel()->workers().locate(QStringLiteral("lname"),
                                                      {QStringLiteral("홍길동")}));
        screen.yearMonth()->setYyyymm(QStringLiteral("202603"));
        screen.load();
        QCOMPARE(screen.cell(2, 1).lbl->text(), QStringLiteral("03-02 07:00"));
        QVERIFY(!screen.registeredPhoto().isNull());

        m_msg.clear();
        m_stack->stopApp();
        screen.load();
        m_stack->startApp();
        QCOMPARE(m_msg.texts, QStringList{QStringLiteral("출/퇴근사진 조회 실패\n") +
                                          ui::kMsgOutageUnreachable + "\n" + ui::kMsgOutageKept});
        QVERIFY(screen.days().active());
        QCOMPARE(screen.cell(2, 1).lbl->text(), QStringLiteral("03-02 07:00"));
        QVERIFY(screen.cell(2, 1).panel->isVisibleTo(&screen));
        QVERIFY(!screen.registeredPhoto().isNull());
        QVERIFY(screen.imgLabor()->isVisibleTo(&screen));
        main->close();
    }
};

QTEST_MAIN(MonPicTest)
#include "test_nmib_mon_pic.moc"
