/*
 * Maintains workers on a two-panel screen. The left panel lists workers in m_set, filtered by
 * state radios and sorted by name or number. The right panel edits one worker, read fresh into
 * m_worker whenever the list's current row changes. save() gathers the edits into a LaborSave,
 * checks the number, required fields and RF card ownership, writes through the store and then
 * re-queries at the saved number. A hidden overlay frame searches card reads (m_reads) so a read's
 * card and photo can be attached to the worker. m_listing stops the list's cursor moves from
 * reloading the form, and m_filling stops programmatic fills from starting an edit, so both must
 * wrap those operations.
 */
#include "workers/nmi_labor.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTimer>
#include <QVBoxLayout>

#include "common/edits.h"
#include "common/globals.h"
#include "common/hlp_one.h"
#include "common/input_mode.h"
#include "common/lookup_store.h"
#include "common/msgbox.h"
#include "common/photo.h"
#include "membership/zip_help.h"
#include "workers/hlp_labor.h"
#include "workers/hlp_labor_pass.h"
#include "workers/labor_contract.h"
#include "workers/labor_files_panel.h"

namespace pomini::workers {
namespace {

const QString kCaption = QStringLiteral("근로자 관리");
// Six digits, a dash and seven digits, with '_' marking unfilled places. junoTyped turns those
// marks into spaces.
const QString kJunoMask = QStringLiteral("999999-9999999;_");

// Builds the edit's object name from its column, for example "lname" gives "edtLname".
QString objectNameOf(const QString& column) {
    return QStringLiteral("edt") + column.left(1).toUpper() + column.mid(1);
}

// A titled block: the title followed by a line of dashes.
QLabel* blockTitle(const QString& title, QWidget* parent) {
    // The title is followed by forty dashes so the block reads as a section header across the
    // grid.
    auto* label = new QLabel(title + QStringLiteral(" ") + QString(40, QLatin1Char('-')), parent);
    label->setStyleSheet(QStringLiteral("color: #1f4e79; font-weight: bold;"));
    return label;
}

// A null image, from empty or undecodable bytes, puts the placeholder text back. Otherwise the
// picture is scaled to the box while keeping its aspect ratio.
void showPicture(QLabel* box, const QByteArray& bytes) {
    const QImage image = ui::fiDecodePhoto(bytes);
    if (image.isNull()) {
        box->setPixmap(QPixmap());
        box->setText(QStringLiteral("<사진>"));
        return;
    }
    box->setPixmap(QPixmap::fromImage(image).scaled(box->size(), Qt::KeepAspectRatio,
                                                    Qt::SmoothTransformation));
}

}  // namespace

TfrmNmiLabor::TfrmNmiLabor(remote::Connection& connection, QString termLink, QWidget* parent)
    : TfrmBaseScreen(parent), m_connection(connection), m_store(connection, std::move(termLink)) {
    setObjectName(QStringLiteral("frmNmiLabor"));
    setWindowTitle(kCaption);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildLeft());
    layout->addWidget(buildRight(), 1);

    m_calendar = new ui::CalendarPanel(this);
    // Must come after buildRight, which fills m_dates. Each date field shares the single calendar
    // panel and is given both panels.
    for (ui::DateField* d : std::as_const(m_dates)) {
        d->setCalendarPanel(m_calendar, {m_pnlLeft, m_pnlRight});
    }
    // The card search frame is a child of the whole screen so it can float over both panels; it
    // starts hidden.
    m_pnlCard = buildCardPanel();

    // The list comes first: the screen counts as queried while it is open.
    watchSets({&m_set, &m_worker});
    setButtons(m_btnView, button(QStringLiteral("btnAdd")), button(QStringLiteral("btnSave")),
               button(QStringLiteral("btnDel")));
    // The worker set's state drives which panel may be used and whether the number can be typed.
    connect(&m_worker, &remote::DataSet::stateChanged, this, [this] { stateChanged(); });
    connect(&m_set, &remote::DataSet::currentChanged, this, [this] {
        // The form is reloaded only when the move comes from the user. m_listing is set while
        // openList or requeryAt moves the cursor, and a row in Edit or Insert keeps its typed
        // values rather than being overwritten.
        if (!m_listing && m_worker.state() != remote::DataSet::State::Edit &&
            m_worker.state() != remote::DataSet::State::Insert) {
            showRow();
        }
    });

    const ui::SessionGlobals& g = ui::globals();
    // A user bound to one site cannot pick another site and sees btnOther. The all-sites box is
    // hidden and unchecked, so openList limits the list to the session's site. Unbound users start
    // with all sites.
    const bool bound = g.gHyunchk;
    for (QWidget* w : m_lookupWidgets.value(Lookup::Site)) w->setEnabled(!bound);
    button(QStringLiteral("btnOther"))->setVisible(bound);
    m_chkAllSite->setVisible(!bound);
    m_chkAllSite->setChecked(!bound);

    // The right panel stays disabled until a list has been opened by openList.
    m_pnlRight->setEnabled(false);
    clearFields();
    // Syncs the left panel and the number's read-only flag with the worker set's current state.
    stateChanged();
    resize(sizeHint());
}

QSize TfrmNmiLabor::sizeHint() const { return {1100, 700}; }

QPushButton* TfrmNmiLabor::button(const QString& objectName) const {
    // Finds a button by the object name given in buildRight. It returns nullptr for an unknown
    // name, and callers use the result without a test.
    return findChild<QPushButton*>(objectName);
}

QString TfrmNmiLabor::today() const {
    // The session date wins over the clock; openCardSearch parses the result as yyyyMMdd.
    return ui::globals().gsDate.isEmpty() ? ui::fsToday() : ui::globals().gsDate;
}

