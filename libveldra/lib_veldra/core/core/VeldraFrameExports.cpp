#include "Veldra.h"

#include "CoreLogging_p.h"

namespace korv {

bool Veldra::exportFrames(Flight* flight, const FrameExportRange& range, const QDir& folder,
                          const Pix4dProjectOptions& options)
{
    Q_UNUSED(flight)
    Q_UNUSED(range)
    Q_UNUSED(options)
    qCWarning(lcCore) << "Frame export is not available yet:" << folder.path();
    return false;
}

bool Veldra::exportPointsOfInterest(Flight* flight, const QString& folder)
{
    Q_UNUSED(flight)
    qCWarning(lcCore) << "Point-of-interest export is not available yet:" << folder;
    return false;
}

} // namespace korv
