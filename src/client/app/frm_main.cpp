/*
 * Builds the main window: a left column with a header and a two-level tree menu, an MDI area where
 * screens open, a floating notice panel and a progress bar. The menu comes from the static kItems
 * table. buildMenu holds back the head-office-only rows, and firstShow adds them only when
 * g.gHyunchk is false. A tree click goes to sectionClicked or openItem, which finds the MenuItem
 * by its position within its section, runs the holiday and administrator guards, then opens the
 * screen. The constructor runs before the login dialog, afterLogin after an accepted login, and
 * firstShow before the window is shown; closeEvent stops both timers and runs the logout clean-up
 * unless m_skipCleanup is set.
 */
#include "app/frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QVBoxLayout>

#include "common/forms.h"
#include "common/globals.h"
#include "common/holiday_store.h"
#include "common/member_store.h"
#include "common/msgbox.h"
#include "remote/remote_sql.h"
#include "session/mem_login.h"
#include "session/notices.h"
#include "session/usage_log.h"

namespace pomini::app {

using ui::fnMsgBox;
using ui::globals;

namespace {

const QString kCaption = QStringLiteral("펠모라 출/퇴근관리");
// The window, section title and selection colours.
const QColor kMainColor(0xE6, 0xE8, 0xDB);
const QColor kSectionColor(0x50, 0x50, 0x50);
const QColor kSelectionColor(0xEF, 0xEF, 0xEF);
constexpr int kSectionHeight = 40;
constexpr int kItemHeight = 30;
// Index of the last kSections entry; a click on its header asks to quit instead of toggling it.
constexpr int kExitSection = 5;
// Index of the section that firstShow collapses when the head-office rows were added and a notice
// is showing.
constexpr int kFaceSection = 3;

// One top-level header of the tree: its caption and whether it starts expanded.
struct Section {
    const char* caption;
    bool expanded;
};
// The order of this table fixes the section numbers used by Item::section, kExitSection and
// kFaceSection.
const Section kSections[] = {{" 근로자관리", true}, {" 출/퇴근 사진", true},
                             {" 집계/조회", true},  {" 얼굴인식", true},
                             {" 기초/설정", true},  {" 프로그램 종료", false}};

// The menu: every sub-item with the screen it opens and what the menu checks
// first.  Sections 1 and 2 work on days, so they warn when the year has no
// holiday rows; member and user information ask a program user for the
// administrator's password; the site totals are for the head office only.
enum ItemFlag : unsigned {
    kNeedsHolidays = 1u << 0,
    kNeedsAdmin = 1u << 1,
    kHeadOfficeOnly = 1u << 2,
};
// One table row. section indexes kSections, className is looked up with ui::findScreen, and
// loading is the text handed to ui::pRunApp.
struct Item {
    int section;
    const char* caption;
    const char* className;
    const char* loading;
    unsigned flags;
    const char* gubun;  // what the administrator confirmation opens afterwards
};
// Short alias so the rows of sections 1 and 2 stay readable; it carries only the holiday flag.
constexpr unsigned kDays = kNeedsHolidays;
// Within a section, the row order here is the order of the tree's children, and itemAt counts in
// that order. The head-office rows are the last rows of section 2, so firstShow can append them at
// the end without breaking the match.
const Item kItems[] = {
    {0, "근로자 등록", "TfrmNmiLabor", "근로자 등록", 0, ""},
    {0, "근로자 조회", "TfrmNMLaborView", "근로자 조회", 0, ""},
    {1, "일일 출/퇴근 현황", "TfrmNMIBWDayState", "일일 출/퇴근 현황", kDays, ""},
    {1, "일일 출/퇴근 사진", "TfrmNmIBWDay", "일일 출/퇴근 사진", kDays, ""},
    {1, "일일 근무시간 관리 ", "TfrmNMIBWrite", "일일 근무시간 관리", kDays, ""},
    {1, "일일 출/퇴근 작업일보", "TfrmNMIBWMemo", "일일 출/퇴근 직종별 작업일보", kDays, ""},
    {1, "월별 출/퇴근 관리", "TfrmNMIBMon", "월별 출/퇴근 관리", kDays, ""},
    {1, "월별 일일 출/퇴근 인원", "TfrmNMIBMoncnt", "월별 일일 출/퇴근 인원", kDays, ""},
    {1, "월별 주간 근무시간", "TfrmNMIBWeekTime", "월별 주간 근무시간", kDays, ""},
    {1, "개인 월별 출/퇴근 시간", "TfrmNMIBMonTime", "개인 월별 출/퇴근 시간", kDays, ""},
    {1, "개인 월별 출/퇴근 사진", "TfrmNMIBMonPic", "개인 월별 출/퇴근 사진", kDays, ""},
    {2, "일용노무비명세서", "TfrmNMIWMonV2", "근로자 일용노무비명세서", kDays, ""},
    {2, "현장 기간별 조회", "TfrmNMIWMonS", "현장 월별 집계 조회", kDays, ""},
    {2, "현장별 일집계 조회", "TfrmNMIWDayView", "현장별 일집계 조회", kDays | kHeadOfficeOnly, ""},
    {2, "현장별 월집계 조회", "TfrmNMIWMonView", "현장별 월집계 조회", kDays | kHeadOfficeOnly, ""},
    {2, "현장별 연집계 조회", "TfrmNMIWYearView", "현장별 연집계 조회", kDays | kHeadOfficeOnly, ""},
    {3, "근로자 얼굴인식 자료등록", "TfrmNMILaborFMgr", "근로자 얼굴인식 자료등록", 0, ""},
    {3, "얼굴인식률 낮은 사진조회", "TfrmNMILaborFRec", "얼굴인식율 낮은 사진조회", 0, ""},
    {4, "현장관리", "TfrmInpSite", "현장정보", 0, ""},
    {4, "기초관리", "TfrmInpBase", "기초관리", 0, ""},
    {4, "기본설정", "TfrmInpConfig", "기본설정", 0, ""},
    {4, "회원정보", "TfrmInpReMem", "회원 정보 수정", kNeedsAdmin, "M"},
    {4, "사용자정보", "TfrmInpUser", "사용자정보", kNeedsAdmin, "U"},
};

// Function-local static holding the hook set by setVersionCheck, shared by every TfrmMain; while
// it is empty, firstShow skips the check.
std::function<bool(TfrmMain&)>& versionCheck() {
    static std::function<bool(TfrmMain&)> check;
    return check;
}

// The flag bits become the two bools, and kHeadOfficeOnly is dropped because callers test it
// before converting; captions are read as UTF-8, class names and gubun as Latin-1.
MenuItem toMenuItem(const Item& i) {
    return {i.section,
            QString::fromUtf8(i.caption),
            QString::fromLatin1(i.className),
            QString::fromUtf8(i.loading),
            (i.flags & kNeedsHolidays) != 0,
            (i.flags & kNeedsAdmin) != 0,
            QString::fromLatin1(i.gubun)};
}

// "frmNmiLabor" for "TfrmNmiLabor".
QString formNameOf(const QString& className) {
    // A name without the leading T comes back unchanged.
    return className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
}

}  // namespace

// Must be constructed before the login dialog, which uses servers(). Every member widget is
// parented to this window or one of its panels, so Qt deletes them with it.
TfrmMain::TfrmMain(remote::ClientConfig config, QWidget* parent)
    : QMainWindow(parent),
      m_servers(std::make_unique<remote::Servers>(std::move(config))),
      m_panel1(new QWidget(this)),
      m_panel2(new QWidget(m_panel1)),
      m_lblEname(new QLabel(m_panel2)),
      m_lblSname(new QLabel(m_panel2)),
      m_btnmenuexit(new QToolButton(m_panel2)),
      m_sectionListBox1(new QTreeWidget(m_panel1)),
      m_mdi(new QMdiArea(this)),
      m_pnlNotice(new QWidget(this)),
      m_reNotice(new QTextEdit(m_pnlNotice)),
      m_lblNoticeDate(new QLabel(m_pnlNotice)),
      m_btnnotice(new QToolButton(m_pnlNotice)),
      m_prsbWork(new QProgressBar(this)),
      m_memoSql(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("frmMain"));
    // Published so code outside this window can reach the connections; the destructor clears it
    // only if it still points here.
    globals().servers = m_servers.get();
    // The user is read through a lambda each time, so the check sees the gsUser set later by the
    // login.
    m_check = std::make_unique<remote::ConnectionCheck>(
        *m_servers, [] { return globals().gsUser; }, this);
    m_check->setMessageHandler([](const QString& text) { fnMsgBox(text); });
    m_watch = std::make_unique<session::SessionWatch>(*m_servers, this);
    // A session taken by another login closes without the logout clean-up; a session that simply
    // ended closes normally, with it.
    connect(m_watch.get(), &session::SessionWatch::sessionTaken, this,
            [this] { closeWithoutCleanup(); });
    connect(m_watch.get(), &session::SessionWatch::sessionEnded, this, [this] { close(); });

