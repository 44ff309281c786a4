#pragma once
// Answers message boxes in place of a person and remembers what they said.
#include <QMessageBox>
#include <QStringList>
#include <deque>

#include "common/msgbox.h"

namespace pomini::clienttest {

struct Messages {
    QStringList texts;
    QStringList captions;
    // The default button of each box, in order (NoButton: the box's own).
    QList<QMessageBox::StandardButton> defaults;
    std::deque<QMessageBox::StandardButton> answers;  // for questions, in order

    void install() {
        ui::setMsgBoxHandler([this](const ui::MsgBoxRequest& r) {
            texts << r.text;
            captions << r.caption;
            defaults << r.defaultButton;
            if (r.buttons.testFlag(QMessageBox::Yes)) {
                if (answers.empty()) return QMessageBox::Yes;
                const auto a = answers.front();
                answers.pop_front();
                return a;
            }
            return QMessageBox::Ok;
        });
    }
    void clear() {
        texts.clear();
        captions.clear();
        defaults.clear();
        answers.clear();
    }
    QString last() const { return texts.isEmpty() ? QString() : texts.last(); }
};

}  // namespace pomini::clienttest
