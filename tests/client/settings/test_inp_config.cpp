// The working-time settings and the contract text, run as real widgets
// against real servers and the test database, logged in as a user would be.
#include <QtTest>

#include "common/globals.h"
#include "core/contract.h"
#include "settings/inp_config.h"
#include "settings/nmi_calen.h"
#include "settings_member_test.h"

using namespace pomini;

using clienttest::onModal;

namespace {

// Compared exactly with the last message shown after a save, so the leading space is part of the
// expected text.
const QString kSaved = QStringLiteral(" 저장이 완료되었습니다.");

}  // namespace

// Each slot builds its own form over the application connection of a freshly signed-in main
// window; init restores the seeded rows before every slot, so no slot depends on another's saves.
class InpConfigTest : public clienttest::SettingsMemberTest {
    Q_OBJECT

private:
    // One column of the site's settings row of a day type.
    QString setting(const char* table, const char* column) {
        // Builds "select <column>::text from <table> where member_mid = $1 and scode = '000001'".
        // The text cast lets every column compare as a string, e.g. the flag column nextday as
        // "000001000000000". Table and column are pasted into the SQL text, so only literal names
        // from this file go there; the member id is bound as $1.
        return value(std::string("select ") + column + "::text from " + table +
                         " where member_mid = $1 and scode = '000001'",
                     {kMid});
    }

private slots:
    void initTestCase() { startSettingsTests(); }
    // resetRows returns every slot to the seeded settings; clearing m_msg drops the texts and any
    // queued answers a previous slot left behind.
    void init() {
        resetRows();
        m_msg.clear();
    }
    void cleanupTestCase() { stopScreenTests(); }

    // The administrator edits at once; saving the Saturday page writes the
    // Saturday table and the title row "2" only.
    void saturdayPageWritesOnlyItsOwnRows() {
        // An ADMIN user opens straight in edit mode: the time save button shows, the edit button
        // is hidden and the calendar button offers to set holidays.
        auto main = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(main);
        settings::TfrmInpConfig frm(main->servers().sckiTotal());
        frm.show();
        QVERIFY(frm.editMode());
        QVERIFY(frm.btnSaveTime()->isVisible());
        QVERIFY(!frm.btnEdit()->isVisible());
        QCOMPARE(frm.btnCalendar()->text(), QStringLiteral("휴일지정"));
        // The default choice of sites lists only those in progress: two here, against three for
        // all sites and one for closed sites further down.
        frm.queryClicked();
        // Sites in progress only, by name.
        QCOMPARE(frm.cdsSite().recordCount(), 2);
        QVERIFY(frm.selectSite(QStringLiteral("000001")));
        QCOMPARE(frm.cdsSite().asString(QStringLiteral("magam")), QStringLiteral("진행"));

        // page(1) is held by reference, so every later check reads the same widgets after the page
        // is reloaded from the server.
        frm.pc1()->setCurrentIndex(1);
        const auto& sat = frm.page(1);
        QCOMPARE(sat.inHour->value(), 8);
        QCOMPARE(sat.outHour[4]->value(), 18);
        QCOMPARE(sat.units[0]->text(), QStringLiteral("0.5"));
        QCOMPARE(sat.minutes[2]->text(), QStringLiteral("120"));
        QCOMPARE(sat.title[1]->currentText(), QStringLiteral("휴게시간"));
        shot(&frm, QStringLiteral("inp_config_saturday"));

        // Index 5 is the sixth band; the saved row shows it as inhour/outhour6, title6, intertime6
        // and the sixth character of nextday.
        sat.inHour->setValue(7);
        sat.inMin->setValue(30);
        sat.outHour[5]->setValue(2);
        sat.nextDay[5]->setChecked(true);
        sat.title[5]->setEditText(QStringLiteral("퇴근"));
        sat.units[5]->setText(QStringLiteral("0.125"));
        sat.minutes[5]->setText(QStringLiteral("90"));
        sat.units[10]->setText(QStringLiteral("0.75"));

        // "No" writes nothing.
        m_msg.answers = {QMessageBox::No};
        frm.saveTimeClicked();
        QCOMPARE(m_msg.texts.value(0), QStringLiteral("토요일 시간설정을 저장하시겠습니까?"));
        QCOMPARE(setting("plsitetime2", "inhour1"), QStringLiteral("8"));

        // Clearing also drops the queued No, so the same save now goes through and ends with
        // kSaved.
        m_msg.clear();
        frm.saveTimeClicked();
        QCOMPARE(m_msg.last(), kSaved);
        QCOMPARE(setting("plsitetime2", "inhour1"), QStringLiteral("7"));
        QCOMPARE(setting("plsitetime2", "inmin1"), QStringLiteral("30"));
        QCOMPARE(setting("plsitetime2", "outhour6"), QStringLiteral("2"));
        // nextday holds one flag per band; only nextDay[5] was checked, so only the sixth
        // character is 1.
        QCOMPARE(setting("plsitetime2", "nextday"), QStringLiteral("000001000000000"));
        QCOMPARE(setting("plsitetime2", "wrgong16"), QStringLiteral("0.125"));
        QCOMPARE(setting("plsitetime2", "intertime6"), QStringLiteral("90"));
        QCOMPARE(setting("plsitetime2", "wrgong101"), QStringLiteral("0.75"));
        QCOMPARE(setting("plsitetime2", "wrgong21"), QStringLiteral("0"));
        // The Saturday title row is gubun '2'; it records the new title and the user who saved.
        QCOMPARE(value("select title6 || '/' || userid from pltimetitle where member_mid = $1 "
                       "and scode = '000001' and gubun = '2'",
                       {kMid}),
                 QStringLiteral("퇴근/ADMIN"));
        // The other pages and their titles are untouched.
        for (const char* table : {"plsitetime", "plsitetime3"}) {
            QCOMPARE(setting(table, "inhour1"), QStringLiteral("8"));
            QCOMPARE(setting(table, "nextday"), QStringLiteral("000000000000000"));
        }
        QCOMPARE(value("select coalesce(title6, '') || '/' || coalesce(userid, '') from "
                       "pltimetitle where member_mid = $1 and scode = '000001' and gubun = '0'",
                       {kMid}),
                 QStringLiteral("/"));

        // Shown again from the server: what was saved.
        frm.pc1()->setCurrentIndex(0);
        frm.pc1()->setCurrentIndex(1);
        QCOMPARE(sat.inHour->value(), 7);
        QVERIFY(sat.nextDay[5]->isChecked());
        QCOMPARE(sat.units[5]->text(), QStringLiteral("0.125"));
    }

