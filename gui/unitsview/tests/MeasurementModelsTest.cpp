/*
 * Checks the value models against the process-wide unit choice: which number, text and unit they
 * show, and which signals they emit when a value, a precision or a unit changes. Length and
 * radiation models connect in their constructors to the unit system instance alive at that moment,
 * so the fixture deletes the instance before each test, ahead of the models, and again after them.
 * Tests then switch units through the static setters and read the effect back from the models,
 * with spies or a signal log recording what was emitted.
 */
#include <unitsview/MeasurementSystemModel.h>
#include <unitsview/MetricImperialModel.h>
#include <unitsview/RadiationDoseModel.h>
#include <unitsview/RadiationDoseRateModel.h>
#include <unitsview/SimpleMeasurementModel.h>

#include <units/Angle.h>
#include <units/Length.h>

#include <veldratest/QtPrinters.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace korv;

namespace {

using LengthModel = MetricImperialModel<LengthDimension>;

/// Records the signals of value models by name, in the order they come.
class SignalLog
{
public:
    // Connects without a context object, so the lambdas hold a bare pointer to this log until the
    // model dies; the model must not emit after the log is gone.
    void watch(MeasurementModelBase* model, const QString& name)
    {
        QObject::connect(model, &MeasurementModelBase::valueChanged, [this, name] { m_events << name + ":value"; });
        QObject::connect(model, &MeasurementModelBase::unitChanged, [this, name] { m_events << name + ":unit"; });
    }
    QStringList take() { return std::exchange(m_events, {}); }

private:
    QStringList m_events;
};

/// Every test starts and ends with a fresh unit system.
class MeasurementModels : public ::testing::Test
{
protected:
    // The next use after this makes an instance with the initial units, whatever an earlier test
    // set.
    void SetUp() override { MeasurementSystemModel::destroy(); }
    void TearDown() override { MeasurementSystemModel::destroy(); }
};

} // namespace

TEST_F(MeasurementModels, FreshSystemIsMetricWithMicrosieverts)
{
    EXPECT_EQ(MeasurementSystemModel::system(), MeasurementSystem::Metric);
    EXPECT_EQ(MeasurementSystemModel::radiationDoseUnit(), uSv);
    EXPECT_EQ(MeasurementSystemModel::radiationDoseRateUnit(), uSvh);
    EXPECT_EQ(MeasurementSystemModel::instance(), MeasurementSystemModel::instance());
    EXPECT_EQ(MeasurementSystemModel::instance()->parent(), nullptr);
}

