// "전체/타현장 근로자 검색" and the two-list chooser it shares with the other
// worker dialogs: real widgets against the real servers and database.
#include <QHeaderView>
#include <QProgressBar>

#include "lookup_member_test.h"
#include "workers/hlp_labor.h"

using namespace pomini;
using namespace pomini::lookuptest;
using ui::LaborChooser;
using workers::TfrmHlpLabor;

namespace {

QStringList names(remote::DataSet& set, const char* field) {
    QStringList out;
    for (int i = 0; i < set.recordCount(); ++i) {
        out << set.valueAt(i, set.fieldIndex(QLatin1String(field))).toString();
    }
    return out;
}

void selectSource(LaborChooser* c, const QStringList& wanted) {
    QTableView* grid = c->sourceGrid();
    grid->clearSelection();
    const QStringList shown = names(c->source(), "lname");
    for (const QString& n : wanted) {
        grid->selectionModel()->select(grid->model()->index(int(shown.indexOf(n)), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

}  // namespace

class HlpLaborTest : public LookupMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startLookupTests(); }
    void cleanupTestCase() { stopLookupTests(); }
    void init() {
        resetMember();
        addWorker({"800101-1234567", "김내국", kHome});
        addWorker({"850505-1234567", "다동현", kOther, "0", "A0000001", "1"});
        addWorker({"750303-1234567", "나관리", kOther, "0", "A0000002", "", "1"});
        addWorker({"900909-1234567", "가나다", kOther});
    }

    // ">", ">>", "<", "<<", the sort choice, title clicks, the search and the
    // double-clicks, on the lists of a site-bound user.
    void chooserMovesAndOrders() {
        auto main = login(kSiteUser);
        QVERIFY(main);
        TfrmHlpLabor d(main->servers().sckiTotal(), main.get());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        LaborChooser* c = d.chooser();
        d.query();
        // Workers of the other sites only, by name.
        QCOMPARE(names(c->source(), "lname"), (QStringList{"가나다", "나관리", "다동현"}));
        QCOMPARE(names(c->source(), "gubn"), (QStringList{"", "관리", "마감"}));
        QVERIFY(c->target().active() && c->target().isEmpty());
        QVERIFY(!c->btnAddAll()->isEnabled());
        c->sourceGrid()->clearSelection();
        shot(&d, QStringLiteral("hlp_labor_green_rows"));

        selectSource(c, {"나관리", "다동현"});
        c->addSelected();
        c->addSelected();  // the same workers are not added twice
        QCOMPARE(names(c->target(), "tm_lname"), (QStringList{"나관리", "다동현"}));
        shot(&d, QStringLiteral("hlp_labor_chooser"));

        // Double-clicking the right list with a selection removes it.
        c->targetGrid()->selectRow(0);
        const QRect cell = c->targetGrid()->visualRect(c->targetGrid()->model()->index(0, 1));
        QTest::mouseClick(c->targetGrid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(c->targetGrid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(names(c->target(), "tm_lname"), QStringList{"다동현"});
        // Double-clicking the left list with a selection adds it.
        selectSource(c, {"가나다"});
        const QRect left = c->sourceGrid()->visualRect(c->sourceGrid()->model()->index(0, 1));
        QTest::mouseClick(c->sourceGrid()->viewport(), Qt::LeftButton, {}, left.center());
        QTest::mouseDClick(c->sourceGrid()->viewport(), Qt::LeftButton, {}, left.center());
        QCOMPARE(names(c->target(), "tm_lname"), (QStringList{"가나다", "다동현"}));
        c->removeAll();
        QVERIFY(c->target().isEmpty());

        c->setSortChoice(1);
        QCOMPARE(names(c->source(), "lname"), (QStringList{"나관리", "다동현", "가나다"}));
        // The title "이 름" orders by name, comes first and sets the choice.
        c->sortSourceByColumn(1);
        QCOMPARE(c->sortChoice()->currentIndex(), 0);
        QCOMPARE(c->sourceGrid()->horizontalHeader()->logicalIndex(0), 1);
        QCOMPARE(names(c->source(), "lname").first(), QStringLiteral("가나다"));
        // The nearest row in the current order.
        c->searchNearest(QStringLiteral("다"));
        QCOMPARE(c->source().asString(QStringLiteral("lname")), QStringLiteral("다동현"));
        c->setSortChoice(1);
        c->searchNearest(QStringLiteral("8"));
        QCOMPARE(c->source().asString(QStringLiteral("lname")), QStringLiteral("다동현"));

        // A new query empties the right list and resets the choice.
        c->addSelected();
        d.query();
        QVERIFY(c->target().isEmpty());
        QCOMPARE(c->sortChoice()->currentIndex(), 0);
    }

    // The moved worker keeps his number, loses his card and is in progress at
    // the user's site, with one transfer log and one history row "2".
    void transferMovesWorkers() {
        auto main = login(kSiteUser);
        QVERIFY(main);
        TfrmHlpLabor d(main->servers().sckiTotal(), main.get());
        d.work();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgAddMoveWorkers});
        d.query();
        d.work();
        QCOMPARE(m_msg.last(), workers::kMsgAddMoveWorkers);
        m_msg.clear();
        selectSource(d.chooser(), {"다동현"});
        d.chooser()->addSelected();
        d.work();
        QCOMPARE(m_msg.texts,
                 (QStringList{"선택한 근로자가 1명 입니다 \r\r 현장 변경작업을 하시겠습니까?",
                              workers::kMsgMoveDone}));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const auto row = sql("select ljuno, lscode, coalesce(rfcode, '<null>'), laboruse from "
                               "labor where member_mid = $1 and lname = '다동현'",
                               {kMid});
        QCOMPARE(row.rows(), 1);
        QCOMPARE(row.text(0, 0), std::string("850505-1234567"));
        QCOMPARE(row.text(0, 1), std::string(kHome));
        QCOMPARE(row.text(0, 2), std::string(""));
        QCOMPARE(row.text(0, 3), std::string(""));
        QCOMPARE(value("select count(*) || lmpscode || lmnscode || lmuid from labormove where "
                       "member_mid = $1 and lmljuno = '850505-1234567' group by lmpscode, "
                       "lmnscode, lmuid",
                       {kMid}),
                 QStringLiteral("1%1%2%3").arg(kOther, kHome, kSiteUser));
        QCOMPARE(value("select count(*) || hchk || hscode || hsecno from history where "
                       "member_mid = $1 and hjuno = '850505-1234567' group by hchk, hscode, "
                       "hsecno",
                       {kMid}),
                 QStringLiteral("12%1S-850505-1234567").arg(kHome));
        QCOMPARE(main->prsbWork()->value(), 0);
    }

    // A failing worker stops the loop; his statements are undone together and
    // the message names the workers already moved.
    void failureStopsAndNamesTheMoved() {
        sql("alter table history add constraint lookup_test_refuse check (hjuno <> "
              "'850505-1234567')");
        auto main = login(kSiteUser);
        QVERIFY(main);
        TfrmHlpLabor d(main->servers().sckiTotal(), main.get());
        d.query();
        selectSource(d.chooser(), {"가나다", "다동현", "나관리"});
        d.chooser()->addSelected();
        d.work();
        sql("alter table history drop constraint lookup_test_refuse");
        QCOMPARE(m_msg.texts.size(), 2);
        QVERIFY2(m_msg.last().contains(QStringLiteral("가나다/나관리")), qPrintable(m_msg.last()));
        QVERIFY(!m_msg.last().contains(QStringLiteral("다동현")));
        QCOMPARE(value("select lscode || coalesce(rfcode, '') from labor where member_mid = $1 "
                       "and lname = '다동현'",
                       {kMid}),
                 QStringLiteral("%1A0000001").arg(kOther));
        QCOMPARE(value("select count(*) from labormove where member_mid = $1 and lmljuno = "
                       "'850505-1234567'",
                       {kMid}),
                 QStringLiteral("0"));
        QCOMPARE(value("select count(*) from labor where member_mid = $1 and lscode = $2",
                       {kMid, kHome}),
                 QStringLiteral("3"));
    }
};

QTEST_MAIN(HlpLaborTest)
#include "test_hlp_labor.moc"