    // Creation step: the local date until the login brings the server's.
    globals().gsDate = ui::fsToday();
    setWindowTitle(kCaption);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kMainColor);
    setPalette(pal);
    // Registers the MDI area as the form host; the destructor unregisters it only if it is still
    // this area.
    ui::setFormHost(m_mdi);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setBackground(kMainColor.darker(108));

    m_panel1->setObjectName(QStringLiteral("Panel1"));
    // 197 px leaves room for the 190 px section rows set in buildMenu.
    m_panel1->setFixedWidth(197);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel2->setFixedHeight(40);
    m_panel2->setAutoFillBackground(true);
    QPalette headPal = m_panel2->palette();
    headPal.setColor(QPalette::Window, kSectionColor.darker(130));
    headPal.setColor(QPalette::WindowText, Qt::white);
    m_panel2->setPalette(headPal);
    m_lblEname->setObjectName(QStringLiteral("lblEname"));
    m_lblSname->setObjectName(QStringLiteral("lblSname"));
    m_lblSname->setAlignment(Qt::AlignCenter);
    m_lblSname->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2e6f8e, stop:1 #74b3c8);"
        "color: white; font-weight: bold;"));
    m_btnmenuexit->setObjectName(QStringLiteral("btnmenuexit"));
    m_btnmenuexit->setText(QStringLiteral("◀"));
    m_btnmenuexit->setToolTip(QStringLiteral("닫기"));
    m_btnmenuexit->setAutoRaise(true);
    auto* head = new QGridLayout(m_panel2);
    head->setContentsMargins(4, 2, 2, 2);
    head->setSpacing(1);
    head->addWidget(m_lblEname, 0, 0);
    head->addWidget(m_btnmenuexit, 0, 1);
    head->addWidget(m_lblSname, 1, 0, 1, 2);

    // Fills the tree and m_items without the head-office rows; firstShow may append those later.
    buildMenu();
    auto* col = new QVBoxLayout(m_panel1);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(m_panel2);
    col->addWidget(m_sectionListBox1, 1);

    m_prsbWork->setObjectName(QStringLiteral("prsbWork"));
    m_prsbWork->setFixedHeight(10);
    m_prsbWork->setTextVisible(false);
    m_prsbWork->setValue(0);
    m_memoSql->setObjectName(QStringLiteral("memoSql"));
    // The diagnostic memo stays hidden. The sink holds it through a QPointer, so a log line after
    // the memo is destroyed is dropped, and the destructor also clears the sink.
    m_memoSql->hide();
    remote::DiagnosticLog::setSink([memo = QPointer<QPlainTextEdit>(m_memoSql)](const QString& l) {
        if (memo) memo->appendPlainText(l);
    });

    auto* central = new QWidget(this);
    auto* rows = new QVBoxLayout(central);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* cols = new QHBoxLayout;
    cols->setSpacing(0);
    cols->addWidget(m_panel1);
    cols->addWidget(m_mdi, 1);
    rows->addLayout(cols, 1);
    rows->addWidget(m_prsbWork);
    setCentralWidget(central);

    // The menu bar holds only this action, and setMenuVisible shows the bar exactly when the left
    // column is hidden.
    m_menuview = menuBar()->addAction(QStringLiteral("    메뉴보기    "));
    m_menuview->setObjectName(QStringLiteral("menuview"));
    m_menuview->setVisible(false);
    menuBar()->setVisible(false);
    connect(m_menuview, &QAction::triggered, this, [this] { setMenuVisible(true); });
    connect(m_btnmenuexit, &QToolButton::clicked, this, [this] { setMenuVisible(false); });

    // The notice panel is a child of the window but sits in no layout, so it floats over the MDI
    // area at the place set by placeNoticePanel.
    buildNoticePanel();
    // The MDI filter repositions the notice panel on resize or move. The application-wide filter
    // catches the first mouse press after activation for the session check.
    m_mdi->installEventFilter(this);
    qApp->installEventFilter(this);
    resize(1280, 800);
}

