#include "Veldra.h"

#include "CoreLogging_p.h"

namespace korv {

void Veldra::createDocxReport(Flight* flight, const QString& path)
{
    Q_UNUSED(flight)
    qCWarning(lcCore) << "Report is not available yet:" << path;
}

void Veldra::exportFilteredPoints(Flight* flight, const QString& path,
                                  const std::function<bool(ColoredDataPoint&, bool)>& filter)
{
    Q_UNUSED(flight)
    Q_UNUSED(filter)
    qCWarning(lcCore) << "Point-cloud export is not available yet:" << path;
}

void Veldra::exportRadValues(Flight* flight, const QString& path)
{
    Q_UNUSED(flight)
    qCWarning(lcCore) << "Radiation export is not available yet:" << path;
}

bool Veldra::exportLidarData(Flight* flight, const QString& folder)
{
    Q_UNUSED(flight)
    qCWarning(lcCore) << "Lidar export is not available yet:" << folder;
    return false;
}

} // namespace korv
