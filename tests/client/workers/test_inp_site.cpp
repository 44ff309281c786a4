// The site register as a user works it: real widgets against the real
// servers, the test database and the address search service.
#include <QtTest>

#include "common/globals.h"
#include "common/hlp_one.h"
#include "common/lookup_store.h"
#include "membership/zip_help.h"
#include "settings/inp_base.h"
#include "site_member_test.h"
#include "workers/inp_site.h"

using namespace pomini;

using clienttest::onModal;
using clienttest::openScreen;

namespace {

// Types into a field and leaves it, as a user would.
void typeAndLeave(QLineEdit* edit, const QString& text, QWidget* next) {
    // Focus goes into the field first. Moving it away at the end is then a real leave, which runs
    // the screen's exit handling: the amount formatting and the telephone check tested below.
    edit->setFocus();
    // With the old text selected, the keys replace it. Retyping "1000000" into "1,000,000"
    // therefore gives "1000000", not a longer number.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    next->setFocus();
}

}  // namespace

// Every test calls clearMember first, so site codes, name checks and row counts never see rows
// from an earlier test.
class InpSiteTest : public clienttest::SiteMemberTest {
    Q_OBJECT

private:
    // Query, "추가", the name typed: a new row ready to save.
    void startNewSite(workers::TfrmInpSite* s, const QString& name) {
        // The query is required: without it addSite only shows kMsgQueryFirst, as
        // siteCodeAllocation checks.
        s->query();
        s->addSite();
        // setText without focus changes runs no leave handling, so only the name is set.
        s->edit(QStringLiteral("sname"))->setText(name);
    }

private slots:
    void initTestCase() { startSiteTests(); }
    void cleanupTestCase() { stopSiteTests(); }
    void init() { clearMember(); }

