// The opened flight from end to end: a flight with real media opened
// through the real central object (the shared Lumeris world) and shown by
// its flight view in a host offering the tab row and the bottom bar; the
// screen fixture's pixel checks compare what is drawn with ffmpeg's frames
// and the 3D view's background.
#include <lumerisquicktest/LumerisQuickTestSetup.h>
#include <screenfixture/FlightScreenFixture.h>

#include <QObject>
#include <QQmlEngine>

namespace {

class FlightViewSetup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        m_world.qmlEngineAvailable(engine);
        korv::screentest::installFlightScreenFixture(engine);
    }
    void cleanupTestCase() { m_world.cleanupTestCase(); }

private:
    LumerisQuickTestSetup m_world;
};

} // namespace

VELDRA_QUICK_TEST_MAIN(flight_view, FlightViewSetup)

#include "FlightViewQuickTest.moc"
