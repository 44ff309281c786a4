/*
 * Builds the settings screen with two tabs: a site list beside three day-type pages whose time
 * bands are read for the chosen site and saved one page at a time, and 44 contract lines stored
 * once per member. Editing is gated by setEditMode. The constructor opens it directly when the
 * administrator is the logged-in user, confirmClicked opens it after a valid ID and password, and
 * a site-bound login never gets it. Site picker signals drive the pages: a new or closed list
 * empties them, and a chosen site or a tab change reads the current page again. The holiday
 * calendar opens only after pEnsureHolidayYear has made sure its year exists.
 */
#include "settings/inp_config.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/forms.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "core/holidays.h"
#include "common/holiday_store.h"
#include "common/edits.h"
#include "remote/servers.h"
#include "settings/inp_config_store.h"
#include "settings/nmi_calen.h"

namespace pomini::settings {

namespace {

const QString kCaption = QStringLiteral("설정");
const QString kBanner = QStringLiteral("★ 프로그램에 필요한 설정작업입니다.");
const QString kTabTime = QStringLiteral("    시간/공수 계산    ");
const QString kTabText = QStringLiteral("    근로계약서    ");
const QString kAskTime = QStringLiteral(" 시간설정을 저장하시겠습니까?");
const QString kAskTimeCaption = QStringLiteral("시간설정 저장");
const QString kAskText = QStringLiteral("근로계약서 내용을 저장하시겠습니까?");
const QString kAskTextCaption = QStringLiteral("근로계약서 저장");
const QString kSaved = QStringLiteral(" 저장이 완료되었습니다.");
const QString kSaveFailed = QStringLiteral(" 저장 실패.");
const QString kYearHint = QStringLiteral(" ※ 일반 토/일요일 아닌 특정 휴일을 직접 지정합니다.");
const QString kTextHint = QStringLiteral(
    " ※ (전체현장 적용) 내용을 변경하거나 하단 원문자 기호를 등록하여 작성할 수 있습니다. ");
const QString kCalView = QStringLiteral("휴일보기");
const QString kCalEdit = QStringLiteral("휴일지정");
const QString kYearOutside = QStringLiteral(
    "%1년의 휴일은 만들 수 없습니다.\r(음력 달력이 있는 1881년~2043년만 가능합니다.)");

// Indexed by day type 0 to 2, the same index as the tab in m_pc1 and the page in m_pages; the
// caption also starts the save question.
const char* const kPageCaptions[3] = {"일반", "토요일", "일요일/휴일"};

// Contract sections: label and the first and last of its lines (1-based).
struct Section {
    const char* label;
    int first;
    int last;
};
const Section kSections[] = {
    {"근로장소", 1, 1},
    {"작업내용", 2, 2},
    {"계약기간", 3, 7},
    {"임    금", 8, 14},
    {"근로시간", 15, 20},
    {"휴    일", 21, 22},
    {"연차휴가", 23, 24},
    {"근로계약 해지사유", 25, 34},
    {"기타근로 조    건", 35, 39},
    {"개인정보 제    공", 40, 41},
    {"안전장구 지급확인", 42, 43},
    {"교    부", 44, 44},
};

// Symbol and meaning pairs shown under the contract text; buildContractTab lays the 18 entries out
// as two rows of nine.
const char* const kLegend[][2] = {
    {"ⓐ", "이름"},       {"ⓑ", "주민등록번호"}, {"ⓒ", "현장"},       {"ⓔ", "외주"},
    {"ⓕ", "직종"},       {"ⓖ", "입사일자"},     {"ⓗ", "퇴사일자"},   {"ⓤ", "현장소장"},
    {"ⓦ", "사업장주소"}, {"ⓚ", "주소"},         {"ⓨ", "근로자전화"}, {"ⓠ", "은행"},
    {"ⓡ", "계좌"},       {"ⓢ", "예금주"},       {"ⓜ", "단가"},       {"ⓣ", "상호"},
    {"ⓥ", "날자"},       {"ⓧ", "사업장전화"},
};

}  // namespace

TfrmInpConfig::TfrmInpConfig(remote::Connection& connection, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_connection(connection),
      m_tabMain(new QTabWidget(this)),
      m_picker(new ui::SitePicker(connection, this)),
      m_pc1(new QTabWidget(this)),
      m_spnYear(new QSpinBox(this)),
      m_btnCalendar(new QPushButton(kCalView, this)),
      m_btnSaveTime(new QPushButton(QStringLiteral("저장"), this)),
      m_btnSaveText(new QPushButton(QStringLiteral("저장"), this)),
      m_pnlTextHints(new QWidget(this)),
      m_btnEdit(new QPushButton(QStringLiteral("수정"), this)),
      m_pnlAdmin(new QGroupBox(this)),
      m_admin(new ui::AdminCheck(connection, kCaption, this, false)),
      m_btnConfirm(new QPushButton(QStringLiteral("확인"), this)) {
    setObjectName(QStringLiteral("frmInpConfig"));
    setWindowTitle(kCaption);
    const auto& g = ui::globals();
    // A site-bound login (gHyunchk) only views: setEditMode never makes anything editable for it,
    // whatever it is asked.
    m_siteBound = g.gHyunchk;

    auto* banner = new QLabel(kBanner, this);
    QFont bannerFont = banner->font();
    bannerFont.setBold(true);
    bannerFont.setPointSize(bannerFont.pointSize() + 2);
    banner->setFont(bannerFont);

    // Administrator panel: ID, password, "확인".
    m_pnlAdmin->setObjectName(QStringLiteral("pnlAdmin"));
    auto* adminLayout = new QHBoxLayout(m_pnlAdmin);
    adminLayout->addWidget(new QLabel(ui::kAdminOnly, m_pnlAdmin));
    adminLayout->addWidget(new QLabel(QStringLiteral("관리자 ID"), m_pnlAdmin));
    adminLayout->addWidget(edtAid());
    adminLayout->addWidget(new QLabel(QStringLiteral("관리자 암호"), m_pnlAdmin));
    adminLayout->addWidget(edtApw());
    adminLayout->addWidget(m_btnConfirm);
    // Hidden until editClicked; confirmClicked hides it again unless the check reports Wrong.
    m_pnlAdmin->setVisible(false);

    auto* top = new QHBoxLayout;
    top->addWidget(banner);
    top->addStretch();
    top->addWidget(m_pnlAdmin);
    top->addWidget(m_btnEdit);
    top->addWidget(makeCloseButton());

    auto* timeTab = new QWidget;
    auto* textTab = new QWidget;
    buildTimeTab(timeTab);
    buildContractTab(textTab);
    m_tabMain->addTab(timeTab, kTabTime);
    m_tabMain->addTab(textTab, kTabText);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tabMain);
    resize(1060, 720);

    // Enter in the password box confirms the same way the button does.
    connect(edtApw(), &QLineEdit::returnPressed, this, [this] { confirmClicked(); });
    connect(m_btnEdit, &QPushButton::clicked, this, [this] { editClicked(); });
    connect(m_btnConfirm, &QPushButton::clicked, this, [this] { confirmClicked(); });
    connect(m_btnSaveTime, &QPushButton::clicked, this, [this] { saveTimeClicked(); });
    connect(m_btnSaveText, &QPushButton::clicked, this, [this] { saveTextClicked(); });
    connect(m_btnCalendar, &QPushButton::clicked, this, [this] { calendarClicked(); });
    watchSets({&cdsSite()});
    // Starts read-only so the save buttons are hidden before either branch below may open editing.
    setEditMode(false);
    // A site-bound login hides the edit path and reads the site list at once; the administrator's
    // own login (user ID equals admin ID) skips the password step.
    if (m_siteBound) {
        m_btnEdit->setVisible(false);
        m_pnlTextHints->setVisible(false);
        queryClicked();
    } else if (g.gsUser == g.gsAid) {
        m_btnEdit->setVisible(false);
        setEditMode(true);
    }
    // The contract text belongs to the member, so it is read once here, whatever the site or mode.
    loadContract();
}

void TfrmInpConfig::buildTimeTab(QWidget* tab) {
    // Left: the site list; another choice of sites empties the pages.
    m_picker->setFixedWidth(300);
    // A new or closed list leaves no chosen site, so the pages are emptied instead of showing the
    // previous site's bands.
    connect(m_picker, &ui::SitePicker::listClosed, this, [this] { clearPages(); });
    connect(m_picker, &ui::SitePicker::queried, this, [this] { clearPages(); });
    connect(m_picker, &ui::SitePicker::siteChosen, this,
            [this] { loadPage(m_pc1->currentIndex()); });

    // Right: the three day-type pages.
    for (int i = 0; i < 3; ++i) {
        m_pages[i] = new BandPage;
        m_pc1->addTab(m_pages[i], QString::fromUtf8(kPageCaptions[i]));
    }
    m_pc1->setObjectName(QStringLiteral("pc1"));
    // Each tab switch reads the page from the server again, so unsaved changes on a page are
    // replaced when that page is shown once more.
    connect(m_pc1, &QTabWidget::currentChanged, this, [this](int index) { loadPage(index); });

    // Bottom: the holiday year and the save button of the time settings.
    m_spnYear->setObjectName(QStringLiteral("spnYear"));
    m_spnYear->setRange(1900, 9999);
    const int year = ui::globals().gsDate.left(4).toInt();
    // The login date's first four characters give the starting year. Anything below 1900,
    // including text that is not a number (toInt gives 0), falls back to today's year.
    m_spnYear->setValue(year >= 1900 ? year : QDate::currentDate().year());
    auto* holidays = new QGroupBox(QStringLiteral("휴일지정"), tab);
    auto* hl = new QHBoxLayout(holidays);
    hl->addWidget(m_spnYear);
    hl->addWidget(new QLabel(QStringLiteral("년"), holidays));
    hl->addWidget(new QLabel(kYearHint, holidays));
    hl->addWidget(m_btnCalendar);
    hl->addStretch();
    hl->addWidget(m_btnSaveTime);
    m_btnSaveTime->setMinimumWidth(90);

    auto* right = new QVBoxLayout;
    right->addWidget(m_pc1);
    right->addWidget(holidays);
    auto* layout = new QHBoxLayout(tab);
    layout->addWidget(m_picker);
    layout->addLayout(right, 1);
}

void TfrmInpConfig::buildContractTab(QWidget* tab) {
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(4);
    // Line i (0-based) sits in grid row i, column 1; the section headings fill column 0.
    for (int i = 0; i < kContractLineCount; ++i) {
        m_lines[i] = new QLineEdit(content);
        m_lines[i]->setObjectName(QStringLiteral("edtLine%1").arg(i + 1));
        grid->addWidget(m_lines[i], i, 1);
    }
    for (const Section& s : kSections) {
        auto* label = ui::headingLabel(QString::fromUtf8(s.label), content);
        label->setWordWrap(true);
        label->setFixedWidth(96);
        grid->addWidget(label, s.first - 1, 0, s.last - s.first + 1, 1);
    }
    auto* scroll = new QScrollArea(tab);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* legend = new QGridLayout(m_pnlTextHints);
    legend->setContentsMargins(0, 0, 0, 0);
    constexpr int kPerRow = 9;
    int n = 0;
    for (const auto& entry : kLegend) {
        auto* l =
            new QLabel(QString::fromUtf8(entry[0]) + QLatin1Char(' ') + QString::fromUtf8(entry[1]),
                       m_pnlTextHints);
        // Nine per row: the tenth entry (n = 9) lands in row 1, column 0, and the 18 entries fill
        // rows 0 and 1, leaving row 2 for the hint.
        legend->addWidget(l, n / kPerRow, n % kPerRow);
        ++n;
    }
    auto* hint = new QLabel(kTextHint, m_pnlTextHints);
    QPalette pal = hint->palette();
    pal.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    hint->setPalette(pal);
    legend->addWidget(hint, 2, 0, 1, kPerRow);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_pnlTextHints, 1);
    bottom->addWidget(m_btnSaveText);
    m_btnSaveText->setMinimumWidth(90);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(scroll, 1);
    layout->addLayout(bottom);
}

