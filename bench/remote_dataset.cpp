// Ordering and searching a day's worth of rows in the client data set.  The
// floor is a plain std::stable_sort of the same (name, number) pairs.
#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <algorithm>

#include "remote/dataset.h"
#include "remote/dataset_model.h"

using namespace pomini::remote;

namespace {

// Each name is one character picked from the 20-entry table, followed by one or two characters
// from U+AC00 to U+D7A3 (bounded(11172) gives 0..11171), so names are two or three characters
// long.
QString hangulName(QRandomGenerator& rng) {
    static const char16_t kFamily[] = u"김이박최정강조윤장임한오서신권황안송류홍";
    QString name(QChar(kFamily[rng.bounded(20)]));
    const int len = 1 + rng.bounded(2);
    for (int i = 0; i < len; ++i) name += QChar(0xAC00 + rng.bounded(11172));
    return name;
}

// The fixed seed gives every benchmark the same rows. The number is two zero-padded parts: 42 and
// 7 give "000042-0000007". The decimal is text ending in ".5": 100000 + 123 gives "100123.5".
QueryResult makeRows(int n) {
    QRandomGenerator rng(20240229);
    QueryResult r;
    r.columns = {{"lname", FieldType::Text},
                 {"pliwdjuno", FieldType::Text},
                 {"pliwdworkmin", FieldType::Integer},
                 {"lpay", FieldType::Numeric}};
    r.rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString juno = QStringLiteral("%1-%2")
                                 .arg(rng.bounded(1000000), 6, 10, QLatin1Char('0'))
                                 .arg(rng.bounded(10000000), 7, 10, QLatin1Char('0'));
        r.rows.push_back({hangulName(rng), juno, qint64(rng.bounded(900)),
                          QString::number(100000 + rng.bounded(100000)) + ".5"});
    }
    return r;
}

// Building the pairs is inside the timed loop, so the floor also pays for copying the two texts.
// Pair comparison orders by name, then by number, which is the key BM_OrderByNameAndNumber sets.
void BM_FloorStableSortPairs(benchmark::State& state) {
    const QueryResult rows = makeRows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::pair<QString, QString>> v;
        v.reserve(rows.rows.size());
        for (const Row& r : rows.rows) v.emplace_back(r[0].toString(), r[1].toString());
        std::stable_sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_FloorStableSortPairs)->Arg(10000)->Unit(benchmark::kMillisecond);

// Switching to another field first means each round really rebuilds the two-field order. That
// makes two orders per round, and the counter reports them as a rate.
void BM_OrderByNameAndNumber(benchmark::State& state) {
    const QueryResult rows = makeRows(static_cast<int>(state.range(0)));
    DataSet set;
    set.setResult(rows);
    for (auto _ : state) {
        set.setIndexFieldNames("pliwdworkmin");
        set.setIndexFieldNames("lname;pliwdjuno");
    }
    state.counters["orders"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OrderByNameAndNumber)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OrderByExactDecimal(benchmark::State& state) {
    DataSet set;
    set.setResult(makeRows(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // Clearing the index with an empty name makes the next round sort by lpay again.
        set.setIndexFieldNames("lpay");
        set.setIndexFieldNames("");
    }
}
BENCHMARK(BM_OrderByExactDecimal)->Arg(10000)->Unit(benchmark::kMillisecond);

// One keystroke of the incremental search.
void BM_FindNearestKeystroke(benchmark::State& state) {
    DataSet set;
    set.setResult(makeRows(static_cast<int>(state.range(0))));
    // The index is set once, before the loop, so each round measures only the search. Each
    // keystroke is one random character from the same range the names use.
    set.setIndexFieldNames("lname;pliwdjuno");
    QRandomGenerator rng(7);
    for (auto _ : state) {
        const QString typed(QChar(0xAC00 + rng.bounded(11172)));
        benchmark::DoNotOptimize(set.findNearest({typed}));
    }
}
BENCHMARK(BM_FindNearestKeystroke)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FilterByNamePrefix(benchmark::State& state) {
    DataSet set;
    set.setResult(makeRows(static_cast<int>(state.range(0))));
    const QString family = QString::fromUtf8("김");
    for (auto _ : state) {
        // The filter is set and cleared in every round, so each round scans all rows.
        set.setFilter([&](const RowRef& r) { return r.asString("lname").startsWith(family); });
        set.clearFilter();
    }
}
BENCHMARK(BM_FilterByNamePrefix)->Arg(10000)->Unit(benchmark::kMillisecond);

// Texts of every cell with a number format and a mask, as a grid repaint asks them.
void BM_ModelDisplayAllCells(benchmark::State& state) {
    DataSet set;
    set.setResult(makeRows(static_cast<int>(state.range(0))));
    DataSetModel model(&set);
    model.addColumn({.field = "lname"});
    model.addColumn({.field = "pliwdjuno", .displayMask = "999999-9******"});
    // Each round asks for the text of every row in all three columns: 10,000 x 3 = 30,000 calls.
    model.addColumn({.field = "lpay", .displayFormat = "###,###,###,##0"});
    for (auto _ : state)
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < 3; ++c) benchmark::DoNotOptimize(model.displayText(r, c));
}
BENCHMARK(BM_ModelDisplayAllCells)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
