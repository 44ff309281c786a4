/*
 * Exercises the client-side DataSet, a cursor over a QueryResult's rows that can be kept in an
 * order of one or more fields, searched, filtered and edited in a local buffer. Most tests build a
 * fresh DataSet from the same seven-row workers() result, so the expected lists below can be
 * traced against those rows. The calls follow the order the class relies on. setResult or
 * createDataSet opens the set, and setIndexFieldNames and setFilter reshape what the cursor walks.
 * edit, insert or append must come before setValue, and post or cancel ends the change.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimeZone>

#include "remote/dataset.h"

using namespace pomini::remote;

namespace {

// Workers as a day's list brings them: name, resident number, minutes, daily rate.
QueryResult workers() {
    QueryResult r;
    r.columns = {{"lname", FieldType::Text},
                 {"pliwdjuno", FieldType::Text},
                 {"pliwdworkmin", FieldType::Integer},
                 {"lpay", FieldType::Numeric}};
    // Wraps each resident number as text so every row carries four cells in column order, with
    // nulls passed as empty QVariants.
    auto row = [](QVariant name, const char* juno, QVariant minutes, QVariant pay) {
        return Row{name, QString::fromUtf8(juno), minutes, pay};
    };
    // The rows include a null name, a null minute count and a null pay. Two names appear twice
    // with different numbers, and the pays "150000" and "150000.00" are equal as decimals, so
    // ordering and searching meet both ties and nulls.
    r.rows = {
        row(QString::fromUtf8("홍길동"), "800101-1000001", 480, QString("150000")),
        row(QString::fromUtf8("김철수"), "750505-1000002", QVariant(), QString("1500000.5")),
        row(QString::fromUtf8("Kim"), "990909-1000003", 60, QString("99999.99")),
        row(QVariant(), "010101-3000004", 0, QVariant()),
        row(QString::fromUtf8("김영희"), "850303-2000005", 240, QString("-5")),
        row(QString::fromUtf8("홍길동"), "700707-1000006", 120, QString("150000.00")),
        row(QString::fromUtf8("김철수"), "650606-1000007", 300, QString("20")),
    };
    return r;
}

// Walks the whole set from first to eof and collects one field as text, so the list reflects the
// current order and filter; the cursor is left at eof.
QStringList column(DataSet& set, const char* field) {
    QStringList out;
    for (set.first(); !set.eof(); set.next()) out << set.asString(field);
    return out;
}

// Builds expected lists from UTF-8 literals so the Hangul text compares equal to what asString
// returns.
QStringList u(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* i : items) out << QString::fromUtf8(i);
    return out;
}

}  // namespace

TEST(DataSetOrder, ByFieldListsWithNullsFirstAndStableTies) {
    struct Case {
        const char* fields;
        bool descending;
        const char* read;
        QStringList expected;
    };
    const Case cases[] = {
        // Code-point order: Latin before Hangul, 김 (U+AE40) before 홍 (U+D64D);
        // equal names keep the order the rows came in.
        {"lname", false, "pliwdjuno",
         u({"010101-3000004", "990909-1000003", "850303-2000005", "750505-1000002",
            "650606-1000007", "800101-1000001", "700707-1000006"})},
        {"lname;pliwdjuno", false, "pliwdjuno",
         u({"010101-3000004", "990909-1000003", "850303-2000005", "650606-1000007",
            "750505-1000002", "700707-1000006", "800101-1000001"})},
        // Integers by value, null first.
        {"pliwdworkmin", false, "pliwdworkmin", u({"", "0", "60", "120", "240", "300", "480"})},
        // Exact decimals by value (text order would put "1500000.5" before "20").
        {"lpay", false, "lpay",
         u({"", "-5", "20", "99999.99", "150000", "150000.00", "1500000.5"})},
        {"pliwdworkmin", true, "pliwdworkmin", u({"480", "300", "240", "120", "60", "0", ""})},
        // Field names are matched without regard to case.
        {"PLIWDWORKMIN", false, "pliwdworkmin", u({"", "0", "60", "120", "240", "300", "480"})},
        // No order: as the rows came.
        {"", false, "pliwdworkmin", u({"480", "", "60", "0", "240", "120", "300"})},
    };
    // Each case opens a new set so an order left by one case cannot leak into the next.
    for (const Case& c : cases) {
        DataSet set;
        set.setResult(workers());
        set.setIndexFieldNames(c.fields, c.descending);
        EXPECT_EQ(column(set, c.read), c.expected) << c.fields;
    }
    // The same rows sent already in name order, ties as they came (a query's
    // "order by lname"): by name they stay as sent; by name and number the
    // ties are still put in order.
    QueryResult byName = workers();
    // toString turns the null name into an empty string, so the null row stays first and equal
    // names keep their incoming order, as a server ordering by name would send them.
    std::stable_sort(byName.rows.begin(), byName.rows.end(), [](const Row& a, const Row& b) {
        return a[0].toString() < b[0].toString();
    });
    // Here the order is set before the rows arrive, showing that setResult applies an order
    // already in place; the expected lists are those of the first two cases.
    for (const Case& c : {cases[0], cases[1]}) {
        DataSet set;
        set.setIndexFieldNames(c.fields, c.descending);
        set.setResult(byName);
        EXPECT_EQ(column(set, c.read), c.expected) << c.fields;
    }
}

TEST(DataSetOrder, KeepsTheCurrentRowAndSurvivesReopen) {
    DataSet set;
    set.setResult(workers());
    // This row has 240 minutes. By minutes the order is null, 0, 60, 120, 240, 300, 480, so after
    // reordering the cursor stays on the same row, now at position 4 counting from 0.
    ASSERT_TRUE(set.locate("pliwdjuno", {"850303-2000005"}));
    set.setIndexFieldNames("pliwdworkmin");
    EXPECT_EQ(set.asString("pliwdjuno"), "850303-2000005");
    EXPECT_EQ(set.recNo(), 4);
    // The order stays for the next query's rows.
    set.setResult(workers());
    EXPECT_EQ(column(set, "pliwdworkmin").first(), "");
    // An unknown field named directly is an error, unlike a later setResult, which drops fields
    // the new columns lack.
    EXPECT_THROW(set.setIndexFieldNames("nosuchfield"), FieldNotFound);
    // Reopened with another query (a shared set): fields it lacks leave the order.
    set.setIndexFieldNames("lname;pliwdworkmin");
    QueryResult other;
    other.columns = {{"pliwdworkmin", FieldType::Integer}};
    other.rows = {{3}, {1}, {2}};
    // The new result has only pliwdworkmin, so lname leaves the order and the rows 3, 1, 2 come
    // out as 1, 2, 3.
    set.setResult(other);
    EXPECT_EQ(set.indexFieldNames(), "pliwdworkmin");
    EXPECT_EQ(column(set, "pliwdworkmin"), u({"1", "2", "3"}));
}

TEST(DataSetSearch, NearestMatchOnTheOrder) {
    struct Case {
        const char* fields;
        QVariantList key;
        const char* expectedJuno;
    };
    const Case cases[] = {
        // Incremental search: a typed prefix finds the first name that starts with it.
        {"lname", {QString::fromUtf8("김")}, "850303-2000005"},
        {"lname", {QString::fromUtf8("김철")}, "750505-1000002"},
        {"lname", {QString::fromUtf8("홍")}, "800101-1000001"},
        // Between keys: the next one.
        {"lname", {QString::fromUtf8("나")}, "800101-1000001"},
        // Past the last key: the last row.
        {"lname", {QString::fromUtf8("힣")}, "700707-1000006"},
        {"lname", {QString("A")}, "990909-1000003"},
        {"lname;pliwdjuno", {QString::fromUtf8("김철수"), QString("7")}, "750505-1000002"},
        {"pliwdworkmin", {100}, "700707-1000006"},
        {"pliwdworkmin", {QString("240")}, "850303-2000005"},
        {"lpay", {QString("150000")}, "800101-1000001"},
        {"lpay", {QString("150000.01")}, "750505-1000002"},
    };
    for (const Case& c : cases) {
        DataSet set;
        set.setResult(workers());
        set.setIndexFieldNames(c.fields);
        // For minutes 100 the next value is 120, on row 700707, and the text "240" is matched as
        // the integer 240. For pay "150000" the first of the two equal amounts, row 800101, is
        // taken, while "150000.01" passes both and reaches 1500000.5.
        ASSERT_TRUE(set.findNearest(c.key)) << c.fields;
        EXPECT_EQ(set.asString("pliwdjuno"), c.expectedJuno)
            << c.fields << " " << c.key.first().toString().toStdString();
    }
}

TEST(DataSetSearch, NearestNeedsAnOrderAndRows) {
    DataSet set;
    // A closed set has nothing to search.
    EXPECT_FALSE(set.findNearest({QString("x")}));
    set.setResult(workers());
    // Rows without an order also give false.
    EXPECT_FALSE(set.findNearest({QString("x")}));
    set.setIndexFieldNames("lname");
    set.setFilter([](const RowRef&) { return false; });
    // With an order but a filter that hides every row there is still nothing to land on.
    EXPECT_FALSE(set.findNearest({QString("x")}));
}

TEST(DataSetSearch, LocateByValues) {
    DataSet set;
    set.setResult(workers());
    // Both fields must match: of the two rows sharing that name only 700707 has 120 minutes.
    EXPECT_TRUE(set.locate("lname;pliwdworkmin", {QString::fromUtf8("홍길동"), 120}));
    EXPECT_EQ(set.asString("pliwdjuno"), "700707-1000006");
    // "ki" reaches "Kim" only with both flags set; clearing the second flag makes the same search
    // fail.
    EXPECT_TRUE(set.locate("lname", {QString("ki")}, true, true));
    EXPECT_EQ(set.asString("pliwdjuno"), "990909-1000003");
    EXPECT_FALSE(set.locate("lname", {QString("ki")}, true, false));
    // Pay is compared as a decimal, so "150000.0" matches "150000" on the first row before
    // "150000.00" is reached.
    EXPECT_TRUE(set.locate("lpay", {QString("150000.0")}));
    EXPECT_EQ(set.asString("pliwdjuno"), "800101-1000001");
    // A null key finds the row whose name is null.
    EXPECT_TRUE(set.locate("lname", {QVariant()}));
    EXPECT_EQ(set.asString("pliwdjuno"), "010101-3000004");
}

TEST(DataSetFilter, HidesRowsAndKeepsOrder) {
    DataSet set;
    set.setResult(workers());
    set.setIndexFieldNames("pliwdworkmin");
    // The filter keeps the three names starting with 김; in minute order they come as null, 240 and
    // 300.
    set.setFilter(
        [](const RowRef& r) { return r.asString("lname").startsWith(QString::fromUtf8("김")); });
    EXPECT_EQ(set.recordCount(), 3);
    EXPECT_EQ(column(set, "pliwdworkmin"), u({"", "240", "300"}));
    // Clearing the filter brings back all seven rows.
    set.clearFilter();
    EXPECT_EQ(set.recordCount(), 7);
}

TEST(DataSetFields, ClosedEmptyAndUnknown) {
    DataSet set;
    // A failed open leaves the set closed; reading it gives nothing, not a crash.
    EXPECT_FALSE(set.active());
    EXPECT_TRUE(set.asString("lname").isEmpty());
    EXPECT_EQ(set.asInteger("pliwdworkmin"), 0);
    EXPECT_TRUE(set.eof());
    set.createDataSet(workers().columns);
    EXPECT_TRUE(set.isEmpty());
    EXPECT_TRUE(set.bof() && set.eof());
    EXPECT_TRUE(set.isNull("lname"));
    EXPECT_THROW(set.value("nosuch"), FieldNotFound);
    set.setResult(workers());
    // The pay is stored as the text "150000" and read back as an integer.
    EXPECT_EQ(set.asInteger("lpay"), 150000);
    set.next();
    EXPECT_TRUE(set.isNull("pliwdworkmin"));
    // The second row's pay, "1500000.5", reads as 1500000: the half is dropped, not rounded up to
    // 1500001.
    EXPECT_EQ(set.asInteger("lpay"), 1500000);
}

TEST(DataSetNavigation, BofEofLikeALoop) {
    DataSet set;
    set.setResult(workers());
    EXPECT_TRUE(set.bof());
    EXPECT_FALSE(set.eof());
    int seen = 0;
    for (set.first(); !set.eof(); set.next()) ++seen;
    EXPECT_EQ(seen, 7);
    // After the loop recNo stays on the last row, 6, while eof is set.
    EXPECT_EQ(set.recNo(), 6);
    // Stepping back to 5 clears eof.
    set.prior();
    EXPECT_EQ(set.recNo(), 5);
    EXPECT_FALSE(set.eof());
    set.first();
    // prior on the first row sets bof and stays at 0.
    set.prior();
    EXPECT_TRUE(set.bof());
    EXPECT_EQ(set.recNo(), 0);
    // Positions run from 0 to 6, so 7 is refused and 3 is accepted.
    EXPECT_FALSE(set.setRecNo(7));
    EXPECT_TRUE(set.setRecNo(3));
    EXPECT_EQ(set.recNo(), 3);
}

TEST(DataSetEdit, BufferPostsLocallyAndCancelDrops) {
    DataSet set;
    set.setResult(workers());
    set.setIndexFieldNames("pliwdworkmin");
    ASSERT_TRUE(set.locate("pliwdjuno", {"800101-1000001"}));  // 480, the last

    // Cancel leaves the row as it was.
    set.edit();
    set.setValue("pliwdworkmin", 1);
    EXPECT_EQ(set.asInteger("pliwdworkmin"), 1);
    EXPECT_TRUE(set.modified());
    // cancel drops the buffer, restores 480 and returns to Browse.
    set.cancel();
    EXPECT_EQ(set.asInteger("pliwdworkmin"), 480);
    EXPECT_EQ(set.state(), DataSet::State::Browse);

    // Post re-places the row by the order and stays on it.
    set.edit();
    set.setValue("pliwdworkmin", QString("30"));
    // The text "30" is taken as an integer. The row moves from the end, index 6, to between 0 and
    // 60, index 2, and the cursor follows it; 480 no longer appears in the column.
    set.post();
    EXPECT_EQ(set.asString("pliwdjuno"), "800101-1000001");
    EXPECT_EQ(set.recNo(), 2);
    EXPECT_EQ(column(set, "pliwdworkmin"), u({"", "0", "30", "60", "120", "240", "300"}));

    // Bad values are refused and the buffer keeps its value.
    set.setRecNo(0);
    // Position 0 is the row whose minutes are null.
    set.edit();
    // Text that is not an integer, or a pay with a thousands separator, throws invalid_argument
    // and leaves the buffered value as it was.
    EXPECT_THROW(set.setValue("pliwdworkmin", QString("abc")), std::invalid_argument);
    EXPECT_THROW(set.setValue("lpay", QString("1,000")), std::invalid_argument);
    // A valid decimal is kept as written, trailing zero included, and empty text makes the integer
    // field null.
    set.setValue("lpay", QString("1000.50"));
    set.setValue("pliwdworkmin", QString(""));
    EXPECT_TRUE(set.isNull("pliwdworkmin"));
    set.post();
    EXPECT_EQ(set.asString("lpay"), "1000.50");

    // Not in edit state: setValue is refused.
    EXPECT_THROW(set.setValue("lname", QString("x")), std::logic_error);
}

TEST(DataSetEdit, InsertAppendAndDelete) {
    DataSet set;
    set.setResult(workers());
    set.setRecNo(2);
    // With no order, insert puts the new row at the current position 2. next posts it before
    // moving, so the count rises to 8 and position 2 holds it.
    set.insert();
    set.setValue("lname", QString::fromUtf8("O'Neil"));
    set.setValue("pliwdjuno", QString("111111-1111111"));
    // Moving away posts the pending row.
    set.next();
    EXPECT_EQ(set.recordCount(), 8);
    set.setRecNo(2);
    EXPECT_EQ(set.asString("lname"), "O'Neil");

    set.append();
    set.setValue("pliwdjuno", QString("222222-2222222"));
    set.post();
    // append adds at the end, so with nine rows the posted row sits at position 8.
    EXPECT_EQ(set.recNo(), 8);
    EXPECT_EQ(set.asString("pliwdjuno"), "222222-2222222");

    // An untouched appended row is dropped by cancel.
    set.append();
    // cancel on an append with no values set removes it, leaving nine rows.
    set.cancel();
    EXPECT_EQ(set.recordCount(), 9);

    set.deleteRecord();  // the last: the one before becomes current
    EXPECT_EQ(set.recordCount(), 8);
    EXPECT_EQ(set.recNo(), 7);
    set.setRecNo(0);
    // Deleting position 0 removes the first workers() row, so the row that came second becomes
    // first.
    set.deleteRecord();
    EXPECT_EQ(set.asString("lname"), QString::fromUtf8("김철수"));

    // Edit on an empty set starts a new row.
    DataSet empty;
    empty.createDataSet(workers().columns);
    // With no row to edit, edit switches to Insert, and post adds the first row.
    empty.edit();
    EXPECT_EQ(empty.state(), DataSet::State::Insert);
    empty.setValue("lname", QString("a"));
    empty.post();
    EXPECT_EQ(empty.recordCount(), 1);
}

TEST(DataSetEdit, PostedRowOutsideTheFilterLeaves) {
    DataSet set;
    set.setResult(workers());
    // toLongLong reads the null count as 0, so the filter keeps the rows with 480, 240, 120 and
    // 300 minutes, in that order.
    set.setFilter([](const RowRef& r) { return r.value("pliwdworkmin").toLongLong() > 100; });
    ASSERT_EQ(set.recordCount(), 4);
    // Position 1 is the 240-minute row.
    set.setRecNo(1);
    QSignalSpy reset(&set, &DataSet::dataReset);
    set.edit();
    set.setValue("pliwdworkmin", 5);
    // 5 fails the filter, so after post the row is hidden and three remain. Position 1 now holds
    // the 120-minute row, and dataReset tells views that the rows changed.
    set.post();
    EXPECT_EQ(set.recordCount(), 3);
    EXPECT_EQ(set.recNo(), 1);
    EXPECT_GE(reset.count(), 1);
}

TEST(DataSetOrder, TimestampsAndBytes) {
    QueryResult r;
    r.columns = {{"t", FieldType::Timestamp}, {"b", FieldType::Bytes}};
    const QTimeZone utc = QTimeZone::utc();
    r.rows = {{QDateTime(QDate(2024, 1, 2), QTime(8, 0), utc), QByteArray("\x02", 1)},
              {QVariant(), QByteArray("\x01\x00", 2)},
              {QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), utc), QByteArray()}};
    DataSet set;
    set.setResult(r);
    set.setIndexFieldNames("t");
    // Timestamps sort by time with the null first, and asString gives them as date and time to the
    // second.
    EXPECT_EQ(column(set, "t"), u({"", "2023-12-31 23:59:59", "2024-01-02 08:00:00"}));
    set.setIndexFieldNames("b");
    set.first();
    // Among the byte arrays the empty one sorts first.
    EXPECT_EQ(set.value("b").toByteArray(), QByteArray());
}
