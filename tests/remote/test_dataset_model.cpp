/*
 * Checks DataSetModel, the Qt item model that shows a DataSet in a grid. Column specs added with
 * addColumn pick a field and set its title, width, alignment and a display mask or format. The
 * model applies these when asked for display text, while RawValueRole still gives the stored
 * value. The model follows the set: it resets when rows arrive, reports no rows once the set is
 * closed, takes cell edits into the set, and sorting a column sets the set's order.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSize>
#include <QTimeZone>

#include "remote/dataset_model.h"

using namespace pomini::remote;

namespace {

QueryResult rows() {
    QueryResult r;
    r.columns = {{"lname", FieldType::Text},   {"ljuno", FieldType::Text},
                 {"lpay", FieldType::Numeric}, {"cnt", FieldType::Integer},
                 {"bdday", FieldType::Text},   {"wtime", FieldType::Timestamp}};
    // The second row is null in every field but the name, so each formatted column must show empty
    // text for a null.
    r.rows = {
        {QString::fromUtf8("홍길동"), QString("800101-1234567"), QString("1234567.5"), 3,
         QString("20240229"), QDateTime(QDate(2024, 2, 29), QTime(7, 30), QTimeZone::utc())},
        {QString::fromUtf8("김철수"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    return r;
}

}  // namespace

TEST(DataSetModelTest, CellsShowFormatsAndMasks) {
    DataSet set;
    set.setResult(rows());
    DataSetModel model(&set);
    model.addColumn({.field = "lname", .title = QString::fromUtf8("성명"), .width = 80});
    model.addColumn({.field = "ljuno",
                     .title = QString::fromUtf8("주민번호"),
                     .width = 110,
                     .alignment = Qt::AlignCenter,
                     .displayMask = "999999-9******"});
    model.addColumn({.field = "lpay",
                     .title = QString::fromUtf8("단가"),
                     .width = 90,
                     .alignment = Qt::AlignRight | Qt::AlignVCenter,
                     .displayFormat = "###,###,###,##0"});
    model.addColumn({.field = "cnt", .displayFormat = "##0.###"});
    model.addColumn({.field = "bdday", .displayMask = "9999-99-99"});
    model.addColumn({.field = "wtime", .displayFormat = "hh:nn"});
    // A spec for a field the set lacks still makes a column, shown empty rather than raising
    // FieldNotFound.
    model.addColumn({.field = "nosuchfield"});

    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 7);
    struct Case {
        int row, column;
        const char* shown;
    };
    // The pay 1234567.5 rounds to 1,234,568 under the picture. The mask keeps ljuno's first seven
    // digits with the dash and stars the rest, and bdday gets its dashes put in.
    const Case cases[] = {
        {0, 0, "홍길동"},     {0, 1, "800101-1******"},
        {0, 2, "1,234,568"},  {0, 3, "3"},
        {0, 4, "2024-02-29"}, {0, 5, "07:30"},
        {0, 6, ""},           {1, 1, ""},
        {1, 2, ""},           {1, 3, ""},
        {1, 4, ""},           {1, 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.index(c.row, c.column).data().toString(), QString::fromUtf8(c.shown))
            << c.row << "," << c.column;
    // The raw value stays reachable.
    EXPECT_EQ(model.index(0, 2).data(DataSetModel::RawValueRole).toString(), "1234567.5");
    EXPECT_EQ(Qt::Alignment(model.index(0, 2).data(Qt::TextAlignmentRole).toInt()),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("주민번호"));
    // The size hint's width is the spec's width.
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::SizeHintRole).toSize().width(), 90);
    // Grid titles vanished when the hint carried no height.
    EXPECT_GT(model.headerData(2, Qt::Horizontal, Qt::SizeHintRole).toSize().height(), 0);
    // Columns are read-only unless the spec clears readOnly.
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

TEST(DataSetModelTest, FollowsTheSetAndEditsLocally) {
    DataSet set;
    DataSetModel model(&set);
    EXPECT_EQ(model.rowCount(), 0);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    set.setResult(rows());
    EXPECT_GE(resets.count(), 1);
    // Without column specs every field shows under its name.
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "lname");

    // Once specs are added they replace the default columns, so column 0 is lname and column 1 is
    // cnt.
    model.addColumn({.field = "lname", .readOnly = false});
    model.addColumn({.field = "cnt", .readOnly = false});
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    // On a set in Browse, setData commits at once: the new name shows and the set is back in
    // Browse.
    EXPECT_TRUE(model.setData(model.index(1, 0), QString("O'Neil")));
    EXPECT_EQ(model.index(1, 0).data().toString(), "O'Neil");
    EXPECT_EQ(set.state(), DataSet::State::Browse);
    // A value the column cannot hold is refused and changes nothing.
    EXPECT_FALSE(model.setData(model.index(0, 1), QString("x")));
    EXPECT_EQ(model.index(0, 1).data().toString(), "3");
    EXPECT_EQ(set.state(), DataSet::State::Browse);

    // Sorting by a column orders the set; descending by the same field.
    model.sort(0);
    EXPECT_EQ(model.index(0, 0).data().toString(), "O'Neil");
    model.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(model.index(0, 0).data().toString(), QString::fromUtf8("홍길동"));
    EXPECT_EQ(set.indexFieldNames(), "lname");

    set.close();
    EXPECT_EQ(model.rowCount(), 0);
}
