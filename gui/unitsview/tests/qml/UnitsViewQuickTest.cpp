// QML tests of the measurement models: the real QML engine binds Text items
// to a length model's properties and re-reads them when the unit system
// switches.
#include <veldraquicktest/QuickTestSupport.h>

#include <unitsview/MeasurementSystemModel.h>
#include <unitsview/MetricImperialModel.h>

#include <units/Length.h>

#include <QQmlContext>
#include <QQmlEngine>

namespace {

/// Lets the QML side switch the process-wide unit system.
class UnitSystemSwitch : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void setImperial(bool imperial)
    {
        korv::MeasurementSystemModel::setSystem(imperial ? korv::MeasurementSystem::Imperial
                                                         : korv::MeasurementSystem::Metric);
    }
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // A measurement label: whole millimetres, inches with two decimals.
        auto* length = new korv::MetricImperialModel<korv::LengthDimension>(korv::Length(12.345, korv::mm, true),
                                                                            korv::mm, korv::in, engine);
        length->setPrecision(0, 0, 0, 2);
        engine->rootContext()->setContextProperty(QStringLiteral("labelLength"), length);
        engine->rootContext()->setContextProperty(QStringLiteral("unitSystem"), new UnitSystemSwitch(engine));
    }

    void cleanupTestCase() { korv::MeasurementSystemModel::destroy(); }
};

} // namespace

VELDRA_QUICK_TEST_MAIN(unitsview_qml, Setup)

#include "UnitsViewQuickTest.moc"
