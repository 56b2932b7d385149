// The trajectory colouring models: the colouring and its radiation range,
// and the list of the ways of colouring (under QAbstractItemModelTester).

#include <lumerismodel/AssociatedDataListModel.h>
#include <lumerismodel/AssociatedDataModel.h>

#include <mission/VisualParameters.h>
#include <unitsview/MeasurementSystemModel.h>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

using namespace korv;

namespace {

// Builds a value in µSv/h whatever the display unit is, so the stored range can be checked apart
// from the unit the model shows.
RadiationDoseRate rate(double microsievertsPerHour)
{
    return RadiationDoseRate(microsievertsPerHour, uSvh, true);
}

// Visual parameters whose radiation range has the data extremes 0.5 and
// 8 µSv/h and the bounds 1 and 5 µSv/h (automatic bounds off).
class AssociatedDataModelTest : public ::testing::Test
{
protected:
    AssociatedDataModelTest()
    {
        AssociatedDataRange<RadiationDoseRate>& range = m_parameters.editRadiationDoseRateRange();
        range.setDataRange(rate(0.5), rate(8));
        range.setBounds(rate(1), rate(5));
    }
    // The display unit is static state shared by the tests of this program. Resetting it here
    // rather than at the end of a test also covers a test that switched to mrem/h and then stopped
    // at a failed assertion.
    ~AssociatedDataModelTest() override { MeasurementSystemModel::setRadiationDoseRateUnit(uSvh); }

    const AssociatedDataRange<RadiationDoseRate>& range() const { return m_parameters.radiationDoseRateRange(); }

