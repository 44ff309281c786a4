#include "workers/inp_site.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/hlp_one.h"
#include "common/input_mode.h"
#include "common/msgbox.h"
#include "core/checks.h"
#include "core/text.h"
#include "membership/zip_help.h"
#include "workers/site_rules.h"

namespace pomini::workers {
namespace {

const QString kCaption = QStringLiteral("현장정보");
const QString kDeleteCaption = QStringLiteral("삭제");

struct DateField {
    const char* column;
    const char* label;
};
const DateField kDates[] = {{"sadate", "계약일자"},
                            {"ssdate", "착공일자"},
                            {"scdate", "완공일자"},
                            {"sdcdate", "확정완공"}};

// Fields where the user writes Korean: the input method switches to it on entry.
const char* const kKoreanFields[] = {"sname", "saddr2", "smanager", "sframe", "sremark"};

// An amount box: "###,###,###,##0" while shown, plain digits while edited.
class AmountEdit : public QLineEdit {
public:
    explicit AmountEdit(QWidget* parent) : QLineEdit(parent) {
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,12}(\\.[0-9]{0,4})?")), this));
    }
    QString value() const { return m_editing ? text().trimmed() : m_value; }
    void setValue(const QString& value) {
        m_value = value;
        setText(m_editing ? value : amountDisplay(value));
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        if (!m_editing) {
            m_editing = true;
            setText(m_value);
        }
        QLineEdit::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        if (event->reason() != Qt::ActiveWindowFocusReason &&
            event->reason() != Qt::PopupFocusReason) {
            m_value = text().trimmed();
            m_editing = false;
            setText(amountDisplay(m_value));
        }
        QLineEdit::focusOutEvent(event);
    }

private:
    QString m_value;
    bool m_editing = false;
};

QString objectNameOf(const QString& column) {
    return QStringLiteral("edt") + column.left(1).toUpper() + column.mid(1);
}

QLabel* label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QPushButton* smallButton(const QString& text, const QString& hint, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setToolTip(hint);
    b->setFixedWidth(26);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets, bool stretch = false) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    for (QWidget* x : widgets) h->addWidget(x);
    if (stretch) h->addStretch(1);
    return w;
}

}  // namespace

QString telWarning(int result) {
    switch (result) {
        case 1:
            return QStringLiteral("올바르지 않은 전화번호입니다.\r(연속된 숫자 오류)");
        case 2:
            return QStringLiteral("올바르지 않은 전화번호입니다.\r(숫자이외의 문자 오류)");
        case 3:
            return QStringLiteral("올바르지 않은 전화번호입니다.\r(전화번호 길이 오류)");
        case 4:
            return QStringLiteral("전화번호가 비어 있습니다. 입력하세요.\r(전화번호 공백 오류)");
        case 5:
            return QStringLiteral(
                "올바르지 않은 전화번호입니다.\r(02-1234-x, 010-1234-x, 010-2345-x, 010-3456-x "
                "적용불가)");
        default:
            return {};
    }
}

QString siteDeleteMessage(const QString& supportTel) {
    return QStringLiteral("※ 현장삭제는 모든 자료에 연결되므로 모니락(") + supportTel +
           QStringLiteral(
               ")으로 삭제를 요청하기 바랍니다. \r\r  명칭을 변경하여 상태를 마감으로 하여 "
               "사용안함으로 처리할 수 있습니다. ");
}

QString siteStatusText(const QString& supportTel) {
    return QStringLiteral("※ 현장삭제는 모든 자료에 연결되므로 모니락(") + supportTel +
           QStringLiteral(
               ")으로 삭제를 요청하기 바랍니다.    (또는 상태를 마감으로 하여 "
               "사용안함으로 처리) ");
}

