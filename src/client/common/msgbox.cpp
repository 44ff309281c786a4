/*
 * Sends every message box of the client through one shared handler. When a test has installed a
 * handler, fnMsgBox passes it the whole request and returns its answer; otherwise it builds a
 * modal QMessageBox over the active window. fbAsk and pApplicationError only call fnMsgBox, so the
 * same handler answers them.
 */
#include "common/msgbox.h"

#include <QApplication>

namespace pomini::ui {
namespace {

// A function-local static is built on first use, so setMsgBoxHandler and fnMsgBox share one
// handler whatever order other files' statics are set up in.
MsgBoxHandler& handler() {
    static MsgBoxHandler h;
    return h;
}

}  // namespace

QString msgDisplayText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QMessageBox::StandardButton fnMsgBox(const QString& text, const QString& caption,
                                     QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                     QMessageBox::StandardButton defaultButton) {
    // An installed handler gets the raw text, with "\r" kept; only the real box converts line
    // breaks.
    if (handler()) return handler()({text, caption, buttons, icon, defaultButton});
    QMessageBox box(icon, caption.isEmpty() ? kProgramTitle : caption, msgDisplayText(text),
                    buttons, QApplication::activeWindow());
    // A default button that is not among `buttons` is ignored, and the box picks its own.
    if (defaultButton != QMessageBox::NoButton && buttons.testFlag(defaultButton)) {
        box.setDefaultButton(defaultButton);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool fbAsk(const QString& text, const QString& caption, QMessageBox::StandardButton defaultButton) {
    return fnMsgBox(text, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                    defaultButton) == QMessageBox::Yes;
}

void setMsgBoxHandler(MsgBoxHandler h) { handler() = std::move(h); }

}  // namespace pomini::ui

#include "remote/remote_error.h"

namespace pomini::ui {

void pApplicationError(const std::exception& error) {
    // Any exception other than a ConnectionError returns here with nothing shown.
    if (!dynamic_cast<const remote::ConnectionError*>(&error)) return;
    fnMsgBox(kMsgNoServer, kCaptionNoServer, QMessageBox::Ok, QMessageBox::Critical);
    fnMsgBox(kMsgCheckNet, kCaptionNoServer, QMessageBox::Ok, QMessageBox::Critical);
}

}  // namespace pomini::ui
