// The message box as the program shows it: Korean buttons, the caption as
// its title (no server).
#include <QAbstractButton>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "app/application.h"
#include "common/base_screen.h"
#include "common/msgbox.h"
#include "message_recorder.h"
#include "screen_kit.h"
#include "session/mem_login.h"

using namespace pomini;

// Runs with no server. Each slot either records message boxes through m_msg or clears the handler
// to show the real QMessageBox. The recorder must be back in place before a slot ends, or later
// slots would block on real boxes.
class MsgBoxTest : public QObject {
    Q_OBJECT

private:
    // Client home for setUpClientEnvironment. QTemporaryDir can fail to create it, which is why
    // initTestCase verifies isValid() before using it.
    QTemporaryDir m_home;
    // Recorder of every box's text, caption and default button. install() routes ui message boxes
    // to it, and clear() empties those lists between cases.
    clienttest::Messages m_msg;

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        clienttest::setUpClientEnvironment(m_home);
        // Installed after the environment is set up, so from here on boxes are recorded rather
        // than shown until a slot clears the handler.
        m_msg.install();
    }
    // An empty handler hands boxes back to the real QMessageBox.
    void cleanupTestCase() { ui::setMsgBoxHandler({}); }

    // The real box: Korean standard buttons, and the title exactly the caption.
    void messageBoxIsKoreanWithTheCaptionAsTitle() {
        // Saved because setUpApplication is run below. The scope guard puts the names, the look
        // and the recorder back when the slot leaves.
        const QString appName = QCoreApplication::applicationName();
        const QString orgName = QCoreApplication::organizationName();
        // qScopeGuard also runs when a failed QVERIFY or QCOMPARE returns early, so a failure here
        // still reinstalls the recorder for the next slot.
        auto restore = qScopeGuard([&] {
            QCoreApplication::setApplicationName(appName);
            QCoreApplication::setOrganizationName(orgName);
            app::applyLook(*qApp);
            m_msg.install();
        });
        // Only the real box has a window title and button texts to read.
        ui::setMsgBoxHandler({});
        // Where Qt's file is missing the buttons are still Korean.
        QVERIFY(!app::installKoreanTranslations(*qApp, m_home.filePath(QStringLiteral("none"))));
        app::setUpApplication(*qApp);
        // Platforms append an explicitly set display name to every window title.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        // Standard button labels are translated in the QPlatformTheme context, so "Save" turning
        // into "저장" shows the Korean texts are in place despite the missing file above.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("저장"));

        // What the timer read off the open box. The button texts are sorted so the platform's
        // button order does not matter.
        struct Seen {
            QString title;
            QStringList buttons;
        };
        // The zero-delay timer fires inside the modal box's own event loop, while fnMsgBox is
        // still blocked. It fills `seen` by reference and clicks `press`, which ends the box and
        // becomes the answer. If no modal box is found, the timer does nothing.
        auto show = [](const QString& caption, QMessageBox::StandardButtons buttons,
                       QMessageBox::StandardButton press) {
            Seen seen;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                seen.title = box->windowTitle();
                for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
                seen.buttons.sort();
                // press must be one of `buttons`; otherwise button() returns null.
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
        // Sorted order: "아니오" (U+C544) comes before "예" (U+C608).
        QCOMPARE(question.buttons, (QStringList{QStringLiteral("아니오"), QStringLiteral("예")}));
        // With an empty caption, the title falls back to the program title.
        const auto [plain, ok] =
            show(QString(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        QCOMPARE(ok, QMessageBox::Ok);
        QCOMPARE(plain.title, ui::kProgramTitle);
        QCOMPARE(plain.buttons, (QStringList{QStringLiteral("취소"), QStringLiteral("확인")}));
    }

    // A question's default button (the one Enter presses): Yes unless the
    // caller asks for No, on the real box and as the test hook sees it.
    void questionDefaultButton() {
        // Each case asks twice: once through the recorder and once through the real box.
        const struct {
            const char* name;
            std::function<bool()> ask;
            QMessageBox::StandardButton expected;
        } cases[] = {
            {"ordinary question", [] { return ui::fbAsk(QStringLiteral("저장하시겠습니까?"), {}); },
             QMessageBox::Yes},
            {"No as default",
             [] {
                 // The third argument asks for No as the default, where the two-argument call
                 // gives Yes.
                 return ui::fbAsk(QStringLiteral("삭제하시겠습니까?"), {}, QMessageBox::No);
             },
             QMessageBox::No},
        };
        auto restore = qScopeGuard([&] { m_msg.install(); });
        for (const auto& c : cases) {
            // The hook is told the default.
            m_msg.install();
            m_msg.clear();
            c.ask();
            // Exactly one entry, so one ask raised exactly one box, with the expected default.
            QVERIFY2(m_msg.defaults == QList<QMessageBox::StandardButton>{c.expected}, c.name);

            // The real box has it as its default; Enter presses it.
            ui::setMsgBoxHandler({});
            // Starts at NoButton, so a box that never opens, or has no default button, fails the
            // comparison.
            QMessageBox::StandardButton seen = QMessageBox::NoButton;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                if (QPushButton* d = box->defaultButton()) seen = box->standardButton(d);
                // Return presses the default button, and that button's answer is what fbAsk turns
                // into its bool.
                QTest::keyClick(box, Qt::Key_Return);
            });
            const bool yes = c.ask();
            QVERIFY2(seen == c.expected, c.name);
            // fbAsk is true only for Yes, so Return on a No default must give false.
            QVERIFY2(yes == (c.expected == QMessageBox::Yes), c.name);
        }
    }

    // The guard's outage message: the failed action (the caller's, else the
    // caption's work), the cause of each kind, and that the typed values
    // stay.  It speaks even where the caller wanted silence; other errors
    // keep the caller's policy.
    void outageMessagesNameActionAndCause() {
        using remote::ConnectionError;
        using remote::DatabaseError;
        // Suffix shared by every outage message, telling the user the typed values are kept.
        const QString kept = "\n" + ui::kMsgOutageKept;
        // Per case: what is thrown, the action message passed in, the outage kind expected back,
        // and the exact list of texts shown. An empty action message with an outage falls back to
        // the caption's work ("현장정보 작업에 실패했습니다.").
        const struct {
            const char* name;
            std::function<void()> fail;
            QString failMessage;
            remote::Outage outage;
            QStringList shown;
        } cases[] = {
            {"refused", [] { throw ConnectionError("x", ConnectionError::Cause::Unreachable); },
             "저장 실패", remote::Outage::Unreachable,
             {"저장 실패\n" + ui::kMsgOutageUnreachable + kept}},
            {"lost, no action given",
             [] { throw ConnectionError("x", ConnectionError::Cause::Lost); }, {},
             remote::Outage::Lost, {"현장정보 작업에 실패했습니다.\n" + ui::kMsgOutageLost + kept}},
            {"timed out", [] { throw ConnectionError("x", ConnectionError::Cause::TimedOut); },
             "저장 실패", remote::Outage::TimedOut,
             {"저장 실패\n" + ui::kMsgOutageTimedOut + kept}},
            {"database restarting",
             [] { throw DatabaseError("데이터베이스 없음", "db_unavailable", "57P01", 503); },
             "저장 실패", remote::Outage::Unavailable,
             {"저장 실패\n" + ui::kMsgOutageDbDown + kept}},
            {"another reason of the server",
             [] { throw DatabaseError("점검 중입니다.", "maintenance", "", 503); }, "저장 실패",
             remote::Outage::Unavailable, {"저장 실패\n점검 중입니다." + kept}},
            {"busy", [] { throw DatabaseError("바쁨", "busy", "", 503); }, "저장 실패",
             remote::Outage::Busy, {"저장 실패\n" + ui::kMsgOutageBusy + kept}},
            {"statement past its limit",
             [] { throw DatabaseError("시간 초과", "timeout", "57014", 504); }, "저장 실패",
             remote::Outage::StatementTimeout,
             {"저장 실패\n" + ui::kMsgOutageStatementTimeout + kept}},
            {"key taken: the caller's message",
             [] { throw DatabaseError("dup", "sql_error", "23505", 400); }, "저장 실패",
             remote::Outage::None, {"저장 실패"}},
            {"key taken, silent caller",
             [] { throw DatabaseError("dup", "sql_error", "23505", 400); }, {},
             remote::Outage::None, {}},
            {"session refused", [] { throw remote::SessionError("x"); }, "저장 실패",
             remote::Outage::None, {}},
        };
        for (const auto& c : cases) {
            m_msg.clear();
            // Preset to Lost, so cases expecting None prove that pRunGuarded wrote the value.
            remote::Outage outage = remote::Outage::Lost;
            // A throwing action makes pRunGuarded return false. "현장정보" is the caption and the
            // fallback action name.
            QVERIFY2(!ui::pRunGuarded(c.failMessage, QStringLiteral("현장정보"), c.fail, &outage),
                     c.name);
            QVERIFY2(outage == c.outage, c.name);
            // The whole list is compared, so an empty expectation proves nothing was shown, as for
            // the silent duplicate-key case and the session error.
            QVERIFY2(m_msg.texts == c.shown, qPrintable(c.name + (": " + m_msg.texts.join("|"))));
            if (!c.shown.isEmpty()) QCOMPARE(m_msg.captions.value(0), QStringLiteral("현장정보"));
        }
        // An action that does not throw returns true and resets the outage to None.
        remote::Outage outage = remote::Outage::Lost;
        QVERIFY(ui::pRunGuarded({}, {}, [] {}, &outage));
        QVERIFY(outage == remote::Outage::None);
    }
};

QTEST_MAIN(MsgBoxTest)
#include "test_msgbox.moc"
