// "사원증 출력" and the card report: the choice stored on the server, the
// preview, and the PDF pages read back with poppler's tools.
#include <QBuffer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>

#include "common/base_screen.h"
#include "lookup_member_test.h"
#include "workers/hlp_labor.h"
#include "workers/hlp_labor_app.h"
#include "workers/hlp_labor_pass.h"
#include "workers/nm_labor_view.h"
#include "workers/nmq11000.h"

using namespace pomini;
using namespace pomini::lookuptest;
using workers::TfrmHlpLaborPass;

namespace {

struct Word {
    QString text;
    QRectF mm;  // from the page's top-left corner
};

// The words of each page of a PDF with their boxes (pdftotext -bbox).
QList<QList<Word>> pdfWords(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const double mmPerPt = 25.4 / 72.0;
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<QList<Word>> pages;
    const QStringList parts = html.split(QStringLiteral("<page "));
    for (int i = 1; i < parts.size(); ++i) {
        QList<Word> words;
        for (auto it = word.globalMatch(parts[i]); it.hasNext();) {
            const auto m = it.next();
            const QPointF a(m.captured(1).toDouble(), m.captured(2).toDouble());
            const QPointF b(m.captured(3).toDouble(), m.captured(4).toDouble());
            QString text = m.captured(5);
            text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            // The fixed-width font's blanks come out of the PDF as control characters.
            text.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")));
            words << Word{text, QRectF(a * mmPerPt, b * mmPerPt)};
        }
        pages << words;
    }
    return pages;
}

const Word* find(const QList<Word>& words, const QString& text) {
    for (const Word& w : words) {
        if (w.text == text) return &w;
    }
    return nullptr;
}

int count(const QList<Word>& words, const QString& text) {
    return int(std::count_if(words.begin(), words.end(), [&](const Word& w) { return w.text == text; }));
}

QString name(int i) { return QStringLiteral("근로자%1").arg(i, 2, 10, QLatin1Char('0')); }

}  // namespace

