#pragma once
// Every message box of the client goes through fnMsgBox, so that tests can
// answer it (setMsgBoxHandler) instead of a person.
#include <QMessageBox>
#include <QString>
#include <exception>
#include <functional>

namespace pomini::ui {

struct MsgBoxRequest {
    QString text;  // as the program wrote it ("\r" line breaks kept)
    QString caption;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    // The button Enter presses; NoButton leaves the choice to the box (its
    // first affirmative button).
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

using MsgBoxHandler = std::function<QMessageBox::StandardButton(const MsgBoxRequest&)>;

// The title of a box shown without a caption of its own.
inline const QString kProgramTitle = QStringLiteral("펠모라 출퇴근관리");

// Shows a message box and returns the button pressed.  The title is `caption`
// exactly (kProgramTitle when empty).
QMessageBox::StandardButton fnMsgBox(
    const QString& text, const QString& caption = QString(),
    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::Icon icon = QMessageBox::Information,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// A Yes/No question; true when the answer is Yes.  Yes is the default button
// unless `defaultButton` says No (questions before what cannot be undone).
bool fbAsk(const QString& text, const QString& caption,
           QMessageBox::StandardButton defaultButton = QMessageBox::Yes);
// Replaces the real box (an empty handler puts it back).
void setMsgBoxHandler(MsgBoxHandler handler);

// The text as a box shows it: "\r\n" and "\r" become line breaks.
QString msgDisplayText(const QString& text);

}  // namespace pomini::ui

namespace pomini::ui {

// The application-wide error handler: a failure to reach the server gets the
// two "서버 연결 오류" messages; every other error is dropped.
void pApplicationError(const std::exception& error);

inline const QString kMsgNoServer =
    QStringLiteral("현재 서버로의 연결이 불가능하여 이 기능은 사용하실 수 없습니다.");
inline const QString kMsgCheckNet =
    QStringLiteral("인터넷 연결 상태를 확인한후 프로그램을 재실행 하십시오.");
inline const QString kCaptionNoServer = QStringLiteral("서버 연결 오류");

}  // namespace pomini::ui
