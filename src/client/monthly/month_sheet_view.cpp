/*
 * MonthSheetModel lays the day columns over a DataSetModel. Columns before kSheetDayColumn0 go to
 * the base model, except that the second shows the number through fsJunoShown. Each day column
 * answers from the set's inN/outN/inchgN/outchgN fields through its own roles, and the DayHeads
 * give the tints and captions. MonthSheetDelegate reads those roles to paint the arrival over the
 * departure. MonthSheetHeader reads headerData's background and foreground to paint each section
 * itself. setDayHeads must be called for the month shown; until then every day is kind None, so no
 * time shows.
 */
#include "monthly/month_sheet_view.h"

#include <QPainter>

#include "common/year_month.h"

namespace pomini::monthly {
namespace {

// The header's fill for sections whose header data gives no colour.
const QColor kTitleFill(0xE8, 0xEC, 0xF0);
const QColor kLine(0xC8, 0xCC, 0xD0);

// The times and day captions: small enough that "07:55" and "10 화" fit the
// narrow day columns.
QFont dayFont(QFont font) {
    font.setPointSizeF(7.2);
    font.setStretch(94);
    return font;
}

// Builds a day's field name: ("in", 3) gives "in3".
QString dayField(const char* part, int day) { return QLatin1String(part) + QString::number(day); }

}  // namespace

MonthSheetModel::MonthSheetModel(remote::DataSet* set, QObject* parent)
    : DataSetModel(set, parent) {
    // Until setDayHeads runs, every day is kind None: white, black and blank.
    for (DayHead& h : m_heads) {
        h.fill = QColor(Qt::white);
        h.font = QColor(Qt::black);
    }
}

void MonthSheetModel::setDayHeads(const DayHeads& heads) {
    // A full reset makes every view fetch each cell's tint and each header again.
    beginResetModel();
    m_heads = heads;
    endResetModel();
}

int MonthSheetModel::dayOf(int column) {
    // With kSheetDayColumn0 at 4, column 4 is day 1 and column 34 is day 31. Columns 0–3 and
    // anything from 35 on give 0.
    const int day = column - kSheetDayColumn0 + 1;
    return day >= 1 && day <= 31 ? day : 0;
}

QString MonthSheetModel::text(int row, const QString& field) const {
    const remote::DataSet* set = dataSet();
    // A closed set, a row out of range or a missing field all give empty text. For the colour
    // getters this means black.
    if (!set || !set->active() || row < 0 || row >= set->recordCount()) return {};
    const int c = set->fieldIndex(field);
    if (c < 0) return {};
    return remote::DataSet::textOf(set->valueAt(row, c), set->columns()[c].type);
}

QString MonthSheetModel::arrival(int row, int day) const {
    // `day` must be 1…31. A day past the month's end shows nothing even if the set has a time for
    // it, since the query reads up to yyyymm31.
    if (m_heads[day - 1].kind == DayKind::None) return {};
    return text(row, dayField("in", day));
}

QString MonthSheetModel::departure(int row, int day) const {
    if (m_heads[day - 1].kind == DayKind::None) return {};
    return text(row, dayField("out", day));
}

QColor MonthSheetModel::arrivalColor(int row, int day) const {
    // An inchg of "1" is blue. "0", or null when there was no arrival, is black.
    return text(row, dayField("inchg", day)) == QLatin1String("1") ? QColor(Qt::blue)
                                                                   : QColor(Qt::black);
}

QColor MonthSheetModel::departureColor(int row, int day) const {
    return text(row, dayField("outchg", day)) == QLatin1String("1") ? QColor(Qt::red)
                                                                    : QColor(Qt::black);
}

QVariant MonthSheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int day = dayOf(index.column());
    if (day == 0) {
        // Only the display role of column 1 is replaced. Its other roles, and every other worker
        // column, come from the base model.
        if (role == Qt::DisplayRole && index.column() == 1) {
            return ui::fsJunoShown(text(index.row(), QStringLiteral("pliwdjuno")));
        }
        return DataSetModel::data(index, role);
    }
    switch (role) {
        case Qt::DisplayRole: {
            const QString in = arrival(index.row(), day);
            const QString out = departure(index.row(), day);
            // A single time still gives two lines. An arrival without a departure gives "07:55\n".
            return in.isEmpty() && out.isEmpty() ? QString() : in + QLatin1Char('\n') + out;
        }
        case ArrivalRole:
            return arrival(index.row(), day);
        case DepartureRole:
            return departure(index.row(), day);
        case ArrivalColorRole:
            return arrivalColor(index.row(), day);
        case DepartureColorRole:
            return departureColor(index.row(), day);
        case Qt::BackgroundRole:
            // Each cell shares its day's header fill.
            return m_heads[day - 1].fill;
        case Qt::TextAlignmentRole:
            return static_cast<int>(Qt::AlignCenter);
        default:
            return {};
    }
}