    // The holiday page of a site without its title row gets one (empty titles);
    // a site without settings rows shows zeros and gets no title row.
    void missingTitleRowIsCreatedOnDisplay() {
        auto main = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(main);
        settings::TfrmInpConfig frm(main->servers().sckiTotal());
        // No show() is needed: queryClicked and the page switch load the data and create the row
        // on their own.
        frm.queryClicked();
        QVERIFY(frm.selectSite(QStringLiteral("000001")));
        // Showing the holiday page creates its gubun '3' title row, exactly one, stamped ADMIN
        // with empty titles: "1/ADMIN/".
        frm.pc1()->setCurrentIndex(2);
        QCOMPARE(value("select count(*) || '/' || max(userid) || '/' || "
                       "coalesce(max(title1), '') from pltimetitle where member_mid = $1 "
                       "and scode = '000001' and gubun = '3'",
                       {kMid}),
                 QStringLiteral("1/ADMIN/"));
        QCOMPARE(frm.page(2).title[0]->currentText(), QString());

        // Typing a name moves to the nearest site.
        frm.edtSearch()->setText(QStringLiteral("역"));
        QCOMPARE(frm.cdsSite().asString(QStringLiteral("scode")), QStringLiteral("000003"));
        QCOMPARE(frm.dbgSite()->currentIndex().row(), frm.cdsSite().recNo());
        // Site 000003 has no settings rows: the page shows zeros and no title row is made for it.
        QCOMPARE(frm.page(2).inHour->value(), 0);
        QCOMPARE(frm.page(2).units[0]->text(), QStringLiteral("0"));
        QCOMPARE(value("select count(*) from pltimetitle where member_mid = $1 "
                       "and scode = '000003'",
                       {kMid}),
                 QStringLiteral("0"));

        // Another choice of sites clears the pages until the next query.
        QVERIFY(frm.selectSite(QStringLiteral("000001")));
        QCOMPARE(frm.page(2).inHour->value(), 8);
        // Changing the choice of sites closes the site list and clears the pages; the next query
        // fills them again.
        frm.rbAll()->setChecked(true);
        QVERIFY(!frm.cdsSite().active());
        QCOMPARE(frm.page(2).inHour->value(), 0);
        frm.queryClicked();
        QCOMPARE(frm.cdsSite().recordCount(), 3);
        frm.rbEnd()->setChecked(true);
        frm.queryClicked();
        QCOMPARE(frm.cdsSite().recordCount(), 1);
        QCOMPARE(frm.cdsSite().asString(QStringLiteral("magam")), QStringLiteral("마감"));
    }