// The log sink is cleared first so nothing writes to the memo during teardown. The two globals are
// reset only if they still belong to this window.
TfrmMain::~TfrmMain() {
    remote::DiagnosticLog::setSink({});
    if (globals().servers == m_servers.get()) globals().servers = nullptr;
    if (ui::formHost() == m_mdi) ui::setFormHost(nullptr);
}

// Each header stores its section index under Qt::UserRole. Sub-items are matched by
// MenuItem::section, so a child's index equals its position among that section's m_items, which is
// what itemAt relies on.
void TfrmMain::buildMenu() {
    QTreeWidget* tree = m_sectionListBox1;
    tree->setObjectName(QStringLiteral("SectionListBox1"));
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setIndentation(12);
    tree->setExpandsOnDoubleClick(false);
    tree->setUniformRowHeights(false);
    tree->setStyleSheet(
        QStringLiteral("QTreeWidget { background: #f4f6f0; border: none; }"
                       "QTreeWidget::item:selected { background: %1; color: black; }")
            .arg(kSelectionColor.name()));
    for (const Item& i : kItems) {
        // Head-office-only rows are skipped here; firstShow adds them once it knows the site is
        // not g.gHyunchk.
        if (!(i.flags & kHeadOfficeOnly)) m_items.push_back(toMenuItem(i));
    }
    QFont sectionFont = tree->font();
    sectionFont.setBold(true);
    int index = 0;
    for (const Section& s : kSections) {
        auto* top = new QTreeWidgetItem(tree, {QString::fromUtf8(s.caption)});
        top->setSizeHint(0, QSize(190, kSectionHeight));
        top->setBackground(0, kSectionColor);
        top->setForeground(0, Qt::white);
        top->setFont(0, sectionFont);
        // Post-increment, so the inner loop compares against index - 1, the current header's
        // number.
        top->setData(0, Qt::UserRole, index++);
        for (const MenuItem& m : m_items) {
            if (m.section != index - 1) continue;
            auto* sub = new QTreeWidgetItem(top, {m.caption});
            sub->setSizeHint(0, QSize(180, kItemHeight));
        }
        top->setExpanded(s.expanded);
    }
    // A header click passes its top-level index; a sub-item click passes its parent's index and
    // its own child index.
    connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!item->parent()) {
            sectionClicked(m_sectionListBox1->indexOfTopLevelItem(item));
        } else {
            openItem(m_sectionListBox1->indexOfTopLevelItem(item->parent()),
                     item->parent()->indexOfChild(item));
        }
    });
}