QWidget* TfrmNmiLabor::buildLeft() {
    m_pnlLeft = new QWidget(this);
    m_pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    QWidget* p = m_pnlLeft;
    m_rbAll = new QRadioButton(QStringLiteral("전체근로자"), p);
    m_rbIng = new QRadioButton(QStringLiteral("진행근로자"), p);
    m_rbEnd = new QRadioButton(QStringLiteral("마감근로자"), p);
    m_rbIng->setChecked(true);
    const std::pair<QRadioButton*, LaborFilter> radios[] = {
        {m_rbAll, LaborFilter::All}, {m_rbIng, LaborFilter::InProgress},
        {m_rbEnd, LaborFilter::Closed}};
    // Choosing a state radio closes the list through setFilter, so the user must query again to
    // see that state's workers.
    for (const auto& [rb, filter] : radios) {
        connect(rb, &QRadioButton::clicked, this, [this, f = filter] { setFilter(f); });
    }
    m_cbSearch = new QComboBox(p);
    m_cbSearch->setObjectName(QStringLiteral("cbSearch"));
    m_cbSearch->addItems({QStringLiteral("근로자 이름순"), QStringLiteral("주민등록번호순")});
    // activated fires only on a user's choice; setOrder re-sorts the open list without re-querying
    // it.
    connect(m_cbSearch, &QComboBox::activated, this, [this](int i) {
        setOrder(i == 0 ? LaborOrder::ByName : LaborOrder::ByNumber);
    });
    m_edtSearch = new QLineEdit(p);
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    // Every change moves to the nearest worker by the sort key (leaving an
    // edited row discards its edits, as any move does).
    connect(m_edtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Ignored while a new worker is being added, so typing in the search box cannot discard
        // the new row.
        if (!m_set.active() || newRow()) return;
        moveTo([this, text] { m_set.findNearest({text}); });
    });
    m_chkAllSite = new QCheckBox(QStringLiteral(" 전체현장"), p);
    m_chkAllSite->setObjectName(QStringLiteral("chkAllSite"));
    m_btnView = new QPushButton(QStringLiteral("조회"), p);
    m_btnView->setObjectName(QStringLiteral("btnView"));
    m_btnView->setAutoDefault(false);
    connect(m_btnView, &QPushButton::clicked, this, [this] { load(); });
    m_lblCount = new QLabel(p);
    m_lblCount->setObjectName(QStringLiteral("lblCount"));

    auto* nav = new QHBoxLayout;
    // Each navigation button goes through moveTo, so leaving a row first discards its unsaved
    // edits.
    const std::pair<const char*, std::function<void()>> moves[] = {
        {"|◀", [this] { m_set.first(); }},
        {"◀", [this] { m_set.prior(); }},
        {"▶", [this] { m_set.next(); }},
        {"▶|", [this] { m_set.last(); }}};
    for (const auto& [text, move] : moves) {
        auto* b = ui::smallButton(QString::fromUtf8(text), QString(), p);
        b->setFixedWidth(34);
        connect(b, &QPushButton::clicked, this, [this, move = move] { moveTo(move); });
        nav->addWidget(b);
    }
    nav->addStretch(1);
    nav->addWidget(m_lblCount);

    m_dbgLabor = new QTableView(p);
    m_dbgLabor->setObjectName(QStringLiteral("dbgLabor"));
    m_model = new remote::DataSetModel(&m_set, m_dbgLabor);
    // The list shows four columns; lscode is loaded with width 0 and hidden below. A row click
    // also goes through moveTo.
    ui::pBindGrid(m_dbgLabor, m_model,
                  {{QStringLiteral("lname"), QStringLiteral("이름"), 70},
                   {QStringLiteral("ljuno"), QStringLiteral("주민등록번호"), 110},
                   {QStringLiteral("sname"), QStringLiteral("현장"), 100},
                   {QStringLiteral("rfcode"), QStringLiteral("카드번호"), 70},
                   {QStringLiteral("lscode"), QStringLiteral("현장코드"), 0}},
                  [this](int row) { moveTo([this, row] { m_set.setRecNo(row); }); });
    // Column 4 is lscode, kept in the model but never shown.
    m_dbgLabor->setColumnHidden(4, true);

    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    auto* r1 = new QHBoxLayout;
    r1->addWidget(m_rbAll);
    r1->addWidget(m_rbIng);
    r1->addWidget(m_rbEnd);
    r1->addStretch(1);
    auto* r2 = new QHBoxLayout;
    r2->addWidget(m_cbSearch);
    r2->addWidget(m_edtSearch, 1);
    auto* r3 = new QHBoxLayout;
    r3->addWidget(m_chkAllSite);
    r3->addStretch(1);
    r3->addWidget(m_btnView);
    v->addLayout(r1);
    v->addLayout(r2);
    v->addLayout(r3);
    v->addLayout(nav);
    v->addWidget(m_dbgLabor, 1);
    p->setFixedWidth(370);
    return p;
}

QLineEdit* TfrmNmiLabor::addEdit(const QString& column, int maxLength, bool readOnly) {
    // lupr gets an AmountEdit and no length limit; every other column gets a plain edit limited to
    // maxLength.
    QLineEdit* e = column == QLatin1String("lupr") ? new ui::AmountEdit(m_pnlRight)
                                                   : new QLineEdit(m_pnlRight);
    if (column != QLatin1String("lupr")) e->setMaxLength(maxLength);
    e->setObjectName(objectNameOf(column));
    if (readOnly) ui::setReadOnlyLook(e);
    // The screen's eventFilter switches the input mode on focus and refreshes the disability
    // indicator on focus-out.
    e->installEventFilter(this);
    // textEdited fires only on typing, so fillFields setting text does not start an edit.
    connect(e, &QLineEdit::textEdited, this, [this] { beginEdit(); });
    // m_edits is keyed by column; fillFields, laborValues and isrncValues find edits only through
    // this map.
    m_edits.insert(column, e);
    return e;
}

ui::DateField* TfrmNmiLabor::addDate(const QString& column) {
    auto* field = new ui::DateField(m_pnlRight);
    field->edit()->setObjectName(objectNameOf(column));
    // The date text cannot be typed; values come from the pick and clear buttons.
    ui::setReadOnlyLook(field->edit());
    field->pickButton()->setObjectName(QStringLiteral("btnDate_") + column);
    field->clearButton()->setObjectName(QStringLiteral("btnDateDel_") + column);
    // A direct connection puts the worker into Edit before the calendar opens, so the chosen date
    // lands in an editing row.
    connect(field->pickButton(), &QPushButton::clicked, this, [this] { beginEdit(); },
            Qt::DirectConnection);
    connect(field, &ui::DateField::changed, this, [this, field, column] {
        beginEdit();
        // A cleared date leaves the focus where it is; only a chosen date moves it on.
        if (field->value().isEmpty()) return;
        // The cursor moves on from a chosen date.
        QWidget* next = nullptr;
        // lonal is added right after linal in buildRight, so it exists before any date can change.
        if (column == QLatin1String("linal")) next = m_dates.value(QStringLiteral("lonal"))->pickButton();
        if (column == QLatin1String("lonal")) next = button(QStringLiteral("btnZip"));
        if (column == QLatin1String("lidate1")) next = m_cmbStay;
        if (column == QLatin1String("lidate2")) next = button(QStringLiteral("btnSave"));
        if (column == QLatin1String("liyi7")) next = m_edits.value(QStringLiteral("ligi9"));
        // After the calendar has closed and given the form back.
        if (next) QTimer::singleShot(0, next, [next] { next->setFocus(); });
    });
    m_dates.insert(column, field);
    return field;
}

QWidget* TfrmNmiLabor::lookupRow(Lookup which, const QString& nameColumn,
                                 const QString& codeColumn) {
    // The visible name is read-only and filled only by the lookup; the code edit holds the key and
    // stays hidden.
    QLineEdit* name = addEdit(nameColumn, 60, true);
    addEdit(codeColumn, 10, true)->hide();
    auto* pick = ui::smallButton(QStringLiteral("..."), QString(), m_pnlRight);
    auto* drop = ui::smallButton(QStringLiteral("X"), QString(), m_pnlRight);
    pick->setObjectName(QStringLiteral("btnHelp_") + codeColumn);
    drop->setObjectName(QStringLiteral("btnHelpDel_") + codeColumn);
    connect(pick, &QPushButton::clicked, this, [this, which] { lookup(which); });
    connect(drop, &QPushButton::clicked, this, [this, which] { clearLookup(which); });
    // The list order matters: index 0 is the name edit, which clearLookup reads, and index 1 is
    // the pick button, which save() focuses for a missing lookup.
    m_lookupWidgets.insert(which, {name, pick, drop});
    return ui::fieldRow(m_pnlRight, {name, pick, drop});
}

