#include "settings/inp_config.h"

#include <QDate>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/forms.h"
#include "common/globals.h"
#include "common/msgbox.h"
#include "core/holidays.h"
#include "remote/display_format.h"
#include "common/holiday_store.h"
#include "common/member_store.h"
#include "remote/servers.h"
#include "settings/inp_config_store.h"
#include "settings/nmi_calen.h"

namespace pomini::settings {

namespace {

const QString kCaption = QStringLiteral("설정");
const QString kBanner = QStringLiteral("★ 프로그램에 필요한 설정작업입니다.");
const QString kTabTime = QStringLiteral("    시간/공수 계산    ");
const QString kTabText = QStringLiteral("    근로계약서    ");
const QString kAdminOnly = QStringLiteral("관리자만 변경이 가능합니다.");
const QString kWrongAid = QStringLiteral("관리자 아이디가 틀렸습니다.");
const QString kWrongApw = QStringLiteral("관리자 암호가 틀렸습니다.");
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
const QString kMinutesTitle = QStringLiteral("  인정   근무시간  (분)");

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

const char* const kLegend[][2] = {
    {"ⓐ", "이름"},       {"ⓑ", "주민등록번호"}, {"ⓒ", "현장"},       {"ⓔ", "외주"},
    {"ⓕ", "직종"},       {"ⓖ", "입사일자"},     {"ⓗ", "퇴사일자"},   {"ⓤ", "현장소장"},
    {"ⓦ", "사업장주소"}, {"ⓚ", "주소"},         {"ⓨ", "근로자전화"}, {"ⓠ", "은행"},
    {"ⓡ", "계좌"},       {"ⓢ", "예금주"},       {"ⓜ", "단가"},       {"ⓣ", "상호"},
    {"ⓥ", "날자"},       {"ⓧ", "사업장전화"},
};

// "##0.###" of a stored number; empty and non-numbers show 0.
QString numberText(const QString& value) {
    const QString v = value.trimmed();
    if (!remote::isDecimalText(v)) return QStringLiteral("0");
    return remote::formatNumber(v, QStringLiteral("##0.###"));
}

// The typed number as decimal text for the database ("0" when empty).
QString typedNumber(const QLineEdit* edit) {
    const QString t = edit->text().trimmed();
    return remote::isDecimalText(t) ? t : QStringLiteral("0");
}

QSpinBox* spin(QWidget* parent, int max) {
    auto* s = new QSpinBox(parent);
    s->setRange(0, max);
    s->setAlignment(Qt::AlignRight);
    s->setFixedWidth(52);
    return s;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, QColor(0x9C, 0xB4, 0xB0));
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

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
      m_edtAid(new QLineEdit(QStringLiteral("ADMIN"), this)),
      m_edtApw(new QLineEdit(this)),
      m_btnConfirm(new QPushButton(QStringLiteral("확인"), this)) {
    setObjectName(QStringLiteral("frmInpConfig"));
    setWindowTitle(kCaption);
    const auto& g = ui::globals();
    m_siteBound = g.gHyunchk;

    auto* banner = new QLabel(kBanner, this);
    QFont bannerFont = banner->font();
    bannerFont.setBold(true);
    bannerFont.setPointSize(bannerFont.pointSize() + 2);
    banner->setFont(bannerFont);

    // Administrator panel: ID, password, "확인".
    m_pnlAdmin->setObjectName(QStringLiteral("pnlAdmin"));
    auto* adminLayout = new QHBoxLayout(m_pnlAdmin);
    adminLayout->addWidget(new QLabel(kAdminOnly, m_pnlAdmin));
    adminLayout->addWidget(new QLabel(QStringLiteral("관리자 ID"), m_pnlAdmin));
    adminLayout->addWidget(m_edtAid);
    adminLayout->addWidget(new QLabel(QStringLiteral("관리자 암호"), m_pnlAdmin));
    adminLayout->addWidget(m_edtApw);
    adminLayout->addWidget(m_btnConfirm);
    m_edtAid->setMaxLength(10);
    m_edtApw->setMaxLength(72);
    m_edtApw->setEchoMode(QLineEdit::Password);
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

    connect(m_edtApw, &QLineEdit::returnPressed, this, [this] { confirmClicked(); });
    connect(m_btnEdit, &QPushButton::clicked, this, [this] { editClicked(); });
    connect(m_btnConfirm, &QPushButton::clicked, this, [this] { confirmClicked(); });
    connect(m_btnSaveTime, &QPushButton::clicked, this, [this] { saveTimeClicked(); });
    connect(m_btnSaveText, &QPushButton::clicked, this, [this] { saveTextClicked(); });
    connect(m_btnCalendar, &QPushButton::clicked, this, [this] { calendarClicked(); });
    setEditMode(false);
    if (m_siteBound) {
        m_btnEdit->setVisible(false);
        m_pnlTextHints->setVisible(false);
        queryClicked();
    } else if (g.gsUser == g.gsAid) {
        m_btnEdit->setVisible(false);
        setEditMode(true);
    }
    loadContract();
}

void TfrmInpConfig::buildTimeTab(QWidget* tab) {
    // Left: the site list; another choice of sites empties the pages.
    m_picker->setFixedWidth(300);
    connect(m_picker, &ui::SitePicker::listClosed, this, [this] { clearPages(); });
    connect(m_picker, &ui::SitePicker::queried, this, [this] { clearPages(); });
    connect(m_picker, &ui::SitePicker::siteChosen, this,
            [this] { loadPage(m_pc1->currentIndex()); });

    // Right: the three day-type pages.
    for (int i = 0; i < 3; ++i) {
        buildPage(m_pages[i]);
        m_pc1->addTab(m_pages[i].page, QString::fromUtf8(kPageCaptions[i]));
    }
    m_pc1->setObjectName(QStringLiteral("pc1"));
    connect(m_pc1, &QTabWidget::currentChanged, this, [this](int index) { loadPage(index); });

    // Bottom: the holiday year and the save button of the time settings.
    m_spnYear->setObjectName(QStringLiteral("spnYear"));
    m_spnYear->setRange(1900, 9999);
    const int year = ui::globals().gsDate.left(4).toInt();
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

void TfrmInpConfig::buildPage(BandPage& p) {
    p.page = new QWidget;
    p.body = new QWidget(p.page);
    auto* grid = new QGridLayout(p.body);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    grid->addWidget(heading(QString(), p.body), 0, 0);
    grid->addWidget(heading(QStringLiteral("퇴근"), p.body), 0, 1, 1, 7);
    grid->addWidget(heading(QStringLiteral("공수"), p.body), 0, 8);
    grid->addWidget(heading(kMinutesTitle, p.body), 0, 9, 2, 1);
    grid->addWidget(heading(QStringLiteral("출근"), p.body), 1, 0, 1, 8);
    grid->addWidget(heading(QStringLiteral("기본"), p.body), 1, 8);

    p.inHour = spin(p.body, 24);
    p.inMin = spin(p.body, 59);
    grid->addWidget(new QLabel(QStringLiteral("출근"), p.body), 2, 1);
    grid->addWidget(p.inHour, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("시"), p.body), 2, 4);
    grid->addWidget(p.inMin, 2, 5);
    grid->addWidget(new QLabel(QStringLiteral("분부터"), p.body), 2, 6);

    auto* validator = new QDoubleValidator(0, 9999.999, 3, p.body);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    for (int b = 0; b < kBands; ++b) {
        const int row = 3 + b;
        auto* number = new QLabel(QString::number(b + 1), p.body);
        number->setAlignment(Qt::AlignCenter);
        grid->addWidget(number, row, 0);
        auto* title = new QComboBox(p.body);
        title->setEditable(true);
        title->addItems({QStringLiteral("퇴근"), QStringLiteral("휴게시간")});
        title->setCurrentIndex(-1);
        title->lineEdit()->setMaxLength(20);
        title->setMinimumWidth(110);
        p.title[b] = title;
        p.nextDay[b] = new QCheckBox(QStringLiteral("익일"), p.body);
        p.outHour[b] = spin(p.body, 24);
        p.outMin[b] = spin(p.body, 59);
        for (QLineEdit** e : {&p.units[b], &p.minutes[b]}) {
            *e = new QLineEdit(QStringLiteral("0"), p.body);
            (*e)->setAlignment(Qt::AlignRight);
            (*e)->setValidator(validator);
            (*e)->setFixedWidth(90);
        }
        grid->addWidget(title, row, 1);
        grid->addWidget(p.nextDay[b], row, 2);
        grid->addWidget(p.outHour[b], row, 3);
        grid->addWidget(new QLabel(QStringLiteral("시"), p.body), row, 4);
        grid->addWidget(p.outMin[b], row, 5);
        grid->addWidget(new QLabel(QStringLiteral("분까지"), p.body), row, 6);
        grid->addWidget(p.units[b], row, 8);
        grid->addWidget(p.minutes[b], row, 9);
    }
    grid->setColumnMinimumWidth(7, 24);
    grid->setColumnMinimumWidth(9, 150);
    grid->setColumnStretch(10, 1);
    auto* layout = new QVBoxLayout(p.page);
    layout->addWidget(p.body);
    layout->addStretch();
}

void TfrmInpConfig::buildContractTab(QWidget* tab) {
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(4);
    for (int i = 0; i < kContractLineCount; ++i) {
        m_lines[i] = new QLineEdit(content);
        m_lines[i]->setObjectName(QStringLiteral("edtLine%1").arg(i + 1));
        grid->addWidget(m_lines[i], i, 1);
    }
    for (const Section& s : kSections) {
        auto* label = heading(QString::fromUtf8(s.label), content);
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
    const bool editable = on && !m_siteBound;
    for (BandPage& p : m_pages) p.body->setEnabled(editable);
    for (QLineEdit* line : m_lines) line->setReadOnly(!editable);
    m_btnSaveTime->setVisible(editable);
    m_btnSaveText->setVisible(editable);
    m_btnCalendar->setText(editable ? kCalEdit : kCalView);
}

void TfrmInpConfig::clearPages() {
    for (BandPage& p : m_pages) {
        p.inHour->setValue(0);
        p.inMin->setValue(0);
        for (int b = 0; b < kBands; ++b) {
            p.title[b]->setCurrentIndex(-1);
            p.title[b]->setEditText(QString());
            p.nextDay[b]->setChecked(false);
            p.outHour[b]->setValue(0);
            p.outMin[b]->setValue(0);
            p.units[b]->setText(QStringLiteral("0"));
            p.minutes[b]->setText(QStringLiteral("0"));
        }
    }
}

void TfrmInpConfig::load() {
    if (m_picker->query()) setMode(Mode::Browse);
}

bool TfrmInpConfig::selectSite(const QString& scode) {
    return cdsSite().active() && cdsSite().locate(QStringLiteral("scode"), {scode});
}

QString TfrmInpConfig::currentScode() const { return m_picker->scode(); }

void TfrmInpConfig::loadPage(int index) {
    if (index < 0 || index >= kDayTypes) return;
    const QString scode = currentScode();
    if (scode.isEmpty()) return;
    const auto& g = ui::globals();
    const DayTypeSetting s = loadDayType(m_connection, g.gsMId, scode, index, g.gsUser);
    BandPage& p = m_pages[index];
    p.inHour->setValue(s.inHour);
    p.inMin->setValue(s.inMin);
    for (int b = 0; b < kBands; ++b) {
        const BandSetting& band = s.bands[b];
        p.title[b]->setCurrentIndex(-1);
        p.title[b]->setEditText(band.title);
        p.nextDay[b]->setChecked(band.nextDay);
        p.outHour[b]->setValue(band.outHour);
        p.outMin[b]->setValue(band.outMin);
        p.units[b]->setText(numberText(band.units));
        p.minutes[b]->setText(numberText(band.minutes));
    }
}

void TfrmInpConfig::saveTimeClicked() {
    const int index = m_pc1->currentIndex();
    const QString scode = currentScode();
    if (!m_editMode || m_siteBound || scode.isEmpty()) return;
    if (ui::fnMsgBox(QString::fromUtf8(kPageCaptions[index]) + kAskTime, kAskTimeCaption,
                     QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Question) != QMessageBox::Yes) {
        return;
    }
    const BandPage& p = m_pages[index];
    DayTypeSetting setting;
    setting.inHour = p.inHour->value();
    setting.inMin = p.inMin->value();
    for (int b = 0; b < kBands; ++b) {
        BandSetting& band = setting.bands[b];
        band.title = p.title[b]->currentText();
        band.nextDay = p.nextDay[b]->isChecked();
        band.outHour = p.outHour[b]->value();
        band.outMin = p.outMin[b]->value();
        band.units = typedNumber(p.units[b]);
        band.minutes = typedNumber(p.minutes[b]);
    }
    const auto& g = ui::globals();
    try {
        saveDayType(m_connection, g.gsMId, scode, index, g.gsUser, setting);
    } catch (const std::exception& e) {
        ui::pScreenError(e, kSaveFailed, kAskTimeCaption);
        return;
    }
    ui::fnMsgBox(kSaved, kAskTimeCaption);
}

void TfrmInpConfig::loadContract() {
    const auto lines = loadContractLines(m_connection, ui::globals().gsMId);
    for (int i = 0; i < kContractLineCount; ++i) {
        m_lines[i]->setText(lines[i]);
        m_lines[i]->setCursorPosition(0);
    }
}

void TfrmInpConfig::saveTextClicked() {
    if (!m_editMode || m_siteBound) return;
    if (ui::fnMsgBox(kAskText, kAskTextCaption, QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Question) != QMessageBox::Yes) {
        return;
    }
    std::array<QString, kContractLineCount> lines;
    for (int i = 0; i < kContractLineCount; ++i) lines[i] = m_lines[i]->text();
    try {
        saveContractLines(m_connection, ui::globals().gsMId, lines);
    } catch (const std::exception& e) {
        ui::pScreenError(e, kSaveFailed, kAskTextCaption);
        return;
    }
    ui::fnMsgBox(kSaved, kAskTextCaption);
}

void TfrmInpConfig::editClicked() {
    m_pnlAdmin->setVisible(true);
    m_edtApw->clear();
    m_edtApw->setFocus();
}

void TfrmInpConfig::confirmClicked() {
    const QString aid = m_edtAid->text().trimmed();
    const QString apw = m_edtApw->text().trimmed();
    if (aid.isEmpty() || apw.isEmpty()) {
        m_pnlAdmin->setVisible(false);
        return;
    }
    if (aid != ui::globals().gsAid) {
        ui::fnMsgBox(kWrongAid, kCaption);
        m_edtAid->clear();
        m_edtAid->setFocus();
        return;
    }
    // Compared with the stored hash by the database, exactly (case matters).
    if (!ui::MemberStore(m_connection).adminPasswordOk(ui::globals().gsAid, apw)) {
        ui::fnMsgBox(kWrongApw, kCaption);
        m_edtApw->clear();
        m_edtApw->setFocus();
        return;
    }
    m_edtApw->clear();
    m_pnlAdmin->setVisible(false);
    m_btnEdit->setVisible(false);
    setEditMode(true);
}

bool pEnsureHolidayYear(remote::Connection& connection, int year) {
    const QString mid = ui::globals().gsMId;
    if (ui::HolidayStore(connection).yearExists(mid, year)) return true;
    if (year < core::kHolidayFirstYear || year > core::kHolidayLastYear) {
        ui::fnMsgBox(kYearOutside.arg(year), kCalEdit, QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    try {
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
    TfrmNMICalen calendar(m_connection, year, !m_editMode || m_siteBound, this);
    calendar.exec();
}

}  // namespace pomini::settings
