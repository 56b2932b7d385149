// QML tests of the QML test runner itself: what every test program draws with.
#include <veldraquicktest/QuickTestSupport.h>

#include <QQmlContext>
#include <QQmlEngine>

namespace {

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        veldra::installQuickTestSupport(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testFontFamily"),
                                                  qEnvironmentVariable("VELDRA_TEST_FONT_FAMILY"));
    }
};

} // namespace

VELDRA_QUICK_TEST_MAIN(quicktest_qml, Setup)

#include "HarnessQuickTest.moc"