// The panel starts hidden at 360x199; firstShow shows it only when there are operator notices.
void TfrmMain::buildNoticePanel() {
    m_pnlNotice->setObjectName(QStringLiteral("pnlNotice"));
    m_pnlNotice->setAutoFillBackground(true);
    m_pnlNotice->setStyleSheet(
        QStringLiteral("#pnlNotice { background: #fffbe8; border: 1px solid #c8a848; }"));
    m_reNotice->setObjectName(QStringLiteral("reNotice"));
    m_reNotice->setReadOnly(true);
    m_lblNoticeDate->setObjectName(QStringLiteral("lblNoticeDate"));
    m_btnnotice->setObjectName(QStringLiteral("btnnotice"));
    m_btnnotice->setText(QStringLiteral("▲"));
    m_btnnotice->setAutoRaise(true);
    auto* title = new QLabel(QStringLiteral("공지사항"), m_pnlNotice);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 0, 2, 0);
    bar->addWidget(title);
    bar->addStretch(1);
    bar->addWidget(m_lblNoticeDate);
    bar->addWidget(m_btnnotice);
    auto* layout = new QVBoxLayout(m_pnlNotice);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(bar);
    layout->addWidget(m_reNotice, 1);
    // 199 is the open height that toggleNotice restores.
    m_pnlNotice->resize(360, 199);
    m_pnlNotice->hide();
    connect(m_btnnotice, &QToolButton::clicked, this, [this] { toggleNotice(); });
}