void TfrmInpConfig::setEditMode(bool on) {
    m_editMode = on;
    // m_editMode records the request, but a site-bound screen stays read-only even when on is
    // true.
    const bool editable = on && !m_siteBound;
    for (BandPage* p : m_pages) p->body->setEnabled(editable);
    for (QLineEdit* line : m_lines) line->setReadOnly(!editable);
    m_btnSaveTime->setVisible(editable);
    m_btnSaveText->setVisible(editable);
    // The caption tells whether the calendar will allow designating holidays or only viewing them,
    // matching the read-only flag that calendarClicked passes.
    m_btnCalendar->setText(editable ? kCalEdit : kCalView);
}

void TfrmInpConfig::clearPages() {
    // Each page gets a default DayTypeSetting: zero times, "0" units and minutes, and empty
    // titles.
    for (BandPage* p : m_pages) p->setSetting({});
}

void TfrmInpConfig::load() {
    m_picker->query();
}

bool TfrmInpConfig::selectSite(const QString& scode) {
    // Returns false without searching when the picker's data set is not open.
    return cdsSite().active() && cdsSite().locate(QStringLiteral("scode"), {scode});
}

QString TfrmInpConfig::currentScode() const { return m_picker->scode(); }

void TfrmInpConfig::loadPage(int index) {
    // An out-of-range index or an empty site code leaves the page as it is.
    if (index < 0 || index >= kDayTypes) return;
    const QString scode = currentScode();
    if (scode.isEmpty()) return;
    const auto& g = ui::globals();
    m_pages[index]->setSetting(loadDayType(m_connection, g.gsMId, scode, index, g.gsUser));
}