    // A site-bound user sees his own site at once, read-only.
    void siteBoundUserGetsReadOnlyPages() {
        // SITEU is a site-bound user (gHyunchk set): his one site loads at show without a query,
        // all three page bodies are disabled and the edit, save and site grid controls are hidden.
        auto main = mainAs(QStringLiteral("SITEU"));
        QVERIFY(main);
        QVERIFY(ui::globals().gHyunchk);
        settings::TfrmInpConfig frm(main->servers().sckiTotal());
        frm.show();
        QCOMPARE(frm.cdsSite().recordCount(), 1);
        QCOMPARE(frm.cdsSite().asString(QStringLiteral("scode")), QStringLiteral("000001"));
        QCOMPARE(frm.page(0).inHour->value(), 8);
        for (int i = 0; i < 3; ++i) QVERIFY(!frm.page(i).body->isEnabled());
        QVERIFY(!frm.btnEdit()->isVisible());
        QVERIFY(!frm.btnSaveTime()->isVisible());
        QVERIFY(!frm.btnSaveText()->isVisible());
        QVERIFY(!frm.dbgSite()->isVisible());
        QVERIFY(frm.contractLine(0)->isReadOnly());
        QCOMPARE(frm.btnCalendar()->text(), QStringLiteral("휴일보기"));
        shot(&frm, QStringLiteral("inp_config_site_user"));

        // His calendar is the read-only one.
        frm.spnYear()->setValue(2027);
        bool readOnly = false;
        // The handler is registered before the click because the calendar opens modally; it
        // records whether that dialog is read-only and closes it so calendarClicked returns.
        onModal<QWidget>([&](QWidget* w) {
            if (auto* cal = qobject_cast<settings::TfrmNMICalen*>(w)) readOnly = cal->readOnly();
            w->close();
        });
        frm.calendarClicked();
        QVERIFY(readOnly);
    }

    // A program user confirms the administrator first; wrong IDs and passwords
    // (the password compared with case) are refused and leave the pages read-only.
    void administratorConfirmationOfSettings() {
        // HEADU starts read-only and must confirm an administrator through the edit button before
        // anything can be changed.
        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        settings::TfrmInpConfig frm(main->servers().sckiTotal());
        frm.show();
        QVERIFY(!frm.editMode());
        QVERIFY(frm.btnEdit()->isVisible());
        QVERIFY(!frm.btnSaveTime()->isVisible());
        QVERIFY(frm.contractLine(3)->isReadOnly());
        QCOMPARE(frm.btnCalendar()->text(), QStringLiteral("휴일보기"));

        const QString right = QString::fromLatin1(kAdminPw);
        // An empty message means no message was shown after the loop's clear. The cases run in
        // order: a wrong password, the right one in lower case (passwords compare with case), a
        // non-administrator id, an empty password, and last the right id and password padded with
        // spaces, which are accepted. That accepted case must stay last, because edit mode then
        // stays on for the checks after the loop.
        const struct {
            QString id;
            QString pw;
            QString message;  // empty: none
            bool edit;
        } cases[] = {
            {QStringLiteral("ADMIN"), QStringLiteral("wrong-pw"),
             QStringLiteral("관리자 암호가 틀렸습니다."), false},
            {QStringLiteral("ADMIN"), right.toLower(), QStringLiteral("관리자 암호가 틀렸습니다."),
             false},
            {QStringLiteral("HEADU"), right, QStringLiteral("관리자 아이디가 틀렸습니다."), false},
            {QStringLiteral("ADMIN"), QString(), QString(), false},
            {QStringLiteral(" ADMIN "), right + QStringLiteral(" "), QString(), true},
        };
        for (const auto& c : cases) {
            m_msg.clear();
            // Each pass presses edit again so the administrator panel is shown and filled afresh.
            frm.editClicked();
            QVERIFY(frm.pnlAdmin()->isVisible());
            frm.edtAid()->setText(c.id);
            frm.edtApw()->setText(c.pw);
            frm.confirmClicked();
            QCOMPARE(m_msg.last(), c.message);
            QCOMPARE(frm.editMode(), c.edit);
            QCOMPARE(frm.page(0).body->isEnabled(), c.edit);
        }
        QVERIFY(frm.btnSaveTime()->isVisible());
        QVERIFY(!frm.contractLine(3)->isReadOnly());
        QCOMPARE(frm.btnCalendar()->text(), QStringLiteral("휴일지정"));
    }

