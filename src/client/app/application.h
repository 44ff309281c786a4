#pragma once
// The client's application object: Korean title and fonts, the window style,
// and the application-wide error handler around every event.
#include <QApplication>

namespace pomini::app {

class PominiApplication : public QApplication {
public:
    PominiApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Style and fonts (also used by tests that show windows).
void applyLook(QApplication& app);

}  // namespace pomini::app