void TfrmInpConfig::saveTimeClicked() {
    const int index = m_pc1->currentIndex();
    const QString scode = currentScode();
    // The button is hidden outside edit mode, but a direct call is still refused here, and nothing
    // is saved without a chosen site.
    if (!m_editMode || m_siteBound || scode.isEmpty()) return;
    if (!ui::fbAsk(QString::fromUtf8(kPageCaptions[index]) + kAskTime, kAskTimeCaption)) return;
    // Only the visible page is saved; the other two day types keep their stored rows.
    const DayTypeSetting setting = m_pages[index]->setting();
    const auto& g = ui::globals();
    // The saved message appears only when runGuarded returns true; runGuarded receives kSaveFailed
    // and the caption for the failure case.
    if (runGuarded(kSaveFailed,
                   [&] { saveDayType(m_connection, g.gsMId, scode, index, g.gsUser, setting); },
                   kAskTimeCaption)) {
        ui::fnMsgBox(kSaved, kAskTimeCaption);
    }
}

void TfrmInpConfig::loadContract() {
    const auto lines = loadContractLines(m_connection, ui::globals().gsMId);
    // loadContractLines always returns 44 entries, the defaults when nothing is stored; resetting
    // the cursor shows the start of long lines.
    for (int i = 0; i < kContractLineCount; ++i) {
        m_lines[i]->setText(lines[i]);
        m_lines[i]->setCursorPosition(0);
    }
}