// Puts the panel 20 px in from the MDI area's right edge and 4 px below its top. The panel's
// coordinates are the window's, so the menu bar's height is added while the bar shows. Example:
// area right 1279 and width 360 give x = 1279 - 360 - 20 = 899.
void TfrmMain::placeNoticePanel() {
    const QRect area = m_mdi->geometry();
    const int y = menuBar()->isVisible() ? menuBar()->height() : 0;
    m_pnlNotice->move(area.right() - m_pnlNotice->width() - 20, area.top() + y + 4);
    // Keeps the panel above the MDI area, which otherwise could cover it.
    m_pnlNotice->raise();
}

// A height of 40 or less counts as collapsed. Example: at 26 the panel opens to 199, shows the
// text and switches the arrow; at 199 it shrinks to 26, leaving only the title bar.
void TfrmMain::toggleNotice() {
    const bool open = m_pnlNotice->height() <= 40;
    m_pnlNotice->resize(m_pnlNotice->width(), open ? 199 : 26);
    m_reNotice->setVisible(open);
    m_btnnotice->setText(open ? QStringLiteral("▲") : QStringLiteral("▼"));
    placeNoticePanel();
}

// After changeEvent starts m_activated, the first mouse press within 500 ms on any widget of this
// window triggers one session check. The timer is invalidated so later presses do not trigger
// again, and the call is queued so it runs after the press is delivered.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // The click that activated the window arrives just after the activation
    // on some platforms.
    if (event->type() == QEvent::MouseButtonPress && m_activated.isValid() &&
        m_activated.elapsed() < 500) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            m_activated.invalidate();
            QMetaObject::invokeMethod(
                this, [this] { checkSession(); }, Qt::QueuedConnection);
        }
    }
    if (watched == m_mdi && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        placeNoticePanel();
    }
    // The base filter's result is returned, so no event is swallowed here.
    return QMainWindow::eventFilter(watched, event);
}

// Reads the tree rather than m_items, so it includes rows added by firstShow; an out-of-range
// section gives an empty list.
QStringList TfrmMain::subItems(int section) const {
    QStringList out;
    const QTreeWidgetItem* top = m_sectionListBox1->topLevelItem(section);
    for (int i = 0; top && i < top->childCount(); ++i) out << top->child(i)->text(0);
    return out;
}

// Returns the index-th entry of that section in m_items order, or nullptr when there is none.
// Example: section 4, index 3 is the fourth section-4 row, the one with gubun "M".
const MenuItem* TfrmMain::itemAt(int section, int index) const {
    int n = 0;
    for (const MenuItem& m : m_items) {
        if (m.section != section) continue;
        if (n++ == index) return &m;
    }
    return nullptr;
}

// Double-click expansion and root decoration are off, so a single click on a header toggles it. An
// out-of-range section finds no item and does nothing.
void TfrmMain::sectionClicked(int section) {
    if (section == kExitSection) {
        if (fnMsgBox(kMsgQuit, QStringLiteral("종료"), QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Question) == QMessageBox::Yes) {
            close();
        }
        return;
    }
    QTreeWidgetItem* top = m_sectionListBox1->topLevelItem(section);
    if (top) top->setExpanded(!top->isExpanded());
}

// The year is the first four characters of gsDate as an int (0 if they are not digits), checked
// for the member gsMId.
bool TfrmMain::checkHolidays() {
    const auto& g = globals();
    const bool found =
        ui::HolidayStore(m_servers->sckiTotal()).yearExists(g.gsMId, g.gsDate.left(4).toInt());
    if (!found) fnMsgBox(kMsgHoliday);
    return found;
}