TfrmInpSite::TfrmInpSite(remote::Connection& connection, QString supportTel, QWidget* parent)
    : TfrmBaseScreen(parent),
      m_connection(connection),
      m_store(connection),
      m_supportTel(std::move(supportTel)),
      m_model(new remote::DataSetModel(&m_cdsSite, this)) {
    setObjectName(QStringLiteral("frmInpSite"));
    setWindowTitle(kCaption);
    m_cdsSite.setObjectName(QStringLiteral("cdsSite"));

    m_lblStatus = new QLabel(siteStatusText(m_supportTel), this);
    m_lblStatus->setObjectName(QStringLiteral("stbStatus"));
    m_lblStatus->setFrameShape(QFrame::StyledPanel);
    m_lblStatus->setStyleSheet(QStringLiteral("color: #a03020; padding: 3px;"));

    auto* panels = new QHBoxLayout;
    panels->addWidget(buildLeft());
    panels->addWidget(buildRight(), 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(panels, 1);
    layout->addWidget(m_lblStatus);

    // The calendar panel floats over both side panels, which it disables.
    m_pnlCalendar = new QFrame(this);
    m_pnlCalendar->setObjectName(QStringLiteral("pnlCalendar"));
    m_pnlCalendar->setFrameShape(QFrame::Box);
    m_pnlCalendar->setAutoFillBackground(true);
    m_calendar = new QCalendarWidget(m_pnlCalendar);
    m_calendar->setObjectName(QStringLiteral("calDate"));
    m_calendar->setGridVisible(true);
    m_calendar->setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    auto* btnCalSelect = new QPushButton(QStringLiteral("선택"), m_pnlCalendar);
    auto* btnCalClose = new QPushButton(QStringLiteral("닫기"), m_pnlCalendar);
    btnCalSelect->setObjectName(QStringLiteral("btnCalSelect"));
    btnCalClose->setObjectName(QStringLiteral("btnCalClose"));
    auto* calButtons = new QHBoxLayout;
    calButtons->addStretch(1);
    calButtons->addWidget(btnCalSelect);
    calButtons->addWidget(btnCalClose);
    auto* calLayout = new QVBoxLayout(m_pnlCalendar);
    calLayout->setContentsMargins(4, 4, 4, 4);
    calLayout->addWidget(m_calendar);
    calLayout->addLayout(calButtons);
    m_pnlCalendar->resize(300, 240);
    m_pnlCalendar->hide();
    connect(btnCalSelect, &QPushButton::clicked, this, [this] { calendarChoose(); });
    connect(btnCalClose, &QPushButton::clicked, this, [this] { calendarClose(); });
    connect(m_calendar, &QCalendarWidget::activated, this, [this] { calendarChoose(); });

    setButtons(m_btnView, m_btnAdd, m_btnSave, m_btnDel);
    if (ui::globals().gHyunchk) {
        m_btnAdd->hide();
        m_addHidden = true;
    }
    clearFields();
    resize(sizeHint());
}

QSize TfrmInpSite::sizeHint() const { return {980, 580}; }

QWidget* TfrmInpSite::buildLeft() {
    m_pnlLeft = new QWidget(this);
    m_pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    m_edtSearch = new QLineEdit(m_pnlLeft);
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_edtSearch->setPlaceholderText(QStringLiteral("검색할 단어를 입력하세요"));
    m_rbAll = new QRadioButton(QStringLiteral("전체현장"), m_pnlLeft);
    m_rbIng = new QRadioButton(QStringLiteral("진행현장"), m_pnlLeft);
    m_rbEnd = new QRadioButton(QStringLiteral("마감현장"), m_pnlLeft);
    m_rbIng->setChecked(true);
    m_btnView = new QPushButton(QStringLiteral("조회"), m_pnlLeft);
    m_btnView->setObjectName(QStringLiteral("btnView"));
    m_btnView->setAutoDefault(false);
    m_dgrdSite = new QTableView(m_pnlLeft);
    m_dgrdSite->setObjectName(QStringLiteral("dgrdSite"));
    m_dgrdSite->setModel(m_model);
    m_dgrdSite->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dgrdSite->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dgrdSite->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dgrdSite->verticalHeader()->hide();
    m_dgrdSite->verticalHeader()->setDefaultSectionSize(22);
    m_model->addColumn({QStringLiteral("sname"), QStringLiteral("현장 명칭"), 170});
    m_model->addColumn({QStringLiteral("scode"), QStringLiteral("현장코드"), 70, Qt::AlignCenter});
    m_model->addColumn({QStringLiteral("magam"), QStringLiteral("상태"), 44, Qt::AlignCenter});
    for (int c = 0; c < 3; ++c) m_dgrdSite->setColumnWidth(c, m_model->columnSpecs()[c].width);
    m_dgrdSite->setFixedWidth(310);
    m_dgrdSite->installEventFilter(this);

    auto* radios = new QHBoxLayout;
    radios->addWidget(m_rbAll);
    radios->addWidget(m_rbIng);
    radios->addWidget(m_rbEnd);
    radios->addStretch(1);
    radios->addWidget(m_btnView);
    auto* v = new QVBoxLayout(m_pnlLeft);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_edtSearch);
    v->addLayout(radios);
    v->addWidget(m_dgrdSite, 1);

    connect(m_btnView, &QPushButton::clicked, this, [this] { query(); });
    connect(m_rbAll, &QRadioButton::clicked, this, [this] { setFilter(SiteFilter::All); });
    connect(m_rbIng, &QRadioButton::clicked, this, [this] { setFilter(SiteFilter::InProgress); });
    connect(m_rbEnd, &QRadioButton::clicked, this, [this] { setFilter(SiteFilter::Closed); });
    connect(m_edtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_cdsSite.active() && mode() != Mode::Insert) m_cdsSite.findNearest({text});
    });
    connect(&m_cdsSite, &remote::DataSet::currentChanged, this, [this] {
        syncGridToSet();
        if (mode() != Mode::Insert) loadRow();
    });
    connect(&m_cdsSite, &remote::DataSet::dataReset, this, [this] { syncGridToSet(); });
    connect(m_dgrdSite->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid()) return;
                // Leaving a new row discards it; unsaved edits of a row are dropped too.
                if (mode() == Mode::Insert) cancelNewRow();
                if (current.row() != m_cdsSite.recNo()) {
                    m_cdsSite.setRecNo(current.row());
                } else {
                    loadRow();
                }
            });
    return m_pnlLeft;
}

