// The base codes (customers, trades, banks) as a user works them, against
// real servers and the test database.
#include <QtTest>

#include "common/globals.h"
#include "settings/inp_base.h"
#include "site_member_test.h"

using namespace pomini;

using clienttest::openScreen;

namespace {

// Korean text arrives through the input method, as a committed string.
void typeKorean(QLineEdit* edit, const QString& text) {
    // Focus comes first so the event goes to this edit; the commit string is taken as finished
    // input, the way an input method delivers Korean text instead of key presses.
    edit->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

}  // namespace

// Works the customer, trade and bank code panels of TfrmInpBase as a site member would, checking
// the rows saved in the test database.
class InpBaseTest : public clienttest::SiteMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startSiteTests(); }
    void cleanupTestCase() { stopSiteTests(); }
    // Each test starts from the member's empty set of codes.
    void init() { clearMember(); }

    // First codes of an empty member: "####" does not count.
    void baseFirstCodes() {
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* b = openScreen<settings::TfrmInpBase>(*main, "TfrmInpBase");
        QVERIFY(b);
        const struct {
            settings::CodePanel* panel;
            const char* code;
        } cases[] = {{b->customers(), "0001"}, {b->occupations(), "001"}, {b->banks(), "01"}};
        for (const auto& c : cases) {
            // Adding before a query is refused with kMsgBaseQueryFirst.
            c.panel->add();
            QCOMPARE(m_msg.texts.value(0), settings::kMsgBaseQueryFirst);
            m_msg.clear();
            c.panel->query();
            c.panel->add();
            QCOMPARE(b->mode(), ui::TfrmBaseScreen::Mode::Insert);
            QCOMPARE(c.panel->rows().asString(c.panel->list().codeColumn), QString(c.code));
            c.panel->grid()->setFocus();
            // Return in the grid moves focus out of it.
            QTest::keyClick(c.panel->grid(), Qt::Key_Return);
            QVERIFY(!c.panel->grid()->hasFocus());
            // Escape in the name box drops the new row and returns the screen to Browse.
            QTest::keyClick(c.panel->nameBox(), Qt::Key_Escape);
            QVERIFY(!c.panel->hasNewRow());
            QCOMPARE(b->mode(), ui::TfrmBaseScreen::Mode::Browse);
        }
        main->close();
    }

    // Wrong lengths and letters do not count; the list's width ends the codes.
    void baseNextCode_data() {
        // 0 is customers, 1 trades and 2 banks, mapped the same way below.
        QTest::addColumn<int>("panel");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("next");  // empty: refused
        // "03" has the wrong length and "00A1" has letters, so only 0003 counts and the next code
        // is 0004.
        QTest::newRow("customer after 0003") << 0 << QStringList{"0003", "03", "00A1"} << "0004";
        QTest::newRow("trade after 099") << 1 << QStringList{"099", "5", "A99"} << "100";
        // 99 is the highest two-digit code, so no bank code is left; "0A" is ignored.
        QTest::newRow("banks used up") << 2 << QStringList{"99", "0A"} << "";
        QTest::newRow("customers used up") << 0 << QStringList{"9999"} << "";
    }

    void baseNextCode() {
        QFETCH(int, panel);
        QFETCH(QStringList, codes);
        QFETCH(QString, next);
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* b = openScreen<settings::TfrmInpBase>(*main, "TfrmInpBase");
        settings::CodePanel* p = panel == 0   ? b->customers()
                                 : panel == 1 ? b->occupations()
                                              : b->banks();
        const settings::CodeList& l = p->list();
        for (const QString& c : codes) {
            sql("insert into " + l.table.toStdString() + " (member_mid, " +
                    l.codeColumn.toStdString() + ", " + l.nameColumn.toStdString() +
                    (panel == 0 ? ", cchk) values ($1, $2, $3, '1')" : ") values ($1, $2, $3)"),
                {kSiteMid, c.toStdString(), ("이름" + c).toStdString()});
        }
        p->query();
        p->add();
        if (next.isEmpty()) {
            // The refusal message is built from the list's code width.
            QCOMPARE(m_msg.texts, QStringList{settings::codesExhaustedMessage(l.width)});
            QVERIFY(!p->hasNewRow());
        } else {
            QCOMPARE(p->rows().asString(l.codeColumn), next);
        }
        main->close();
    }

    // Saving, renaming, the unique names, "직영" and deleting.
    void baseCodesWork() {
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* b = openScreen<settings::TfrmInpBase>(*main, "TfrmInpBase");
        settings::CodePanel* c = b->customers();
        c->query();
        // The "직영" row is listed even for an otherwise empty member.
        QCOMPARE(c->rows().asString("cname"), QStringLiteral("직영"));

        c->add();
        typeKorean(c->nameBox(), QStringLiteral("대한건설"));
        c->save();
        QCOMPARE(m_msg.texts, QStringList{settings::kMsgBaseSaved});
        // The first saved customer gets 0001 in both ccode and cno, cgubn 0, cchk 1 and today's
        // gsDate.
        QCOMPARE(QString::fromStdString(
                     sql("select concat_ws('|', ccode, cno, cgubn, cchk, cdate) from customer "
                         "where member_mid = $1 and cname = '대한건설'",
                         {kSiteMid})
                         .text(0, 0)),
                 "0001|0001|0|1|" + ui::globals().gsDate);
        QCOMPARE(c->rows().asString("cname"), QStringLiteral("대한건설"));

        // With the saved row current, saving its own name again is refused as a taken name, and
        // spaces alone are refused as blank.
        const struct {
            const char* step;
            QString typed;
            QStringList messages;
        } refusals[] = {
            {"unchanged name", QStringLiteral("대한건설"), {settings::kMsgNameTaken}},
            {"blank name", QStringLiteral("  "), {settings::kMsgBlankName}},
        };
        for (const auto& r : refusals) {
            m_msg.clear();
            // typeKorean inserts into whatever is in the box, so it is cleared first.
            c->nameBox()->clear();
            typeKorean(c->nameBox(), r.typed);
            c->save();
            QVERIFY2(m_msg.texts == r.messages, r.step);
        }
        m_msg.clear();
        // Drops the refused edits before a new row is added.
        c->rows().cancel();
        c->add();
        typeKorean(c->nameBox(), QStringLiteral("대한건설"));
        c->save();
        QCOMPARE(m_msg.texts, QStringList{settings::kMsgNameTaken});
        // Two rows: "직영" and the one customer saved above; the duplicate was not added.
        QCOMPARE(value("select count(*) from customer where member_mid = $1", {kSiteMid}),
                 QStringLiteral("2"));

        // Renaming keeps the code; a change left behind by moving is dropped.
        QVERIFY(c->rows().locate("ccode", {QStringLiteral("0001")}));
        typeKorean(c->nameBox(), QStringLiteral("버릴이름"));
        // Moving to row 1 and back discards the name typed at 477.
        c->grid()->setCurrentIndex(c->grid()->model()->index(1, 0));
        c->grid()->setCurrentIndex(c->grid()->model()->index(0, 0));
        QCOMPARE(c->nameBox()->text(), QStringLiteral("대한건설"));
        m_msg.clear();
        c->nameBox()->clear();
        typeKorean(c->nameBox(), QStringLiteral("대한종합건설"));
        c->save();
        QCOMPARE(value("select cname from customer where member_mid = $1 and ccode = '0001'",
                       {kSiteMid}),
                 QStringLiteral("대한종합건설"));

        // "직영" can be neither renamed nor deleted, and no question is asked.
        m_msg.clear();
        QVERIFY(c->rows().locate("ccode", {QStringLiteral("####")}));
        typeKorean(c->nameBox(), QStringLiteral("본사"));
        c->save();
        c->remove();
        // Both refusals come without any question being asked.
        QCOMPARE(m_msg.texts,
                 (QStringList{settings::kMsgCannotChange, settings::kMsgCannotDelete}));
        QCOMPARE(c->nameBox()->text(), QStringLiteral("직영"));
        QCOMPARE(value("select cname from customer where member_mid = $1 and ccode = '####'",
                       {kSiteMid}),
                 QStringLiteral("직영"));

        // Deleting asks first; No keeps the row.
        settings::CodePanel* o = b->occupations();
        o->query();
        o->add();
        typeKorean(o->nameBox(), QStringLiteral("철근공"));
        o->save();
        m_msg.clear();
        // Answers are used in order: the first delete gets No and the second gets Yes.
        m_msg.answers = {QMessageBox::No, QMessageBox::Yes};
        o->remove();
        // The question text, with its trailing space, must match exactly.
        QCOMPARE(m_msg.texts, QStringList{"철근공 직종을 삭제하시겠습니까? "});
        QCOMPARE(value("select count(*) from occtype where member_mid = $1", {kSiteMid}),
                 QStringLiteral("1"));
        o->remove();
        QCOMPARE(m_msg.texts.last(), settings::kMsgBaseDeleted);
        QCOMPARE(value("select count(*) from occtype where member_mid = $1", {kSiteMid}),
                 QStringLiteral("0"));
        QVERIFY(o->rows().isEmpty());
        m_msg.clear();
        // With the list empty there is nothing to save, so kMsgBaseAddFirst is shown.
        o->save();
        QCOMPARE(m_msg.texts, QStringList{settings::kMsgBaseAddFirst});
        main->close();
    }
};

QTEST_MAIN(InpBaseTest)
#include "test_inp_base.moc"
