// The measured distance and area, as the readout shows them.
#include <viewer/SelectionDataModel.h>

#include <unitsview/MeasurementSystemModel.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using korv::SelectionDataModel;

namespace {

struct MeasureCase
{
    const char* name;
    QVector<QVector3D> points;
    const char* distance;
    const char* area;
};

class SelectionDataModelTest : public testing::TestWithParam<MeasureCase>
{
};

TEST_P(SelectionDataModelTest, MeasuresThePoints)
{
    SelectionDataModel model;
    model.setSelectedPoints(GetParam().points);
    EXPECT_EQ(model.selectedDistance()->text(), QLatin1String(GetParam().distance));
    EXPECT_EQ(model.selectedArea()->text(), QLatin1String(GetParam().area));
    EXPECT_EQ(model.selectedDistance()->unit(), QStringLiteral("m"));
    EXPECT_EQ(model.selectedArea()->unit(), QStringLiteral("m²"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionDataModelTest,
    testing::Values(MeasureCase{"nothing", {}, "0.00", "0.00"},
                    MeasureCase{"one point", {{1, 2, 3}}, "0.00", "0.00"},
                    MeasureCase{"a segment", {{0, 0, 0}, {3, 4, 0}}, "5.00", "0.00"},
                    MeasureCase{"a right triangle", {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, "7.00", "6.00"},
                    // A wall: the area does not depend on a horizontal plane.
                    MeasureCase{"a vertical square", {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}, "6.00", "4.00"},
                    // Far from the origin, the sums stay exact.
                    MeasureCase{"a square far away",
                                {{100000, 100000, 50}, {100001, 100000, 50}, {100001, 100001, 50}, {100000, 100001, 50}},
                                "3.00", "1.00"}),
    [](const testing::TestParamInfo<MeasureCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST(SelectionValueTest, SignalsOnlyWhenTheTextChanges)
{
    SelectionDataModel model;
    int changes = 0;
    QObject::connect(model.selectedDistance(), &korv::SelectionValue::textChanged, [&] { ++changes; });
    model.setSelectedPoints({{0, 0, 0}, {1, 0, 0}});
    model.setSelectedPoints({{0, 0, 0}, {1.001f, 0, 0}});
    EXPECT_EQ(changes, 1);
}

// The readout follows the chosen unit system: feet and square feet while
// Imperial is chosen, as the coordinates beside it do, and metres again once
// Metric is chosen.
class SelectionUnitsTest : public testing::Test
{
protected:
    void TearDown() override { korv::MeasurementSystemModel::setSystem(korv::MeasurementSystem::Metric); }
};

TEST_F(SelectionUnitsTest, FollowsTheChosenUnitSystem)
{
    SelectionDataModel model;
    // 20 ft along two sides of a right triangle of 50 ft².
    model.setSelectedPoints({{0, 0, 0}, {3.048f, 0, 0}, {3.048f, 3.048f, 0}});
    EXPECT_EQ(model.selectedDistance()->text(), QStringLiteral("6.10"));
    QSignalSpy texts(model.selectedDistance(), &korv::SelectionValue::textChanged);
    QSignalSpy units(model.selectedArea(), &korv::SelectionValue::unitChanged);
    korv::MeasurementSystemModel::setSystem(korv::MeasurementSystem::Imperial);
    EXPECT_EQ(texts.count(), 1);
    EXPECT_EQ(units.count(), 1);
    EXPECT_EQ(model.selectedDistance()->text(), QStringLiteral("20.00"));
    EXPECT_EQ(model.selectedDistance()->unit(), QStringLiteral("ft"));
    EXPECT_EQ(model.selectedArea()->text(), QStringLiteral("50.00"));
    EXPECT_EQ(model.selectedArea()->unit(), QStringLiteral("ft²"));
    // The model's own value stays in metres.
    EXPECT_NEAR(model.selectedDistance()->value(), 6.096, 1e-5);
    korv::MeasurementSystemModel::setSystem(korv::MeasurementSystem::Metric);
    EXPECT_EQ(model.selectedDistance()->text(), QStringLiteral("6.10"));
    EXPECT_EQ(model.selectedArea()->unit(), QStringLiteral("m²"));
}

} // namespace