    // Without a stored text the 44 default lines show; a save stores them as
    // one text that the worker register's filling reads back line by line.
    void contractTextDefaultsAndSaves() {
        auto main = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(main);
        {
            // The form lives in its own block, so it is destroyed before the stored text is read
            // and before a second form loads it.
            settings::TfrmInpConfig frm(main->servers().sckiTotal());
            frm.show();
            frm.tabMain()->setCurrentIndex(1);
            // With no stored text every one of the kContractLineCount lines shows a non-blank
            // default; a failure names the line counted from 1.
            for (int i = 0; i < settings::kContractLineCount; ++i) {
                QVERIFY2(!frm.contractLine(i)->text().trimmed().isEmpty(),
                         qPrintable(QString::number(i + 1)));
            }
            QCOMPARE(frm.contractLine(0)->text(), QStringLiteral("ⓒ "));
            QVERIFY(frm.contractLine(11)->text().contains(QStringLiteral("팀장( ⓔ )")));
            // Line numbers are counted from 1, hence line - 1 as the index.
            for (int line : {14, 20, 41, 43, 44}) {
                QVERIFY(frm.contractLine(line - 1)->text().endsWith(QStringLiteral("ⓐ   (인)")));
            }
            shot(&frm, QStringLiteral("inp_config_contract"));
            frm.contractLine(1)->setText(QStringLiteral("ⓕ 형틀목공"));
            frm.contractLine(43)->setText(QString());
            // No answer is queued, so the confirmation goes through: the first message is the
            // question and the last is kSaved.
            frm.saveTextClicked();
            QCOMPARE(m_msg.texts.value(0), QStringLiteral("근로계약서 내용을 저장하시겠습니까?"));
            QCOMPARE(m_msg.last(), kSaved);
            frm.contractLine(2)->setText(QStringLiteral("ⓖ ~ ⓗ"));
            // A second save must replace the stored text: the count below stays at one gubn 'H'
            // row.
            frm.saveTextClicked();
        }
        QCOMPARE(
            value("select count(*) from nmconftext where member_mid = $1 and gubn = 'H'", {kMid}),
            QStringLiteral("1"));
        const QString stored =
            value("select nctext from nmconftext where member_mid = $1 and gubn = 'H'", {kMid});
        // Filling turns ⓒ into the site name, ⓕ into oname and ⓖ into linal written as 2027-01-04,
        // while an unfilled ⓗ becomes "--".
        core::ContractData data;
        data.sname = "강남현장";
        data.oname = "철근";
        data.linal = "20270104";
        const auto filled = core::contractLines(stored.toStdString(), data);
        // Only 43 lines come back because the emptied 44th line ends the stored text.
        QCOMPARE(filled.size(), std::size_t(43));  // the emptied last line ends the text
        QCOMPARE(QString::fromStdString(filled[0]), QStringLiteral("강남현장 "));
        QCOMPARE(QString::fromStdString(filled[1]), QStringLiteral("철근 형틀목공"));
        QCOMPARE(QString::fromStdString(filled[2]), QStringLiteral("2027-01-04 ~ --"));

        settings::TfrmInpConfig again(main->servers().sckiTotal());
        QCOMPARE(again.contractLine(1)->text(), QStringLiteral("ⓕ 형틀목공"));
        QCOMPARE(again.contractLine(43)->text(), QString());
        QCOMPARE(again.contractLine(42)->text(), settings::defaultContractLines()[42]);
    }
};

QTEST_MAIN(InpConfigTest)
#include "test_inp_config.moc"