QLineEdit* TfrmInpSite::addEdit(const QString& column, int maxLength, bool readOnly) {
    QLineEdit* e = nullptr;
    if (siteAmountColumns().contains(column)) {
        e = new AmountEdit(m_pnlRight);
    } else {
        e = new QLineEdit(m_pnlRight);
        e->setMaxLength(maxLength);
    }
    e->setObjectName(objectNameOf(column));
    e->setReadOnly(readOnly);
    if (readOnly) e->setStyleSheet(QStringLiteral("background: #eef0f2;"));
    e->installEventFilter(this);
    m_edits.insert(column, e);
    return e;
}

QWidget* TfrmInpSite::buildRight() {
    m_pnlRight = new QWidget(this);
    m_pnlRight->setObjectName(QStringLiteral("pnlRight"));
    m_btnAdd = new QPushButton(QStringLiteral("추가"), m_pnlRight);
    m_btnSave = new QPushButton(QStringLiteral("저장"), m_pnlRight);
    m_btnDel = new QPushButton(QStringLiteral("삭제"), m_pnlRight);
    m_btnClose = new QPushButton(QStringLiteral("닫기"), m_pnlRight);
    m_btnAdd->setObjectName(QStringLiteral("btnAdd"));
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnDel->setObjectName(QStringLiteral("btnDel"));
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {m_btnAdd, m_btnSave, m_btnDel, m_btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { addSite(); });
    connect(m_btnSave, &QPushButton::clicked, this, [this] { saveSite(); });
    connect(m_btnDel, &QPushButton::clicked, this, [this] { deleteSite(); });
    connect(m_btnClose, &QPushButton::clicked, this, [this] {
        if (QWidget* w = parentWidget(); w && w->inherits("QMdiSubWindow")) {
            w->close();
        } else {
            close();
        }
    });

    QWidget* p = m_pnlRight;
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(5);
    int r = 0;
    auto* codeNote = new QLabel(QStringLiteral("(자동생성)"), p);
    g->addWidget(label(QStringLiteral("현장코드"), p), r, 0);
    g->addWidget(row(p, {addEdit(QStringLiteral("scode"), 10, true), codeNote}), r, 1);
    m_cmbSnuse = new QComboBox(p);
    m_cmbSnuse->setObjectName(QStringLiteral("cmbSnuse"));
    m_cmbSnuse->addItems({QStringLiteral("진행"), QStringLiteral("마감")});
    g->addWidget(label(QStringLiteral("상태"), p), r, 2);
    g->addWidget(row(p, {m_cmbSnuse}, true), r++, 3);
    g->addWidget(label(QStringLiteral("현장명칭"), p), r, 0);
    g->addWidget(addEdit(QStringLiteral("sname"), 40), r++, 1, 1, 3);

    for (int i = 0; i < 4; ++i) {
        const QString column = QLatin1String(kDates[i].column);
        QLineEdit* e = addEdit(column, 10, true);
        auto* pick = smallButton(QStringLiteral("..."), QStringLiteral("날짜조회"), p);
        auto* drop = smallButton(QStringLiteral("X"), QStringLiteral("날짜삭제"), p);
        pick->setObjectName(QStringLiteral("btnDate%1").arg(i));
        drop->setObjectName(QStringLiteral("btnDateDel%1").arg(i));
        m_dateButtons << pick;
        connect(pick, &QPushButton::clicked, this, [this, i] { openCalendar(i); });
        connect(drop, &QPushButton::clicked, this, [this, i] { clearDate(i); });
        g->addWidget(label(QString::fromUtf8(kDates[i].label), p), r + i / 2, (i % 2) * 2);
        g->addWidget(row(p, {e, pick, drop}, true), r + i / 2, (i % 2) * 2 + 1);
    }
    r += 2;
    const char* amounts[][2] = {{"sskumk", "공급가액"},
                                {"svat", "부가세액"},
                                {"sakumk", "계약금액"},
                                {"spkumk", "선 수 금"}};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(label(QString::fromUtf8(amounts[i][1]), p), r + i / 2, (i % 2) * 2);
        g->addWidget(addEdit(QLatin1String(amounts[i][0]), 20), r + i / 2, (i % 2) * 2 + 1);
    }
    r += 2;
    g->addWidget(label(QStringLiteral("현장소장"), p), r, 0);
    g->addWidget(addEdit(QStringLiteral("smanager"), 20), r, 1);
    m_cmbSyschk = new QComboBox(p);
    m_cmbSyschk->setObjectName(QStringLiteral("cmbSyschk"));
    m_cmbSyschk->addItems({QStringLiteral("rfcard"), QStringLiteral("얼굴인식")});
    g->addWidget(label(QStringLiteral("카드종류"), p), r, 2);
    g->addWidget(row(p, {m_cmbSyschk}, true), r++, 3);

    auto* zipPick = smallButton(QStringLiteral("..."), QStringLiteral("우편번호조회"), p);
    auto* zipDrop = smallButton(QStringLiteral("X"), QStringLiteral("우편번호삭제"), p);
    zipPick->setObjectName(QStringLiteral("btnZip"));
    zipDrop->setObjectName(QStringLiteral("btnZipDel"));
    connect(zipPick, &QPushButton::clicked, this, [this] { searchAddress(); });
    connect(zipDrop, &QPushButton::clicked, this, [this] { clearAddress(); });
    g->addWidget(label(QStringLiteral("우편번호"), p), r, 0);
    g->addWidget(row(p, {addEdit(QStringLiteral("szipcode"), 7, true), zipPick, zipDrop}, true),
                 r++, 1);
    g->addWidget(label(QStringLiteral(" 소 재 지"), p), r, 0);
    g->addWidget(addEdit(QStringLiteral("saddr1"), 60, true), r++, 1, 1, 3);
    g->addWidget(addEdit(QStringLiteral("saddr2"), 40), r, 1);
    g->addWidget(addEdit(QStringLiteral("saddr3"), 30, true), r++, 2, 1, 2);

    auto* dddPick = smallButton(QStringLiteral("..."), QStringLiteral("지역번호 조회"), p);
    auto* faxPick = smallButton(QStringLiteral("..."), QStringLiteral("지역번호 조회"), p);
    dddPick->setObjectName(QStringLiteral("btnDdd"));
    faxPick->setObjectName(QStringLiteral("btnDddFax"));
    connect(dddPick, &QPushButton::clicked, this, [this] { lookupAreaCode(false); });
    connect(faxPick, &QPushButton::clicked, this, [this] { lookupAreaCode(true); });
    QLineEdit* ddd = addEdit(QStringLiteral("ddd_ddno"), 4, true);
    QLineEdit* dddFax = addEdit(QStringLiteral("ddd_ddno_fax"), 4, true);
    ddd->setFixedWidth(48);
    dddFax->setFixedWidth(48);
    g->addWidget(label(QStringLiteral("전화번호"), p), r, 0);
    g->addWidget(row(p, {ddd, dddPick, addEdit(QStringLiteral("stel"), 10)}), r, 1);
    g->addWidget(label(QStringLiteral("팩스번호"), p), r, 2);
    g->addWidget(row(p, {dddFax, faxPick, addEdit(QStringLiteral("sfax"), 10)}), r++, 3);

    m_cmbHp = new QComboBox(p);
    m_cmbHp->setObjectName(QStringLiteral("cmbHp"));
    m_cmbHp->addItems(mobilePrefixes());
    m_edtHp2 = new QLineEdit(p);
    m_edtHp3 = new QLineEdit(p);
    m_edtHp2->setObjectName(QStringLiteral("edtHp2"));
    m_edtHp3->setObjectName(QStringLiteral("edtHp3"));
    for (QLineEdit* e : {m_edtHp2, m_edtHp3}) {
        e->setMaxLength(4);
        e->setFixedWidth(56);
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), e));
    }
    g->addWidget(label(QStringLiteral("휴 대 폰"), p), r, 0);
    g->addWidget(row(p,
                     {m_cmbHp, new QLabel(QStringLiteral("-"), p), m_edtHp2,
                      new QLabel(QStringLiteral("-"), p), m_edtHp3},
                     true),
                 r++, 1);
    g->addWidget(label(QStringLiteral("공사구조"), p), r, 0);
    g->addWidget(addEdit(QStringLiteral("sframe"), 40), r++, 1, 1, 3);
    g->addWidget(label(QStringLiteral("비고"), p), r, 0);
    g->addWidget(addEdit(QStringLiteral("sremark"), 40), r++, 1, 1, 3);
    // The site's address on the terminal network is kept but not shown.
    addEdit(QStringLiteral("siteip"), 19)->hide();
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(r, 1);

    auto* v = new QVBoxLayout(m_pnlRight);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(buttons);
    v->addLayout(g, 1);
    return m_pnlRight;
}