QWidget* TfrmNmiLabor::buildRight() {
    m_pnlRight = new QWidget(this);
    m_pnlRight->setObjectName(QStringLiteral("pnlRight"));
    QWidget* p = m_pnlRight;

    auto* buttons = new QHBoxLayout;
    // The handlers below index this list by position, so the order here fixes which slot each
    // button gets.
    const std::pair<const char*, const char*> named[] = {
        {"btnAdd", "추가"},     {"btnSave", "저장"},     {"btnDel", "삭제"},
        {"btnOther", "타현장"}, {"btnPass", "사원증"}, {"btnContract", "근로계약서"}};
    QList<QPushButton*> made;
    for (const auto& [name, text] : named) {
        auto* b = new QPushButton(QString::fromUtf8(text), p);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        made << b;
    }
    made[5]->setToolTip(kMsgContractHint);
    connect(made[0], &QPushButton::clicked, this, [this] { addLabor(); });
    connect(made[1], &QPushButton::clicked, this, [this] { save(); });
    connect(made[2], &QPushButton::clicked, this, [this] { remove(); });
    connect(made[3], &QPushButton::clicked, this, [this] { otherSites(); });
    connect(made[4], &QPushButton::clicked, this, [this] { idCards(); });
    connect(made[5], &QPushButton::clicked, this, [this] { exportContract(); });
    // Add, save and delete come first, then the close button, a stretch, and the other-site, ID
    // card and contract buttons on the right.
    for (int i = 0; i < 3; ++i) buttons->addWidget(made[i]);
    buttons->addWidget(makeCloseButton(p));
    buttons->addStretch(1);
    for (int i = 3; i < 6; ++i) buttons->addWidget(made[i]);

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(5);
    int r = 0;
    // Max length 14 counts the dash; the mask fixes the layout. stateChanged leaves this edit
    // writable only for a new worker.
    QLineEdit* juno = addEdit(QStringLiteral("ljuno"), 14);
    juno->setInputMask(kJunoMask);
    g->addWidget(ui::fieldLabel(QStringLiteral("주민등록번호"), p), r, 0);
    g->addWidget(juno, r, 1);
    g->addWidget(ui::fieldLabel(QStringLiteral("이름"), p), r, 2);
    g->addWidget(addEdit(QStringLiteral("lname"), 20), r++, 3);
    g->addWidget(ui::fieldLabel(QStringLiteral("현장"), p), r, 0);
    g->addWidget(lookupRow(Lookup::Site, QStringLiteral("sname"), QStringLiteral("lscode")), r, 1);
    g->addWidget(ui::fieldLabel(QStringLiteral("외주"), p), r, 2);
    g->addWidget(lookupRow(Lookup::Customer, QStringLiteral("cname"), QStringLiteral("lccode")),
                 r++, 3);
    g->addWidget(ui::fieldLabel(QStringLiteral("직종"), p), r, 0);
    g->addWidget(lookupRow(Lookup::Occtype, QStringLiteral("oname"), QStringLiteral("locode")), r,
                 1);
    g->addWidget(ui::fieldLabel(QStringLiteral("일급"), p), r, 2);
    g->addWidget(addEdit(QStringLiteral("lupr"), 12), r++, 3);
    g->addWidget(ui::fieldLabel(QStringLiteral("입사일"), p), r, 0);
    g->addWidget(addDate(QStringLiteral("linal")), r, 1);
    g->addWidget(ui::fieldLabel(QStringLiteral("퇴사일"), p), r, 2);
    g->addWidget(addDate(QStringLiteral("lonal")), r++, 3);
    // The mobile number is free text (stored numbers of any form stay readable).
    g->addWidget(ui::fieldLabel(QStringLiteral("휴대폰"), p), r, 0);
    g->addWidget(addEdit(QStringLiteral("lctel"), 20), r, 1);
    auto* cardSearch = new QPushButton(QStringLiteral("카드/사진 검색"), p);
    cardSearch->setObjectName(QStringLiteral("btnCardSearch"));
    cardSearch->setAutoDefault(false);
    connect(cardSearch, &QPushButton::clicked, this, [this] { openCardSearch(); });
    g->addWidget(ui::fieldLabel(QStringLiteral("RFCard"), p), r, 2);
    // The card number can be typed (at most 8 characters) or taken from the card search opened by
    // the button beside it.
    g->addWidget(ui::fieldRow(p, {addEdit(QStringLiteral("rfcode"), 8), cardSearch}), r++, 3);
    g->addWidget(ui::fieldLabel(QStringLiteral("은행"), p), r, 0);
    g->addWidget(lookupRow(Lookup::Bank, QStringLiteral("bname"), QStringLiteral("lbank")), r, 1);
    g->addWidget(ui::fieldLabel(QStringLiteral("계좌번호"), p), r, 2);
    g->addWidget(addEdit(QStringLiteral("lbankno"), 30), r++, 3);
    g->addWidget(ui::fieldLabel(QStringLiteral("예금주"), p), r, 0);
    g->addWidget(addEdit(QStringLiteral("ldepositor"), 20), r, 1);
    m_rbStateIng = new QRadioButton(QStringLiteral("진행근로자"), p);
    m_rbStateEnd = new QRadioButton(QStringLiteral("마감근로자"), p);
    m_rbStateIng->setObjectName(QStringLiteral("rbStateIng"));
    m_rbStateEnd->setObjectName(QStringLiteral("rbStateEnd"));
    for (QRadioButton* rb : {m_rbStateIng, m_rbStateEnd}) {
        // Clicking either state radio starts an edit. save() reads the state from the radios, not
        // from the row.
        connect(rb, &QRadioButton::clicked, this, [this] { beginEdit(); });
    }
    g->addWidget(ui::fieldLabel(QStringLiteral("상태"), p), r, 2);
    g->addWidget(ui::fieldRow(p, {m_rbStateIng, m_rbStateEnd}, true), r++, 3);

    auto* zipPick = ui::smallButton(QStringLiteral("..."), QStringLiteral("우편번호조회"), p);
    auto* zipDrop = ui::smallButton(QStringLiteral("X"), QStringLiteral("우편번호삭제"), p);
    zipPick->setObjectName(QStringLiteral("btnZip"));
    zipDrop->setObjectName(QStringLiteral("btnZipDel"));
    connect(zipPick, &QPushButton::clicked, this, [this] { searchAddress(); });
    connect(zipDrop, &QPushButton::clicked, this, [this] { clearAddress(); });
    // The zip code, the first address line and the third address line are read-only and filled by
    // the address search; only the second address line can be typed.
    QLineEdit* zip = addEdit(QStringLiteral("lzipcode"), 7, true);
    zip->setFixedWidth(70);
    g->addWidget(ui::fieldLabel(QStringLiteral("주소"), p), r, 0);
    g->addWidget(ui::fieldRow(p, {zip, zipPick, zipDrop, addEdit(QStringLiteral("laddr1"), 60, true)}),
                 r++, 1, 1, 3);
    g->addWidget(addEdit(QStringLiteral("laddr2"), 40), r, 1);
    g->addWidget(addEdit(QStringLiteral("laddr3"), 30, true), r++, 2, 1, 2);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    // The photo box and its button.
    m_imgPhoto = new QLabel(QStringLiteral("<사진>"), p);
    m_imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    m_imgPhoto->setFixedSize(120, 150);
    m_imgPhoto->setAlignment(Qt::AlignCenter);
    m_imgPhoto->setFrameShape(QFrame::Box);
    auto* photoButton = ui::smallButton(QStringLiteral("사진"), QStringLiteral("사진보기"), p);
    photoButton->setObjectName(QStringLiteral("btnPhoto"));
    connect(photoButton, &QPushButton::clicked, this, [this] { showPhoto(); });
    auto* photo = new QVBoxLayout;
    photo->addWidget(m_imgPhoto);
    photo->addWidget(photoButton, 0, Qt::AlignHCenter);
    photo->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addLayout(g, 1);
    top->addLayout(photo);

    m_files = new LaborFilesPanel(m_connection, p);
    // After the files panel changes a worker's slots, the list is re-queried and the worker
    // re-read so the form shows the stored file columns.
    connect(m_files, &LaborFilesPanel::slotsChanged, this,
            [this](const QString& ljuno) { requeryAt(ljuno); });

    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(buttons);
    v->addLayout(top);
    v->addWidget(buildBlocks());
    v->addWidget(m_files);  // the slots carry their own note on file names
    v->addStretch(1);
    return p;
}

