#include "Veldra.h"

#include "CoreLogging_p.h"

namespace korv {

bool Veldra::automaticEnvironmentSetupAvailable() const
{
    qCWarning(lcCore) << "Mapping environment set-up is not available yet";
    return false;
}

EnvForMapping::EnvForMappingState Veldra::environmentMappingState()
{
    qCWarning(lcCore) << "Mapping environment state is not available yet";
    return EnvForMapping::Ready;
}

bool Veldra::setupEnvironmentForMapping()
{
    qCWarning(lcCore) << "Mapping environment set-up is not available yet";
    return false;
}

bool Veldra::mapFlightWhole(FlightDescriptor* descriptor)
{
    Q_UNUSED(descriptor)
    qCWarning(lcCore) << "Mapping is not available yet";
    return false;
}

bool Veldra::mapOpenFlightPart(Flight* flight, const Time& start, const Time& end, int quality, bool calibrate,
                               bool useCalibrationFile)
{
    Q_UNUSED(flight)
    Q_UNUSED(start)
    Q_UNUSED(end)
    Q_UNUSED(quality)
    Q_UNUSED(calibrate)
    Q_UNUSED(useCalibrationFile)
    qCWarning(lcCore) << "Mapping is not available yet";
    return false;
}

bool Veldra::mapOpenFlightWhole(Flight* flight)
{
    Q_UNUSED(flight)
    qCWarning(lcCore) << "Mapping is not available yet";
    return false;
}

bool Veldra::mapClosedFlightWhole(FlightDescriptor* descriptor)
{
    Q_UNUSED(descriptor)
    qCWarning(lcCore) << "Mapping is not available yet";
    return false;
}

void Veldra::onTemporaryMapAvailable(QString uuid, QDir baseDir, QList<VioMapFiles> mapFiles)
{
    Q_UNUSED(baseDir)
    Q_UNUSED(mapFiles)
    qCWarning(lcCore) << "Temporary maps are not handled yet:" << uuid;
}

void Veldra::onMappingFinished(QString uuid, Tasks::Result result, QString details, QString mapFolderPath)
{
    Q_UNUSED(result)
    Q_UNUSED(details)
    Q_UNUSED(mapFolderPath)
    qCWarning(lcCore) << "Mapping results are not handled yet:" << uuid;
}

} // namespace korv
