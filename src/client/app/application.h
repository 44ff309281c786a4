#pragma once
// The client's application object: names, Korean translations and fonts, the
// window style, and the application-wide error handler around every event.
#include <QApplication>
#include <QLibraryInfo>

namespace pomini::app {

class PominiApplication : public QApplication {
public:
    PominiApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Names, translations and look of the program (PominiApplication's set-up; tests
// run it on their own application object).  No display name is set: platforms
// append it to every window and message-box title, which must read exactly as
// the program writes them.
void setUpApplication(QApplication& app);

// Qt's own Korean texts (qtbase_ko.qm in `folder`: dialogs, context menus) and
// the standard buttons "확인", "취소", "예", "아니오", which hold even where the
// file is missing.  True when Qt's file was loaded.
bool installKoreanTranslations(QCoreApplication& app, const QString& folder = QLibraryInfo::path(
                                                          QLibraryInfo::TranslationsPath));

// Style and fonts (also used by tests that show windows).
void applyLook(QApplication& app);

}  // namespace pomini::app