// Grid of five columns: column 0 holds the block's check box and columns 1 to 4 hold label and
// value pairs. Block titles span the first four columns.
QWidget* TfrmNmiLabor::buildBlocks() {
    QWidget* p = m_pnlRight;
    auto* box = new QWidget(p);
    box->setObjectName(QStringLiteral("pnlBlocks"));
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 6, 0, 0);
    g->setVerticalSpacing(4);
    int r = 0;

    g->addWidget(blockTitle(QStringLiteral("관리근로자"), box), r++, 0, 1, 4);
    m_chkMag = new QCheckBox(QStringLiteral("관리근로자"), box);
    m_chkMag->setObjectName(QStringLiteral("chkMag"));
    // Only a user's click starts an edit; fillFields sets the check with m_filling on.
    connect(m_chkMag, &QCheckBox::clicked, this, [this] { beginEdit(); });
    g->addWidget(m_chkMag, r, 0);
    g->addWidget(ui::fieldLabel(QStringLiteral("내용"), box), r, 1);
    g->addWidget(addEdit(QStringLiteral("lm"), 100), r++, 2, 1, 2);

    g->addWidget(blockTitle(QStringLiteral("장애인"), box), r++, 0, 1, 4);
    m_chkDisabled = new QCheckBox(QStringLiteral("장애인"), box);
    m_chkDisabled->setObjectName(QStringLiteral("chkDisabled"));
    // An indicator only: it takes no clicks and no focus, and fillFields and updateIndicator set
    // it through disabled() from the code combo and the two grade edits.
    m_chkDisabled->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chkDisabled->setFocusPolicy(Qt::NoFocus);
    m_cmbDisability = new QComboBox(box);
    m_cmbDisability->setObjectName(QStringLiteral("cmbDisability"));
    m_cmbDisability->addItems(disabilityItems());
    // Watched so that leaving the combo refreshes the indicator.
    m_cmbDisability->installEventFilter(this);
    // activated fires only on a user's choice, so a new code starts an edit and updates the
    // indicator right away.
    connect(m_cmbDisability, &QComboBox::activated, this, [this] {
        beginEdit();
        updateIndicator();
    });
    g->addWidget(m_chkDisabled, r, 0);
    g->addWidget(ui::fieldLabel(QStringLiteral("종별부호"), box), r, 1);
    g->addWidget(m_cmbDisability, r, 2);
    g->addWidget(ui::fieldLabel(QStringLiteral("국가유공자등급 "), box), r, 3);
    g->addWidget(addEdit(QStringLiteral("liyi6"), 10), r++, 4);
    g->addWidget(ui::fieldLabel(QStringLiteral("등록일"), box), r, 1);
    g->addWidget(addDate(QStringLiteral("liyi7")), r, 2);
    g->addWidget(ui::fieldLabel(QStringLiteral("고용장애등급"), box), r, 3);
    g->addWidget(addEdit(QStringLiteral("ligi9"), 10), r++, 4);

    g->addWidget(blockTitle(QStringLiteral("외국인"), box), r++, 0, 1, 4);
    m_chkForeign = new QCheckBox(QStringLiteral("외국인"), box);
    m_chkForeign->setObjectName(QStringLiteral("chkForeign"));
    connect(m_chkForeign, &QCheckBox::clicked, this, [this] { beginEdit(); });
    g->addWidget(m_chkForeign, r, 0);
    g->addWidget(ui::fieldLabel(QStringLiteral("영문명"), box), r, 1);
    g->addWidget(addEdit(QStringLiteral("liename"), 40), r, 2);
    g->addWidget(ui::fieldLabel(QStringLiteral("여권번호"), box), r, 3);
    g->addWidget(addEdit(QStringLiteral("lipassport"), 20), r++, 4);
    g->addWidget(ui::fieldLabel(QStringLiteral("국적"), box), r, 1);
    g->addWidget(lookupRow(Lookup::Nation, QStringLiteral("ncodename"), QStringLiteral("liforeign")),
                 r, 2);
    m_cmbStay = new QComboBox(box);
    m_cmbStay->setObjectName(QStringLiteral("cmbStay"));
    // Index -1, set by clearFields, shows no stay status; stayCode turns the index back into a
    // stored code.
    m_cmbStay->addItems(stayItems());
    connect(m_cmbStay, &QComboBox::activated, this, [this] { beginEdit(); });
    g->addWidget(ui::fieldLabel(QStringLiteral("체류자격"), box), r, 3);
    g->addWidget(m_cmbStay, r++, 4);
    g->addWidget(ui::fieldLabel(QStringLiteral("발급일"), box), r, 1);
    g->addWidget(addDate(QStringLiteral("lidate1")), r, 2);
    g->addWidget(ui::fieldLabel(QStringLiteral("만료일"), box), r, 3);
    g->addWidget(addDate(QStringLiteral("lidate2")), r++, 4);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 1);
    return box;
}

QFrame* TfrmNmiLabor::buildCardPanel() {
    // A framed overlay with its own background so it hides the form beneath it. openCardSearch
    // places and shows it.
    auto* f = new QFrame(this);
    f->setObjectName(QStringLiteral("pnlCard"));
    f->setFrameShape(QFrame::Box);
    f->setAutoFillBackground(true);
    m_dtpCard = new ui::DateBox(f);
    m_dtpCard->setObjectName(QStringLiteral("dtpCard"));
    m_dtpCard->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dtpCard->setCalendarPopup(true);
    m_edtCard = new QLineEdit(f);
    m_edtCard->setObjectName(QStringLiteral("edtCard"));
    m_edtCard->setMaxLength(8);
    auto* find = new QPushButton(QStringLiteral("검색"), f);
    auto* choose = new QPushButton(QStringLiteral("선택"), f);
    auto* close = new QPushButton(QStringLiteral("닫기"), f);
    find->setObjectName(QStringLiteral("btnReadFind"));
    choose->setObjectName(QStringLiteral("btnReadChoose"));
    close->setObjectName(QStringLiteral("btnReadClose"));
    for (QPushButton* b : {find, choose, close}) b->setAutoDefault(false);
    connect(find, &QPushButton::clicked, this, [this] { searchReads(); });
    connect(choose, &QPushButton::clicked, this, [this] { chooseRead(); });
    connect(close, &QPushButton::clicked, this, [this] { closeCardSearch(); });

    m_dbgReads = new QTableView(f);
    m_dbgReads->setObjectName(QStringLiteral("dbgReads"));
    m_readModel = new remote::DataSetModel(&m_reads, m_dbgReads);
    // Each click moves m_reads' current record, which triggers the photo fetch below.
    ui::pBindGrid(m_dbgReads, m_readModel,
                  {{QStringLiteral("gubun"), QStringLiteral("구분"), 50,
                    Qt::AlignCenter},
                   {QStringLiteral("rfcode"), QStringLiteral("RFCard번호"), 90},
                   {QStringLiteral("rtime"), QStringLiteral("시간"), 140}},
                  [this](int row) { m_reads.setRecNo(row); });
    // The chosen read's photo is fetched alone, never the whole list's.
    connect(&m_reads, &remote::DataSet::currentChanged, this, [this] {
        // The old photo goes first, so a failed or empty fetch leaves the placeholder rather than
        // the previous read's picture.
        m_imgRead->clear();
        if (!m_reads.active() || m_reads.isEmpty()) return;
        const CardPick read = currentRead();
        QByteArray bytes;
        // A failed fetch leaves bytes empty, and showPicture then puts back the placeholder.
        runGuarded({}, [&] { bytes = m_store.readPhoto(ui::globals().gsMId, read); });
        showPicture(m_imgRead, bytes);
    });
    m_imgRead = new QLabel(f);
    m_imgRead->setObjectName(QStringLiteral("imgRead"));
    m_imgRead->setFixedSize(160, 200);
    m_imgRead->setFrameShape(QFrame::Box);
    m_imgRead->setAlignment(Qt::AlignCenter);

    auto* top = new QHBoxLayout;
    top->addWidget(m_dtpCard);
    top->addWidget(new QLabel(QStringLiteral("(입력된 카드번호/공백(전체) 조회) "), f));
    top->addWidget(m_edtCard);
    top->addWidget(find);
    auto* mid = new QHBoxLayout;
    mid->addWidget(m_dbgReads, 1);
    mid->addWidget(m_imgRead);
    auto* bottom = new QHBoxLayout;
    auto* note = new QLabel(QStringLiteral("선택후 [ 저장 ]을 눌러야 저장됩니다. "), f);
    note->setStyleSheet(QStringLiteral("color: #a03020;"));
    bottom->addWidget(note, 1);
    bottom->addWidget(choose);
    bottom->addWidget(close);
    auto* v = new QVBoxLayout(f);
    v->addLayout(top);
    v->addLayout(mid, 1);
    v->addLayout(bottom);
    f->resize(560, 360);
    f->hide();
    return f;
}

