/*
 * Holds the pieces the wages total screens share. GroupingBox chooses one of three groupings and
 * signals each new choice. pShowNameColumns turns that choice into hidden columns and widths on a
 * grid. sumColumns picks column specs by field name, and TotalsPanel shows one row of read-only
 * totals from a data set. pSkyBlueCursor tints the grid highlight, and fsExportResult writes a
 * grid to Excel with its messages.
 */
#include "wages/totals_kit.h"

#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>

#include "common/excel_export.h"
#include "common/msgbox.h"
#include "remote/display_format.h"

namespace pomini::wages {
namespace {

const QColor kSkyBlue(0x87, 0xCE, 0xEB);
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

}  // namespace

GroupingBox::GroupingBox(QWidget* parent)
    : QGroupBox(QStringLiteral("구  분"), parent),
      m_rbS(new QRadioButton(QStringLiteral("현장계"), this)),
      m_rbSC(new QRadioButton(QStringLiteral("현장/외주계"), this)),
      m_rbSCO(new QRadioButton(QStringLiteral("현장/외주/직종계"), this)) {
    setObjectName(QStringLiteral("gbGubun"));
    m_rbS->setObjectName(QStringLiteral("rbS"));
    m_rbSC->setObjectName(QStringLiteral("rbSC"));
    m_rbSCO->setObjectName(QStringLiteral("rbSCO"));
    // Site is checked from the start, so grouping() returns Site before any click; the exclusive
    // button group then keeps exactly one button checked.
    m_rbS->setChecked(true);
    auto* group = new QButtonGroup(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    for (QRadioButton* b : {m_rbS, m_rbSC, m_rbSCO}) {
        group->addButton(b);
        row->addWidget(b);
    }
    // A switch toggles two buttons, the old one off and the new one on; reacting only to `on`
    // makes changed fire once per choice.
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on) emit changed();
    });
}

// When neither wider grouping is checked the answer falls back to Site.
Grouping GroupingBox::grouping() const {
    if (m_rbSCO->isChecked()) return Grouping::SiteCustomerTrade;
    if (m_rbSC->isChecked()) return Grouping::SiteCustomer;
    return Grouping::Site;
}

void GroupingBox::setGrouping(Grouping grouping) {
    (grouping == Grouping::SiteCustomerTrade ? m_rbSCO
     : grouping == Grouping::SiteCustomer    ? m_rbSC
                                             : m_rbS)
        ->setChecked(true);
}

// The result follows the order of `fields`, not the table order; unknown names are dropped and
// repeated names repeat. For example, {"total","wmkum"} gives 실지급액 and then 금액.
std::vector<remote::ColumnSpec> sumColumns(const QStringList& fields) {
    static const std::vector<remote::ColumnSpec> all = {
        {QStringLiteral("wmil"), QStringLiteral("일수"), 50, kRight, kMoneyFormat},
        {QStringLiteral("wmin"), QStringLiteral("인원"), 50, kRight, kMoneyFormat},
        {QStringLiteral("wortotal"), QStringLiteral("총공수"), 70, kRight,
         QStringLiteral("###,###,##0.000")},
        {QStringLiteral("wmkum"), QStringLiteral("금액"), 95, kRight, kMoneyFormat},
        {QStringLiteral("wmgab"), QStringLiteral("소득세"), 80, kRight, kMoneyFormat},
        {QStringLiteral("wmju"), QStringLiteral("지방소득세"), 80, kRight, kMoneyFormat},
        {QStringLiteral("wmbkum"), QStringLiteral("건강보험"), 80, kRight, kMoneyFormat},
        {QStringLiteral("wmykum"), QStringLiteral("국민연금"), 80, kRight, kMoneyFormat},
        {QStringLiteral("wmgkum"), QStringLiteral("고용보험"), 80, kRight, kMoneyFormat},
        {QStringLiteral("sdtotal"), QStringLiteral("노임총액"), 95, kRight, kMoneyFormat},
        {QStringLiteral("gjtotal"), QStringLiteral("공제총액"), 90, kRight, kMoneyFormat},
        {QStringLiteral("total"), QStringLiteral("실지급액"), 95, kRight, kMoneyFormat},
    };
    std::vector<remote::ColumnSpec> out;
    for (const QString& f : fields) {
        for (const remote::ColumnSpec& c : all)
            if (c.field == f) out.push_back(c);
    }
    return out;
}

// Lays out the name columns from `first`: an optional site column, then customer, then trade.
// Widths are picked by the grouping's integer value. With Site, withSite and first 2, column 2
// gets site[0] and columns 3 and 4 are hidden.
void pShowNameColumns(QTableView* grid, int first, Grouping grouping, const NameWidths& widths,
                      bool withSite) {
    const int g = static_cast<int>(grouping);
    int c = first;
    if (withSite) {
        grid->setColumnWidth(c, widths.site[g]);
        ++c;
    }
    // A width is set only on a shown column, so a hidden one keeps its old width.
    grid->setColumnHidden(c, grouping == Grouping::Site);
    if (grouping != Grouping::Site) grid->setColumnWidth(c, widths.customer[g]);
    ++c;
    grid->setColumnHidden(c, grouping != Grouping::SiteCustomerTrade);
    if (grouping == Grouping::SiteCustomerTrade) grid->setColumnWidth(c, widths.trade[g]);
}

