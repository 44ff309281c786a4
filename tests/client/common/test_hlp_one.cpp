// The code lookup: filling the calling screen's edits, labels and data set,
// and the string search, against real servers and the test database.
#include <QHeaderView>
#include <QScopeGuard>
#include <QtTest>

#include "client_member_test.h"
#include "common/forms.h"
#include "common/hlp_one.h"

using namespace pomini;

using clienttest::kMid;
using clienttest::ProbeScreen;

// initTestCase starts the servers with startScreenTests, and each test logs in as HEADU through
// mainAs.
class FrmHlpOneTest : public clienttest::ClientMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startScreenTests(); }
    void cleanupTestCase() { stopScreenTests(); }

    void codeLookupFillsTheCallingScreen() {
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        // pRunApp opens a ProbeScreen named frmProbe; the lookup reaches its edit, label and data
        // set through that name.
        auto* probe = static_cast<ProbeScreen*>(
            ui::pRunApp([](QWidget* p) -> QWidget* { return new ProbeScreen(p); },
                        QStringLiteral("frmProbe"), QStringLiteral("시험")));
        QVERIFY(probe);
        ui::HelpCodeArgs args;
        args.sql = QStringLiteral("select puid, puname from puser where member_mid = $1");
        args.params = {QString::fromLatin1(kMid)};
        args.fields = QStringLiteral("puid/puname");
        args.titles = QStringLiteral("아이디;이름");
        args.widths = QStringLiteral("80;120");
        args.startValue = QStringLiteral("SI");
        // The three lists are matched by position: edtCode gets puid, lblName gets puname, and
        // cdsProbe's field "name" gets puname. frmGone.edtX names a screen that is not open, and
        // the others must still be filled.
        args.receiveObjects =
            QStringLiteral("frmProbe.edtCode;frmProbe.lblName;frmProbe.cdsProbe;frmGone.edtX");
        args.receiveFields = QStringLiteral(";;name;");
        args.resultFields = QStringLiteral("puid;puname;puname;puid");

        // pHelpCodeC blocks while its dialog runs, so a 20 ms timer finds the visible dialog from
        // inside that loop and runs the checks there; checked proves they ran.
        bool checked = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            ui::TfrmHlpOne* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<ui::TfrmHlpOne*>(w);
                if (d && d->isVisible()) dialog = d;
            }
            if (!dialog) return;
            poll.stop();
            // Whatever the checks below find, the dialog ends.
            auto done = qScopeGuard([dialog] {
                if (dialog->isVisible()) dialog->reject();
            });
            // The lookup lists the three users of this member in the test database.
            QCOMPARE(dialog->rows().recordCount(), 3);
            // Nearest match on the first column for the start value.
            QCOMPARE(dialog->rows().asString(QStringLiteral("puid")), QStringLiteral("SITEU"));
            // A second lookup while this one is open does nothing.
            QCOMPARE(ui::pHelpCodeC(args), int(QDialog::Rejected));
            // Typing "H" moves the current row to the nearest match, HEADU.
            dialog->searchBox()->setText(QStringLiteral("H"));
            QCOMPARE(dialog->rows().asString(QStringLiteral("puid")), QStringLiteral("HEADU"));
            shot(dialog, QStringLiteral("lookup"));
            checked = true;
            // choose accepts with the current row, so the scope guard finds the dialog hidden and
            // leaves it alone.
            dialog->choose();
        });
        poll.start();
        QCOMPARE(ui::pHelpCodeC(args), int(QDialog::Accepted));
        QVERIFY(checked);
        QCOMPARE(probe->edit->text(), QStringLiteral("HEADU"));
        QCOMPARE(probe->label->text(), QStringLiteral("본사사용자"));
        // Filling cdsProbe put that set into Edit state.
        QCOMPARE(probe->set->state(), remote::DataSet::State::Edit);
        QCOMPARE(probe->set->asString(QStringLiteral("name")), QStringLiteral("본사사용자"));
        main->close();
    }

    void lookupStringSearch_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // Each row gives typed text and the names the string search must return, in order.
        QTest::newRow("part of a name") << "현장" << QStringList{"현장사용자"};
        QTest::newRow("common part")
            << "사용자" << QStringList{"본사사용자", "중지사용자", "현장사용자"};
        // The typed text is a value, never SQL.
        QTest::newRow("quote in the text") << "x' or '1'='1" << QStringList{};
    }

    void lookupStringSearch() {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        auto main = mainAs(QStringLiteral("HEADU"), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        ui::HelpCodeArgs args;
        args.sql = QStringLiteral("select puname, puid from puser where member_mid = $1");
        args.params = {QString::fromLatin1(kMid)};
        args.fields = QStringLiteral("puname;puid");
        args.titles = QStringLiteral("이름;아이디");
        args.inputCaption = QStringLiteral("거래처정보");
        ui::TfrmHlpOne dialog(main->servers().sckiTotal(), args);
        // With inputCaption set, the test expects the string-search box shown and the add button
        // hidden.
        QVERIFY(dialog.stringSearch()->isVisibleTo(&dialog));
        QVERIFY(!dialog.addButton()->isVisibleTo(&dialog));
        dialog.stringSearch()->setChecked(true);
        dialog.searchBox()->setText(text);
        // Return runs the search, and opened confirms a query ran.
        QTest::keyClick(dialog.searchBox(), Qt::Key_Return);
        QVERIFY(dialog.opened());
        QStringList got;
        for (dialog.rows().first(); !dialog.rows().eof(); dialog.rows().next()) {
            got << dialog.rows().asString(QStringLiteral("puname"));
        }
        QCOMPARE(got, names);
        // Off again: every row.
        dialog.stringSearch()->setChecked(false);
        // Unchecking string search brings back all three rows.
        QCOMPARE(dialog.rows().recordCount(), 3);
        // A title click orders by that column and moves it to the front.
        dialog.orderByColumn(1);
        QCOMPARE(dialog.grid()->horizontalHeader()->logicalIndex(0), 1);
        // After ordering by puid, the first row is HEADU.
        QCOMPARE(dialog.rows().asString(QStringLiteral("puid")), QStringLiteral("HEADU"));
        dialog.reject();
        main->close();
    }
};

QTEST_MAIN(FrmHlpOneTest)
#include "test_hlp_one.moc"