QString TfrmInpSite::today() const {
    return ui::globals().gsDate.isEmpty() ? ui::fsToday() : ui::globals().gsDate;
}

void TfrmInpSite::setFilter(SiteFilter filter) {
    m_filter = filter;
    m_rbAll->setChecked(filter == SiteFilter::All);
    m_rbIng->setChecked(filter == SiteFilter::InProgress);
    m_rbEnd->setChecked(filter == SiteFilter::Closed);
    // Another choice of sites: the list waits for the next "조회".
    m_cdsSite.close();
    setMode(Mode::NotQueried);
    clearFields();
}

void TfrmInpSite::query() {
    const ui::SessionGlobals& g = ui::globals();
    if (g.gHyunchk) {
        m_btnAdd->hide();
        m_addHidden = true;
    }
    if (mode() == Mode::Insert) setMode(Mode::Browse);
    const QString only = g.gHyunchk ? g.gsScode : QString();
    if (!m_store.openList(m_cdsSite, g.gsMId, m_filter, only)) {
        setMode(Mode::NotQueried);
        clearFields();
        return;
    }
    m_cdsSite.setIndexFieldNames(QStringLiteral("sname"));
    m_cdsSite.first();
    setMode(Mode::Browse);
    syncGridToSet();
    loadRow();
}