// ---- list ----------------------------------------------------------------

QString TfrmNmiLabor::listOrder() const {
    // Combo index 1 sorts by number, then name; any other index sorts by name, then number.
    return m_cbSearch->currentIndex() == 1 ? QStringLiteral("ljuno;lname")
                                           : QStringLiteral("lname;ljuno");
}

// Opens the list and then shows its current row in the form.
void TfrmNmiLabor::load() {
    openList();
    showRow();
}

void TfrmNmiLabor::openList() {
    // Any unsaved edit or new row is discarded before the list is replaced.
    m_worker.cancel();
    const ui::SessionGlobals& g = ui::globals();
    // The list is limited to the session's site only when one is set and the all-sites box is
    // unchecked.
    const QString only =
        !g.gsScode.isEmpty() && !m_chkAllSite->isChecked() ? g.gsScode : QString();
    m_pnlLeft->setEnabled(true);
    m_pnlRight->setEnabled(true);
    // The index is set before opening so the rows come back in the combo's order.
    m_set.setIndexFieldNames(listOrder());
    const LaborOrder order =
        m_cbSearch->currentIndex() == 1 ? LaborOrder::ByNumber : LaborOrder::ByName;
    // Keeps currentChanged from reloading the form on every row the open passes over; load() or
    // requeryAt shows the row once afterwards.
    m_listing = true;
    runGuarded({}, [&] { m_store.openList(m_set, g.gsMId, g.gsEcode, m_filter, order, only); });
    m_listing = false;
    // The files panel follows whether the list opened; a failed open leaves it unqueried.
    m_files->setQueried(m_set.active());
    updateCount();
}

// Checks the matching radio for calls from code; then the list, the worker and the form are all
// cleared until the next query.
void TfrmNmiLabor::setFilter(LaborFilter filter) {
    m_filter = filter;
    QRadioButton* rb = filter == LaborFilter::All        ? m_rbAll
                       : filter == LaborFilter::Closed ? m_rbEnd
                                                        : m_rbIng;
    rb->setChecked(true);
    closeList();
}

void TfrmNmiLabor::setOrder(LaborOrder order) {
    // Changing the combo index from code does not emit activated, so this does not recurse.
    m_cbSearch->setCurrentIndex(order == LaborOrder::ByNumber ? 1 : 0);
    if (m_set.active()) m_set.setIndexFieldNames(listOrder());
}

void TfrmNmiLabor::closeList() {
    // Cancel comes before close so a pending edit or insert is dropped rather than kept.
    m_worker.cancel();
    m_worker.close();
    m_set.close();
    m_files->setQueried(false);
    clearFields();
    m_pnlRight->setEnabled(false);
    m_lblCount->clear();
}

void TfrmNmiLabor::updateCount() {
    // A closed list counts as zero, for example 25 open rows read "25 명".
    m_lblCount->setText(QString::number(m_set.active() ? m_set.recordCount() : 0) +
                        QStringLiteral(" 명"));
}

void TfrmNmiLabor::moveTo(const std::function<void()>& move) {
    // Leaving a new row or one with unsaved edits discards them; the row
    // moved to is read afresh.
    m_worker.cancel();
    if (!m_set.active()) return;
    const int before = m_set.recNo();
    move();
    // When the move leaves the record number unchanged, currentChanged does not fire, so the row
    // is re-read here. For example, clicking the current row after typing restores its stored
    // values.
    if (m_set.recNo() == before) showRow();
}

void TfrmNmiLabor::stateChanged() {
    // Only while inserting is the list locked and the number editable; an existing worker's number
    // cannot be changed here.
    const bool adding = m_worker.state() == remote::DataSet::State::Insert;
    m_pnlLeft->setEnabled(!adding);
    m_edits.value(QStringLiteral("ljuno"))->setReadOnly(!adding);
}

// ---- the row on the right ------------------------------------------------

void TfrmNmiLabor::beginEdit() {
    // Fills, closed or empty worker sets and rows already in Edit or Insert are left alone; only a
    // browsing row switches to Edit.
    if (m_filling || !m_worker.active() || m_worker.isEmpty()) return;
    if (m_worker.state() == remote::DataSet::State::Browse) m_worker.edit();
}

void TfrmNmiLabor::clearFields() {
    m_filling = true;
    // A card read chosen in the search is forgotten along with the fields.
    m_pick.reset();
    for (QLineEdit* e : std::as_const(m_edits)) {
        if (auto* amount = qobject_cast<ui::AmountEdit*>(e)) {
            amount->setValue(QString());
        } else {
            e->clear();
        }
    }
    for (ui::DateField* d : std::as_const(m_dates)) d->clear();
    for (QCheckBox* c : {m_chkMag, m_chkDisabled, m_chkForeign}) c->setChecked(false);
    // An exclusive checked radio cannot be unchecked, so exclusivity is lifted while both state
    // radios are cleared and then restored.
    m_rbStateIng->setAutoExclusive(false);
    m_rbStateIng->setChecked(false);
    m_rbStateEnd->setChecked(false);
    m_rbStateIng->setAutoExclusive(true);
    // Index -1 leaves both combos blank.
    m_cmbStay->setCurrentIndex(-1);
    m_cmbDisability->setCurrentIndex(-1);
    m_imgPhoto->setPixmap(QPixmap());
    m_imgPhoto->setText(QStringLiteral("<사진>"));
    // The files panel is emptied too; fillFields gives it the next owner.
    m_files->clear();
    m_filling = false;
}

void TfrmNmiLabor::showRow() {
    clearFields();
    // With no current row the worker set is closed, which also makes the form's beginEdit a no-op.
    if (!m_set.active() || m_set.isEmpty() || m_set.recNo() < 0) {
        m_worker.close();
        return;
    }
    // The list holds the grid's columns only: the form reads the worker's
    // whole row, fresh, each time the row changes.
    const ui::SessionGlobals& g = ui::globals();
    const QString juno = m_set.asString(QStringLiteral("ljuno"));
    runGuarded({}, [&] { m_store.openWorker(m_worker, g.gsMId, g.gsEcode, juno); });
    // A failed or empty read leaves the form cleared.
    if (!m_worker.active() || m_worker.isEmpty()) return;
    fillFields();
}

void TfrmNmiLabor::fillFields() {
    m_filling = true;
    auto value = [this](const QString& column) {
        // A column the worker set lacks reads as empty rather than failing.
        return m_worker.fieldIndex(column) >= 0 ? m_worker.asString(column) : QString();
    };
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        if (auto* amount = qobject_cast<ui::AmountEdit*>(it.value())) {
            amount->setValue(value(it.key()));
        } else {
            it.value()->setText(value(it.key()));
        }
    }
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) it.value()->setValue(value(it.key()));
    m_cmbStay->setCurrentIndex(stayIndex(value(QStringLiteral("listay"))));
    m_cmbDisability->setCurrentIndex(disabilityIndex(value(QStringLiteral("liyi5"))));
    // Only "1" marks a foreign worker, and only "1" marks a managed one below; any other value
    // leaves the box unchecked.
    m_chkForeign->setChecked(value(QStringLiteral("lforchk")) == QLatin1String("1"));
    m_chkDisabled->setChecked(disabled(value(QStringLiteral("liyi5")),
                                       value(QStringLiteral("liyi6")),
                                       value(QStringLiteral("ligi9"))));
    // closedState decides from the laboruse value; exactly one of the two radios ends up checked.
    const bool closed = closedState(value(QStringLiteral("laboruse")));
    m_rbStateEnd->setChecked(closed);
    m_rbStateIng->setChecked(!closed);
    m_chkMag->setChecked(value(QStringLiteral("lmag")) == QLatin1String("1"));
    FileSlotsOwner owner;
    owner.ljuno = value(QStringLiteral("ljuno"));
    owner.lsecno = value(QStringLiteral("lsecno"));
    owner.ldumy = value(QStringLiteral("ldumy"));
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        owner.files[i].fileName = value(QStringLiteral("fname") + n);
        // Only the text before the first '.' is kept, so "a.b" gives "a", and a value without a
        // dot is kept whole.
        owner.files[i].uploaded = value(QStringLiteral("fup") + n).section(QLatin1Char('.'), 0, 0);
        owner.files[i].storedName = value(QStringLiteral("fsname") + n);
    }
    // A new row's slots are not handed to the panel, which clearFields has just emptied; files can
    // be attached only to a saved worker.
    if (m_worker.state() != remote::DataSet::State::Insert) m_files->setOwner(owner);
    m_filling = false;
}

