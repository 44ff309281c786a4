#include "app/application.h"

#include <QFontDatabase>
#include <QStyleFactory>

#include "common/msgbox.h"

namespace pomini::app {

PominiApplication::PominiApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("pelmoramini"));
    setApplicationDisplayName(QStringLiteral("펠모라 출퇴근관리"));
    setOrganizationName(QStringLiteral("pomini"));
    applyLook(*this);
}

bool PominiApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ui::pApplicationError(e);
    } catch (...) {
        // Dropped, as every other error that reaches the application.
    }
    return false;
}

void applyLook(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Turquoise and grey, the window colours of the program.
    QPalette pal = app.palette();
    pal.setColor(QPalette::Window, QColor(0xE6, 0xE8, 0xDB));
    pal.setColor(QPalette::Button, QColor(0xD4, 0xDE, 0xDC));
    pal.setColor(QPalette::Highlight, QColor(0x2E, 0x8B, 0x8B));
    app.setPalette(pal);
    for (const char* family : {"NanumGothic", "NanumBarunGothic", "Nanum Gothic"}) {
        if (QFontDatabase::families().contains(QString::fromLatin1(family))) {
            QFont font(QString::fromLatin1(family));
            font.setPointSize(9);
            app.setFont(font);
            break;
        }
    }
}

}  // namespace pomini::app