class HlpLaborPassTest : public LookupMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startLookupTests(); }
    void cleanupTestCase() { stopLookupTests(); }
    void init() {
        resetMember();
        addWorker({"800101-1234567", "김내국", kHome, "0", "H0000001"});
        for (int i = 1; i <= 10; ++i) {
            const std::string juno = QStringLiteral("700101-10000%1").arg(i, 2, 10, QLatin1Char('0')).toStdString();
            const std::string rf = i == 5 ? "" : QStringLiteral("C00000%1").arg(i, 2, 10, QLatin1Char('0')).toStdString();
            const std::string n = name(i).toStdString();
            addWorker({juno.c_str(), n.c_str(), kOther, "0", rf.c_str()});
        }
        // The first card has a red upload; the second and third terminal
        // photos ("M"), one wide enough for the face cut-out, one narrower.
        const struct {
            const char* juno;
            int width, height;
            const char* mark;
        } photos[] = {{"700101-1000001", 200, 150, "U"},
                      {"700101-1000002", 640, 480, "M"},
                      {"700101-1000003", 300, 200, "M"}};
        for (const auto& p : photos) {
            QImage red(p.width, p.height, QImage::Format_RGB32);
            red.fill(Qt::red);
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            red.save(&buffer, "JPEG");
            sql("insert into laborphoto (member_mid, lpcomcode, lpjuno, lpphoto, lpmflag) "
                "values ($1, '00', $2, $3, $4)",
                {kMid, p.juno, db::Param::bytes(jpeg.toStdString()), p.mark});
        }
    }

    // A site-bound user: no site filter, only his site's workers.
    void siteBoundUser() {
        auto main = login(kSiteUser);
        QVERIFY(main);
        TfrmHlpLaborPass d(main->servers().sckiTotal(), main.get());
        d.show();
        QVERIFY(!d.siteFilter()->isVisible());
        QCOMPARE(d.statusBar()->text(), QStringLiteral(" 한페이지당 9명씩 출력할 수 있습니다.   "));
        d.query();
        QCOMPARE(d.chooser()->source().recordCount(), 1);
        QCOMPARE(d.chooser()->source().asString(QStringLiteral("lname")), QStringLiteral("김내국"));
    }

    // Nothing chosen stores nothing; ten chosen are stored in one go and the
    // preview opens maximised on two pages fitted to the window.
    void printStoresAndPreviews() {
        auto main = login(kHeadUser);
        QVERIFY(main);
        TfrmHlpLaborPass d(main->servers().sckiTotal(), main.get());
        d.show();
        QVERIFY(d.siteFilter()->isVisible());
        d.chkSite()->setChecked(true);
        d.query();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgChooseSite});
        m_msg.clear();
        d.print();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgAddCardWorkers});
        m_msg.clear();
        d.setSite(QString::fromLatin1(kOther), QStringLiteral("타현장"));
        d.query();
        QCOMPARE(d.chooser()->source().recordCount(), 10);
        d.chooser()->sourceGrid()->selectAll();
        d.chooser()->addSelected();
        shot(&d, QStringLiteral("hlp_labor_pass"));

        bool previewed = false;
        onModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
            auto* view = preview->findChild<QPrintPreviewWidget*>();
            QVERIFY(view);
            QVERIFY(preview->windowState().testFlag(Qt::WindowMaximized));
            QCOMPARE(view->zoomMode(), QPrintPreviewWidget::FitInView);
            QCOMPARE(view->pageCount(), 2);
            previewed = true;
            preview->reject();
        });
        d.print();
        QVERIFY(previewed);
        QCOMPARE(m_msg.texts,
                 QStringList{"선택한 근로자가 10명 입니다 \r\r 사원증을 출력 하시겠습니까?"});
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(value("select count(*) from tm_labor where tm_mid = $1 and tm_uid = $2 and "
                       "tm_lname like '근로자%' and tm_lsecno like 'S-%'",
                       {kMid, kHeadUser}),
                 QStringLiteral("10"));
        // A new query clears the stored choice.
        TfrmHlpLaborPass again(main->servers().sckiTotal(), main.get());
        again.query();
        QCOMPARE(value("select count(*) from tm_labor where tm_mid = $1", {kMid}),
                 QStringLiteral("0"));
    }

    // Ten cards: nine on the first page filling each column from the top, the
    // tenth alone at the top of the second; the photo covers its placeholder.
    void cardPages() {
        for (int i = 1; i <= 10; ++i) {
            sql("insert into tm_labor (tm_mid, tm_uid, tm_lcomcode, tm_ljuno, tm_lname) values "
                  "($1, $2, '00', $3, $4)",
                  {kMid, kHeadUser,
                   QStringLiteral("700101-10000%1").arg(i, 2, 10, QLatin1Char('0')).toStdString(),
                   name(i).toStdString()});
        }
        auto main = login(kHeadUser);
        QVERIFY(main);
        workers::TfrmNMQ11000 report(main->servers().sckiTotal(), main.get());
        QVERIFY(report.open());
        QCOMPARE(report.cards().size(), 10);
        QCOMPARE(report.cards()[0].photo.size(), QSize(200, 150));
        QCOMPARE(report.cards()[1].photo.size(), QSize(130, 115));  // the face only
        QCOMPARE(report.cards()[2].photo.size(), QSize(300, 200));
        QVERIFY(report.cards()[3].photo.isNull());
        const QString pdf = QDir(shotDir()).filePath(QStringLiteral("id_cards.pdf"));
        QVERIFY(report.writePdf(pdf));

        const auto pages = pdfWords(pdf);
        QCOMPARE(pages.size(), 2);
        // The name line's centre: the card's left + 4.5 + 51.3 / 2, top + 54.5 .. 59.8.
        auto nameAt = [&](int page, int card, double originX, double originY) {
            const Word* w = find(pages[page], name(card));
            QVERIFY2(w, qPrintable(name(card)));
            QVERIFY2(qAbs(w->mm.center().x() - (originX + 4.5 + 51.3 / 2)) < 1.5,
                     qPrintable(QString::number(w->mm.center().x())));
            QVERIFY2(w->mm.center().y() > originY + 53 && w->mm.center().y() < originY + 61,
                     qPrintable(QString::number(w->mm.center().y())));
        };
        nameAt(0, 1, 10, 10);
        nameAt(0, 3, 10, 10 + 2 * 90.2);
        nameAt(0, 4, 10 + 63.2, 10);  // the top of the second column
        nameAt(0, 9, 10 + 2 * 63.2, 10 + 2 * 90.2);
        nameAt(1, 10, 10, 10);  // alone at the top of the second page
        QCOMPARE(count(pages[0], QStringLiteral("조회시험건설")), 9);
        QCOMPARE(count(pages[1], QStringLiteral("조회시험건설")), 1);
        // pdftotext joins the narrow blanks of the fixed-width lines into one word.
        QCOMPARE(count(pages[0], QStringLiteral("<사진>")), 9);  // under the photos too
        QCOMPARE(count(pages[1], QStringLiteral("<사진>")), 1);
        QVERIFY(find(pages[0], QStringLiteral("(C0000004)")));
        // The card without a number prints "( " and " )" with nothing between.
        QCOMPARE(count(pages[0], QStringLiteral("()")), 1);

        QProcess ppm;
        const QString prefix = QDir(shotDir()).filePath(QStringLiteral("id_cards"));
        ppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"),
                                               QStringLiteral("-png"), pdf, prefix});
        QVERIFY(ppm.waitForFinished(60000));
        const QImage page1(prefix + QStringLiteral("-1.png"));
        QVERIFY(!page1.isNull());
        const double px = 60 / 25.4;
        // Card 1's photo is red where the placeholder was; card 4 has none.
        const QColor photo = page1.pixelColor(int((10 + 31.0) * px), int((10 + 25.5) * px));
        QVERIFY2(photo.red() > 200 && photo.green() < 80, qPrintable(photo.name()));
        const QColor empty = page1.pixelColor(int((10 + 63.2 + 31.0) * px), int((10 + 40) * px));
        QVERIFY2(empty.red() > 200 && empty.green() > 200, qPrintable(empty.name()));
    }

    // Every read of the worker inquiry, the three choosers and the card
    // report that cannot be done says what failed and why, never that there
    // was nothing to find, and keeps the rows it showed.
    void failedReadsSayWhatFailed() {
        auto main = login(kHeadUser);
        QVERIFY(main);
        remote::Connection& c = main->servers().sckiTotal();
        workers::TfrmNMLaborView inquiry(c);
        workers::TfrmHlpLabor move(c, main.get());
        workers::TfrmHlpLaborApp add(c, QString::fromLatin1(kOther), main.get());
        TfrmHlpLaborPass pass(c, main.get());
        workers::TfrmNMQ11000 cards(c, main.get());
        // Each first reads once with the server there.
        inquiry.query();
        move.query();
        add.query();
        pass.query();
        QVERIFY(cards.open());
        QVERIFY(inquiry.workers().recordCount() > 0);
        QVERIFY(pass.chooser()->source().recordCount() > 0);

        const struct {
            const char* name;
            std::function<void()> read;
            QString failed, caption;
            std::function<int()> rowsShown;
        } cases[] = {
            {"worker inquiry", [&] { inquiry.query(); }, workers::kMsgWorkersQueryFailed,
             QStringLiteral("근로자조회"), [&] { return inquiry.workers().recordCount(); }},
            {"move chooser", [&] { move.query(); }, workers::kMsgWorkersQueryFailed,
             QStringLiteral("전체/타현장 근로자 검색"),
             [&] { return move.chooser()->source().recordCount(); }},
            {"add chooser", [&] { add.query(); }, workers::kMsgWorkersQueryFailed,
             QStringLiteral("근로자 추가"), [&] { return add.chooser()->source().recordCount(); }},
            {"card chooser", [&] { pass.query(); }, workers::kMsgWorkersQueryFailed,
             QStringLiteral("사원증 출력"),
             [&] { return pass.chooser()->source().recordCount(); }},
            {"card report", [&] { QVERIFY(!cards.open()); }, workers::kMsgCardsQueryFailed,
             QStringLiteral("사원증"), [] { return -1; }},
        };
        QList<int> before;
        for (const auto& k : cases) before << k.rowsShown();
        m_stack->stopApp();
        for (int i = 0; i < int(std::size(cases)); ++i) {
            const auto& k = cases[i];
            m_msg.clear();
            k.read();
            QCOMPARE(m_msg.texts, QStringList{k.failed + "\n" + ui::kMsgOutageUnreachable + "\n" +
                                              ui::kMsgOutageKept});
            QVERIFY2(m_msg.captions == QStringList{k.caption}, k.name);
            QVERIFY2(k.rowsShown() == before[i], k.name);
        }
        m_stack->startApp();
    }
};

QTEST_MAIN(HlpLaborPassTest)
#include "test_hlp_labor_pass.moc"
