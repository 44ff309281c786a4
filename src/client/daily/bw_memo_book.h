#pragma once
// The two workbooks of the daily work report by trade: vertical (one row per
// trade) and horizontal (two columns per trade with its workers' names).
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace pomini::daily {

struct MemoBookTrade {
    QString cname;
    QString oname;
    qint64 dinwon = 0;
    qint64 jinwon = 0;
    qint64 totinwon = 0;
    QStringList names;   // the trade's workers of the date, in order
    QStringList births;  // the first six characters of their numbers
    QString memo;        // the work content
};

struct MemoBook {
    QString date;  // "yyyyMMdd"
    QString siteName;
    std::vector<MemoBookTrade> trades;
    qint64 tdinwon = 0;
    qint64 tjinwon = 0;
    qint64 tinwon = 0;
    qint64 maxinwon = 0;
    QString remark;  // the day's remark
};

// The names of the vertical layout: the first 20 joined by "/", then
// " 외 " + the rest + "명".
QString fsMemoNames(const QStringList& names);

// Each writes the whole workbook or nothing; `step` runs after each trade.
bool fbWriteMemoVertical(const QString& path, const MemoBook& book,
                         const std::function<void()>& step, QString* error);
bool fbWriteMemoHorizontal(const QString& path, const MemoBook& book,
                           const std::function<void()>& step, QString* error);

}  // namespace pomini::daily
