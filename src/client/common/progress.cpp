/*
 * Reaches the main window's progress bars and status text by object name through the top-level
 * widgets, so any dialog can drive them. MainProgress sets the prsbWork maximum when built, steps
 * it, and resets it when destroyed. MainRunProgress also creates a second bar, prsbWork2, in the
 * status bar on first use. It shows the status bar only while it lives and clears the bars and
 * text in its destructor. Both hold QPointers, so a bar destroyed in the meantime is skipped
 * rather than touched.
 */
#include "common/progress.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

namespace pomini::ui {

QProgressBar* fpMainProgress() {
    // The first top-level widget that holds a prsbWork bar, at any depth, wins.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* bar = w->findChild<QProgressBar*>(QStringLiteral("prsbWork"))) return bar;
    }
    return nullptr;
}

MainProgress::MainProgress(int count) : m_bar(fpMainProgress()) {
    if (!m_bar) return;
    // A MainProgress built when there is no main window does nothing in any of its members.
    m_bar->setMaximum(count);
    m_bar->setValue(0);
}

MainProgress::~MainProgress() {
    if (m_bar) m_bar->setValue(0);
}

void MainProgress::step() {
    if (!m_bar) return;
    m_bar->setValue(m_bar->value() + 1);
    // Repaints the bar during a blocking loop without letting clicks or keys reach the screens.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

namespace {

const QString kBar2 = QStringLiteral("prsbWork2");

QMainWindow* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(w);
        if (main && main->findChild<QProgressBar*>(QStringLiteral("prsbWork"))) return main;
    }
    return nullptr;
}

// The second bar sits in the main window's status bar, made on first use and
// shown only while a job runs: the rest of the time the window's full height
// is the menu's and the screens'.
QProgressBar* secondBar(bool create) {
    QMainWindow* main = mainWindow();
    if (!main) return nullptr;
    // Later calls find the bar made by the first call through its name, so each main window gets
    // only one.
    if (auto* bar = main->findChild<QProgressBar*>(kBar2)) return bar;
    if (!create) return nullptr;
    auto* bar = new QProgressBar(main);
    bar->setObjectName(kBar2);
    bar->setFixedSize(240, 10);
    bar->setTextVisible(false);
    bar->hide();
    main->statusBar()->addPermanentWidget(bar);
    return bar;
}

// The main window's own status bar (a screen inside it may have one of its own).
QStatusBar* ownStatusBar(QMainWindow* main) {
    // Looked up as a direct child instead of through QMainWindow::statusBar(), which would create
    // a status bar when there is none.
    return main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
}

void showStatusBar(bool shown) {
    QMainWindow* main = mainWindow();
    if (!main) return;
    if (QStatusBar* status = ownStatusBar(main)) status->setVisible(shown);
}

void setStatus(const QString& text) {
    QMainWindow* main = mainWindow();
    if (!main) return;
    // Clearing the text on a window with no status bar returns early, so the clear does not create
    // one.
    if (text.isEmpty() && !ownStatusBar(main)) return;
    main->statusBar()->showMessage(text);
}

}  // namespace

QProgressBar* fpMainProgress2() { return secondBar(false); }

QString fsMainStatusText() {
    QMainWindow* main = mainWindow();
    // For the same reason, reading the text never creates a status bar.
    if (!main || !ownStatusBar(main)) return {};
    return main->statusBar()->currentMessage();
}

MainRunProgress::MainRunProgress() : m_bar(fpMainProgress()), m_bar2(secondBar(true)) {
    if (m_bar) m_bar->setValue(0);
    if (m_bar2) {
        m_bar2->setValue(0);
        m_bar2->show();
    }
    showStatusBar(true);
}

MainRunProgress::~MainRunProgress() {
    if (m_bar) m_bar->setValue(0);
    if (m_bar2) {
        m_bar2->setValue(0);
        m_bar2->hide();
    }
    setStatus(QString());
    showStatusBar(false);
}

void MainRunProgress::show(int done, int total, const QString& text, int partDone,
                           int partTotal) {
    // Example: show(3, 10, text) puts the first bar at 3 of 10, and with no part given the second
    // bar too. show(3, 10, text, 40, 200) puts the second bar at 40 of 200. A total of zero or
    // less leaves that bar as it was.
    if (m_bar && total > 0) {
        m_bar->setMaximum(total);
        // Out-of-range counts are clamped, so 12 of 10 shows a full bar and −1 an empty one.
        m_bar->setValue(qBound(0, done, total));
    }
    if (m_bar2) {
        const int d = partTotal > 0 ? partDone : done;
        const int t = partTotal > 0 ? partTotal : total;
        if (t > 0) {
            m_bar2->setMaximum(t);
            m_bar2->setValue(qBound(0, d, t));
        }
    }
    setStatus(text);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace pomini::ui