QVariant MonthSheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical sections are never days.
    const int day = orientation == Qt::Horizontal ? dayOf(section) : 0;
    if (day == 0) return DataSetModel::headerData(section, orientation, role);
    const DayHead& h = m_heads[day - 1];
    switch (role) {
        case Qt::DisplayRole:
            return h.caption;
        case Qt::BackgroundRole:
            return h.fill;
        case Qt::ForegroundRole:
            return h.font;
        default:
            return DataSetModel::headerData(section, orientation, role);
    }
}

void MonthSheetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // Worker columns are painted the standard way.
    if (MonthSheetModel::dayOf(index.column()) == 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    QColor fill = index.data(Qt::BackgroundRole).value<QColor>();
    // Mixes the day's tint 3:1 with the highlight colour. White (255,255,255) under a highlight of
    // (0,120,215) becomes (191,221,245).
    if (option.state & QStyle::State_Selected) {
        // The current worker stays visible without hiding the day's tint.
        const QColor mark = option.palette.color(QPalette::Highlight);
        fill = QColor((fill.red() * 3 + mark.red()) / 4, (fill.green() * 3 + mark.green()) / 4,
                      (fill.blue() * 3 + mark.blue()) / 4);
    }
    painter->fillRect(option.rect, fill);
    painter->setFont(dayFont(option.font));
    // Insets one pixel at top and bottom and halves what is left. The bottom half takes the odd
    // pixel, so a height of 33 splits into 16 and 17.
    const QRect r = option.rect.adjusted(0, 1, 0, -1);
    const QRect top(r.left(), r.top(), r.width(), r.height() / 2);
    const QRect bottom(r.left(), r.top() + r.height() / 2, r.width(), r.height() - r.height() / 2);
    painter->setPen(index.data(MonthSheetModel::ArrivalColorRole).value<QColor>());
    painter->drawText(top, Qt::AlignCenter, index.data(MonthSheetModel::ArrivalRole).toString());
    painter->setPen(index.data(MonthSheetModel::DepartureColorRole).value<QColor>());
    painter->drawText(bottom, Qt::AlignCenter,
                      index.data(MonthSheetModel::DepartureRole).toString());
    painter->restore();
}

MonthSheetHeader::MonthSheetHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
}

void MonthSheetHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    painter->save();
    const QAbstractItemModel* m = model();
    const QVariant fill = m->headerData(logicalIndex, Qt::Horizontal, Qt::BackgroundRole);
    const QVariant font = m->headerData(logicalIndex, Qt::Horizontal, Qt::ForegroundRole);
    // When the model gives no colour, as for the worker columns, the section falls back to
    // kTitleFill and black.
    painter->fillRect(rect, fill.canConvert<QColor>() ? fill.value<QColor>() : kTitleFill);
    painter->setPen(font.canConvert<QColor>() ? font.value<QColor>() : QColor(Qt::black));
    // Only the day captions use the small day font.
    if (MonthSheetModel::dayOf(logicalIndex) != 0) painter->setFont(dayFont(painter->font()));
    painter->drawText(rect.adjusted(1, 0, -1, 0), Qt::AlignCenter | Qt::TextSingleLine,
                      m->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());
    // Draws the right and bottom grid lines itself, because this paint replaces the style's own
    // section drawing.
    painter->setPen(kLine);
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

}  // namespace pomini::monthly
