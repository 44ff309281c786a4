#include "common/progress.h"

#include <QApplication>

namespace pomini::ui {

QProgressBar* fpMainProgress() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* bar = w->findChild<QProgressBar*>(QStringLiteral("prsbWork"))) return bar;
    }
    return nullptr;
}

MainProgress::MainProgress(int count) : m_bar(fpMainProgress()) {
    if (!m_bar) return;
    m_bar->setMaximum(count);
    m_bar->setValue(0);
}

MainProgress::~MainProgress() {
    if (m_bar) m_bar->setValue(0);
}

void MainProgress::step() {
    if (!m_bar) return;
    m_bar->setValue(m_bar->value() + 1);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace pomini::ui