    // Codes with letters or of another length never count.
    void siteCodeAllocation_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("next");
        // No existing sites, so allocation starts at "000001".
        QTest::newRow("first site") << QStringList{} << "000001";
        // Only six-digit, all-numeric codes count. "000041" is the highest one, so the next is
        // "000042"; "00A999", "12345", "1234567" and "ABCDEF" are ignored.
        QTest::newRow("odd codes ignored")
            << QStringList{"000041", "00A999", "12345", "1234567", "ABCDEF"} << "000042";
        // When every code is odd, allocation behaves as with no sites at all.
        QTest::newRow("only odd codes") << QStringList{"99999", "9999999", "99999A"} << "000001";
    }

    void siteCodeAllocation() {
        QFETCH(QStringList, existing);
        QFETCH(QString, next);
        for (const QString& c : existing) {
            // Each row gets a distinct name, so the refusal of duplicate names never gets in the
            // way of seeding.
            addSiteRow(c.toLatin1().constData(), ("현장" + c).toUtf8().constData());
        }
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        QVERIFY(s);
        // Adding before a query is refused with a message and adds no row.
        s->addSite();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgQueryFirst});
        s->query();
        s->addSite();
        // The code is proposed as soon as the row is added, before anything is saved.
        QCOMPARE(s->edit(QStringLiteral("scode"))->text(), next);
        // Esc drops the new row; nothing reached the server.
        QTest::keyClick(s->edit(QStringLiteral("sname")), Qt::Key_Escape);
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Browse);
        // The count equals the seeded rows, showing the proposed code was never written.
        QCOMPARE(value("select count(*) from site where member_mid = $1", {kSiteMid}),
                 QString::number(existing.size()));
        // Closes the main window so the next test logs in to a fresh one.
        main->close();
    }

    // A whole new site typed in: dates from the calendar, amounts, area codes,
    // the address search and the mobile number; then every row it brings along.
    void newSiteWithEverything() {
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        QVERIFY(s);
        // The apostrophe goes through the save, the stored row and the "O'N" search further down.
        startNewSite(s, QStringLiteral("O'Neil 현장"));

        // Calendar index 0 fills sadate, 1 ssdate and 2 scdate, as the checks below show: index 2
        // gives scdate "20271231", and closing index 1 leaves ssdate empty.
        s->openCalendar(0);
        QVERIFY(s->pnlCalendar()->isVisible());
        // While the calendar is shown, both side panels are disabled.
        QVERIFY(!s->pnlLeft()->isEnabled() && !s->pnlRight()->isEnabled());
        // An empty date opens on the server's date.
        QCOMPARE(s->calendar()->selectedDate().toString("yyyyMMdd"), ui::globals().gsDate);
        s->calendar()->setSelectedDate(QDate(2026, 3, 2));
        s->calendarChoose();
        QVERIFY(s->pnlLeft()->isEnabled() && !s->pnlCalendar()->isVisible());
        // The field shows the date with dashes, but the saved row holds "20260302".
        QCOMPARE(s->edit(QStringLiteral("sadate"))->text(), QStringLiteral("2026-03-02"));
        s->openCalendar(2);
        s->calendar()->setSelectedDate(QDate(2027, 12, 31));
        s->calendarChoose();
        s->openCalendar(1);
        // Closing without choosing leaves the field as it was, here empty.
        s->calendarClose();
        QVERIFY(s->edit(QStringLiteral("ssdate"))->text().isEmpty());

        typeAndLeave(s->edit(QStringLiteral("sskumk")), QStringLiteral("1000000"),
                     s->edit(QStringLiteral("spkumk")));
        // Leaving the supply amount derives the others. For 1,000,000, the tax is 10%, 100,000,
        // and the total is 1,100,000, all shown with thousands separators.
        QCOMPARE(s->edit(QStringLiteral("sskumk"))->text(), QStringLiteral("1,000,000"));
        QCOMPARE(s->edit(QStringLiteral("svat"))->text(), QStringLiteral("100,000"));
        QCOMPARE(s->edit(QStringLiteral("sakumk"))->text(), QStringLiteral("1,100,000"));
        // A tax typed by hand: the contract amount follows it.
        typeAndLeave(s->edit(QStringLiteral("svat")), QStringLiteral("90000"),
                     s->edit(QStringLiteral("spkumk")));
        QCOMPARE(s->edit(QStringLiteral("sakumk"))->text(), QStringLiteral("1,090,000"));
        // Retyping the supply amount works the tax out again, back to 100,000 and a total of
        // 1,100,000, which is what gets saved.
        typeAndLeave(s->edit(QStringLiteral("sskumk")), QStringLiteral("1000000"),
                     s->edit(QStringLiteral("spkumk")));
        typeAndLeave(s->edit(QStringLiteral("spkumk")), QStringLiteral("250000"),
                     s->edit(QStringLiteral("smanager")));

        // onModal registers its handler before the dialog is opened, because the call that opens
        // it blocks until the dialog closes.
        onModal<ui::TfrmHlpOne>([](ui::TfrmHlpOne* d) {
            d->searchBox()->setText(QStringLiteral("031"));
            QCOMPARE(d->rows().asString(QStringLiteral("ddno")), QStringLiteral("031"));
            d->choose();
        });
        s->lookupAreaCode(false);
        QCOMPARE(s->edit(QStringLiteral("ddd_ddno"))->text(), QStringLiteral("031"));
        s->edit(QStringLiteral("stel"))->setText(QStringLiteral("555-0123"));

        s->cmbHp()->setCurrentIndex(5);
        s->edtHp2()->setText(QStringLiteral("123"));
        s->edtHp3()->setText(QStringLiteral("4567"));
        // Index 1 is stored as syschk "2" and displayed as "얼굴인식": the stored value is not the
        // index.
        s->cmbSyschk()->setCurrentIndex(1);
        s->edit(QStringLiteral("smanager"))->setText(QStringLiteral("김소장"));

        // Runs a real address search. The detail typed here becomes saddr2, while the zip code,
        // saddr1 and saddr3 come from the single result.
        onModal<membership::TfrmZipHelp>([this](membership::TfrmZipHelp* d) {
            d->edtQuery()->setText(QStringLiteral("세종대로 110"));
            d->search();
            QCOMPARE(d->items().size(), std::size_t(1));
            d->edtDetail()->setText(QStringLiteral("3층 현장사무소"));
            shot(d, QStringLiteral("zip_help"));
            d->choose();
        });
        s->searchAddress();
        QCOMPARE(s->edit(QStringLiteral("szipcode"))->text(), QStringLiteral("04524"));
        QCOMPARE(s->edit(QStringLiteral("saddr1"))->text(),
                 QStringLiteral("서울특별시 중구 세종대로 110"));
        QCOMPARE(s->edit(QStringLiteral("saddr2"))->text(), QStringLiteral("3층 현장사무소"));
        QCOMPARE(s->edit(QStringLiteral("saddr3"))->text(), QStringLiteral("(태평로1가)"));

        m_msg.clear();
        s->saveSite();
        // A new site saves without any message; an update of an existing site shows kMsgSiteSaved
        // instead (see siteNames).
        QCOMPARE(m_msg.texts, QStringList{});

        // The columns follow the order of the expected list. Numeric columns are cast to text so
        // they compare unformatted, for example "1000000".
        const db::Result site = sql(
            "select scode, sname, sadate, ssdate, scdate, sskumk::text, svat::text, "
            "sakumk::text, spkumk::text, ddd_ddno, stel, sm_hp1, szipcode, saddr1, saddr2, saddr3, "
            "snuse, syschk, srdate, smanager, shire, stdpay, stotal, ssunit, sup::text "
            "from site where member_mid = $1",
            {kSiteMid});
        QCOMPARE(site.rows(), 1);
        // Besides the typed values, the row holds defaults that no one typed: snuse "0", srdate
        // set to the server date, shire, stdpay and stotal "1", and ssunit and sup "0".
        const QStringList expected{"000001",
                                   "O'Neil 현장",
                                   "20260302",
                                   "",
                                   "20271231",
                                   "1000000",
                                   "100000",
                                   "1100000",
                                   "250000",
                                   "031",
                                   "555-0123",
                                   "010-123-4567",
                                   "04524",
                                   "서울특별시 중구 세종대로 110",
                                   "3층 현장사무소",
                                   "(태평로1가)",
                                   "0",
                                   "2",
                                   ui::globals().gsDate,
                                   "김소장",
                                   "1",
                                   "1",
                                   "1",
                                   "0",
                                   "0"};
        for (int c = 0; c < expected.size(); ++c) {
            QCOMPARE(QString::fromStdString(site.text(0, c)), expected[c]);
        }
        // A new site gets the same '##########' subcontract row that resetMember seeds for its
        // sites.
        QCOMPARE(value("select suname from subconst where site_member_mid = $1 and site_scode = "
                       "'000001' and sucode = '##########'",
                       {kSiteMid}),
                 QStringLiteral("총공종"));
        // Each of the three working-time tables gets exactly one row for the new site, all with
        // the same default values.
        for (const char* table : {"plsitetime", "plsitetime2", "plsitetime3"}) {
            const db::Result t = sql(
                std::string("select concat_ws(' ', inhour1, inmin1, outhour1, outhour2, outhour3, "
                            "outhour4, outhour5, outhour6, intertime1, intertime2, intertime3, "
                            "intertime4, intertime5, wrgong11::float8, wrgong12::float8, "
                            "wrgong13::float8, wrgong14::float8, wrgong15::float8, nextday, "
                            "auhour1, auhour2, tintime, touttime, startdate, overtime) from ") +
                    table + " where member_mid = $1 and scode = '000001'",
                {kSiteMid});
            QCOMPARE(t.rows(), 1);
            QCOMPARE(QString::fromStdString(t.text(0, 0)),
                     QStringLiteral("8 0 12 13 15 16 18 0 180 0 120 0 120 0.5 0 0.2 0 0.3 "
                                    "000000000000000 6 16 0 1 20150101 40"));
        }
        // Title rows are written for gubun 0, 2 and 3, each with userid ADMIN and a regdate.
        QCOMPARE(value("select string_agg(gubun || userid, ',' order by gubun) from pltimetitle "
                       "where member_mid = $1 and scode = '000001' and regdate is not null",
                       {kSiteMid}),
                 QStringLiteral("0ADMIN,2ADMIN,3ADMIN"));

        // Found again in the list, with everything shown as it was typed.
        QCOMPARE(s->sites().asString(QStringLiteral("sname")), QStringLiteral("O'Neil 현장"));
        QCOMPARE(s->edit(QStringLiteral("sakumk"))->text(), QStringLiteral("1,100,000"));
        QCOMPARE(s->edit(QStringLiteral("scdate"))->text(), QStringLiteral("2027-12-31"));
        QCOMPARE(s->cmbHp()->currentText(), QStringLiteral("010"));
        QCOMPARE(s->edtHp2()->text(), QStringLiteral("123"));
        QCOMPARE(s->edtHp3()->text(), QStringLiteral("4567"));
        QCOMPARE(s->cmbSyschk()->currentText(), QStringLiteral("얼굴인식"));
        // Typing into the search box moves the current row to the matching site.
        s->edtSearch()->setText(QStringLiteral("O'N"));
        QCOMPARE(s->sites().asString(QStringLiteral("scode")), QStringLiteral("000001"));
        main->close();
    }

    // The same name as another site (after trimming) is refused, the site's own
    // unchanged name is not.
    void siteNames() {
        addSiteRow("000001", "강남현장");
        addSiteRow("000002", "강북현장");
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->query();
        // locate moves the current row, and the edits follow it.
        QVERIFY(s->sites().locate(QStringLiteral("scode"), {QStringLiteral("000002")}));
        QCOMPARE(s->edit(QStringLiteral("sname"))->text(), QStringLiteral("강북현장"));

        // Names are trimmed before comparison, so " 강남현장 " collides with site 000001.
        s->edit(QStringLiteral("sname"))->setText(QStringLiteral(" 강남현장 "));
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgSiteNameTaken});
        // A refused save puts the stored name back into the field, and the database row is left
        // unchanged.
        QCOMPARE(s->edit(QStringLiteral("sname"))->text(), QStringLiteral("강북현장"));
        QCOMPARE(
            value("select sname from site where member_mid = $1 and scode = '000002'", {kSiteMid}),
            QStringLiteral("강북현장"));

        m_msg.clear();
        // Saving with the site's own unchanged name does not count as a duplicate of itself.
        s->edit(QStringLiteral("sremark"))->setText(QStringLiteral("이름 그대로"));
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgSiteSaved});
        QCOMPARE(value("select sremark from site where member_mid = $1 and scode = '000002'",
                       {kSiteMid}),
                 QStringLiteral("이름 그대로"));

        // Leaving a row drops what was typed and not saved.
        s->edit(QStringLiteral("sname"))->setText(QStringLiteral("바뀐이름"));
        // Moving away and back discards the unsaved name change.
        s->sites().first();
        s->sites().last();
        QCOMPARE(s->edit(QStringLiteral("sname"))->text(), QStringLiteral("강북현장"));

        m_msg.clear();
        // New rows are checked for duplicate names too, and the count stays at 2.
        startNewSite(s, QStringLiteral("강남현장"));
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgSiteNameTaken});
        QCOMPARE(value("select count(*) from site where member_mid = $1", {kSiteMid}),
                 QStringLiteral("2"));

        m_msg.clear();
        // A name of spaces only trims to empty, which gets its own message.
        s->edit(QStringLiteral("sname"))->setText(QStringLiteral("  "));
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgNoSiteName});
        main->close();
    }

    // Another user takes the code meanwhile: nothing of the new site is kept
    // (one transaction), the typed row stays under a fresh code and saves.
    void codeTakenMeanwhile() {
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        startNewSite(s, QStringLiteral("동시현장"));
        QCOMPARE(s->edit("scode")->text(), QStringLiteral("000001"));
        s->edit("smanager")->setText(QStringLiteral("이소장"));
        // The code is taken after it was proposed but before the save, so the save collides with
        // an existing site.
        addSiteRow("000001", "먼저온현장");
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{workers::kMsgSiteSaveFailed});
        // None of the dependent rows remain after the failed save. They are written in the same
        // transaction as the site, so they roll back with it.
        for (const char* t : {"subconst where site_member_mid", "plsitetime where member_mid",
                              "pltimetitle where member_mid"}) {
            QCOMPARE(value(std::string("select count(*) from ") + t + " = $1", {kSiteMid}),
                     QStringLiteral("0"));
        }
        // After the failure the screen stays in insert mode, proposes the next free code and keeps
        // the typed fields.
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Insert);
        QCOMPARE(s->edit("scode")->text(), QStringLiteral("000002"));
        QCOMPARE(s->edit("smanager")->text(), QStringLiteral("이소장"));
        m_msg.clear();
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{});
        QCOMPARE(value("select smanager from site where member_mid = $1 and scode = '000002'",
                       {kSiteMid}),
                 QStringLiteral("이소장"));
        // One row only: the successful save's. The failed attempt left none behind.
        QCOMPARE(value("select count(*) from plsitetime3 where member_mid = $1", {kSiteMid}),
                 QStringLiteral("1"));
        main->close();
    }

    // Rows a site removed by hand left under its code do not block a new site:
    // they are replaced by the defaults every new site gets.
    void newSiteOverLeftoverRows() {
        auto main = loginSiteMember();
        QVERIFY(main);
        // These rows sit under code 000001 while no site row has that code.
        sql("insert into plsitetime (member_mid, scode, inhour1) values ($1, '000001', 5)",
            {kSiteMid});
        sql("insert into pltimetitle (member_mid, scode, gubun, title1) "
            "values ($1, '000001', '0', '남은제목')",
            {kSiteMid});
        sql("insert into subconst (site_member_mid, site_scode, sucode, suname) "
            "values ($1, '000001', '##########', '옛공종')",
            {kSiteMid});
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        startNewSite(s, QStringLiteral("새현장"));
        QCOMPARE(s->edit("scode")->text(), QStringLiteral("000001"));
        s->saveSite();
        QCOMPARE(m_msg.texts, QStringList{});
        QCOMPARE(
            value("select sname from site where member_mid = $1 and scode = '000001'", {kSiteMid}),
            QStringLiteral("새현장"));
        // The leftover inhour1 of 5 is replaced by the default 8.
        QCOMPARE(
            value("select inhour1::int::text from plsitetime where member_mid = $1", {kSiteMid}),
            QStringLiteral("8"));
        // The leftover title row is gone, and the default title rows carry no title1.
        QCOMPARE(
            value("select count(*) from pltimetitle where member_mid = $1 and title1 is not null",
                  {kSiteMid}),
            QStringLiteral("0"));
        QCOMPARE(value("select suname from subconst where site_member_mid = $1", {kSiteMid}),
                 QStringLiteral("총공종"));
        // The working-time rows equal those of a site made by the database's
        // one definition of a new site's defaults.
        sql("select pomini_site_defaults($1, 'ZZ0001', 'ADMIN')", {kSiteMid});
        // The natural join pairs rows on the columns both sides share. A row that differs fails to
        // pair and leaves inhour1 null on one side, so a count of 0 means the compared columns
        // match.
        QCOMPARE(value("select count(*) from (select * from plsitetime where member_mid = $1 "
                       "and scode = '000001') a natural full join (select member_mid, '000001'::"
                       "varchar as scode, inhour1, inhour2, inhour3, inmin1, inmin2, inmin3 from "
                       "plsitetime where member_mid = $1 and scode = 'ZZ0001') b "
                       "where a.inhour1 is distinct from b.inhour1",
                       {kSiteMid}),
                 QStringLiteral("0"));
        // Compares nine columns of plsitetime3 in one row value; "is distinct from" treats two
        // nulls as equal.
        QCOMPARE(value("select count(*) from plsitetime3 a join plsitetime3 b using (member_mid) "
                       "where a.scode = '000001' and b.scode = 'ZZ0001' and member_mid = $1 and "
                       "(row(a.inhour1, a.outhour1, a.outhour5, a.intertime1, a.intertime5, "
                       "a.wrgong11, a.wrgong15, a.overtime, a.startdate) is distinct from "
                       "row(b.inhour1, b.outhour1, b.outhour5, b.intertime1, b.intertime5, "
                       "b.wrgong11, b.wrgong15, b.overtime, b.startdate))",
                       {kSiteMid}),
                 QStringLiteral("0"));
        main->close();
    }

    // The lookup fills the dataset of a real screen given as its target.
    void lookupFillsScreenDataset() {
        auto main = loginSiteMember();
        QVERIFY(main);
        addSiteRow("000001", "조회현장");
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->query();
        QCOMPARE(s->sites().recordCount(), 1);
        ui::HelpCodeArgs args = ui::areaCodeLookup();
        args.startValue = QStringLiteral("031");
        // The chosen row's ddno is written into the ddd_ddno field of the screen's own dataset.
        args.targets = {{&s->sites(), QStringLiteral("ddno"), QStringLiteral("ddd_ddno")}};
        onModal<ui::TfrmHlpOne>([](ui::TfrmHlpOne* d) {
            d->searchBox()->setText(QStringLiteral("031"));
            QCOMPARE(d->rows().asString(QStringLiteral("ddno")), QStringLiteral("031"));
            d->choose();
        });
        // pHelpCodeC returns the dialog's result, which is Accepted after choose.
        QCOMPARE(ui::pHelpCodeC(args), int(QDialog::Accepted));
        QCOMPARE(s->sites().asString(QStringLiteral("ddd_ddno")), QStringLiteral("031"));
        // Writing the target field put the dataset into editing, and cancel drops that change so
        // nothing is saved.
        QCOMPARE(s->sites().state(), remote::DataSet::State::Edit);
        s->sites().cancel();
        main->close();
    }

    // The mobile number as saved, and split back into its boxes.
    void mobileNumber_data() {
        QTest::addColumn<int>("prefix");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("last");
        // The prefix column is the combo index: -1 means no selection, 0 is "011" and 5 is "010".
        QTest::addColumn<QString>("stored");  // empty with accepted false: refused
        QTest::addColumn<bool>("accepted");
        QTest::newRow("12 characters") << 5 << "123"
                                       << "4567"
                                       << "010-123-4567" << true;
        QTest::newRow("13 characters") << 0 << "1234"
                                       << "5678"
                                       << "011-1234-5678" << true;
        QTest::newRow("none") << -1 << ""
                              << ""
                              << "" << true;
        QTest::newRow("prefix alone") << 5 << ""
                                      << ""
                                      << "" << false;
    }

    void mobileNumber() {
        QFETCH(int, prefix);
        QFETCH(QString, middle);
        QFETCH(QString, last);
        QFETCH(QString, stored);
        QFETCH(bool, accepted);
        // The stored number gives the refused case something to check is kept, and it puts "019"
        // in the combo after the query.
        sql("insert into site (member_mid, scode, sname, snuse, sm_hp1) values ($1, '000007', "
            "'휴대폰현장', '0', '019-999-9999')",
            {kSiteMid});
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->query();
        QCOMPARE(s->cmbHp()->currentText(), QStringLiteral("019"));
        s->cmbHp()->setCurrentIndex(prefix);
        s->edtHp2()->setText(middle);
        s->edtHp3()->setText(last);
        s->saveSite();
        // The row is read back in both cases, so a refusal can be checked against the old value.
        const QString now =
            value("select sm_hp1 from site where member_mid = $1 and scode = '000007'", {kSiteMid});
        if (!accepted) {
            QCOMPARE(m_msg.texts, QStringList{workers::kMsgBadMobile});
            QCOMPARE(now, QStringLiteral("019-999-9999"));
        } else {
            QCOMPARE(m_msg.texts, QStringList{workers::kMsgSiteSaved});
            QCOMPARE(now, stored);
            // After a save the stored number is split back into the boxes. For example,
            // "011-1234-5678" gives index 0, "1234" and "5678", and an empty number gives index -1
            // with empty boxes.
            QCOMPARE(s->cmbHp()->currentIndex(), prefix);
            QCOMPARE(s->edtHp2()->text(), middle);
            QCOMPARE(s->edtHp3()->text(), last);
        }
        main->close();
    }

    // "상태" closes a site; the radio buttons close the list until "조회".
    void closingSitesAndFilters() {
        addSiteRow("000001", "가현장");
        // The third argument makes 나현장 a closed site: it is missing from the default list and
        // appears as 마감 under the Closed filter.
        addSiteRow("000002", "나현장", "1");
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        auto names = [s] {
            QStringList n;
            for (int r = 0; r < s->sites().recordCount(); ++r) {
                n << s->sites().valueAt(r, s->sites().fieldIndex("sname")).toString() + "/" +
                         s->sites().valueAt(r, s->sites().fieldIndex("magam")).toString();
            }
            return n;
        };
        s->query();
        // The default filter lists open sites only, shown as 진행.
        QCOMPARE(names(), (QStringList{"가현장/진행"}));
        s->cmbSnuse()->setCurrentIndex(1);
        // Closing 가현장 and saving removes it from the open-only list, which leaves the list empty.
        s->saveSite();
        QCOMPARE(names(), QStringList{});
        // Changing the filter closes the list's dataset, so a save before the next query only asks
        // for a query.
        s->setFilter(workers::SiteFilter::Closed);
        QVERIFY(!s->sites().active());
        s->saveSite();
        QCOMPARE(m_msg.texts.last(), workers::kMsgQueryFirst);
        s->query();
        QCOMPARE(names(), (QStringList{"가현장/마감", "나현장/마감"}));
        s->setFilter(workers::SiteFilter::All);
        s->query();
        QCOMPARE(s->sites().recordCount(), 2);
        // The current row, 가현장, shows as closed in the status combo.
        QCOMPARE(s->cmbSnuse()->currentText(), QStringLiteral("마감"));
        main->close();
    }

    // "삭제" only explains; the site stays.
    void deleteNeverDeletes() {
        addSiteRow("000001", "가현장");
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->query();
        // Deleting only shows a message with the contact number, which also appears in the status
        // bar; the row stays in both the database and the list.
        s->deleteSite();
        QCOMPARE(m_msg.texts, QStringList{workers::siteDeleteMessage("02-555-0100")});
        QVERIFY(s->statusBar()->text().contains("모니락(02-555-0100)"));
        QCOMPARE(value("select count(*) from site where member_mid = $1", {kSiteMid}),
                 QStringLiteral("1"));
        QCOMPARE(s->sites().recordCount(), 1);
        // Enter in the list moves on, as Tab does.
        s->grid()->setFocus();
        // Return in the grid moves focus out of it.
        QTest::keyClick(s->grid(), Qt::Key_Return);
        QVERIFY(!s->grid()->hasFocus());
        main->close();
    }

    // The telephone check warns while a new site is entered, and only then.
    void telephoneWarning() {
        addSiteRow("000001", "가현장");
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->query();
        // Outside insert mode the check stays silent.
        typeAndLeave(s->edit("stel"), QStringLiteral("1111111"), s->edit("sfax"));
        QCOMPARE(m_msg.texts, QStringList{});
        s->addSite();
        typeAndLeave(s->edit("stel"), QStringLiteral("1111111"), s->edit("sfax"));
        typeAndLeave(s->edit("stel"), QStringLiteral("12-34"), s->edit("sfax"));
        typeAndLeave(s->edit("stel"), QStringLiteral("555-0123"), s->edit("sfax"));
        // Of the three numbers entered during insert, exactly two warn, telWarning(1) and then
        // telWarning(3).
        QCOMPARE(m_msg.texts, (QStringList{workers::telWarning(1), workers::telWarning(3)}));
        // Only a warning: the number stays.
        QCOMPARE(s->edit("stel")->text(), QStringLiteral("555-0123"));
        main->close();
    }

    // The administrator's number is decrypted by the database for the list.
    void administratorNumber() {
        // The first site keeps its number encrypted in ssecno, the second in plain text in
        // sadminjuno. The list shows both in sadminjuno as readable numbers.
        sql("insert into site (member_mid, scode, sname, snuse, ssecno) values ($1, '000001', "
            "'가현장', '0', pomini_juno_encrypt('800101-1234567', $1::varchar))",
            {kSiteMid});
        sql("insert into site (member_mid, scode, sname, snuse, sadminjuno) values ($1, "
            "'000002', '나현장', '0', '750505-2345678')",
            {kSiteMid});
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->query();
        QCOMPARE(s->sites().asString("sadminjuno"), QStringLiteral("800101-1234567"));
        s->sites().next();
        QCOMPARE(s->sites().asString("sadminjuno"), QStringLiteral("750505-2345678"));
        main->close();
    }

    // A site-bound user sees his own site only, and cannot add one.
    void siteBoundUser() {
        // Adds a second site to the clienttest member, using the pomini_member database role; this
        // is a different member from kSiteMid. "on conflict" keeps reruns from failing.
        m_stack->admin("pomini_member",
                       "insert into site (member_mid, scode, sname, snuse) values ($1, '000002', "
                       "'다른현장', '0') on conflict do nothing",
                       {clienttest::kMid});
        auto main = login(
            QString::fromLatin1(clienttest::kMid), QString::fromLatin1(clienttest::kMemberPw),
            QString::fromLatin1(clienttest::kSiteUser), QString::fromLatin1(clienttest::kUserPw));
        QVERIFY(main);
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        QVERIFY(s);
        // Even the All filter returns only the user's own site.
        s->setFilter(workers::SiteFilter::All);
        s->query();
        QCOMPARE(s->sites().recordCount(), 1);
        QCOMPARE(s->sites().asString("scode"), QStringLiteral("000001"));
        // The add button is hidden, and calling addSite directly still leaves the screen browsing.
        QVERIFY(s->btnAdd()->isHidden());
        s->addSite();
        QCOMPARE(s->mode(), ui::TfrmBaseScreen::Mode::Browse);
        main->close();
    }

    void screenshots() {
        addSiteRow("000001", "강남 신축공사 현장");
        addSiteRow("000002", "부산 물류센터 현장");
        addSiteRow("000003", "인천 교량보수 현장", "1");
        sql("update site set sadate = '20260105', ssdate = '20260201', scdate = '20271130', "
            "sskumk = 1500000000, svat = 150000000, sakumk = 1650000000, spkumk = 300000000, "
            "smanager = '박현장', szipcode = '06164', saddr1 = '서울특별시 강남구 영동대로 513', "
            "saddr2 = '2층 현장사무소', saddr3 = '(삼성동)', ddd_ddno = '02', stel = '555-0123', "
            "sm_hp1 = '010-1234-5678', sframe = '철근콘크리트조', sremark = '지하 2층 지상 15층' "
            "where member_mid = $1 and scode = '000001'",
            {kSiteMid});
        for (const char* n : {"대한건설", "한빛토건", "미래설비"}) {
            // Each code is the member's current customer count padded to four digits, so each
            // insert takes a different code.
            sql("insert into customer (member_mid, ccode, cname, cchk) values ($1::varchar, "
                "lpad((select count(*) from customer where member_mid = $1::varchar)::text, 4, "
                "'0'), $2, "
                "'1')",
                {kSiteMid, n});
        }
        for (const char* n : {"철근공", "형틀목공", "보통인부"}) {
            // Occupation codes are the count plus one, padded to three digits: with none before,
            // "001", "002", "003". Banks below do the same with two digits.
            sql("insert into occtype (member_mid, ocode, oname) values ($1, lpad((select "
                "count(*) + 1 from occtype where member_mid = $1::varchar)::text, 3, '0'), $2)",
                {kSiteMid, n});
        }
        for (const char* n : {"국민은행", "신한은행", "농협"}) {
            sql("insert into bank (member_mid, bcode, bname) values ($1, lpad((select count(*) "
                "+ 1 from bank where member_mid = $1::varchar)::text, 2, '0'), $2)",
                {kSiteMid, n});
        }
        auto main = loginSiteMember();
        QVERIFY(main);
        auto* s = openScreen<workers::TfrmInpSite>(*main, "TfrmInpSite");
        s->setFilter(workers::SiteFilter::All);
        s->query();
        // The list screenshot comes before the calendar is opened, and the calendar is closed
        // again afterwards.
        shot(s, QStringLiteral("inp_site"));
        s->openCalendar(0);
        shot(s, QStringLiteral("inp_site_calendar"));
        s->calendarClose();
        auto* b = openScreen<settings::TfrmInpBase>(*main, "TfrmInpBase");
        // The code panels are queried first so the screenshot shows their seeded rows.
        for (settings::CodePanel* p : {b->customers(), b->occupations(), b->banks()}) p->query();
        shot(b, QStringLiteral("inp_base"));
        // Taken with both screens still open inside the main window.
        shot(main.get(), QStringLiteral("main_with_screens"));
        main->close();
    }
};

// QTEST_MAIN creates the application and runs every private slot, with its _data rows, in order.
QTEST_MAIN(InpSiteTest)
#include "test_inp_site.moc"
