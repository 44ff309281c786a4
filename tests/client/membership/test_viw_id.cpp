// The administrator confirmation before "사용자정보", against real servers
// and the test database.
#include <QMdiArea>
#include <QtTest>

#include "common/forms.h"
#include "membership/viw_id.h"
#include "settings_member_test.h"

using namespace pomini;

using clienttest::onModal;

// Each test opens the user screen through the main window, with init resetting the rows and the
// recorded messages.
class ViwIdTest : public clienttest::SettingsMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() { startSettingsTests(); }
    void init() {
        resetRows();
        m_msg.clear();
    }
    void cleanupTestCase() { stopScreenTests(); }

    // A program user choosing "사용자정보" passes the administrator confirmation;
    // a wrong password keeps the screen closed.  The administrator goes straight in.
    void programUserPassesConfirmation() {
        // HEADU is a program user, so opening the user screen first shows the administrator
        // confirmation.
        auto main = mainAs(QStringLiteral("HEADU"));
        QVERIFY(main);
        // Each case types an ID and password into the confirmation, optionally leaves the password
        // edit first, and expects the last message and whether the screen opened.
        const struct {
            QString id;
            QString pw;
            bool leaveEdit;  // the password edit is left before "확인"
            QString message;
            bool opens;
        } cases[] = {
            {QStringLiteral("ADMIN"), QStringLiteral("Set-adm1"), false,
             QStringLiteral("관리자 암호가 틀렸습니다."), false},
            // Leaving the edit names the wrong password at once; "확인" on
            // the emptied edit then closes without opening anything.
            {QStringLiteral("ADMIN"), QStringLiteral("nope"), true,
             QStringLiteral("관리자 암호가 틀렸습니다."), false},
            {QStringLiteral("HEADU"), QString::fromLatin1(kAdminPw), false,
             QStringLiteral("관리자 아이디가 틀렸습니다."), false},
            {QStringLiteral("ADMIN"), QString::fromLatin1(kAdminPw), false, QString(), true},
        };
        for (const auto& c : cases) {
            m_msg.clear();
            bool sawConfirmation = false;
            // Any other modal that appears is closed, so only the confirmation dialog is driven.
            onModal<QWidget>([&](QWidget* w) {
                auto* dlg = qobject_cast<membership::TfrmViwId*>(w);
                if (!dlg) {
                    w->close();
                    return;
                }
                sawConfirmation = true;
                QCOMPARE(dlg->windowTitle(), QStringLiteral("관리자 확인"));
                QCOMPARE(dlg->edtAid()->text(), QStringLiteral("ADMIN"));
                dlg->edtAid()->setText(c.id);
                dlg->edtApw()->setText(c.pw);
                shot(dlg, QStringLiteral("viw_id"));
                if (c.leaveEdit) {
                    // A FocusOut sent straight to the password edit triggers its leave check at
                    // once, which shows the message and empties the edit.
                    QFocusEvent out(QEvent::FocusOut);
                    QCoreApplication::sendEvent(dlg->edtApw(), &out);
                    QCOMPARE(m_msg.last(), c.message);
                    QCOMPARE(dlg->edtApw()->text(), QString());
                }
                dlg->confirmClicked();
                // Rejecting a dialog that is still open lets openScreen return.
                if (dlg->isVisible()) dlg->reject();
            });
            main->openScreen(QStringLiteral("TfrmInpUser"));
            QVERIFY(sawConfirmation);
            QCOMPARE(ui::foFormByName(QStringLiteral("frmInpUser")) != nullptr, c.opens);
            QCOMPARE(m_msg.last(), c.message);
        }
        // Closing the windows and running deferred deletes removes the opened screen, so the next
        // lookup by name sees only a freshly opened one.
        main->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Typing the password and pressing Enter confirms.
        bool confirmedByEnter = false;
        onModal<QWidget>([&](QWidget* w) {
            auto* dlg = qobject_cast<membership::TfrmViwId*>(w);
            if (!dlg) {
                w->close();
                return;
            }
            dlg->edtApw()->setFocus();
            QTest::keyClicks(dlg->edtApw(), QString::fromLatin1(kAdminPw));
            QTest::keyClick(dlg->edtApw(), Qt::Key_Return);
            // QTRY_VERIFY waits until Enter has closed the dialog, then its result tells whether
            // it was accepted.
            QTRY_VERIFY(!dlg->isVisible());
            confirmedByEnter = dlg->result() == QDialog::Accepted;
        });
        main->openScreen(QStringLiteral("TfrmInpUser"));
        QVERIFY(confirmedByEnter);
        QVERIFY(ui::foFormByName(QStringLiteral("frmInpUser")));
        main->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        auto admin = mainAs(QStringLiteral("ADMIN"));
        QVERIFY(admin);
        // As ADMIN no confirmation handler is installed, and the screen still opens.
        admin->openScreen(QStringLiteral("TfrmInpUser"));
        QVERIFY(ui::foFormByName(QStringLiteral("frmInpUser")));
        admin->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(ViwIdTest)
#include "test_viw_id.moc"
