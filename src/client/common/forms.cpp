/*
 * Launches screens and tracks which are open. A process-wide MDI area set by setFormHost holds
 * child screens; openForms lists their widgets first and then visible, named top-level windows,
 * and every name lookup searches that list. pRunApp brings an already open form forward by name,
 * or else shows the single loading window, builds the form through its factory and either runs it
 * modally (a dialog) or adds it to the area. placeInWorkArea fits it there and attaches a FitWatch
 * that grows it later. Screen entries sit in a map keyed by class name.
 */
#include "common/forms.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace pomini::ui {
namespace {

// Held through QPointer, so once the area is destroyed this reads null and callers fall back to
// top-level windows.
QPointer<QMdiArea>& host() {
    static QPointer<QMdiArea> h;
    return h;
}

// One loading window per process; WA_DeleteOnClose deletes it on close, the QPointer then reads
// null and pRunStart builds a new one.
QPointer<TfrmLoadMsg>& loader() {
    static QPointer<TfrmLoadMsg> l;
    return l;
}

// Where placeInWorkArea tries to put a screen before fitAt pulls it left and up.
constexpr int kScreenLeft = 100;
constexpr int kScreenTop = 50;

// Keyed by class name; registering the same name again replaces the earlier entry.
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
        // 175, 23 is half of 350 × 46, so the window's centre lands on the owner's centre: an
        // owner frame centred at (600, 400) puts the top-left at (425, 377).
        move(r.center() - QPoint(175, 23));
    }
}

void TfrmLoadMsg::setText(const QString& text) { m_pnlLoadMsg->setText(text); }

QString TfrmLoadMsg::text() const { return m_pnlLoadMsg->text(); }

