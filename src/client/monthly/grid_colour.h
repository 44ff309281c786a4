#pragma once
// A grid column drawn in its own text colour (the blue arrival and red
// departure times of the monthly lists).
#include <QColor>
#include <QStyledItemDelegate>

namespace pomini::monthly {

class ColourDelegate : public QStyledItemDelegate {
public:
    ColourDelegate(QColor colour, QObject* parent) : QStyledItemDelegate(parent), m_colour(colour) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->palette.setColor(QPalette::Text, m_colour);
        option->palette.setColor(QPalette::HighlightedText, m_colour.lighter(170));
    }

private:
    QColor m_colour;
};

}  // namespace pomini::monthly