// The pension title comes from the caller, so only that header varies between screens.
std::vector<TotalsPanel::Field> TotalsPanel::statementFields(const QString& pensionTitle) {
    return {{QStringLiteral("wmincal"), QStringLiteral("총인원"), kMoneyFormat},
            {QStringLiteral("wmilcal"), QStringLiteral("총일수"), kMoneyFormat},
            {QStringLiteral("worcal"), QStringLiteral("총공수"), kUnitsTotalFormat},
            {QStringLiteral("wmkumcal"), QStringLiteral("총금액"), kMoneyFormat},
            {QStringLiteral("gabcal"), QStringLiteral("소득세"), kMoneyFormat},
            {QStringLiteral("jucal"), QStringLiteral("지방소득세"), kMoneyFormat},
            {QStringLiteral("bkumcal"), QStringLiteral("건강보험"), kMoneyFormat},
            {QStringLiteral("ykumcal"), pensionTitle, kMoneyFormat},
            {QStringLiteral("gkumcal"), QStringLiteral("고용보험"), kMoneyFormat},
            {QStringLiteral("sdtocal"), QStringLiteral("노임총액"), kMoneyFormat},
            {QStringLiteral("gjtocal"), QStringLiteral("공제총액"), kMoneyFormat},
            {QStringLiteral("tocal"), QStringLiteral("실지급액"), kMoneyFormat}};
}

TotalsPanel::TotalsPanel(std::vector<Field> fields, QWidget* parent)
    : QGroupBox(QStringLiteral("계"), parent), m_fields(std::move(fields)) {
    setObjectName(QStringLiteral("pnlTotal"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    // One column per field: its title goes in row 0 and its box in row 1. m_boxes stays parallel
    // to m_fields by index, which showTotals and shown rely on.
    for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
        auto* title = new QLabel(m_fields[i].title, this);
        title->setAlignment(Qt::AlignCenter);
        auto* box = new QLineEdit(this);
        box->setObjectName(m_fields[i].field);
        box->setReadOnly(true);
        // NoFocus keeps tabbing from stopping in these display-only boxes.
        box->setFocusPolicy(Qt::NoFocus);
        box->setAlignment(kRight);
        box->setMinimumWidth(60);
        grid->addWidget(title, 0, i);
        grid->addWidget(box, 1, i);
        m_boxes.push_back(box);
    }
}

void TotalsPanel::showTotals(const remote::DataSet& totals) {
    for (size_t i = 0; i < m_fields.size(); ++i) {
        // An inactive or empty set shows 0 in every box, and an empty field value also becomes "0"
        // before formatting, so no box is left blank.
        const QString raw = totals.active() && !totals.isEmpty()
                                ? totals.asString(m_fields[i].field)
                                : QStringLiteral("0");
        m_boxes[i]->setText(
            remote::formatNumber(raw.isEmpty() ? QStringLiteral("0") : raw, m_fields[i].format));
    }
}

// Unlike showTotals, this leaves the boxes empty rather than at 0.
void TotalsPanel::clearTotals() {
    for (QLineEdit* box : m_boxes) box->clear();
}

// Returns the formatted text as displayed, not the raw value; it is empty for a field the panel
// lacks.
QString TotalsPanel::shown(const QString& field) const {
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].field == field) return m_boxes[i]->text();
    return {};
}

// The highlight is sky blue with black text only while the model has more than one row; otherwise
// the palette captured at this call is restored.
void pSkyBlueCursor(QTableView* grid) {
    const QPalette normal = grid->palette();
    auto repaint = [grid, normal] {
        QPalette p = normal;
        if (grid->model() && grid->model()->rowCount() > 1) {
            for (auto group : {QPalette::Active, QPalette::Inactive}) {
                p.setColor(group, QPalette::Highlight, kSkyBlue);
                p.setColor(group, QPalette::HighlightedText, Qt::black);
            }
        }
        grid->setPalette(p);
    };
    // Only the model set at this call is watched, so the grid needs its model before this is
    // called; a model set later never triggers repaint.
    QAbstractItemModel* model = grid->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, repaint);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, grid, repaint);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, grid, repaint);
    repaint();
}

// Returns the written path, or empty when there is no data, the question is declined or the export
// fails. Only the decline shows no message. asText chooses per column whether cells are written as
// text.
QString fsExportResult(QTableView* grid, const remote::DataSet& set, const QString& questionHead,
                       const QString& fileBase, const QString& doneMessage,
                       std::function<bool(int column)> asText) {
    if (!set.active() || set.isEmpty()) {
        ui::fnMsgBox(kMsgNothingToDo);
        return {};
    }
    const QString path = ui::fsExcelPath(fileBase);
    if (!ui::fbAskExcelSave(questionHead, path)) return {};
    ui::GridExcelIo io;
    ui::IniAdvGridExcelIo(io, nullptr, grid);
    io.writeAsText = std::move(asText);
    QString error;
    if (!ui::fbExportGrid(io, path, &error)) {
        ui::fnMsgBox(error, QStringLiteral("EXCEL 저장"), QMessageBox::Ok, QMessageBox::Warning);
        return {};
    }
    ui::fnMsgBox(doneMessage, QStringLiteral("EXCEL 저장"));
    return path;
}

}  // namespace pomini::wages
