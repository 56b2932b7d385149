/*
 * Tests the fixed list of criticality levels: the text and colours of each row, and what is
 * returned for rows and roles it does not have.
 */
#include <poiviewmodel/CriticalityListModel.h>

#include <QAbstractItemModelTester>
#include <QColor>

#include <gtest/gtest.h>

using namespace korv;

namespace {

TEST(CriticalityListModelTest, FiveLevelsWithTextsAndColours)
{
    CriticalityListModel model;
    // Checks the model's structure as soon as it is attached and aborts on a broken contract.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 5);

    struct Row
    {
        const char* text;
        QColor textColor;
        QColor color;
    };
    const Row rows[] = {{"None", QColor(0, 0, 0), QColor(255, 255, 255)},
                        {"Low", QColor(255, 255, 255), QColor(0, 0, 255)},
                        {"Medium", QColor(0, 0, 0), QColor(255, 255, 0)},
                        {"High", QColor(0, 0, 0), QColor(QStringLiteral("#fcba03"))},
                        {"Critical", QColor(255, 255, 255), QColor(255, 0, 0)}};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const QVariantMap values = model.get(row);
        // The row number doubles as the criticality value, so the order of the rows is part of
        // what is tested.
        EXPECT_EQ(values.value(QStringLiteral("modelData")), QVariant(row));
        EXPECT_EQ(values.value(QStringLiteral("criticality")), QVariant(row));
        EXPECT_EQ(values.value(QStringLiteral("text")), QVariant(QString::fromLatin1(rows[row].text)));
        EXPECT_EQ(values.value(QStringLiteral("textcolor")).value<QColor>(), rows[row].textColor);
        EXPECT_EQ(values.value(QStringLiteral("color")).value<QColor>(), rows[row].color);
    }
    // Checks the stored type as well as the value.
    EXPECT_EQ(model.get(3).value(QStringLiteral("text")).metaType().id(), QMetaType::QString);

    for (int outside : {5, -1}) {
        const QVariantMap values = model.get(outside);
        // A row outside the list still gives a map with its five keys, each with an invalid value.
        EXPECT_EQ(values.size(), 5);
        for (const QVariant& value : values)
            EXPECT_FALSE(value.isValid());
    }
    // Role 0 is `Qt::DisplayRole` and 262 is `Qt::UserRole` + 6; a valid row answers neither.
    EXPECT_FALSE(model.data(model.index(1, 0), 0).isValid());
    EXPECT_FALSE(model.data(model.index(1, 0), 262).isValid());
}

} // namespace