TEST_F(MeasurementModels, SettersEmitOnlyOnChange)
{
    // One row per setter: its signal, a call that sets the initial value again, a call that sets
    // another, and a check that the other value is held.
    struct Case
    {
        const char* name;
        void (MeasurementSystemModel::*signal)();
        std::function<void()> setCurrent;
        std::function<void()> setOther;
        std::function<bool()> holdsOther;
    };
    const std::vector<Case> cases = {
        {"system", &MeasurementSystemModel::systemChanged,
         [] { MeasurementSystemModel::setSystem(MeasurementSystem::Metric); },
         [] { MeasurementSystemModel::setSystem(MeasurementSystem::Imperial); },
         [] { return MeasurementSystemModel::system() == MeasurementSystem::Imperial; }},
        {"dose", &MeasurementSystemModel::radiationDoseUnitChanged,
         [] { MeasurementSystemModel::setRadiationDoseUnit(uSv); },
         [] { MeasurementSystemModel::setRadiationDoseUnit(mrem); },
         [] { return MeasurementSystemModel::radiationDoseUnit() == mrem; }},
        {"dose rate", &MeasurementSystemModel::radiationDoseRateUnitChanged,
         [] { MeasurementSystemModel::setRadiationDoseRateUnit(uSvh); },
         [] { MeasurementSystemModel::setRadiationDoseRateUnit(mremh); },
         [] { return MeasurementSystemModel::radiationDoseRateUnit() == mremh; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings back the initial values, so that setCurrent changes nothing in each round; the
        // spies below must attach to the instance made afterwards.
        MeasurementSystemModel::destroy();
        MeasurementSystemModel* system = MeasurementSystemModel::instance();
        QSignalSpy system_changed(system, &MeasurementSystemModel::systemChanged);
        QSignalSpy dose_changed(system, &MeasurementSystemModel::radiationDoseUnitChanged);
        QSignalSpy rate_changed(system, &MeasurementSystemModel::radiationDoseRateUnitChanged);
        QSignalSpy own(system, c.signal);

        c.setCurrent();
        EXPECT_EQ(system_changed.count() + dose_changed.count() + rate_changed.count(), 0);
        c.setOther();
        EXPECT_TRUE(c.holdsOther());
        EXPECT_EQ(own.count(), 1);
        // Own count and total are both 1, so the other two signals stayed silent.
        EXPECT_EQ(system_changed.count() + dose_changed.count() + rate_changed.count(), 1);
        c.setOther();
        EXPECT_EQ(own.count(), 1);
    }
}

TEST_F(MeasurementModels, AnyNonZeroSystemIsImperial)
{
    LengthModel length(Length(25.4, mm, true), mm, in);
    // The model compares with Metric and not with Imperial, so 7 selects inches too; 25.4 mm is 1
    // in.
    MeasurementSystemModel::setSystem(MeasurementSystem::Type(7));
    EXPECT_EQ(length.unit(), "in");
    EXPECT_DOUBLE_EQ(length.value(), 1.0);
}

TEST_F(MeasurementModels, DestroyGivesFreshValuesAndNewModelsFollowTheNewInstance)
{
    MeasurementSystemModel::setSystem(MeasurementSystem::Imperial);
    MeasurementSystemModel::setRadiationDoseUnit(mrem);
    MeasurementSystemModel::destroy();
    EXPECT_EQ(MeasurementSystemModel::system(), MeasurementSystem::Metric);
    EXPECT_EQ(MeasurementSystemModel::radiationDoseUnit(), uSv);

    // Built after destroy, so its constructor connects to the new instance; connections to the
    // deleted one ended with it.
    LengthModel length(Length(1, cm, true), cm, in);
    QSignalSpy unit_changed(&length, &MeasurementModelBase::unitChanged);
    // The new instance is back at metric, so this counts as a change although the old one was
    // imperial too.
    MeasurementSystemModel::setSystem(MeasurementSystem::Imperial);
    EXPECT_EQ(unit_changed.count(), 1);
    EXPECT_EQ(length.unit(), "in");
}

TEST_F(MeasurementModels, SwitchToImperialRefreshesEveryMetricImperialModel)
{
    LengthModel labelLength(Length(12.345, mm, true), mm, in);
    LengthModel objectLength(Length(254, cm, true), cm, in);
    SimpleMeasurementModel<AngleDimension> angle(Angle(90, deg, true), deg);
    RadiationDoseModel dose(RadiationDose(3, uSv, true));
    RadiationDoseRateModel rate(RadiationDoseRate(0.5, uSvh, true));
    SignalLog log;
    log.watch(&labelLength, "label");
    log.watch(&objectLength, "object");
    log.watch(&angle, "angle");
    log.watch(&dose, "dose");
    log.watch(&rate, "rate");

    MeasurementSystemModel::setSystem(MeasurementSystem::Imperial);
    // Slots run in the order they were connected, so the label, built first, comes first, and each
    // refresh emits value before unit. The angle, dose and rate models do not follow the unit
    // system and stay silent.
    EXPECT_EQ(log.take(), QStringList({"label:value", "label:unit", "object:value", "object:unit"}));
    EXPECT_EQ(labelLength.unit(), "in");
    EXPECT_EQ(objectLength.unit(), "in");
    // 254 cm divided by 2.54 is 100, shown without decimals because the minimum precision is 0.
    EXPECT_EQ(objectLength.text(), "100");
    EXPECT_EQ(objectLength.text(true), "100 in");
    EXPECT_DOUBLE_EQ(objectLength.value(), 100.0);
    EXPECT_EQ(angle.unit(), "°");

    MeasurementSystemModel::setSystem(MeasurementSystem::Imperial);
    EXPECT_TRUE(log.take().isEmpty());
    MeasurementSystemModel::setSystem(MeasurementSystem::Metric);
    EXPECT_EQ(log.take(), QStringList({"label:value", "label:unit", "object:value", "object:unit"}));
    EXPECT_EQ(objectLength.text(true), "254 cm");
}

TEST_F(MeasurementModels, RadiationModelsFollowTheirOwnUnit)
{
    RadiationDoseModel dose(RadiationDose(25, uSv, true));
    RadiationDoseRateModel rate(RadiationDoseRate(0.5, uSvh, true));
    SignalLog log;
    log.watch(&dose, "dose");
    log.watch(&rate, "rate");
    EXPECT_EQ(dose.text(true), "25 " + uSv->symbol());
    EXPECT_EQ(rate.text(true), "0.5 " + uSvh->symbol());

    MeasurementSystemModel::setRadiationDoseUnit(mrem);
    EXPECT_EQ(log.take(), QStringList({"dose:value", "dose:unit"}));
    EXPECT_EQ(dose.unit(), mrem->symbol());
    // One mrem is 10 uSv, so 25 uSv read 2.5, and the 0.5 uSvh below read 0.05 in mremh.
    EXPECT_DOUBLE_EQ(dose.value(), 2.5);
    EXPECT_EQ(rate.unit(), uSvh->symbol());

    MeasurementSystemModel::setRadiationDoseRateUnit(mremh);
    EXPECT_EQ(log.take(), QStringList({"rate:value", "rate:unit"}));
    EXPECT_EQ(rate.text(), "0.05");
    // The radiation models do not override the precisions, so the base defaults apply.
    EXPECT_EQ(rate.minPrecision(), 0);
    EXPECT_EQ(rate.maxPrecision(), 6);
}

TEST_F(MeasurementModels, PrecisionsSwitchWithTheUnitSystem)
{
    // The measurement labels drawn into pictures: whole millimetres, inches
    // with up to two decimals.
    LengthModel length(Length(12.345, mm, true), mm, in);
    EXPECT_EQ(length.minPrecision(), 0);
    EXPECT_EQ(length.maxPrecision(), 6);
    EXPECT_EQ(length.text(), "12.345");

    QSignalSpy value_changed(&length, &MeasurementModelBase::valueChanged);
    // The order is metric min, metric max, imperial min, imperial max; two of the four differ from
    // the defaults, yet the call emits one signal.
    length.setPrecision(0, 0, 0, 2);
    EXPECT_EQ(value_changed.count(), 1);
    length.setPrecision(0, 0, 0, 2);
    EXPECT_EQ(value_changed.count(), 1);

    EXPECT_EQ(length.minPrecision(), 0);
    EXPECT_EQ(length.maxPrecision(), 0);
    EXPECT_EQ(length.text(), "12");
    MeasurementSystemModel::setSystem(MeasurementSystem::Imperial);
    EXPECT_EQ(length.minPrecision(), 0);
    EXPECT_EQ(length.maxPrecision(), 2);
    // 12.345 mm is about 0.486 in, which two decimals round to 0.49.
    EXPECT_EQ(length.text(true), "0.49 in");

    // Each of the four values counts as a change.
    const int changes[4][4] = {{1, 0, 0, 2}, {1, 1, 0, 2}, {1, 1, 1, 2}, {1, 1, 1, 3}};
    // Each row differs from the held values in one place: first metric min, then metric max,
    // imperial min and imperial max. The first two rows count although inches are shown and the
    // visible text stays the same.
    for (const auto& p : changes) {
        // Counted relative to now, because the switch to imperial above emitted valueChanged as
        // well.
        const int before = value_changed.count();
        length.setPrecision(p[0], p[1], p[2], p[3]);
        EXPECT_EQ(value_changed.count(), before + 1);
    }

    SimpleMeasurementModel<AngleDimension> angle(Angle(33.3333, deg, true), deg);
    QSignalSpy angle_changed(&angle, &MeasurementModelBase::valueChanged);
    // Equal to the precisions the model starts with, so no signal.
    angle.setPrecision(0, 6);
    EXPECT_EQ(angle_changed.count(), 0);
    angle.setPrecision(1, 1);
    EXPECT_EQ(angle_changed.count(), 1);
    EXPECT_EQ(angle.text(true), "33.3 °");
    angle.setPrecision(1, 2);
    EXPECT_EQ(angle_changed.count(), 2);
}

TEST_F(MeasurementModels, SetValueEmitsOnlyForADifferentMeasurement)
{
    LengthModel length(Length(1, cm, true), mm, in);
    QSignalSpy value_changed(&length, &MeasurementModelBase::valueChanged);
    QSignalSpy unit_changed(&length, &MeasurementModelBase::unitChanged);

    length.setValue(Length(10, mm, true)); // the same length in another unit
    length.setValue(Length(1, cm, true));
    // Measurements compare by size, not by unit, so both calls return before storing or emitting.
    EXPECT_EQ(value_changed.count(), 0);

    length.setValue(Length(2, cm, true));
    EXPECT_EQ(value_changed.count(), 1);
    EXPECT_DOUBLE_EQ(length.value(), 20.0);

    // An invalid zero differs from a valid one, and is shown like any other.
    length.setValue(Length(0, mm, true));
    length.setValue(Length());
    // One signal came from 2 cm, one from the valid zero and one from the invalid zero.
    EXPECT_EQ(value_changed.count(), 3);
    EXPECT_FALSE(length.isValid());
    EXPECT_EQ(length.text(true), "0 mm");
    EXPECT_EQ(unit_changed.count(), 0);
}

TEST_F(MeasurementModels, PropertiesAndSignalsForQml)
{
    LengthModel length(Length(1.5, cm, true), mm, in);
    const QMetaObject* meta = length.metaObject();
    const QStringList expected = {"value", "text", "unit", "valid"};
    for (int i = 0; i < expected.size(); ++i) {
        // LengthModel has no Q_OBJECT of its own, so its meta object is that of
        // MeasurementModelBase; the offset skips the properties inherited from QObject.
        const QMetaProperty property = meta->property(meta->propertyOffset() + i);
        EXPECT_EQ(QString::fromLatin1(property.name()), expected.at(i));
        EXPECT_EQ(QString::fromLatin1(property.notifySignal().name()), i == 2 ? "unitChanged" : "valueChanged");
    }
    EXPECT_EQ(length.property("value").toDouble(), 15.0);
    EXPECT_EQ(length.property("text").toString(), "15");
    EXPECT_EQ(length.property("unit").toString(), "mm");
    EXPECT_TRUE(length.property("valid").toBool());

    SignalLog log;
    log.watch(&length, "length");
    // Refresh compares nothing, so both signals come although no value or unit changed.
    length.refresh();
    EXPECT_EQ(log.take(), QStringList({"length:value", "length:unit"}));

    RadiationDoseModel dose(RadiationDose(1, uSv, true));
    EXPECT_STREQ(dose.metaObject()->className(), "korv::RadiationDoseModel");
    EXPECT_NE(qobject_cast<MeasurementModelBase*>(&dose), nullptr);
}

TEST_F(MeasurementModels, WithoutUnitFunctionTheDefaultUnitIsShown)
{
    // The empty braces make an empty unit function, so the current unit is null and the model
    // falls back to metres: 25 cm read 0.25 m.
    MeasurementModel<LengthDimension> length(Length(25, cm, true), {});
    EXPECT_EQ(length.unit(), "m");
    EXPECT_EQ(length.text(true), "0.25 m");
}
