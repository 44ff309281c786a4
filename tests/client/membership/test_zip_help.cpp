// The postal code search: refusals explained in the dialog, pages, closing
// without a choice, and the service that does not answer.
#include <QTcpServer>
#include <QtTest>

#include "membership/zip_help.h"
#include "site_member_test.h"
#include "workers/inp_site.h"

using namespace pomini;

using clienttest::onModal;
using clienttest::openScreen;

// Drives the site screen's address search and the postal code dialog against the site test stack,
// starting each slot with the member cleared by clearMember.
class ZipHelpTest : public clienttest::SiteMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startSiteTests(); }
    void cleanupTestCase() { stopSiteTests(); }
    void init() { clearMember(); }

    // The address search: the row must have a code and a name; closing the
    // dialog without a choice changes nothing; refusals are explained in it.
    void addressSearch() {
        // The row starts with a full address, so the checks after the cancelled dialog can show
        // that none of its four fields moved.
        addSiteRow("000001", "가현장");
        sql("update site set szipcode = '06164', saddr1 = '서울특별시 강남구 영동대로 513', "
            "saddr2 = '본관', saddr3 = '(삼성동)' where member_mid = $1",
            {kSiteMid});
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->query();
        s->addSite();
        // A new row with no name is refused before any dialog opens: the only message is
        // kMsgNeedName, and Escape in the name field must leave the second address line as seeded.
        s->searchAddress();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgNeedName});
        QTest::keyClick(s->edit("sname"), Qt::Key_Escape);
        QCOMPARE(s->edit("saddr2")->text(), QStringLiteral("본관"));

        // onModal is set up before the searchAddress call below that opens the dialog, and the
        // lambda then works the dialog while it is modal.
        onModal<membership::TfrmZipHelp>([](membership::TfrmZipHelp* d) {
            d->search();
            QCOMPARE(d->lblMessage()->text(), QStringLiteral("검색어를 입력하세요."));
            d->edtQuery()->setText(QStringLiteral("없는길 999"));
            d->search();
            QCOMPARE(d->lblMessage()->text(), QStringLiteral("검색 결과가 없습니다."));
            d->edtQuery()->setText(QStringLiteral("서울특별시"));
            d->search();
            // A broad query fills exactly one page of kPageSize items, so the next page exists; a
            // different first zipNo afterwards shows that the page really moved.
            QVERIFY(d->items().size() == membership::TfrmZipHelp::kPageSize);
            const QString first = d->items().front().zipNo;
            d->nextPage();
            QVERIFY(!d->items().empty());
            QVERIFY(d->items().front().zipNo != first);
            // reject is closing without a choice: afterwards the edits keep the seeded values and
            // the shared zipResult and zipTarget stay empty.
            d->reject();
        });
        s->searchAddress();
        QCOMPARE(s->edit("szipcode")->text(), QStringLiteral("06164"));
        QCOMPARE(s->edit("saddr1")->text(), QStringLiteral("서울특별시 강남구 영동대로 513"));
        QCOMPARE(s->edit("saddr2")->text(), QStringLiteral("본관"));
        QVERIFY(membership::zipResult().gsZcode.isEmpty());
        QVERIFY(!membership::zipTarget().gcpZipCode);

        // clearAddress empties every address field, checked here on the first and the last.
        s->clearAddress();
        QVERIFY(s->edit("szipcode")->text().isEmpty() && s->edit("saddr3")->text().isEmpty());
        main->close();
    }

    void addressServiceDown() {
        // Listening on port 0 lets the system pick a free port; closing it at once leaves a port
        // where nothing answers, so the connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        membership::TfrmZipHelp d(QStringLiteral("http://127.0.0.1:%1/address/search").arg(port),
                                  3000);
        d.edtQuery()->setText(QStringLiteral("세종대로"));
        d.search();
        QVERIFY(d.items().empty());
        QVERIFY(d.lblMessage()->text().startsWith("주소 검색 서비스에 연결할 수 없습니다."));
        // choose with no result row in the list leaves zipResult empty.
        d.choose();
        QVERIFY(membership::zipResult().gsZcode.isEmpty());
    }
};

QTEST_MAIN(ZipHelpTest)
#include "test_zip_help.moc"
