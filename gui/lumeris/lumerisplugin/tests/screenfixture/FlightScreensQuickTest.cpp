// The main of the flight screens' QML test programs: each test's engine gets
// the event recorder, the screenshots and `flightScreens`.
#include "FlightScreenFixture.h"

#include <veldraquicktest/QuickTestSupport.h>

#include <QObject>
#include <QQmlEngine>

namespace {

class FlightScreensSetup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        veldra::installQuickTestSupport(engine);
        korv::screentest::installFlightScreenFixture(engine);
    }
};

} // namespace

VELDRA_QUICK_TEST_MAIN(flight_screens, FlightScreensSetup)

#include "FlightScreensQuickTest.moc"
