#include "app/application.h"

#include <QFontDatabase>
#include <QHash>
#include <QStyleFactory>
#include <QTranslator>

#include "common/msgbox.h"

namespace pomini::app {

namespace {

// The standard buttons as the program's users know them from their message
// boxes; Qt's file says "아니요" and adds mnemonics, and may be missing.
class StandardButtonTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        // QGnomeTheme names OK and Cancel itself on GNOME desktops.
        if (qstrcmp(context, "QPlatformTheme") != 0 && qstrcmp(context, "QGnomeTheme") != 0)
            return {};
        static const QHash<QByteArray, QString> texts = {
            {"OK", QStringLiteral("확인")},     {"&OK", QStringLiteral("확인")},
            {"Cancel", QStringLiteral("취소")}, {"&Cancel", QStringLiteral("취소")},
            {"&Yes", QStringLiteral("예")},     {"&No", QStringLiteral("아니오")},
        };
        return texts.value(QByteArray(sourceText));
    }
};

}  // namespace

PominiApplication::PominiApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setUpApplication(*this);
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

void setUpApplication(QApplication& app) {
    app.setApplicationName(QStringLiteral("pelmoramini"));
    app.setOrganizationName(QStringLiteral("pomini"));
    installKoreanTranslations(app);
    applyLook(app);
}

bool installKoreanTranslations(QCoreApplication& app, const QString& folder) {
    auto* qt = new QTranslator(&app);
    const bool loaded = qt->load(QStringLiteral("qtbase_ko"), folder);
    if (loaded) {
        app.installTranslator(qt);
    } else {
        delete qt;
    }
    // Installed last, asked first.
    app.installTranslator(new StandardButtonTexts(&app));
    return loaded;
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