    VisualParameters m_parameters;
};

// Uniform colouring, a value that is no colouring at all, and no visual
// parameters: the fixed answers, and writes that change nothing.
TEST_F(AssociatedDataModelTest, AnythingButRadiationHasFixedBounds)
{
    VisualParameters other;
    other.setDataAssociatedWithTrajectory(AssociatedData::Type(7));
    const struct
    {
        const char* label;
        VisualParameters* parameters;
        // The expected associatedData(): an unknown value such as 7 is passed through as it is,
        // while a model without parameters answers 0.
        int associated;
    } cases[] = {{"uniform", &m_parameters, 0}, {"unknown value", &other, 7}, {"no parameters", nullptr, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AssociatedDataModel model(c.parameters);
        QSignalSpy bounds(&model, &AssociatedDataModel::boundsChanged);
        QSignalSpy autoBounds(&model, &AssociatedDataModel::autoBoundsChanged);
        EXPECT_EQ(model.associatedData(), c.associated);
        // The first pass reads the fixed answers before any write, the second reads them again
        // after the three setters have run. The writes of the second pass are covered by the
        // signal counts and the range checks below.
        for (int write = 0; write < 2; ++write) {
            EXPECT_EQ(model.min(), 0.0);
            EXPECT_EQ(model.max(), 10000.0);
            EXPECT_TRUE(model.unit().isEmpty());
            EXPECT_FALSE(model.autoBounds());
            model.setMin(2);
            // This write goes by property name, as QML does it, so the property's own setter is
            // covered too.
            model.setProperty("max", 3.0);
            model.setAutoBounds(true);
        }
        EXPECT_EQ(bounds.count(), 0);
        EXPECT_EQ(autoBounds.count(), 0);
    }
    // The uniform case wrote 2 and 3 to a model of these very parameters; the bounds 1 and 5 show
    // that neither write reached the stored radiation range.
    EXPECT_EQ(range().lowerBound(), rate(1));
    EXPECT_EQ(range().upperBound(), rate(5));
    EXPECT_FALSE(range().autoBounds());
    EXPECT_EQ(other.radiationDoseRateRange().lowerBound(), RadiationDoseRate());
}

// Choosing radiation switches automatic association off and refreshes every
// property; the bounds are read and written in the display unit.
TEST_F(AssociatedDataModelTest, RadiationShowsTheRangeInTheDisplayUnit)
{
    AssociatedDataModel model(&m_parameters);
    QSignalSpy associated(&model, &AssociatedDataModel::associatedDataChanged);
    QSignalSpy bounds(&model, &AssociatedDataModel::boundsChanged);
    QSignalSpy autoBounds(&model, &AssociatedDataModel::autoBoundsChanged);
    QSignalSpy unit(&model, &AssociatedDataModel::unitChanged);
    // A precondition: if automatic association were off from the start, the check that choosing
    // radiation switches it off would prove nothing.
    ASSERT_TRUE(m_parameters.autoAssociateData());
    model.setProperty("associatedData", 1);
    EXPECT_EQ(m_parameters.dataAssociatedWithTrajectory(), AssociatedData::Radiation);
    EXPECT_FALSE(m_parameters.autoAssociateData());
    EXPECT_EQ(associated.count(), 1);
    // The bounds, the automatic flag and the unit all depend on the colouring, so one change of
    // colouring announces each of them once. The maximum, for example, goes from the fixed 10000
    // to 5.
    EXPECT_EQ(bounds.count(), 1);
    EXPECT_EQ(autoBounds.count(), 1);
    EXPECT_EQ(unit.count(), 1);
    EXPECT_EQ(model.associatedData(), 1);
    EXPECT_EQ(model.min(), 1.0);
    EXPECT_EQ(model.max(), 5.0);
    EXPECT_EQ(model.unit(), uSvh->symbol());
    EXPECT_FALSE(model.autoBounds());

    // 1 µSv/h is 0.1 mrem/h, so the untouched range of 1 to 5 now reads 0.1 to 0.5. The model has
    // to announce new bounds although the parameters did not change.
    MeasurementSystemModel::setRadiationDoseRateUnit(mremh);
    EXPECT_EQ(unit.count(), 2);
    EXPECT_EQ(bounds.count(), 2);
    EXPECT_EQ(model.unit(), mremh->symbol());
    EXPECT_DOUBLE_EQ(model.min(), 0.1);
    EXPECT_DOUBLE_EQ(model.max(), 0.5);

    // The maximum already reads 0.5 in the display unit, so this write is no change and emits
    // nothing. The next two writes emit once each, which takes the count from 2 to 4.
    model.setMax(0.5);
    EXPECT_EQ(bounds.count(), 2);
    model.setMin(0.2);
    model.setMax(0.6);
    EXPECT_EQ(bounds.count(), 4);
    EXPECT_EQ(range().lowerBound(), RadiationDoseRate(0.2, mremh, true));
    // The setter took 0.6 as mrem/h, the display unit, which is 6 µSv/h in the stored range.
    EXPECT_DOUBLE_EQ(range().upperBound().value(uSvh), 6.0);
    EXPECT_DOUBLE_EQ(model.max(), 0.6);

    // The colouring changed from elsewhere is announced too.
    m_parameters.setDataAssociatedWithTrajectory(AssociatedData::Uniform);
    EXPECT_EQ(associated.count(), 2);
    EXPECT_EQ(model.max(), 10000.0);
}

// Automatic bounds take the data's extremes; switching them on again does
// nothing.
TEST_F(AssociatedDataModelTest, AutomaticBoundsTakeTheDataExtremes)
{
    AssociatedDataModel model(&m_parameters);
    model.setAssociatedData(AssociatedData::Radiation);
    QSignalSpy bounds(&model, &AssociatedDataModel::boundsChanged);
    QSignalSpy autoBounds(&model, &AssociatedDataModel::autoBoundsChanged);
    // Both ends move, from 1 and 5 to 0.5 and 8, yet boundsChanged is expected only once.
    model.setAutoBounds(true);
    EXPECT_TRUE(model.autoBounds());
    EXPECT_EQ(model.min(), 0.5);
    EXPECT_EQ(model.max(), 8.0);
    EXPECT_EQ(bounds.count(), 1);
    EXPECT_EQ(autoBounds.count(), 1);
    model.setAutoBounds(true);
    EXPECT_EQ(bounds.count(), 1);
    EXPECT_EQ(autoBounds.count(), 1);
    // Switching automatic bounds off keeps the extremes as the new manual bounds; the earlier
    // maximum of 5 does not come back.
    model.setAutoBounds(false);
    EXPECT_FALSE(range().autoBounds());
    EXPECT_EQ(model.max(), 8.0);
}

// The model does not own its parameters. Once they are destroyed it has to answer like a model
// made with a null pointer, and the setters called at the end must do nothing with the dead
// object.
TEST(AssociatedDataModel, OutlivesItsVisualParameters)
{
    auto parameters = std::make_unique<VisualParameters>();
    AssociatedDataModel model(parameters.get());
    model.setAssociatedData(AssociatedData::Radiation);
    parameters.reset();
    EXPECT_EQ(model.associatedData(), 0);
    EXPECT_EQ(model.max(), 10000.0);
    model.setAssociatedData(AssociatedData::Radiation);
    model.setMin(1);
}

TEST(AssociatedDataListModel, ListsTheWaysOfColouring)
{
    AssociatedDataListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // 257 and 258 are Qt::UserRole + 1 and + 2. QML delegates reach the roles by these names, so
    // renaming one breaks them.
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{257, "modelData"}, {258, "text"}}));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.get(0), (QVariantMap{{"modelData", 0}, {"text", "Uniform"}}));
    EXPECT_EQ(model.get(1), (QVariantMap{{"modelData", 1}, {"text", "Radiation"}}));
    EXPECT_FALSE(model.index(0).data(Qt::DisplayRole).isValid());
    // Row 2 is just past the end and row -1 just before the start; both give a map without valid
    // values.
    EXPECT_FALSE(model.get(2).value("modelData").isValid());
    EXPECT_FALSE(model.get(-1).value("text").isValid());
    EXPECT_EQ(model.findType(AssociatedData::Uniform), 0);
    EXPECT_EQ(model.findType(AssociatedData::Radiation), 1);
    EXPECT_EQ(model.findType(2), -1);
    EXPECT_EQ(model.findType(-1), -1);
}

} // namespace