// A position with no menu item does nothing.
void TfrmMain::openItem(int section, int index) {
    if (const MenuItem* item = itemAt(section, index)) openMenuItem(*item);
}

// Matches the first item with that class; a head-office row before firstShow adds it gives false.
bool TfrmMain::openScreen(const QString& className) {
    for (const MenuItem& m : m_items) {
        if (m.className == className) {
            openMenuItem(m);
            return true;
        }
    }
    return false;
}

void TfrmMain::openMenuItem(const MenuItem& item) {
    auto& g = globals();
    QString className = item.className;
    QString formName = formNameOf(className);
    QString loading = item.loadingText;
    // Only warns; the screen opens either way.
    if (item.needsHolidays) checkHolidays();
    if (item.needsAdmin) {
        // The member screen is marked even when it is only brought forward.
        if (item.gubun == QLatin1String("M")) g.gsGubun = item.gubun;
        // If the target screen is already open, it goes to ui::pRunApp with a factory that creates
        // nothing and the open form's name, skipping the password confirmation.
        if (QWidget* open = ui::foFormByName(formName)) {
            ui::pRunApp([](QWidget*) { return nullptr; }, open->objectName(), loading);
            return;
        }
        // Set before the class is swapped, so the confirmation screen has the target in gsGubun.
        g.gsGubun = item.gubun;
        // The administrator goes straight in; anyone else confirms the
        // administrator's password first.
        if (g.gsUser != g.gsAid) {
            className = QStringLiteral("TfrmViwId");
            formName = QStringLiteral("frmViwId");
            loading = QStringLiteral("관리자확인");
        }
    }
    // With no registered class, the user gets the in-preparation message and nothing opens.
    const ui::ScreenEntry* entry = ui::findScreen(className);
    if (!entry) {
        fnMsgBox(item.caption.trimmed() + QStringLiteral(" 화면은 준비 중입니다."),
                 QStringLiteral("준비 중"));
        return;
    }
    try {
        // The registry's form name wins when it is non-empty; otherwise the name derived from the
        // class is used.
        ui::pRunApp(entry->create, entry->formName.isEmpty() ? formName : entry->formName, loading);
    } catch (const std::exception& e) {
        // pRunEnd is called before the error is reported.
        ui::pRunEnd();
        ui::pApplicationError(e);
    }
}

// Before login it checks nothing and returns true. m_checking stops a nested call while the member
// query runs. An unreadable member ends the session through the watch and closes with the normal
// clean-up, since m_skipCleanup is untouched.
bool TfrmMain::checkSession() {
    if (!m_loggedIn || m_checking) return true;
    m_checking = true;
    const bool ok = ui::MemberStore(m_servers->sckiTotal()).memberReadable(globals().gsMId);
    m_checking = false;
    if (ok) return true;
    m_watch->endSession();
    close();
    return false;
}

// On activation the click timer starts. If a button is already held, the activating click has
// already arrived, so the check is queued at once instead. Deactivation invalidates the timer so a
// later press does not count.
void TfrmMain::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            m_activated.start();
            if (QGuiApplication::mouseButtons() != Qt::NoButton) {
                m_activated.invalidate();
                QMetaObject::invokeMethod(
                    this, [this] { checkSession(); }, Qt::QueuedConnection);
            }
        } else {
            m_activated.invalidate();
        }
    }
    QMainWindow::changeEvent(event);
}

// The left column and the show-menu action are shown in turn, never together.
void TfrmMain::setMenuVisible(bool visible) {
    m_panel1->setVisible(visible);
    m_menuview->setVisible(!visible);
    menuBar()->setVisible(!visible);
}

bool TfrmMain::menuVisible() const { return m_panel1->isVisible(); }

