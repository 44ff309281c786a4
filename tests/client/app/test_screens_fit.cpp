// Every screen of the menu opens inside the main window's work area, at the
// smallest screen the users have (1366 × 768) and a larger one (1600 × 1000):
// the window lies in the area and every button of it can be seen and reached.
// A screenshot of each is kept (screens_fit_<width>_<class>.png).  A screen
// whose panel opens beside its list keeps the widths of its top bar.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include "client_member_test.h"
#include "common/forms.h"
#include "common/globals.h"

using namespace pomini;

namespace {

// The buttons of `form` outside scrolled parts (a scrolled list may hold
// buttons out of view by design).
QList<QAbstractButton*> fixedButtons(QWidget* form) {
    QList<QAbstractButton*> out;
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(form)) continue;
        bool scrolled = false;
        for (QWidget* w = b->parentWidget(); w && w != form; w = w->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
            if (area && area->viewport() == w) scrolled = true;
        }
        if (!scrolled) out << b;
    }
    return out;
}

// A screen with a top bar over its list and a panel that opens beside them.
class PanelScreen : public QWidget {
public:
    explicit PanelScreen(QWidget* parent = nullptr) : QWidget(parent) {
        top = new QWidget(this);
        auto* bar = new QHBoxLayout(top);
        bar->setContentsMargins(0, 0, 0, 0);
        bar->addWidget(new QLabel(QStringLiteral("작업년월"), top));
        bar->addWidget(new QSpinBox(top));
        bar->addWidget(new QSpinBox(top));
        bar->addStretch(1);
        for (const char* text : {"조회", "집계작업", "수정", "근로자 추가", "엑셀저장", "닫기"})
            bar->addWidget(new QPushButton(QString::fromUtf8(text), top));
        auto* main = new QVBoxLayout;
        main->addWidget(top);
        main->addWidget(new QWidget(this), 1);
        panel = new QWidget(this);
        panel->setFixedWidth(10);
        auto* cols = new QHBoxLayout(this);
        cols->addLayout(main, 1);
        cols->addWidget(panel);
        resize(top->minimumSizeHint().width() + 40, 500);
    }
    QWidget* top;
    QWidget* panel;
};

}  // namespace

class ScreensFitTest : public clienttest::ClientMemberTest {
    Q_OBJECT

private slots:
    void initTestCase() {
        startScreenTests();
        // A year with holidays, so that the menu's holiday check stays quiet.
        const std::string january = ui::globals().gsDate.left(4).toStdString() + "01";
        m_stack->admin("pomini_member",
                       "insert into plday (member_mid, bdyyyymm) values ($1, $2) "
                       "on conflict do nothing",
                       {clienttest::kMid, january});
    }
    void cleanupTestCase() {
        m_stack->admin("pomini_member", "delete from plday where member_mid = $1",
                       {clienttest::kMid});
        stopScreenTests();
    }

    void everyMenuScreenFits_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1600x1000") << QSize(1600, 1000);
    }

    void everyMenuScreenFits() {
        QFETCH(QSize, size);
        auto main = mainAs(QStringLiteral("ADMIN"), QString::fromLatin1(clienttest::kAdminPw));
        QVERIFY(main);
        main->resize(size);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QMdiArea* area = main->mdiArea();
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int opened = 0;
        QStringList faults;
        for (int section = 0; section < 5; ++section) {
            const QStringList items = main->subItems(section);
            for (int index = 0; index < items.size(); ++index) {
                const QString what = items[index].trimmed();
                main->openItem(section, index);
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                const QList<QMdiSubWindow*> subs = area->subWindowList();
                QVERIFY2(subs.size() == 1, qPrintable(what));
                QMdiSubWindow* sub = subs.first();
                QWidget* form = sub->widget();
                const QRect room(QPoint(0, 0), area->viewport()->size());
                if (!room.contains(sub->geometry())) {
                    faults << QStringLiteral("%1: %2,%3 %4x%5 in %6x%7")
                                  .arg(what)
                                  .arg(sub->x())
                                  .arg(sub->y())
                                  .arg(sub->width())
                                  .arg(sub->height())
                                  .arg(room.width())
                                  .arg(room.height());
                }
                for (QAbstractButton* b : fixedButtons(form)) {
                    const QRect at(b->mapTo(area->viewport(), QPoint(0, 0)), b->size());
                    // Its own smallest width (set, else what its text needs).
                    const int least =
                        b->minimumWidth() > 0 ? b->minimumWidth() : b->minimumSizeHint().width();
                    if (!room.contains(at) || b->width() < least) {
                        faults << QStringLiteral("%1: %2 at %3,%4 %5 wide (least %6)")
                                      .arg(what, b->text())
                                      .arg(at.x())
                                      .arg(at.y())
                                      .arg(at.width())
                                      .arg(least);
                    }
                }
                clienttest::saveScreenshot(main.get(), QStringLiteral("screens_fit_%1_%2")
                                                           .arg(size.width())
                                                           .arg(form->objectName()));
                ++opened;
                area->closeAllSubWindows();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
        QVERIFY(opened >= 20);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        main->close();
    }

    // A panel opening beside the list (the statement's edit panel) makes the
    // window wider, within the work area, rather than squeezing the top bar.
    void panelKeepsTheTopBarWidths() {
        auto main = mainAs(QStringLiteral("ADMIN"), QString::fromLatin1(clienttest::kAdminPw));
        QVERIFY(main);
        main->resize(1366, 768);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        PanelScreen* screen = nullptr;
        ui::pRunApp(
            [&screen](QWidget* parent) { return screen = new PanelScreen(parent); },
            QStringLiteral("frmPanelProbe"), QStringLiteral("시험"));
        QVERIFY(screen);
        QMdiSubWindow* sub = ui::subWindowOf(screen);
        QVERIFY(sub);
        QCOMPARE(sub->pos(), QPoint(100, 50));
        screen->panel->setFixedWidth(310);
        QTRY_VERIFY(sub->width() >= sub->minimumSizeHint().width());
        for (QWidget* w : screen->top->findChildren<QWidget*>()) {
            QVERIFY2(w->width() >= w->minimumSizeHint().width(),
                     qPrintable(w->metaObject()->className()));
        }
        const QRect room(QPoint(0, 0), main->mdiArea()->viewport()->size());
        QVERIFY(room.contains(sub->geometry()));
        main->close();
    }
};

QTEST_MAIN(ScreensFitTest)
#include "test_screens_fit.moc"
