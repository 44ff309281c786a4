// The holiday calendar: a year generated once, the right-click commands and
// the saves, run against real servers and the test database.
#include <QtTest>

#include "settings/inp_config.h"
#include "settings/nmi_calen.h"
#include "settings_member_test.h"

using namespace pomini;

using clienttest::onModal;

class NmiCalenTest : public clienttest::SettingsMemberTest {
    Q_OBJECT

private:
    QString plday(const char* yyyymm, int day) {
        return value("select bdd" + std::to_string(day) +
                         " from plday where member_mid = $1 and bdyyyymm = $2",
                     {kMid, yyyymm});
    }

private slots:
    void initTestCase() { startSettingsTests(); }
    void init() {
        resetRows();
        m_msg.clear();
    }
    void cleanupTestCase() { stopScreenTests(); }

    // The calendar button generates the chosen year once: twelve rows with
    // Sundays, the solar holidays, lunar New Year and Chuseok.
    void generatingAYearOnceThenNeverAgain() {
        auto main = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(main);
        settings::TfrmInpConfig frm(main->servers().sckiTotal());
        frm.show();
        frm.spnYear()->setValue(2027);
        bool readOnly = true;
        QString caption;
        onModal<QWidget>([&](QWidget* w) {
            auto* cal = qobject_cast<settings::TfrmNMICalen*>(w);
            if (cal) {
                readOnly = cal->readOnly();
                caption = cal->windowTitle();
                cal->spnMonth()->setValue(2);
                shot(cal, QStringLiteral("nmi_calen_2027_02"));
            }
            w->close();
        });
        frm.calendarClicked();
        QVERIFY(!readOnly);
        QCOMPARE(caption, QStringLiteral("휴일지정달력"));
        QCOMPARE(value("select count(*) from plday where member_mid = $1 and bdyyyymm like '2027%'",
                       {kMid}),
                 QStringLiteral("12"));
        const struct {
            const char* month;
            int day;
            const char* flag;
        } days[] = {
            {"202701", 1, "1"},  {"202701", 3, "1"},  {"202701", 4, "0"},   // New Year, Sunday
            {"202702", 6, "1"},  {"202702", 7, "1"},  {"202702", 8, "1"},   // lunar New Year
            {"202702", 9, "0"},  {"202702", 29, "0"}, {"202702", 31, "0"},  // past the month
            {"202703", 1, "1"},  {"202705", 13, "1"}, {"202706", 6, "1"},   // Buddha's birthday
            {"202709", 14, "1"}, {"202709", 15, "1"}, {"202709", 16, "1"},  // Chuseok
            {"202709", 17, "0"}, {"202710", 9, "1"},  {"202712", 25, "1"},
        };
        for (const auto& d : days) {
            QVERIFY2(plday(d.month, d.day) == QLatin1String(d.flag),
                     qPrintable(QStringLiteral("%1 %2").arg(d.month).arg(d.day)));
        }

        // A day changed by hand survives a second press.
        sql("update plday set bdd10 = '1' where member_mid = $1 and bdyyyymm = '202702'", {kMid});
        onModal<QWidget>([](QWidget* w) { w->close(); });
        frm.calendarClicked();
        QCOMPARE(plday("202702", 10), QStringLiteral("1"));
        QCOMPARE(value("select count(*) from plday where member_mid = $1", {kMid}),
                 QStringLiteral("12"));

        // A year outside the lunar table is refused with a message, nothing stored.
        m_msg.clear();
        frm.spnYear()->setValue(2050);
        frm.calendarClicked();
        QVERIFY(m_msg.last().startsWith(QStringLiteral("2050년의 휴일은 만들 수 없습니다.")));
        QCOMPARE(value("select count(*) from plday where member_mid = $1", {kMid}),
                 QStringLiteral("12"));
    }

    // Right-click commands, colours, and the save when the month changes or
    // the window closes.
    void calendarFlipsAndSavesOnMonthChange() {
        auto main = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(main);
        {
            settings::TfrmInpConfig frm(main->servers().sckiTotal());
            frm.spnYear()->setValue(2027);
            onModal<QWidget>([](QWidget* w) { w->close(); });
            frm.calendarClicked();
        }
        remote::Connection& app = main->servers().sckiTotal();
        settings::TfrmNMICalen cal(app, 2027, false);
        cal.spnMonth()->setValue(1);
        QVERIFY(cal.monthHasRow());
        const QColor red = cal.dayCell(3)->palette().color(QPalette::WindowText);
        QCOMPARE(red, QColor(0xD0, 0x00, 0x00));
        QCOMPARE(cal.dayCell(2)->palette().color(QPalette::WindowText), QColor(0, 0, 0xD0));
        QCOMPARE(cal.dayCell(3)->toolTip(), QStringLiteral("01/03"));
        const struct {
            int day;
            const char* command;
        } commands[] = {{3, "평일로 변경"}, {4, "휴일로 변경"}, {2, "휴일로 변경"}};
        for (const auto& c : commands) {
            QCOMPARE(cal.commandFor(c.day), QString::fromUtf8(c.command));
        }

        // Sunday the 3rd becomes a working day: stored when the month changes.
        cal.runCommand(3);
        QCOMPARE(cal.flag(3), QLatin1Char('0'));
        QCOMPARE(cal.dayCell(3)->palette().color(QPalette::WindowText),
                 cal.palette().color(QPalette::WindowText));
        QCOMPARE(plday("202701", 3), QStringLiteral("1"));
        cal.spnMonth()->setValue(2);
        QCOMPARE(plday("202701", 3), QStringLiteral("0"));
        QCOMPARE(plday("202701", 1), QStringLiteral("1"));

        // A red Saturday offers "토요일로 변경"; moving on without a click writes nothing.
        QCOMPARE(cal.commandFor(6), QStringLiteral("토요일로 변경"));
        sql("update plday set bdd20 = '1' where member_mid = $1 and bdyyyymm = '202702'", {kMid});
        cal.spnMonth()->setValue(3);
        QCOMPARE(plday("202702", 20), QStringLiteral("1"));

        // Closing saves the shown month.
        cal.runCommand(2);
        cal.accept();
        QCOMPARE(plday("202703", 2), QStringLiteral("1"));

        // A month without a row offers nothing (a change could not be kept).
        cal.spnYear()->setValue(2031);
        QVERIFY(!cal.monthHasRow());
        QCOMPARE(cal.commandFor(5), QString());

        settings::TfrmNMICalen view(app, 2027, true);
        QCOMPARE(view.windowTitle(), QStringLiteral("휴일달력"));
        QCOMPARE(view.commandFor(3), QString());
    }
};

QTEST_MAIN(NmiCalenTest)
#include "test_nmi_calen.moc"