// m_loggedIn is set first, so closeEvent runs the logout clean-up even if a later step throws. The
// administrator gets a message instead of the Timer2 watch and the user notices; errors are
// reported and the login stands.
void TfrmMain::afterLogin(bool admin) {
    auto& g = globals();
    m_loggedIn = true;
    try {
        m_check->countdown();
        if (admin) {
            fnMsgBox(session::msg::kAdminLoggedIn);
        } else {
            m_watch->timer2().start();
            showUserNotices();
        }
        if (admin || !g.gHyunchk) showArvNotice();
        session::pUsageLog(*m_servers);
    } catch (const std::exception& e) {
        ui::pApplicationError(e);
    }
}

// Does nothing when the count is 0 or less. The sub-window is centred in the viewport and clamped
// at 0; example: a 1083x760 viewport and a 500x480 window give (291, 140).
void TfrmMain::showUserNotices() {
    if (session::fiUserNoticeCount(*m_servers) <= 0) return;
    auto* form = new session::TfrmVusernotice(*m_servers);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_mdi->addSubWindow(form);
    // Both the form and its sub-window delete themselves on close.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(500, 480);
    sub->show();
    const QRect area = m_mdi->viewport()->rect();
    sub->move(std::max(0, (area.width() - sub->width()) / 2),
              std::max(0, (area.height() - sub->height()) / 2));
}

// Nothing opens when no lines come back; otherwise the sub-window goes to the fixed spot (230,
// 150).
void TfrmMain::showArvNotice() {
    const QStringList lines = session::loadArvNotice(*m_servers);
    if (lines.isEmpty()) return;
    auto* form = new session::TfrmARVNotice(lines);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_mdi->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(440, 300);
    sub->move(230, 150);
    sub->show();
}

// Static: replaces the hook for every window.
void TfrmMain::setVersionCheck(std::function<bool(TfrmMain&)> check) {
    versionCheck() = std::move(check);
}

// Only the first call does the work; later calls return true. When the version check fails,
// m_skipCleanup is set and the function returns before head-office rows or notices are added.
bool TfrmMain::firstShow() {
    if (m_firstShown) return true;
    m_firstShown = true;
    const auto& g = globals();
    // A blank site code shrinks the header to 25 px and hides the site label.
    if (g.gsScode.trimmed().isEmpty()) {
        m_panel2->setFixedHeight(25);
        m_lblSname->hide();
    } else {
        m_lblSname->setText(g.gsSname);
    }
    if (versionCheck() && !versionCheck()(*this)) {
        m_skipCleanup = true;
        return false;
    }
    // The head-office rows go to the end of both m_items and their tree section, keeping the order
    // itemAt relies on.
    if (!g.gHyunchk) {
        for (const Item& i : kItems) {
            if (!(i.flags & kHeadOfficeOnly)) continue;
            m_items.push_back(toMenuItem(i));
            auto* sub = new QTreeWidgetItem(m_sectionListBox1->topLevelItem(i.section),
                                            {QString::fromUtf8(i.caption)});
            sub->setSizeHint(0, QSize(180, kItemHeight));
        }
    }
    m_lblEname->setText(g.gsEName);
    const session::OperatorNotices notices = session::loadOperatorNotices(*m_servers);
    m_reNotice->clear();
    for (const QString& line : notices.lines) m_reNotice->append(line);
    m_lblNoticeDate->setText(notices.dateLabel);
    m_pnlNotice->setVisible(notices.count > 0);
    if (notices.count > 0) placeNoticePanel();
    // The face-recognition section is collapsed only when the extra rows were added and a notice
    // is showing.
    if (!g.gHyunchk && notices.count > 0) {
        m_sectionListBox1->topLevelItem(kFaceSection)->setExpanded(false);
    }
    setWindowTitle(kCaption);
    return true;
}

void TfrmMain::closeWithoutCleanup() {
    m_skipCleanup = true;
    close();
}

// The timers stop first so no check fires during teardown. Clearing m_loggedIn keeps a second
// close from repeating the clean-up. The close is always accepted.
void TfrmMain::closeEvent(QCloseEvent* event) {
    m_watch->timer2().stop();
    m_check->timer1().stop();
    if (m_loggedIn && !m_skipCleanup) session::pLogoutCleanup(*m_servers);
    m_loggedIn = false;
    m_mdi->closeAllSubWindows();
    event->accept();
}

}  // namespace pomini::app
