// A new screen written on the screen kit, as the next screens are: a site
// list from the kit's picker, one field of the chosen site, a save and an
// export.  It has no grid, close-button, error-message or site-list code of
// its own; the test works it against the real servers.
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "common/base_screen.h"
#include "common/excel_export.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "common/site_picker.h"
#include "remote/servers.h"
#include "site_member_test.h"

using namespace pomini;

namespace {

// The example's SQL, in its store.
class SiteRemarkStore {
public:
    explicit SiteRemarkStore(remote::Connection& c) : m_c(c) {}
    void setRemark(const QString& mid, const QString& scode, const QString& remark) {
        m_c.execute(QStringLiteral("dstpFind1"),
                    QStringLiteral("update site set sremark = $3 where member_mid = $1 and "
                                   "scode = $2"),
                    {mid, scode, remark});
    }

private:
    remote::Connection& m_c;
};

class TfrmSiteRemark : public ui::TfrmBaseScreen {
public:
    explicit TfrmSiteRemark(remote::Connection& connection)
        : m_store(connection),
          m_picker(new ui::SitePicker(connection, this)),
          m_remark(new QLineEdit(this)) {
        setWindowTitle(QStringLiteral("현장 비고"));
        auto* save = new QPushButton(QStringLiteral("저장"), this);
        auto* excel = new QPushButton(QStringLiteral("엑셀저장"), this);
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(m_picker), static_cast<QWidget*>(m_remark),
                           static_cast<QWidget*>(save), static_cast<QWidget*>(excel),
                           static_cast<QWidget*>(makeCloseButton())}) {
            layout->addWidget(w);
        }
        watchSets({&m_picker->sites()});
        setButtons(m_picker->btnView(), nullptr, save, nullptr);
        setDefaultButton(save);
        connect(save, &QPushButton::clicked, this, [this] { this->save(); });
        connect(excel, &QPushButton::clicked, this, [this] { exportList(); });
    }
    void load() override { m_picker->query(); }
    void save() override {
        if (!fbQueried()) return;
        const QString scode = m_picker->scode();
        if (runGuarded(QStringLiteral("비고 저장 실패"), [&] {
                m_store.setRemark(ui::globals().gsMId, scode, m_remark->text());
            })) {
            ui::fnMsgBox(QStringLiteral("저장이 완료 되었습니다."), windowTitle());
        }
    }
    void exportList() {
        if (!fbQueried()) return;
        ui::fsSaveGridExcel(m_picker->grid(), QStringLiteral("현장 목록을 EXCEL 로 저장하시겠습니까?"),
                            QStringLiteral("현장비고"), QStringLiteral("저장이 완료 되었습니다."));
    }
    ui::SitePicker* picker() const { return m_picker; }
    QLineEdit* remark() const { return m_remark; }

private:
    SiteRemarkStore m_store;
    ui::SitePicker* m_picker;
    QLineEdit* m_remark;
};

QString unzipEntry(const QString& file, const QString& entry) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class KitExampleTest : public clienttest::SiteMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startSiteTests(); }
    void cleanupTestCase() { stopSiteTests(); }
    void init() { clearMember(); }

    void listSaveExportAndErrors() {
        addSiteRow("000001", "강남현장");
        addSiteRow("000002", "부산현장");
        addSiteRow("000003", "마감현장", "1");
        auto main = loginSiteMember();
        QVERIFY(main);
        TfrmSiteRemark screen(main->servers().sckiTotal());
        screen.show();
        // Before a query the kit's guard speaks.
        screen.save();
        QCOMPARE(m_msg.texts, QStringList{ui::kMsgQueryFirst});
        m_msg.clear();

        // 조회 lists the sites in progress; Enter in the last field saves.
        QTest::mouseClick(screen.picker()->btnView(), Qt::LeftButton);
        QCOMPARE(screen.picker()->sites().recordCount(), 2);
        QVERIFY(screen.picker()->sites().locate(QStringLiteral("scode"), {QStringLiteral("000002")}));
        screen.remark()->setFocus();
        QTest::keyClicks(screen.remark(), QStringLiteral("yard"));
        QTest::keyClick(screen.remark(), Qt::Key_Return);
        QTRY_COMPARE(m_msg.last(), QStringLiteral("저장이 완료 되었습니다."));
        QCOMPARE(value("select sremark from site where member_mid = 'SITA' and scode = '000002'"),
                 QStringLiteral("yard"));

        // The export writes the picker's list as the grid shows it.
        m_msg.clear();
        screen.exportList();
        QCOMPARE(m_msg.captions.value(0), QStringLiteral("EXCEL 저장"));
        const QString strings =
            unzipEntry(ui::fsExcelPath(QStringLiteral("현장비고")), QStringLiteral("xl/sharedStrings.xml"));
        QVERIFY2(strings.contains(QStringLiteral("강남현장")) &&
                     strings.contains(QStringLiteral("부산현장")) &&
                     !strings.contains(QStringLiteral("마감현장")),
                 qPrintable(strings));

        // With the server gone the one error policy speaks, once: the failed
        // action, the cause, and that nothing is lost.
        m_msg.clear();
        m_stack->stopApp();
        screen.remark()->setText(QStringLiteral("later"));
        screen.save();
        m_stack->startApp();
        QCOMPARE(m_msg.texts, QStringList{QStringLiteral("비고 저장 실패\n") +
                                          ui::kMsgOutageUnreachable + "\n" + ui::kMsgOutageKept});
        QCOMPARE(screen.remark()->text(), QStringLiteral("later"));
        shot(&screen, QStringLiteral("kit_example"));
        main->close();
    }
};

QTEST_MAIN(KitExampleTest)
#include "test_kit_example.moc"
