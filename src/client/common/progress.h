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

}  // namespace pomini::ui