void setFormHost(QMdiArea* area) {
    host() = area;
    // A screen whose smallest size is larger than the work area is reached by
    // scrolling the area.
    if (area) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

namespace {

// Sizes and moves `sub` so that it lies in its area: `size` bounded by the
// area and raised to the window's smallest size, at `at` moved left and up
// as far as it must.
void fitAt(QMdiSubWindow* sub, QSize size, QPoint at) {
    QMdiArea* area = sub->mdiArea();
    // A window outside an MDI area is left as it is.
    if (!area) return;
    const QSize room = area->viewport()->size();
    const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
    // Bounding comes first and expanding second, so the smallest size wins over the area: room
    // 800×600, asked 1000×500, least 900×400 gives 800×500 and then 900×500, and the area scrolls
    // to the rest.
    size = size.boundedTo(room).expandedTo(least);
    if (size != sub->size()) sub->resize(size);
    // Clamped to 0..room−size: at x 100 with room 800 and width 600 it stays 100; with width 900
    // the upper bound is −100, so it becomes 0.
    at.setX(std::max(0, std::min(at.x(), room.width() - size.width())));
    at.setY(std::max(0, std::min(at.y(), room.height() - size.height())));
    if (at != sub->pos()) sub->move(at);
}

// Grows a screen's window when what it shows needs more room than it has (a
// panel opening beside the list), so that nothing in it is squeezed below
// its smallest size.
class FitWatch : public QObject {
public:
    // Parented to the window, so it is deleted with it; both the window and its screen are watched
    // because layout requests can arrive on either.
    explicit FitWatch(QMdiSubWindow* sub) : QObject(sub), m_sub(sub) {
        sub->installEventFilter(this);
        if (sub->widget()) sub->widget()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // m_queued folds a burst of LayoutRequest events into one grow call, run later from the
        // event loop.
        if (event->type() == QEvent::LayoutRequest && !m_queued) {
            m_queued = true;
            QMetaObject::invokeMethod(
                this, [this] { grow(); }, Qt::QueuedConnection);
        }
        // The event is only watched, never consumed.
        return QObject::eventFilter(watched, event);
    }

private:
    void grow() {
        m_queued = false;
        // Minimised and maximised windows are left alone.
        if (m_sub->isMinimized() || m_sub->isMaximized()) return;
        const QSize least = m_sub->minimumSizeHint();
        if (m_sub->width() >= least.width() && m_sub->height() >= least.height()) return;
        // Keeps the position; fitAt may still move the grown window left or up if it no longer
        // fits where it is.
        fitAt(m_sub, m_sub->size().expandedTo(least), m_sub->pos());
    }

    QMdiSubWindow* m_sub;
    bool m_queued = false;
};

}  // namespace

void placeInWorkArea(QMdiSubWindow* sub) {
    fitAt(sub, sub->size(), QPoint(kScreenLeft, kScreenTop));
    // The direct-child check keeps repeated calls from adding a second watcher.
    if (!sub->findChild<FitWatch*>(QString(), Qt::FindDirectChildrenOnly)) new FitWatch(sub);
}

QMdiArea* formHost() { return host(); }

QList<QWidget*> openForms() {
    QList<QWidget*> forms;
    if (host()) {
        for (QMdiSubWindow* sub : host()->subWindowList()) {
            if (sub->widget()) forms << sub->widget();
        }
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Top-level windows count only when visible and named, and a widget already listed from
        // the area is not added again.
        if (w->isVisible() && !w->objectName().isEmpty() && !forms.contains(w)) forms << w;
    }
    return forms;
}

int fiFormExists(const QString& name) {
    const QList<QWidget*> forms = openForms();
    // Searching from the end returns the last match, so a named top-level window wins over a child
    // screen of the same name.
    for (int i = forms.size() - 1; i >= 0; --i) {
        if (forms[i]->objectName().compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QWidget* foFormByName(const QString& name) {
    const int i = fiFormExists(name);
    // openForms is built again here; the index matches as long as no window opened or closed in
    // between.
    return i < 0 ? nullptr : openForms().at(i);
}

QObject* foClassByName(QObject* form, const QString& name) {
    if (!form) return nullptr;
    // findChildren searches all descendants, not only direct children.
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
    // Owned by the frame's main window when there is one, else by whatever window is active.
    QWidget* owner = host() ? host()->window() : QApplication::activeWindow();
    if (!loader()) loader() = new TfrmLoadMsg(owner);
    loader()->setText(text);
    loader()->show();
    // Painted at once because the factory runs before the event loop gets another turn.
    loader()->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void pRunEnd() {
    // Every stacked override cursor is popped, not only the one pRunStart pushed.
    if (loader()) loader()->close();
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

TfrmLoadMsg* loadingWindow() { return loader(); }

QWidget* pRunApp(const FormFactory& create, const QString& formName, const QString& loadingText) {
    // An open form is only brought forward: no loading window, and the factory is not called.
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
    // A loading text "거래처" shows "거래처.. 실행중...".
    pRunStart(loadingText + QStringLiteral(".. 실행중..."));
    QWidget* form = nullptr;
    try {
        form = create(host() ? host()->window() : nullptr);
    } catch (...) {
        // The loading window and cursor are cleared before the exception goes on to the caller.
        pRunEnd();
        throw;
    }
    if (!form) {
        pRunEnd();
        return nullptr;
    }
    // Naming it after formName lets the next pRunApp find it and bring it forward instead of
    // creating a second one.
    if (form->objectName().isEmpty()) form->setObjectName(formName);
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        // Closed before exec so the loading window does not stay over the modal dialog.
        pRunEnd();
        dialog->exec();
        delete dialog;
        return nullptr;
    }
    if (host()) {
        // Both the screen and its MDI window delete themselves on close, which drops them from
        // subWindowList and so from openForms.
        form->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = host()->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        placeInWorkArea(sub);
    } else {
        form->show();
    }
    pRunEnd();
    return form;
}

void registerScreen(ScreenEntry entry) {
    const QString key = entry.className;
    // The key is copied before the move, since the moved-from entry's className may be empty.
    registry()[key] = std::move(entry);
}

const ScreenEntry* findScreen(const QString& className) {
    const auto it = registry().find(className);
    // std::map does not move its elements when others are inserted, so the pointer survives later
    // registrations.
    return it == registry().end() ? nullptr : &it->second;
}

}  // namespace pomini::ui