void TfrmInpConfig::saveTextClicked() {
    if (!m_editMode || m_siteBound) return;
    if (!ui::fbAsk(kAskText, kAskTextCaption)) return;
    std::array<QString, kContractLineCount> lines;
    // All 44 lines are stored, empty ones included, so line positions survive and
    // loadContractLines maps them back to the same edits.
    for (int i = 0; i < kContractLineCount; ++i) lines[i] = m_lines[i]->text();
    if (runGuarded(kSaveFailed,
                   [&] { saveContractLines(m_connection, ui::globals().gsMId, lines); },
                   kAskTextCaption)) {
        ui::fnMsgBox(kSaved, kAskTextCaption);
    }
}

void TfrmInpConfig::editClicked() {
    m_pnlAdmin->setVisible(true);
    edtApw()->clear();
    edtApw()->setFocus();
}

void TfrmInpConfig::confirmClicked() {
    const auto result = m_admin->confirm();
    // Wrong keeps the panel open for another try, Blank closes it without editing, and any other
    // result hides 수정 and opens editing.
    if (result == ui::AdminCheck::Result::Wrong) return;
    m_pnlAdmin->setVisible(false);
    if (result == ui::AdminCheck::Result::Blank) return;
    m_btnEdit->setVisible(false);
    setEditMode(true);
}

bool pEnsureHolidayYear(remote::Connection& connection, int year) {
    const QString mid = ui::globals().gsMId;
    // A year that already exists is accepted before the range check, so stored years outside the
    // generation range still open.
    if (ui::HolidayStore(connection).yearExists(mid, year)) return true;
    // Checked here so the user gets the range message before makeHolidayYear is called.
    if (year < core::kHolidayFirstYear || year > core::kHolidayLastYear) {
        ui::fnMsgBox(kYearOutside.arg(year), kCalEdit, QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    try {
        // Any failure, whether remote or in generation, is reported and returns false; the twelve
        // months go in one batch, so a failed year leaves nothing half made.
        makeHolidayYear(connection, mid, year);
    } catch (const std::exception& e) {
        ui::pScreenError(e, kSaveFailed, kCalEdit);
        return false;
    }
    return true;
}

void TfrmInpConfig::calendarClicked() {
    const int year = m_spnYear->value();
    if (!pEnsureHolidayYear(m_connection, year)) return;
    // Read-only unless edit mode is on and the login is not site-bound; exec blocks until the
    // dialog closes.
    TfrmNMICalen calendar(m_connection, year, !m_editMode || m_siteBound, this);
    calendar.exec();
}

}  // namespace pomini::settings