void TfrmInpSite::requeryAt(const QString& name) {
    query();
    if (m_cdsSite.active() && !m_cdsSite.isEmpty()) m_cdsSite.findNearest({name});
}

void TfrmInpSite::syncGridToSet() {
    const int r = m_cdsSite.recNo();
    if (r < 0) return;
    const QModelIndex current = m_dgrdSite->currentIndex();
    if (current.isValid() && current.row() == r) return;
    m_dgrdSite->setCurrentIndex(m_model->index(r, 0));
}

void TfrmInpSite::clearFields() {
    for (QLineEdit* e : std::as_const(m_edits)) {
        if (auto* a = dynamic_cast<AmountEdit*>(e)) {
            a->setValue(QString());
        } else {
            e->clear();
        }
    }
    m_cmbHp->setCurrentIndex(-1);
    m_edtHp2->clear();
    m_edtHp3->clear();
    m_cmbSnuse->setCurrentIndex(0);
    m_cmbSyschk->setCurrentIndex(0);
    m_rowName.clear();
}

void TfrmInpSite::loadRow() {
    if (!m_cdsSite.active() || m_cdsSite.isEmpty()) {
        clearFields();
        return;
    }
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        const QString v = m_cdsSite.asString(it.key());
        if (auto* a = dynamic_cast<AmountEdit*>(it.value())) {
            a->setValue(v);
        } else if (it.key().endsWith(QLatin1String("date"))) {
            it.value()->setText(dateDisplay(v));
        } else {
            it.value()->setText(v);
        }
    }
    m_rowName = m_cdsSite.asString(QStringLiteral("sname"));
    const MobileParts parts = splitMobile(m_cdsSite.asString(QStringLiteral("sm_hp1")));
    m_cmbHp->setCurrentIndex(parts.prefixIndex);
    m_edtHp2->setText(parts.middle);
    m_edtHp3->setText(parts.last);
    m_cmbSnuse->setCurrentIndex(
        m_cdsSite.asString(QStringLiteral("snuse")) == QLatin1String("1") ? 1 : 0);
    m_cmbSyschk->setCurrentIndex(
        m_cdsSite.asString(QStringLiteral("syschk")) == QLatin1String("2") ? 1 : 0);
}

