#pragma once
// Screen launch: the open-forms list, pRunApp with its loading window, and the
// registry through which subsystems make their screens known to the menu.
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QMdiArea;
class QMdiSubWindow;

namespace pomini::ui {

// Loading window: borderless 350 × 46, centred on the main window.
class TfrmLoadMsg : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLoadMsg(QWidget* owner);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_pnlLoadMsg;
};

// The MDI frame that holds child screens (set by the main window).
void setFormHost(QMdiArea* area);
QMdiArea* formHost();

// The open forms: child screens of the frame, then other top-level windows.
QList<QWidget*> openForms();
// Index of the last open form whose object name equals `name` ignoring case, or -1.
int fiFormExists(const QString& name);
QWidget* foFormByName(const QString& name);
// The first child of `form` whose object name equals `name` ignoring case.
QObject* foClassByName(QObject* form, const QString& name);
// The MDI window that holds a child screen, or null.
QMdiSubWindow* subWindowOf(QWidget* form);

// Shows the loading window with `text` and paints it at once / closes it and
// resets the cursor.
void pRunStart(const QString& text);
void pRunEnd();
// The loading window while it is open (tests look at it).
TfrmLoadMsg* loadingWindow();

using FormFactory = std::function<QWidget*(QWidget* parent)>;

// Fits a screen's window into the work area of its frame: no larger than the
// area (yet not below the screen's smallest size; the area scrolls to the
// rest), at 100, 50 when it fits there, else moved left and up until it does;
// afterwards the window grows (in the same way) whenever the screen's smallest
// size outgrows it.
void placeInWorkArea(QMdiSubWindow* sub);

// Brings the form `formName` forward when it is open (restored when minimised);
// otherwise shows the loading text followed by ".. 실행중...", creates the form
// and shows it: a dialog modally, anything else as a child of the frame,
// placed by placeInWorkArea.  Returns the form (null for a dialog, which is gone when this
// returns).
QWidget* pRunApp(const FormFactory& create, const QString& formName, const QString& loadingText);

// Screens register themselves under their class name; the menu opens what is
// registered and says "준비 중" for the rest.
struct ScreenEntry {
    QString className;
    QString formName;
    FormFactory create;
};
void registerScreen(ScreenEntry entry);
const ScreenEntry* findScreen(const QString& className);

}  // namespace pomini::ui
