// The message box as the program shows it: Korean buttons, the caption as
// its title (no server).
#include <QAbstractButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "app/application.h"
#include "common/msgbox.h"
#include "message_recorder.h"
#include "screen_kit.h"
#include "session/mem_login.h"

using namespace pomini;

class MsgBoxTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;
    clienttest::Messages m_msg;

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        clienttest::setUpClientEnvironment(m_home);
        m_msg.install();
    }
    void cleanupTestCase() { ui::setMsgBoxHandler({}); }

    // The real box: Korean standard buttons, and the title exactly the caption.
    void messageBoxIsKoreanWithTheCaptionAsTitle() {
        const QString appName = QCoreApplication::applicationName();
        const QString orgName = QCoreApplication::organizationName();
        auto restore = qScopeGuard([&] {
            QCoreApplication::setApplicationName(appName);
            QCoreApplication::setOrganizationName(orgName);
            app::applyLook(*qApp);
            m_msg.install();
        });
        ui::setMsgBoxHandler({});
        // Where Qt's file is missing the buttons are still Korean.
        QVERIFY(!app::installKoreanTranslations(*qApp, m_home.filePath(QStringLiteral("none"))));
        app::setUpApplication(*qApp);
        // Platforms append an explicitly set display name to every window title.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("저장"));

        struct Seen {
            QString title;
            QStringList buttons;
        };
        auto show = [](const QString& caption, QMessageBox::StandardButtons buttons,
                       QMessageBox::StandardButton press) {
            Seen seen;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                seen.title = box->windowTitle();
                for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
                seen.buttons.sort();
                box->button(press)->click();
            });
            const auto answer = ui::fnMsgBox(QStringLiteral("확인하시겠습니까?"), caption, buttons,
                                             QMessageBox::Question);
            return std::pair{seen, answer};
        };
        const auto [question, answer] = show(session::msg::kUserLoginCaption,
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        QCOMPARE(answer, QMessageBox::No);
        QCOMPARE(question.title, QStringLiteral("사용자 Login"));
        QCOMPARE(question.buttons, (QStringList{QStringLiteral("아니오"), QStringLiteral("예")}));
        const auto [plain, ok] =
            show(QString(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        QCOMPARE(ok, QMessageBox::Ok);
        QCOMPARE(plain.title, ui::kProgramTitle);
        QCOMPARE(plain.buttons, (QStringList{QStringLiteral("취소"), QStringLiteral("확인")}));
    }
};

QTEST_MAIN(MsgBoxTest)
#include "test_msgbox.moc"
