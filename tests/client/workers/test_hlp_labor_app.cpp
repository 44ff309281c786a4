// "근로자 추가": daily wage rows for chosen workers of the statement's site,
// real widgets against the real servers and database.
#include "common/hlp_one.h"
#include "lookup_member_test.h"
#include "workers/hlp_labor_app.h"

using namespace pomini;
using namespace pomini::lookuptest;
using workers::TfrmHlpLaborApp;

namespace {

constexpr const char* kDay = "20261201";

void chooseAll(TfrmHlpLaborApp& d) {
    d.chooser()->sourceGrid()->selectAll();
    d.chooser()->addSelected();
}

}  // namespace

class HlpLaborAppTest : public LookupMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startLookupTests(); }
    void cleanupTestCase() { stopLookupTests(); }
    void init() {
        resetMember();
        addWorker({"800101-1234567", "김내국", kHome});
        addWorker({"850505-1234567", "다동현", kOther, "0", "", "", "", "002"});
        addWorker({"900909-1234567", "가나다", kOther});
        // 가나다 already worked that day (at another site).
        sql("insert into workday (member_mid, wdcomcode, wdnal, wdjuno, wdscode, wdwor1) "
              "values ($1, '00', $2, '900909-1234567', $3, 1)",
              {kMid, kDay, kHome});
    }

    // The units must be a decimal number; nothing is written otherwise.
    void unitsMustBeDecimal_data() {
        QTest::addColumn<QString>("units");
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("point alone") << ".";
        QTest::newRow("letters") << "1a";
    }
    void unitsMustBeDecimal() {
        QFETCH(QString, units);
        auto main = login(kHeadUser);
        QVERIFY(main);
        TfrmHlpLaborApp d(main->servers().sckiTotal(), QString::fromLatin1(kOther), main.get());
        d.work();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgAddDayWorkers});
        m_msg.clear();
        d.query();
        chooseAll(d);
        d.edtUnits()->setText(units);
        d.work();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgBadUnits});
        QCOMPARE(value("select count(*) from workday where member_mid = $1", {kMid}),
                 QStringLiteral("1"));
    }

    // "1.5" adds the rest with 1.5 units, a changed subcontractor kept for
    // this addition only, and names the skipped worker.
    void addsAndNamesSkipped() {
        auto main = login(kHeadUser);
        QVERIFY(main);
        TfrmHlpLaborApp d(main->servers().sckiTotal(), QString::fromLatin1(kOther), main.get());
        d.show();
        QCOMPARE(d.statusBar()->text(),
                 QStringLiteral(" 타현장 근로자를 추가하려면 [근로자등록] - 타현장버튼으로 "
                                "현장이동 후 작업할 수 있습니다."));
        d.query();
        // Only the statement's site.
        QCOMPARE(d.chooser()->source().recordCount(), 2);
        chooseAll(d);
        // 다동현 comes second by name; his subcontractor changes to 두리외주.
        onModal<ui::TfrmHlpOne>([](ui::TfrmHlpOne* help) {
            QVERIFY(help->rows().locate(QStringLiteral("cname"), {QStringLiteral("두리외주")}));
            help->choose();
        });
        d.pickCode(1, true);
        QCOMPARE(d.chooser()->target().asString(QStringLiteral("cname")), QStringLiteral("두리외주"));
        shot(&d, QStringLiteral("hlp_labor_app"));
        d.workDate()->setValue(QString::fromLatin1(kDay));
        d.edtUnits()->setText(QStringLiteral("1.5"));
        d.work();
        QCOMPARE(m_msg.texts,
                 (QStringList{"선택된 인원이 2명 입니다 \r\r2026-12-01 에 이미 출역한 근로자는 "
                              "추가되지 않습니다. \r근로자를 추가 하시겠습니까?",
                              "가나다 제외 근로자추가 작업 완료!"}));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(value("select wdwor1::text || wdscode || wdsucode || wdccode || wdocode || wddt || "
                       "wdupdateid from workday where member_mid = $1 and wdjuno = "
                       "'850505-1234567' and wdnal = $2",
                       {kMid, kDay}),
                 QStringLiteral("1.5%1##########00020021%2").arg(kOther, kHeadUser));
        // The skipped worker's row is untouched, and he got no second one.
        QCOMPARE(value("select count(*) || max(wdwor1)::text from workday where member_mid = $1 "
                       "and wdjuno = '900909-1234567'",
                       {kMid}),
                 QStringLiteral("11"));
        // The worker's own subcontractor stays.
        QCOMPARE(value("select lccode from labor where member_mid = $1 and ljuno = "
                       "'850505-1234567'",
                       {kMid}),
                 QStringLiteral("0001"));
    }
};

QTEST_MAIN(HlpLaborAppTest)
#include "test_hlp_labor_app.moc"