QString TfrmInpSite::fieldValue(const QString& column) const {
    QLineEdit* e = m_edits.value(column);
    if (!e) return {};
    if (auto* a = dynamic_cast<AmountEdit*>(e)) return amountValue(a->value());
    if (column.endsWith(QLatin1String("date"))) return dateValue(e->text());
    return e->text();
}

SiteValues TfrmInpSite::values() const {
    SiteValues v;
    for (const QString& c : siteTextColumns()) v.insert(c, fieldValue(c));
    for (const QString& c : siteAmountColumns()) v.insert(c, fieldValue(c));
    v.insert(QStringLiteral("sname"), m_edits.value(QStringLiteral("sname"))->text().trimmed());
    v.insert(QStringLiteral("snuse"),
             m_cmbSnuse->currentIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    v.insert(QStringLiteral("syschk"), m_cmbSyschk->currentText() == QStringLiteral("얼굴인식")
                                           ? QStringLiteral("2")
                                           : QStringLiteral("1"));
    v.insert(QStringLiteral("sm_hp1"),
             composeMobile(m_cmbHp->currentText(), m_edtHp2->text(), m_edtHp3->text()));
    return v;
}

void TfrmInpSite::addSite() {
    if (!fbQueried(kMsgQueryFirst)) return;
    if (m_addHidden) return;
    QString code;
    try {
        code = nextSiteCode(m_store.maxCode(ui::globals().gsMId));
    } catch (const std::exception& e) {
        ui::pApplicationError(e);
        return;
    }
    setMode(Mode::Insert);
    clearFields();
    m_newCode = code;
    m_edits.value(QStringLiteral("scode"))->setText(code);
    m_edits.value(QStringLiteral("sname"))->setFocus();
}

void TfrmInpSite::cancelNewRow() {
    setMode(Mode::Browse);
    m_newCode.clear();
    loadRow();
}

void TfrmInpSite::saveSite() {
    if (!fbQueried(kMsgQueryFirst)) return;
    const bool isNew = mode() == Mode::Insert;
    if (!isNew && (!m_cdsSite.active() || m_cdsSite.isEmpty())) {
        ui::fnMsgBox(kMsgAddFirst, kCaption);
        return;
    }
    const SiteValues v = values();
    if (!validMobile(v.value(QStringLiteral("sm_hp1")))) {
        ui::fnMsgBox(kMsgBadMobile, kCaption);
        return;
    }
    QLineEdit* name = m_edits.value(QStringLiteral("sname"));
    const QString sname = v.value(QStringLiteral("sname"));
    if (core::fbEmpty(sname.toStdString())) {
        ui::fnMsgBox(kMsgNoSiteName, kCaption);
        name->setFocus();
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    const QString scode = isNew ? m_newCode : m_cdsSite.asString(QStringLiteral("scode"));
    try {
        if (m_store.nameTaken(g.gsMId, sname, scode)) {
            ui::fnMsgBox(kMsgSiteNameTaken, kCaption);
            name->setText(m_rowName);
            name->setFocus();
            return;
        }
        if (isNew) {
            try {
                m_store.create(g.gsMId, scode, v, g.gsUser, today());
            } catch (const remote::DatabaseError&) {
                // Nothing was created (one transaction).  The typed row stays, under
                // a fresh code in case another user took this one meanwhile.
                ui::fnMsgBox(kMsgSiteSaveFailed, kCaption);
                m_newCode = nextSiteCode(m_store.maxCode(g.gsMId));
                m_edits.value(QStringLiteral("scode"))->setText(m_newCode);
                return;
            }
            setMode(Mode::Browse);
            m_newCode.clear();
        } else {
            qint64 changed = 0;
            try {
                changed = m_store.update(g.gsMId, scode, v);
            } catch (const remote::DatabaseError&) {
                changed = 0;
            }
            ui::fnMsgBox(changed > 0 ? kMsgSiteSaved : kMsgSiteSaveFailed, kCaption);
        }
    } catch (const std::exception& e) {
        ui::pApplicationError(e);
        return;
    }
    requeryAt(sname);
}

void TfrmInpSite::deleteSite() { ui::fnMsgBox(siteDeleteMessage(m_supportTel), kCaption); }

void TfrmInpSite::supplyLeft() {
    auto* supply = static_cast<AmountEdit*>(m_edits.value(QStringLiteral("sskumk")));
    static_cast<AmountEdit*>(m_edits.value(QStringLiteral("svat")))
        ->setValue(vatOfSupply(supply->value()));
    static_cast<AmountEdit*>(m_edits.value(QStringLiteral("sakumk")))
        ->setValue(contractOfSupply(supply->value()));
}

void TfrmInpSite::vatLeft() {
    auto* supply = static_cast<AmountEdit*>(m_edits.value(QStringLiteral("sskumk")));
    auto* vat = static_cast<AmountEdit*>(m_edits.value(QStringLiteral("svat")));
    static_cast<AmountEdit*>(m_edits.value(QStringLiteral("sakumk")))
        ->setValue(contractOf(supply->value(), vat->value()));
}

void TfrmInpSite::telLeft() {
    if (mode() != Mode::Insert) return;
    QString number = m_edits.value(QStringLiteral("stel"))->text();
    number.remove(QLatin1Char('-'));
    const int result = core::fiTelErrorChk(number.toStdString());
    if (result != 0) ui::fnMsgBox(telWarning(result), kCaption);
}

void TfrmInpSite::lookupAreaCode(bool fax) {
    const QString column = fax ? QStringLiteral("ddd_ddno_fax") : QStringLiteral("ddd_ddno");
    QLineEdit* target = m_edits.value(column);
    ui::HelpCodeArgs args;
    args.sql = QStringLiteral("select ddno, ddname from ddd");
    args.fields = QStringLiteral("ddno/ddname");
    args.titles = QStringLiteral("지역번호;지역명");
    args.widths = QStringLiteral("80;140");
    args.startValue = target->text();
    args.receiveObjects = objectName() + QLatin1Char('.') + target->objectName();
    args.resultFields = QStringLiteral("ddno");
    const int result = ui::pHelpCodeC(args);
    if (!fax) {
        m_edits.value(QStringLiteral("stel"))->setFocus();
    } else if (result == QDialog::Accepted) {
        m_edits.value(QStringLiteral("sfax"))->setFocus();
    }
}

void TfrmInpSite::searchAddress() {
    const bool hasRow = mode() == Mode::Insert || (m_cdsSite.active() && !m_cdsSite.isEmpty());
    if (!hasRow || m_edits.value(QStringLiteral("scode"))->text().trimmed().isEmpty()) {
        ui::fnMsgBox(kMsgNeedCode, kCaption);
        return;
    }
    if (m_edits.value(QStringLiteral("sname"))->text().trimmed().isEmpty()) {
        ui::fnMsgBox(kMsgNeedName, kCaption);
        return;
    }
    membership::ZipTarget target;
    target.gcpZipCode = m_edits.value(QStringLiteral("szipcode"));
    target.gcpAddr1 = m_edits.value(QStringLiteral("saddr1"));
    target.gcpAddr2 = m_edits.value(QStringLiteral("saddr2"));
    target.gcpAddr3 = m_edits.value(QStringLiteral("saddr3"));
    membership::pZipSearch(target, this);
    m_edits.value(QStringLiteral("saddr2"))->setFocus();
}

void TfrmInpSite::clearAddress() {
    for (const char* c : {"szipcode", "saddr1", "saddr2", "saddr3"}) {
        m_edits.value(QLatin1String(c))->clear();
    }
}

void TfrmInpSite::openCalendar(int which) {
    if (which < 0 || which > 3) return;
    m_calendarTarget = which;
    const QString shown = dateValue(m_edits.value(QLatin1String(kDates[which].column))->text());
    QDate date = QDate::fromString(shown, QStringLiteral("yyyyMMdd"));
    if (!date.isValid()) {
        date = QDate::fromString(today(), QStringLiteral("yyyyMMdd"));
    }
    m_calendar->setSelectedDate(date);
    QPushButton* button = m_dateButtons.value(which);
    QPoint at = button ? button->mapTo(this, QPoint(0, button->height())) : QPoint(100, 100);
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - m_pnlCalendar->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - m_pnlCalendar->height())));
    m_pnlCalendar->move(at);
    m_pnlLeft->setEnabled(false);
    m_pnlRight->setEnabled(false);
    m_pnlCalendar->show();
    m_pnlCalendar->raise();
    m_calendar->setFocus();
}