void TfrmNmiLabor::updateIndicator() {
    // Uses what is on screen (the combo's code and the two edits' text), so the indicator follows
    // unsaved changes.
    m_chkDisabled->setChecked(disabled(disabilityCode(m_cmbDisability->currentIndex()),
                                       m_edits.value(QStringLiteral("liyi6"))->text(),
                                       m_edits.value(QStringLiteral("ligi9"))->text()));
}

QString TfrmNmiLabor::junoTyped() const {
    // displayText keeps the mask's dash and its '_' marks, so a partly typed number keeps its full
    // width with spaces where digits are missing, and junoEntry can tell Incomplete from Complete.
    QString shown = m_edits.value(QStringLiteral("ljuno"))->displayText();
    return shown.replace(QLatin1Char('_'), QLatin1Char(' '));
}

LaborValues TfrmNmiLabor::laborValues() const {
    // Starts from the worker row for every column in laborSaveColumns, so columns without an edit
    // keep their stored value, and absent columns read as empty.
    LaborValues v;
    for (const QString& c : laborSaveColumns()) {
        v.insert(c, m_worker.fieldIndex(c) >= 0 ? m_worker.asString(c) : QString());
    }
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        // Edits and dates overwrite only columns that are in the save list; edits for other tables
        // (the insurance values) are skipped here.
        if (!v.contains(it.key())) continue;
        const auto* amount = qobject_cast<const ui::AmountEdit*>(it.value());
        v.insert(it.key(), amount ? amount->value() : it.value()->text());
    }
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) {
        if (v.contains(it.key())) v.insert(it.key(), it.value()->value());
    }
    // The number always comes from the typed text, with spaces for missing digits, never from the
    // stored row.
    v.insert(QStringLiteral("ljuno"), junoTyped());
    return v;
}

LaborValues TfrmNmiLabor::isrncValues() const {
    LaborValues v;
    // The foreign-worker and disability details, saved separately from the worker row as s.isrnc.
    for (const char* c : {"lipassport", "liename", "liforeign", "liyi6", "ligi9"}) {
        v.insert(QLatin1String(c), m_edits.value(QLatin1String(c))->text());
    }
    for (const char* c : {"lidate1", "lidate2", "liyi7"}) {
        v.insert(QLatin1String(c), m_dates.value(QLatin1String(c))->value());
    }
    // The combos are stored as codes; stayCode and disabilityCode map the index, including -1 for
    // none chosen.
    v.insert(QStringLiteral("listay"), stayCode(m_cmbStay->currentIndex()));
    v.insert(QStringLiteral("liyi5"), disabilityCode(m_cmbDisability->currentIndex()));
    return v;
}

// ---- add, save, delete ---------------------------------------------------

void TfrmNmiLabor::addLabor() {
    // Adding needs an open list, and a second add while one is in progress does nothing.
    if (!fbQueried()) return;
    if (newRow()) return;
    m_worker.cancel();
    const ui::SessionGlobals& g = ui::globals();
    // With no row read yet the worker's columns come from an empty read.
    if (!m_worker.active() &&
        !runGuarded({}, [&] { m_store.openWorker(m_worker, g.gsMId, g.gsEcode, QString()); })) {
        return;
    }
    if (!m_worker.active()) return;
    m_worker.append();
    // The values a new worker starts with.
    const std::pair<const char*, QString> start[] = {
        {"member_mid", g.gsMId}, {"lcomcode", g.gsEcode}, {"ljunochk", QStringLiteral("1")},
        {"lbygubn", QStringLiteral("00")}, {"laboruse", QString()}, {"ladmin", QString()}};
    // Fixed values for a new worker: the session's member and company, number check "1", empty
    // state and admin, and every numeric column zero.
    for (const auto& [field, value] : start) m_worker.setValue(QLatin1String(field), value);
    for (const QString& c : laborNumberColumns()) m_worker.setValue(c, 0);
    // A user bound to one site gets that site preset, since the site lookup is disabled for them.
    if (g.gHyunchk) {
        m_worker.setValue(QStringLiteral("lscode"), g.gsScode);
        m_worker.setValue(QStringLiteral("sname"), g.gsSname);
    }
    // Clearing and then filling from the appended row shows the preset values; the combos and the
    // state radio are set afterwards so a new worker starts blank and in progress.
    clearFields();
    fillFields();
    m_cmbStay->setCurrentIndex(-1);
    m_cmbDisability->setCurrentIndex(-1);
    m_rbStateIng->setChecked(true);
    m_edits.value(QStringLiteral("ljuno"))->setFocus();
    // Cursor at 0 so typing starts at the first masked place.
    m_edits.value(QStringLiteral("ljuno"))->setCursorPosition(0);
}

void TfrmNmiLabor::cancelNew() {
    // After the base screen drops the new row, the list's current worker is read again into the
    // form.
    TfrmBaseScreen::cancelNew();
    showRow();
}

