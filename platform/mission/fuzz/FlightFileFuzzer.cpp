// libFuzzer target: outside bytes as a flight file (".ekvo"). The bytes are
// written to a file in a private folder and read into a fresh flight, as
// opening a flight does; whatever was accepted is then saved back, so the
// writer meets every value the reader let through, and the saved file must
// load again.

#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/FlightFile.h>
#include <mission/IPointOfInterest.h>
#include <mission/MapManager.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QTemporaryDir dir;
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false\n*.debug=false"));
        return true;
    }();
    Q_UNUSED(quiet)
    const QString path = QDir(dir.path()).filePath(QStringLiteral("flight/f.ekvo"));
    QDir().mkpath(QDir(dir.path()).filePath(QStringLiteral("flight")));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    korv::FlightDescriptorData descriptorData;
    descriptorData.setEkvoFilePath(path);
    korv::FlightDescriptor descriptor(descriptorData);
    korv::Flight flight(&descriptor, new korv::PointOfInterestManager(), new korv::MapManager());
    flight.pois()->setParent(&flight);
    flight.maps()->setParent(&flight);
    korv::FlightDescriptorData read;
    korv::FlightFile::loadFlightDescriptor(read, path);
    if (korv::FlightFile::loadFlight(&flight)) {
        flight.pois()->allPictures();
        flight.pois()->allTimes();
        if (korv::FlightFile::saveFlight(&flight)) {
            korv::Flight again(&descriptor, new korv::PointOfInterestManager(), new korv::MapManager());
            again.pois()->setParent(&again);
            again.maps()->setParent(&again);
            if (!korv::FlightFile::loadFlight(&again))
                std::abort(); // a flight that loaded saved into a file that does not load
        }
    }
    return 0;
}