void TfrmInpSite::calendarChoose() {
    if (m_calendarTarget >= 0) {
        m_edits.value(QLatin1String(kDates[m_calendarTarget].column))
            ->setText(dateDisplay(m_calendar->selectedDate().toString(QStringLiteral("yyyyMMdd"))));
    }
    calendarClose();
}

void TfrmInpSite::calendarClose() {
    m_calendarTarget = -1;
    m_pnlCalendar->hide();
    m_pnlLeft->setEnabled(true);
    m_pnlRight->setEnabled(true);
}

void TfrmInpSite::clearDate(int which) {
    if (which >= 0 && which <= 3) m_edits.value(QLatin1String(kDates[which].column))->clear();
}

bool TfrmInpSite::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_dgrdSite && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // In the list Enter moves on, as Tab does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const QString column = edit ? m_edits.key(edit) : QString();
    if (!column.isEmpty()) {
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A message box or another window taking the focus is not leaving the field.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                if (column == QLatin1String("sskumk")) supplyLeft();
                if (column == QLatin1String("svat")) vatLeft();
                if (column == QLatin1String("stel")) telLeft();
            }
        } else if (event->type() == QEvent::FocusIn) {
            for (const char* k : kKoreanFields) {
                if (column == QLatin1String(k)) {
                    ui::pHanEngMode(1, edit);
                    QTimer::singleShot(0, edit, [edit] { edit->end(false); });
                }
            }
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
                   column.startsWith(QLatin1String("ddd_ddno"))) {
            edit->clear();
            return true;
        }
    }
    return TfrmBaseScreen::eventFilter(watched, event);
}

}  // namespace pomini::workers
