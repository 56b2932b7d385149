/*
 * Answers each question about the mapping environment with a constant, so code that asks for a
 * flight mapper can run with nothing set up. The answers agree with each other: the state is
 * already ready, so no automatic set-up is on offer and setting up has nothing to do. No state is
 * kept between calls, so they may come in any order.
 */
#include "viomappingfakes/TestFlightMapperFactory.h"

#include "viomappingfakes/TestFlightMapper.h"

namespace korv {

TestFlightMapperFactory::TestFlightMapperFactory(QObject* parent)
    : IFlightMapperFactory(parent)
{
}

TestFlightMapperFactory::TestFlightMapperFactory()
    : IFlightMapperFactory()
{
}

TestFlightMapperFactory::TestFlightMapperFactory(QObjectPrivate& d, QObject* parent)
    : IFlightMapperFactory(d, parent)
{
}

TestFlightMapperFactory::~TestFlightMapperFactory() = default;

// The factory keeps no pointer to the mapper it returns, so the mapper's lifetime rests with
// `parent` or the caller.
IFlightMapper* TestFlightMapperFactory::createFlightMapper(QNetworkAccessManager* manager,
                                                           const QStringList& videoFiles, const QString& logFile,
                                                           const QDir& vioFolder, DroneSpecType::Type robotType,
                                                           bool printProgress, QObject* parent) const
{
    Q_UNUSED(manager)
    Q_UNUSED(printProgress)
    return new TestFlightMapper(videoFiles, logFile, vioFolder, robotType, parent);
}

bool TestFlightMapperFactory::automaticEnvironmentSetupAvailable() const
{
    return false;
}

EnvForMapping::EnvForMappingState TestFlightMapperFactory::environmentMappingState()
{
    return EnvForMapping::Ready;
}

bool TestFlightMapperFactory::setupEnvironmentForMapping()
{
    return true;
}

QString TestFlightMapperFactory::mappingBackendId() const
{
    return QStringLiteral("backend_test");
}

bool TestFlightMapperFactory::mappingBackendReady() const
{
    return true;
}

} // namespace korv
