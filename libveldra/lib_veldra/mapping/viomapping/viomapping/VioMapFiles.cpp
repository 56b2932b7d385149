#include "viomapping/VioMapFiles.h"
#include "viomapping/MappingTypes.h"

namespace korv {

VioMapFiles::VioMapFiles(const QString& pointCloudPath, const QString& trajPath, const QString& mapFolderPath)
    : m_pointCloudPath(pointCloudPath), m_trajPath(trajPath), m_mapFolderPath(mapFolderPath)
{
}

namespace {
// Registered when the library loads, so the types travel in queued signals
// from the first run on.
const int s_registered = [] {
    qRegisterMetaType<VioMapFiles>("korv::VioMapFiles");
    qRegisterMetaType<QList<VioMapFiles>>("QList<korv::VioMapFiles>");
    qRegisterMetaType<MappingError>("korv::MappingError");
    return 0;
}();
} // namespace

} // namespace korv
