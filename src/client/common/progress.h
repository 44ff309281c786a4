#pragma once
// The main window's shared progress bar (prsbWork), reached by its name so
// that dialogs of any subsystem can step it without knowing the main window.
#include <QPointer>
#include <QProgressBar>

namespace pomini::ui {

// The bar, or null when no main window is open.
QProgressBar* fpMainProgress();

// Steps the bar over a loop of `count` items and resets it when it goes out
// of scope (also when the loop stops on an error).
class MainProgress {
public:
    explicit MainProgress(int count);
    ~MainProgress();
    MainProgress(const MainProgress&) = delete;
    MainProgress& operator=(const MainProgress&) = delete;
    void step();

private:
    QPointer<QProgressBar> m_bar;
};

// A long job's display on the main window while the object lives: the bar,
// a second bar under it (shown only then) and the status text; all reset and
// cleared when it goes out of scope (also when the job stops on an error).
class MainRunProgress {
public:
    MainRunProgress();
    ~MainRunProgress();
    MainRunProgress(const MainRunProgress&) = delete;
    MainRunProgress& operator=(const MainRunProgress&) = delete;
    // `done` of `total` steps (the second bar follows the steps of the current
    // part of the job, `partDone` of `partTotal`) and the status text.
    void show(int done, int total, const QString& text, int partDone = -1, int partTotal = -1);

private:
    QPointer<QProgressBar> m_bar;
    QPointer<QProgressBar> m_bar2;
};

// The main window's second bar and status text (null / empty without a main window).
QProgressBar* fpMainProgress2();
QString fsMainStatusText();

}  // namespace pomini::ui
