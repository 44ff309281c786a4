#include "common/forms.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <map>

namespace pomini::ui {
namespace {

QPointer<QMdiArea>& host() {
    static QPointer<QMdiArea> h;
    return h;
}

QPointer<TfrmLoadMsg>& loader() {
    static QPointer<TfrmLoadMsg> l;
    return l;
}

std::map<QString, ScreenEntry>& registry() {
    static std::map<QString, ScreenEntry> r;
    return r;
}

}  // namespace

TfrmLoadMsg::TfrmLoadMsg(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_pnlLoadMsg(new QLabel(this)) {
    setObjectName(QStringLiteral("frmLoadMsg"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(350, 46);
    m_pnlLoadMsg->setObjectName(QStringLiteral("pnlLoadMsg"));
    m_pnlLoadMsg->setAlignment(Qt::AlignCenter);
    m_pnlLoadMsg->setFrameShape(QFrame::Panel);
    m_pnlLoadMsg->setFrameShadow(QFrame::Raised);
    m_pnlLoadMsg->setText(QStringLiteral("Application Loading ..."));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pnlLoadMsg);
    if (owner) {
        const QRect r = owner->frameGeometry();
        move(r.center() - QPoint(175, 23));
    }
}

void TfrmLoadMsg::setText(const QString& text) { m_pnlLoadMsg->setText(text); }

QString TfrmLoadMsg::text() const { return m_pnlLoadMsg->text(); }

void setFormHost(QMdiArea* area) { host() = area; }

QMdiArea* formHost() { return host(); }

QList<QWidget*> openForms() {
    QList<QWidget*> forms;
    if (host()) {
        for (QMdiSubWindow* sub : host()->subWindowList()) {
            if (sub->widget()) forms << sub->widget();
        }
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !w->objectName().isEmpty() && !forms.contains(w)) forms << w;
    }
    return forms;
}

int fiFormExists(const QString& name) {
    const QList<QWidget*> forms = openForms();
    for (int i = forms.size() - 1; i >= 0; --i) {
        if (forms[i]->objectName().compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QWidget* foFormByName(const QString& name) {
    const int i = fiFormExists(name);
    return i < 0 ? nullptr : openForms().at(i);
}

QObject* foClassByName(QObject* form, const QString& name) {
    if (!form) return nullptr;
    for (QObject* child : form->findChildren<QObject*>()) {
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
    }
    return nullptr;
}

QMdiSubWindow* subWindowOf(QWidget* form) {
    for (QWidget* w = form; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    }
    return nullptr;
}

void pRunStart(const QString& text) {
    QWidget* owner = host() ? host()->window() : QApplication::activeWindow();
    if (!loader()) loader() = new TfrmLoadMsg(owner);
    loader()->setText(text);
    loader()->show();
    loader()->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void pRunEnd() {
    if (loader()) loader()->close();
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

TfrmLoadMsg* loadingWindow() { return loader(); }

QWidget* pRunApp(const FormFactory& create, const QString& formName, const QString& loadingText) {
    if (QWidget* open = foFormByName(formName)) {
        if (QMdiSubWindow* sub = subWindowOf(open)) {
            if (sub->isMinimized()) sub->showNormal();
            if (host()) host()->setActiveSubWindow(sub);
            sub->raise();
        } else {
            if (open->isMinimized()) open->showNormal();
            open->raise();
            open->activateWindow();
        }
        return open;
    }
    pRunStart(loadingText + QStringLiteral(".. 실행중..."));
    QWidget* form = nullptr;
    try {
        form = create(host() ? host()->window() : nullptr);
    } catch (...) {
        pRunEnd();
        throw;
    }
    if (!form) {
        pRunEnd();
        return nullptr;
    }
    if (form->objectName().isEmpty()) form->setObjectName(formName);
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        pRunEnd();
        dialog->exec();
        delete dialog;
        return nullptr;
    }
    if (host()) {
        form->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = host()->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->move(100, 50);
        sub->show();
    } else {
        form->show();
    }
    pRunEnd();
    return form;
}

void registerScreen(ScreenEntry entry) {
    const QString key = entry.className;
    registry()[key] = std::move(entry);
}

const ScreenEntry* findScreen(const QString& className) {
    const auto it = registry().find(className);
    return it == registry().end() ? nullptr : &it->second;
}

}  // namespace pomini::ui