void TfrmNmiLabor::save() {
    if (!fbQueried()) return;
    // An existing row must have been read with a member id; adding first is the only way to save
    // without one.
    if (!newRow() && (!m_worker.active() || m_worker.isEmpty() ||
                      m_worker.asString(QStringLiteral("member_mid")).isEmpty())) {
        ui::fnMsgBox(kMsgLaborAddFirst, kCaption);
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    QLineEdit* junoEdit = m_edits.value(QStringLiteral("ljuno"));
    const QString juno = junoTyped();
    switch (junoEntry(juno)) {
    case JunoEntry::Empty:
        ui::fnMsgBox(kMsgNoJuno, kCaption);
        return;
    case JunoEntry::Incomplete:
        ui::fnMsgBox(kMsgJuno13, kCaption);
        junoEdit->setFocus();
        return;
    case JunoEntry::Complete:
        break;
    }
    // Starts from the stored number check. A number that fails junoValid can still be saved when
    // the user declines to correct it, and is then marked "2".
    QString junochk = m_worker.asString(QStringLiteral("ljunochk"));
    if (!junoValid(juno)) {
        beginEdit();
        if (ui::fbAsk(kMsgJunoWrong, QStringLiteral("확인"))) {
            junoEdit->setFocus();
            return;
        }
        junochk = QStringLiteral("2");
    }
    // Only a new worker is checked for a number already registered at another site; the save stops
    // with that site's message.
    if (newRow()) {
        std::optional<QString> site;
        if (!runGuarded({}, [&] { site = m_store.registeredSite(g.gsMId, g.gsEcode, juno); })) {
            return;
        }
        if (site) {
            ui::fnMsgBox(registeredElsewhere(*site), kCaption);
            junoEdit->setFocus();
            return;
        }
    }

    LaborSave s;
    s.labor = laborValues();
    // State, managed flag and number check come from the form, not from laborValues.
    s.labor.insert(QStringLiteral("laboruse"),
                   m_rbStateEnd->isChecked() ? QStringLiteral("1") : QString());
    s.labor.insert(QStringLiteral("lmag"), m_chkMag->isChecked() ? QStringLiteral("1") : QString());
    s.labor.insert(QStringLiteral("ljunochk"), junochk);
    // firstMissing gives the index of the first required field that is empty, or a negative value
    // when all are set. The focus then goes to that field's date pick button, the lookup's pick
    // button (index 1 of the lookup widgets) or its edit, and each required column must have one
    // of these.
    const int missing = firstMissing(s.labor);
    if (missing >= 0) {
        const RequiredField& f = requiredFields()[missing];
        ui::fnMsgBox(f.message, kCaption);
        if (ui::DateField* d = m_dates.value(f.column)) {
            d->pickButton()->setFocus();
        } else if (f.column == QLatin1String("lscode") || f.column == QLatin1String("lccode") ||
                   f.column == QLatin1String("locode")) {
            const Lookup which = f.column == QLatin1String("lscode")   ? Lookup::Site
                                 : f.column == QLatin1String("lccode") ? Lookup::Customer
                                                                       : Lookup::Occtype;
            m_lookupWidgets.value(which).value(1)->setFocus();
        } else {
            m_edits.value(f.column)->setFocus();
        }
        return;
    }
    // A card another worker holds is taken from him only when the user says
    // so (a card chosen in the search was asked about there).
    const QString card = s.labor.value(QStringLiteral("rfcode")).trimmed();
    // The holder check is skipped only when the card is the one picked in the search, which
    // chooseRead asked about already.
    if (!card.isEmpty() && !(m_pick && m_pick->card == card)) {
        std::optional<QString> holder;
        if (!runGuarded(kMsgLaborSaveFailed,
                        [&] { holder = m_store.cardHolder(g.gsMId, g.gsEcode, card, juno); })) {
            return;
        }
        if (holder && !ui::fbAsk(cardHeldBy(*holder), QStringLiteral("카드등록"))) {
            m_edits.value(QStringLiteral("rfcode"))->setFocus();
            return;
        }
    }
    s.isrnc = isrncValues();
    // The foreign flag is sent as "1" or "0", unlike the managed flag, which is "1" or empty.
    s.lforchk = m_chkForeign->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // The chosen read, if any, goes with the save so its photo is stored for the worker.
    s.photo = m_pick;
    // One transaction: a failing statement leaves every worker as he was, and
    // the row stays on screen as typed.
    if (!runGuarded(kMsgLaborSaveFailed,
                    [&] { m_store.save(g.gsMId, g.gsEcode, juno, s, g.gsUser); })) {
        return;
    }
    // The chosen read is dropped only after a successful save; a failed save keeps it for the next
    // try.
    m_pick.reset();
    ui::fnMsgBox(kMsgLaborSaved, kCaption);
    // Cancelled before re-querying so the saved row is read back fresh rather than kept as typed.
    m_worker.cancel();
    requeryAt(juno);
}

void TfrmNmiLabor::requeryAt(const QString& ljuno) {
    // Re-opens the list and moves to the given number with m_listing set, so the form is read only
    // once by showRow below.
    openList();
    if (m_set.active()) {
        m_listing = true;
        m_set.locate(QStringLiteral("ljuno"), {ljuno});
        m_listing = false;
    }
    showRow();
}

void TfrmNmiLabor::remove() {
    if (!fbQueried()) return;
    // Nothing is deleted while adding or when the list is empty.
    if (newRow() || m_set.isEmpty()) return;
    const ui::SessionGlobals& g = ui::globals();
    // The key comes from the list's current row, not from the form.
    const QString juno = m_set.asString(QStringLiteral("ljuno"));
    bool used = false;
    if (!runGuarded({}, [&] { used = m_store.inUse(g.gsMId, g.gsEcode, juno); })) return;
    const QString caption = QStringLiteral("삭제");
    // A worker already in use needs one extra confirmation; the final confirmation defaults to No.
    if (used && !ui::fbAsk(kMsgLaborInUse, caption)) return;
    if (!ui::fbAsk(kMsgLaborDelete, caption, QMessageBox::No)) return;
    if (!runGuarded(kMsgLaborDeleteFailed, [&] { m_store.remove(g.gsMId, g.gsEcode, juno); })) {
        return;
    }
    // Re-opens the list and shows whichever row is current after the delete.
    load();
    ui::fnMsgBox(kMsgLaborDeleted, kCaption);
}

// ---- lookups, address, photo ----------------------------------------------

void TfrmNmiLabor::lookup(Lookup which) {
    // Each lookup maps to its helper arguments, the pair of form columns it fills, and the result
    // fields copied into them. For example, Site fills the sname edit from "sname" and the hidden
    // lscode edit from "scode".
    const QString mid = ui::globals().gsMId;
    ui::HelpCodeArgs args;
    QString name;
    QString code;
    QString nameField;
    QString codeField;
    switch (which) {
    case Lookup::Site:
        args = ui::siteLookup(mid);
        name = QStringLiteral("sname"), code = QStringLiteral("lscode");
        nameField = QStringLiteral("sname"), codeField = QStringLiteral("scode");
        break;
    case Lookup::Customer:
        args = ui::customerLookup(mid);
        name = QStringLiteral("cname"), code = QStringLiteral("lccode");
        nameField = QStringLiteral("cname"), codeField = QStringLiteral("ccode");
        break;
    case Lookup::Occtype:
        args = ui::occtypeLookup(mid);
        name = QStringLiteral("oname"), code = QStringLiteral("locode");
        nameField = QStringLiteral("oname"), codeField = QStringLiteral("ocode");
        break;
    case Lookup::Bank:
        args = ui::bankLookup(mid);
        name = QStringLiteral("bname"), code = QStringLiteral("lbank");
        nameField = QStringLiteral("bname"), codeField = QStringLiteral("bcode");
        break;
    case Lookup::Nation:
        args = ui::nationalLookup();
        name = QStringLiteral("ncodename"), code = QStringLiteral("liforeign");
        nameField = QStringLiteral("ncodename"), codeField = QStringLiteral("ncode");
        break;
    }
    // The edit starts before the helper writes into the edits, whose textEdited is not fired by
    // setText.
    beginEdit();
    // The helper starts from the name currently shown.
    args.startValue = m_edits.value(name)->text();
    args.targets = {{m_edits.value(name), nameField, {}}, {m_edits.value(code), codeField, {}}};
    ui::pHelpCodeC(args);
}

void TfrmNmiLabor::clearLookup(Lookup which) {
    const QList<QWidget*> widgets = m_lookupWidgets.value(which);
    if (widgets.isEmpty()) return;
    beginEdit();
    // The name column is found by looking up the row's name edit in m_edits; the map then gives
    // the hidden code column to clear with it.
    const QString name = m_edits.key(static_cast<QLineEdit*>(widgets[0]));
    static const QMap<QString, QString> codes{{QStringLiteral("sname"), QStringLiteral("lscode")},
                                              {QStringLiteral("cname"), QStringLiteral("lccode")},
                                              {QStringLiteral("oname"), QStringLiteral("locode")},
                                              {QStringLiteral("bname"), QStringLiteral("lbank")},
                                              {QStringLiteral("ncodename"),
                                               QStringLiteral("liforeign")}};
    m_edits.value(name)->clear();
    m_edits.value(codes.value(name))->clear();
}

void TfrmNmiLabor::searchAddress() {
    beginEdit();
    membership::ZipTarget target;
    // The row (a new one too) takes the lot-number address.
    if (newRow() || (m_worker.active() && !m_worker.isEmpty())) target.gcpCDataSet = &m_worker;
    target.gcpZipCode = m_edits.value(QStringLiteral("lzipcode"));
    target.gcpAddr1 = m_edits.value(QStringLiteral("laddr1"));
    target.gcpAddr2 = m_edits.value(QStringLiteral("laddr2"));
    target.gcpAddr3 = m_edits.value(QStringLiteral("laddr3"));
    target.gspAddrold1 = QStringLiteral("laddrold1");
    target.gspAddrold2 = QStringLiteral("laddrold2");
    membership::pZipSearch(target, this);
    // Focus lands on the second address line, the only address edit that can be typed.
    m_edits.value(QStringLiteral("laddr2"))->setFocus();
}

void TfrmNmiLabor::clearAddress() {
    // The old-style address columns in the worker row are not cleared here.
    beginEdit();
    for (const char* c : {"lzipcode", "laddr1", "laddr2", "laddr3"}) {
        m_edits.value(QLatin1String(c))->clear();
    }
}

void TfrmNmiLabor::showPhoto() {
    // The photo is fetched only on demand, by the worker's stored number, never while the form is
    // filled.
    if (!m_worker.active() || m_worker.isEmpty()) return;
    const ui::SessionGlobals& g = ui::globals();
    QByteArray bytes;
    const QString juno = m_worker.asString(QStringLiteral("ljuno"));
    if (!runGuarded({}, [&] { bytes = m_store.photo(g.gsMId, g.gsEcode, juno); })) return;
    showPicture(m_imgPhoto, bytes);
}

// ---- card and photo search ------------------------------------------------

void TfrmNmiLabor::openCardSearch() {
    if (!fbQueried()) return;
    // Reads are searched by site, so the worker must have a site code first.
    if (m_edits.value(QStringLiteral("lscode"))->text().trimmed().isEmpty()) {
        ui::fnMsgBox(kMsgNeedSite, kCaption);
        return;
    }
    // Each opening starts from a closed read list, a blank card filter and the session date.
    m_reads.close();
    m_imgRead->clear();
    m_edtCard->clear();
    m_dtpCard->setDate(QDate::fromString(today(), QStringLiteral("yyyyMMdd")));
    // Both panels are disabled while the overlay is open; closeCardSearch enables them again.
    m_pnlLeft->setEnabled(false);
    m_pnlRight->setEnabled(false);
    // Centred horizontally, 80 pixels from the top of the screen.
    m_pnlCard->move((width() - m_pnlCard->width()) / 2, 80);
    m_pnlCard->raise();
    m_pnlCard->show();
    m_dtpCard->setFocus();
}

void TfrmNmiLabor::searchReads() {
    const ui::SessionGlobals& g = ui::globals();
    const QString scode = m_edits.value(QStringLiteral("lscode"))->text();
    const bool noCard = m_edits.value(QStringLiteral("rfcode"))->text().trimmed().isEmpty();
    m_imgRead->clear();
    // The site searched is remembered, so currentRead records where the read came from even if the
    // form's site changes afterwards.
    m_readsScode = scode;
    // noCard tells the store whether the worker has no card yet; the card edit's text filters by
    // card number.
    runGuarded({}, [&] {
        m_store.openReads(m_reads, g.gsMId, g.gsEcode, scode,
                          m_dtpCard->date().toString(QStringLiteral("yyyyMMdd")),
                          m_edtCard->text(), noCard);
    });
}

void TfrmNmiLabor::chooseRead() {
    if (!m_reads.active() || m_reads.isEmpty()) {
        ui::fnMsgBox(kMsgNoReadChosen, kCaption);
        return;
    }
    const ui::SessionGlobals& g = ui::globals();
    const QString card = m_reads.asString(QStringLiteral("rfcode"));
    const QString juno = junoTyped();
    // Choosing the card the worker already has skips the holder check; any other card needs the
    // user's consent when someone else holds it.
    if (card != m_edits.value(QStringLiteral("rfcode"))->text()) {
        std::optional<QString> holder;
        if (!runGuarded({}, [&] { holder = m_store.cardHolder(g.gsMId, g.gsEcode, card, juno); })) {
            return;
        }
        if (holder && !ui::fbAsk(cardHeldBy(*holder), QStringLiteral("카드등록"))) return;
    }
    beginEdit();
    m_edits.value(QStringLiteral("rfcode"))->setText(card);
    // m_pick makes save() skip its own holder check for this card and attach the read's photo;
    // nothing is written until save().
    m_pick = currentRead();
    // The preview is copied only when the read's photo loaded.
    if (const QPixmap pm = m_imgRead->pixmap(); !pm.isNull()) {
        m_imgPhoto->setPixmap(
            pm.scaled(m_imgPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    closeCardSearch();
}

CardPick TfrmNmiLabor::currentRead() const {
    return CardPick{m_reads.asString(QStringLiteral("rfcode")),
                    m_reads.asString(QStringLiteral("rkey")),
                    m_reads.asString(QStringLiteral("rnal")), m_readsScode};
}

void TfrmNmiLabor::closeCardSearch() {
    m_pnlCard->hide();
    m_pnlRight->setEnabled(true);
    // The list stays locked while a new worker is being added.
    m_pnlLeft->setEnabled(!newRow());
}

// ---- the other windows ----------------------------------------------------

void TfrmNmiLabor::otherSites() {
    // Other windows open only when nothing is being added or edited.
    if (mode() == Mode::Insert || mode() == Mode::Edit) {
        ui::fnMsgBox(kMsgSaveFirst, kCaption);
        return;
    }
    TfrmHlpLabor dialog(m_connection, this);
    // Only an accepted dialog reloads the list, since it may have changed workers.
    if (dialog.exec() == QDialog::Accepted) load();
}

void TfrmNmiLabor::idCards() {
    if (mode() == Mode::Insert || mode() == Mode::Edit) {
        ui::fnMsgBox(kMsgSaveFirst, kCaption);
        return;
    }
    TfrmHlpLaborPass dialog(m_connection, this);
    dialog.exec();
}

void TfrmNmiLabor::exportContract() {
    if (!fbQueried()) return;
    // Needs a worker row on screen and nothing unsaved, because the contract is built from the
    // stored row, not from the edits.
    if (m_set.isEmpty() || !m_worker.active() || m_worker.isEmpty()) {
        ui::fnMsgBox(kMsgNothingToSave, kCaption);
        return;
    }
    if (mode() == Mode::Insert || mode() == Mode::Edit) {
        ui::fnMsgBox(kMsgSaveFirst, kCaption);
        return;
    }
    auto v = [this](const char* c) { return m_worker.asString(QLatin1String(c)); };
    const ContractWorker worker{v("ljuno"),  v("lname"),  v("lscode"),  v("sname"),
                                v("cname"),  v("oname"),  v("linal"),   v("lonal"),
                                v("laddr1"), v("laddr2"), v("lctel"),   v("bname"),
                                v("lbankno"), v("ldepositor"), v("lupr")};
    pLaborContractExport(m_connection, worker);
}

bool TfrmNmiLabor::eventFilter(QObject* watched, QEvent* event) {
    // Only edits registered in m_edits get their column; other objects give an empty column and
    // fall through to the combo check.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const QString column = edit ? m_edits.key(edit) : QString();
    if (!column.isEmpty()) {
        if (event->type() == QEvent::FocusIn) {
            // Focus on the name switches the input mode with 1 and focus on the English name with
            // 0, so each field starts in the mode its text needs.
            if (column == QLatin1String("lname")) ui::pHanEngMode(1, edit);
            if (column == QLatin1String("liename")) ui::pHanEngMode(0, edit);
        } else if (event->type() == QEvent::FocusOut &&
                   (column == QLatin1String("liyi6") || column == QLatin1String("ligi9"))) {
            updateIndicator();
        }
    } else if (watched == m_cmbDisability && event->type() == QEvent::FocusOut) {
        updateIndicator();
    }
    // Events are never consumed here; the base screen always sees them.
    return TfrmBaseScreen::eventFilter(watched, event);
}

}  // namespace pomini::workers
