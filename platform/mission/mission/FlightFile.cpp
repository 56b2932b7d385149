#include "FlightFile.h"

#include "Flight.h"
#include "FlightDescriptor.h"
#include "IPointOfInterest.h"
#include "MapManager.h"
#include "MissionLog_p.h"
#include "PictureSource.h"
#include "VisualParameters.h"

#include <coretools/ConfinedFolder.h>
#include <coretools/FilesUtils.h>
#include <coretools/RegularFile.h>
#include <coretools/WholeFileWriter.h>
#include <ingest/FlightFileEnvelope.h>
#include <ingest/JsonFields.h>
#include <scenedata/PointCloudData.h>
#include <scenedata/TrajectoryData.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QMap>
#include <QSet>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace korv {

const QString FlightFile::PicturesFolderName = QStringLiteral("snapshots");

namespace {

// Where a picture was last read from or written to, and the image revision
// then: a picture is written again only when either differs.
const char* const SavedFileProperty = "korv.flightfile.savedFile";
const char* const SavedRevisionProperty = "korv.flightfile.savedRevision";

void markSaved(IPicture* picture, const QString& file)
{
    picture->setProperty(SavedFileProperty, file);
    picture->setProperty(SavedRevisionProperty, picture->revId());
}

bool isSaved(const IPicture* picture, const QString& file)
{
    return picture->property(SavedFileProperty).toString() == file
        && picture->property(SavedRevisionProperty).toInt() == picture->revId() && QFileInfo::exists(file);
}

// ------------------------------------------------------------------ paths
//
// Every path a flight file names, and every file a save writes, resolves
// inside the flight's folder, symbolic links included (`ConfinedFolder`).

/// The path that member `key` names (relative to the flight's folder), made
/// absolute and cleaned; empty when the member is absent or empty, or at
/// fault.
QString readPath(JsonFields& fields, const QString& key, const ConfinedFolder& folder)
{
    const QString text = fields.text(key);
    if (text.isEmpty())
        return {};
    if (folder.resolve(text).isEmpty()) {
        fields.fail(QStringLiteral("%1: leads out of the flight's folder").arg(fields.where(key)));
        return {};
    }
    return QDir::cleanPath(folder.dir().absoluteFilePath(text));
}

/// The context pictures member: each picture resolves inside the flight's
/// folder (made absolute and cleaned); one that leads out is dropped with a
/// warning naming it.
QStringList contextPictures(JsonFields& fields, const ConfinedFolder& folder)
{
    const QString key = QStringLiteral("context_pictures");
    const QStringList texts = fields.texts(key);
    QStringList pictures;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (folder.contains(texts.at(i))) {
            pictures << QDir::cleanPath(folder.dir().absoluteFilePath(texts.at(i)));
            continue;
        }
        qCWarning(lcMission).noquote() << "Context picture dropped, it leads out of the flight's folder:"
                                       << fields.where(QStringLiteral("%1[%2]").arg(key).arg(i)) << texts.at(i);
    }
    return pictures;
}

/// The camera image member: a picture inside the flight's folder (made
/// absolute and cleaned), or none: one that leads out is dropped with a
/// warning naming it.
QString cameraImage(JsonFields& fields, const ConfinedFolder& folder)
{
    const QString key = QStringLiteral("camera_image");
    const QString text = fields.text(key);
    if (text.isEmpty())
        return {};
    if (folder.contains(text))
        return QDir::cleanPath(folder.dir().absoluteFilePath(text));
    qCWarning(lcMission).noquote() << "Camera image dropped, it leads out of the flight's folder:" << fields.where(key)
                                   << text;
    return {};
}

QJsonArray numbers(std::initializer_list<double> values)
{
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

// ---------------------------------------------------------------- writing

/// A picture's properties; `describing`, without those its video frame
/// sets (its pixel length, whether it has a thermal layer).
QJsonObject propertiesToJson(const PictureProperties& p, bool describing)
{
    QJsonObject object{
        {QStringLiteral("undistorted"), p.isUndistorted()},
        {QStringLiteral("contrast"), p.contrast()},
        {QStringLiteral("brightness"), p.brightness()},
        {QStringLiteral("thermal_overlay"), p.hasThermalOverlay()},
        {QStringLiteral("thermal_opacity"), p.thermalOpacity()},
        {QStringLiteral("thermal_offset"), numbers({p.thermalOffset().x(), p.thermalOffset().y()})},
        {QStringLiteral("has_thermal"), p.hasThermal()},
        {QStringLiteral("color_map"), int(p.thermalColorMap())},
        {QStringLiteral("has_thermal_min_max"), p.hasThermalMinMax()},
        {QStringLiteral("thermal_video_min"), p.thermalVideoMin()},
        {QStringLiteral("thermal_video_max"), p.thermalVideoMax()},
        {QStringLiteral("thermal_min"), p.thermalMin()},
        {QStringLiteral("thermal_max"), p.thermalMax()},
        {QStringLiteral("thermal_slider_min"), p.thermalSliderMin()},
        {QStringLiteral("thermal_slider_max"), p.thermalSliderMax()},
    };
    if (describing) {
        object.remove(QStringLiteral("has_thermal"));
    } else if (p.pixelLength().isValid()) {
        object.insert(QStringLiteral("pixel_length_m"), p.pixelLength().value(m));
    }
    if (p.distance().isValid())
        object.insert(QStringLiteral("distance_m"), p.distance().value(m));
    return object;
}

QJsonObject annotationToJson(const Annotation& annotation)
{
    QJsonObject object{{QStringLiteral("type"), int(annotation.type())}, {QStringLiteral("text"), annotation.text()}};
    if (const auto* point = qobject_cast<const PointAnnotation*>(&annotation)) {
        object.insert(QStringLiteral("position"), numbers({point->position().x(), point->position().y()}));
    } else if (const auto* line = qobject_cast<const LineAnnotation*>(&annotation)) {
        const QLineF l = line->line();
        object.insert(QStringLiteral("line"), numbers({l.x1(), l.y1(), l.x2(), l.y2()}));
        object.insert(QStringLiteral("measured"), line->isMeasured());
    }
    return object;
}

/// How much of a flight `flightToJson` tells.
enum class Telling
{
    /// All a save writes, and the pictures to write with it.
    Saving,
    /// What the user can change (`FlightFile::editableContents`).
    Describing,
    /// The same, but each point of interest by its id alone.
    Outlining,
};

/// A picture whose image no file holds yet, and the snapshot it is of.
struct PendingPicture
{
    IPicture* picture;
    QString snapshotId;
};

/// One save: what it writes besides the flight file, and its first fault.
/// One that only describes the flight leaves out what the program reads
/// from the flight's log and videos (a snapshot's readings, its picture's
/// pixels and what its frame sets), names no picture file and gathers no
/// picture to write.
struct Save
{
    const ConfinedFolder& folder;
    Telling telling = Telling::Saving;
    QString error = {};
    /// The pictures whose image no file holds yet (new, or changed since
    /// read or written): gathered by the first pass.
    QList<PendingPicture> pending = {};
    /// The files the pending pictures were written to (or found in), by
    /// picture: named by the second pass.
    QHash<IPicture*, QString> written = {};

    bool describing() const { return telling != Telling::Saving; }

    /// The text the flight file names `path` by: relative to the folder. A
    /// path that leads out of the folder would make the file fail to load:
    /// the save fails instead.
    QString name(const QString& path)
    {
        if (path.isEmpty())
            return {};
        if (!folder.contains(path) && error.isEmpty())
            error = FlightFile::tr("%1 lies outside the flight's folder").arg(path);
        return folder.dir().relativeFilePath(path);
    }
};

QJsonObject snapshotToJson(const ISnapshot& snapshot, Save& save)
{
    QJsonObject object{
        {QStringLiteral("id"), snapshot.id()},
        {QStringLiteral("source_flight"), snapshot.sourceFlightId()},
        {QStringLiteral("camera_image"), snapshot.cameraImage()},
        {QStringLiteral("comment"), snapshot.comment()},
        {QStringLiteral("context_pictures"), QJsonArray::fromStringList(snapshot.contextPictures())},
    };
    if (snapshot.logTime().isValid())
        object.insert(QStringLiteral("log_time_s"), snapshot.logTime().value(sec));
    if (!save.describing()) {
        if (snapshot.cameraDistance().isValid())
            object.insert(QStringLiteral("distance_m"), snapshot.cameraDistance().value(m));
        if (snapshot.radiationDoseRate().isValid())
            object.insert(QStringLiteral("dose_rate_usvh"), snapshot.radiationDoseRate().value(uSvh));
        const Position& pose = snapshot.cameraPosition();
        object.insert(QStringLiteral("position"),
                      numbers({pose.position().x(), pose.position().y(), pose.position().z(),
                               pose.orientation().scalar(), pose.orientation().x(), pose.orientation().y(),
                               pose.orientation().z()}));
    }
    if (IPicture* picture = snapshot.picture()) {
        QJsonObject pictureObject{
            {QStringLiteral("properties"), propertiesToJson(*picture->properties(), save.describing())},
            {QStringLiteral("next_annotation_id"), picture->nextAnnotationId()},
        };
        QJsonArray annotations;
        for (const Annotation* annotation : picture->annotations())
            annotations.append(annotationToJson(*annotation));
        pictureObject.insert(QStringLiteral("annotations"), annotations);
        if (save.describing()) {
            object.insert(QStringLiteral("picture"), pictureObject);
            return object;
        }
        // A picture whose file holds it still keeps that file, whatever its
        // name; one whose image no file holds is written to a new file (or
        // was, by this save). One whose image cannot be had keeps its file.
        const QString saved = picture->property(SavedFileProperty).toString();
        const QString given = picture->source().file();
        const bool nameable = !FilesUtils::validateName(snapshot.id()).isEmpty();
        QString file;
        if (save.written.contains(picture)) {
            file = save.written.value(picture);
        } else if (!saved.isEmpty() && isSaved(picture, saved)) {
            file = saved;
        } else if (saved.isEmpty() && !given.isEmpty() && save.folder.contains(given) && QFileInfo(given).isFile()) {
            // Given a file of the flight's folder (a flight put together
            // from the files it has): named as it is, never copied.
            file = given;
        } else if (nameable && !picture->resultingImage().isNull()) {
            save.pending.append({picture, snapshot.id()});
        } else if (!saved.isEmpty() && save.folder.contains(saved)) {
            file = saved;
        } else if (!nameable) {
            qCWarning(lcMission) << "Snapshot picture not written, its id is not a file name:" << snapshot.id();
        }
        if (!file.isEmpty())
            pictureObject.insert(QStringLiteral("file"), save.name(file));
        object.insert(QStringLiteral("picture"), pictureObject);
    }
    return object;
}

QJsonObject poiToJson(const IPointOfInterest& poi, Save& save)
{
    if (save.telling == Telling::Outlining)
        return {{QStringLiteral("id"), poi.id()}};
    QJsonArray snapshots;
    for (const ISnapshot* snapshot : poi.snapshots())
        snapshots.append(snapshotToJson(*snapshot, save));
    return {
        {QStringLiteral("id"), poi.id()},
        {QStringLiteral("name"), poi.name()},
        {QStringLiteral("comment"), poi.comment()},
        {QStringLiteral("tags"), QJsonArray::fromStringList(poi.tags())},
        {QStringLiteral("criticality"), int(poi.criticality())},
        {QStringLiteral("enabled"), poi.enabled()},
        {QStringLiteral("snapshots"), snapshots},
    };
}

QJsonArray transformToJson(const QMatrix4x4& matrix)
{
    QJsonArray array;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            array.append(double(matrix(row, column)));
    }
    return array;
}

QJsonObject elementToJson(const MapElementData& element, const QString& file, Save& save)
{
    return {{QStringLiteral("id"), element.id()},
            {QStringLiteral("name"), element.name()},
            {QStringLiteral("file"), save.name(file)},
            {QStringLiteral("active"), element.isActive()}};
}

QJsonObject mapToJson(const MapData& map, Save& save)
{
    QJsonArray clouds;
    for (const PointCloudData* cloud : map.pointClouds())
        clouds.append(elementToJson(*cloud, cloud->pcFile(), save));
    QJsonArray trajectories;
    for (const TrajectoryData* trajectory : map.trajectories()) {
        QJsonObject object = elementToJson(*trajectory, trajectory->trajFile(), save);
        if (trajectory->timeOffset().isValid())
            object.insert(QStringLiteral("time_offset_s"), trajectory->timeOffset().value(sec));
        object.insert(QStringLiteral("type"), int(trajectory->type()));
        trajectories.append(object);
    }
    return {
        {QStringLiteral("id"), map.id()},
        {QStringLiteral("name"), map.name()},
        {QStringLiteral("path"), save.name(map.mapPath())},
        {QStringLiteral("active"), map.isActive()},
        {QStringLiteral("transform"), transformToJson(map.transform())},
        {QStringLiteral("source"), int(map.source())},
        {QStringLiteral("removable"), map.isRemovable()},
        {QStringLiteral("point_clouds"), clouds},
        {QStringLiteral("trajectories"), trajectories},
    };
}

QJsonObject visualParametersToJson(const VisualParameters& parameters)
{
    const auto& range = parameters.radiationDoseRateRange();
    QJsonObject object{
        {QStringLiteral("associated_data"), int(parameters.dataAssociatedWithTrajectory())},
        {QStringLiteral("auto_associate"), parameters.autoAssociateData()},
        {QStringLiteral("radiation_auto_bounds"), range.autoBounds()},
    };
    if (range.lowerBound().isValid())
        object.insert(QStringLiteral("radiation_lower_usvh"), range.lowerBound().value(uSvh));
    if (range.upperBound().isValid())
        object.insert(QStringLiteral("radiation_upper_usvh"), range.upperBound().value(uSvh));
    return object;
}

/// What a flight file's "flight" member is made of: a flight's, or what
/// a reading made for one.
struct FlightParts
{
    /// In id order, each id once, as a flight holds them.
    QList<const IPointOfInterest*> pois;
    /// In id order, each id once, temporary maps left out.
    QList<const MapData*> maps;
    const VisualParameters* visualParameters = nullptr;
    bool poisImported = false;

    static FlightParts of(const Flight& flight)
    {
        FlightParts parts{{}, {}, flight.visualParameters(), flight.poisImported()};
        if (flight.pois()) {
            for (const IPointOfInterest* poi : flight.pois()->pois())
                parts.pois << poi;
        }
        if (flight.maps()) {
            for (const MapData* map : flight.maps()->maps()) {
                if (!map->isTemporary())
                    parts.maps << map;
            }
        }
        return parts;
    }
};

/// The flight file's "flight" member for the parts of a flight.
QJsonObject flightToJson(const FlightParts& flight, Save& save)
{
    QJsonArray pois;
    for (const IPointOfInterest* poi : flight.pois)
        pois.append(poiToJson(*poi, save));
    QJsonArray maps;
    for (const MapData* map : flight.maps)
        maps.append(mapToJson(*map, save));
    return {
        {QStringLiteral("pois"), pois},
        {QStringLiteral("maps"), maps},
        {QStringLiteral("visual_parameters"), visualParametersToJson(*flight.visualParameters)},
        {QStringLiteral("pois_imported"), flight.poisImported},
    };
}

QJsonObject flightToJson(const Flight& flight, Save& save)
{
    return flightToJson(FlightParts::of(flight), save);
}

/// A file a save made: its path as the flight file names it, and where it
/// is, its links resolved.
struct MadeFile
{
    QString path;
    QString target;
};

/// Makes the first file of the name "<stem><suffix>", then "<stem>-1<suffix>",
/// "<stem>-2<suffix>"... in `folder` (inside the flight's folder) at which
/// nothing stands (no file, no link, wherever it leads) and that is not
/// `avoided`, as an empty regular file of the save's own. Empty with `error`
/// set when none can be made.
MadeFile makeFreeFile(const ConfinedFolder& flightFolder, const QString& folder, const QString& stem,
                      const QString& suffix, const std::function<bool(const QString&)>& avoided, QString* error)
{
    constexpr int MaxTries = 10000;
    for (int n = 0; n < MaxTries; ++n) {
        const QString name = n == 0 ? stem + suffix : QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix);
        const QString path = QDir::cleanPath(QDir(folder).filePath(name));
        const QFileInfo there(path);
        if (avoided(path) || there.exists() || there.isSymLink())
            continue;
        const QString target = flightFolder.resolve(path);
        if (target.isEmpty()) {
            *error = FlightFile::tr("%1 leads out of the flight's folder").arg(path);
            return {};
        }
        // Made only where nothing stands: a file that appears meanwhile is
        // never written over.
        const int fd = ::open(QFile::encodeName(target).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return {path, target};
        }
        if (errno != EEXIST) {
            *error = QStringLiteral("%1: %2").arg(path, qt_error_string(errno));
            return {};
        }
    }
    *error = FlightFile::tr("No free name for %1 in %2").arg(stem + suffix, folder);
    return {};
}

/// Whether the file at `path` is a regular file that holds exactly `bytes`.
bool holdsBytes(const QString& path, const QByteArray& bytes)
{
    QFile file;
    if (!RegularFile::open(file, path, Picture::MaxFileSize) || file.size() != bytes.size())
        return false;
    constexpr qint64 Chunk = qint64(1) << 20;
    for (qint64 at = 0; at < bytes.size();) {
        const QByteArray read = file.read(qMin(Chunk, bytes.size() - at));
        if (read.isEmpty() || std::memcmp(read.constData(), bytes.constData() + at, size_t(read.size())) != 0)
            return false;
        at += read.size();
    }
    return file.read(1).isEmpty();
}

/// Writes the picture's image as a PNG file to a new file in the pictures
/// folder `pictures` (inside the flight's folder and there), named after its
/// snapshot where that name is free, and answers the file; the new file goes
/// in `made`. A file the picture was saved to that holds those very bytes
/// already is answered instead, and nothing is written. A name that `named`
/// counts for another snapshot is passed over.
QString writePicture(const PendingPicture& pending, const ConfinedFolder& folder, const QString& pictures,
                     const QHash<QString, int>& named, QList<MadeFile>& made, QString* error)
{
    const QString stem = FilesUtils::validateName(pending.snapshotId);
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, "png");
    if (!writer.write(pending.picture->resultingImage())) {
        *error = FlightFile::tr("Cannot write picture %1: %2").arg(stem, writer.errorString());
        return {};
    }
    const QString saved = pending.picture->property(SavedFileProperty).toString();
    if (!saved.isEmpty() && folder.contains(saved) && holdsBytes(saved, encoded.data()))
        return saved;
    QString reason;
    // A name another snapshot gives a file is not taken, even where no file is.
    const QString own = QDir::cleanPath(saved);
    const auto avoided = [&](const QString& path) { return named.value(path) > (path == own ? 1 : 0); };
    const MadeFile file = makeFreeFile(folder, pictures, stem, QStringLiteral(".png"), avoided, &reason);
    if (file.path.isEmpty()) {
        *error = FlightFile::tr("Cannot write picture %1: %2").arg(stem, reason);
        return {};
    }
    made << file;
    if (!WholeFileWriter::writeFile(file.target, encoded.data(), &reason)) {
        *error = FlightFile::tr("Cannot write picture %1: %2").arg(file.path, reason);
        return {};
    }
    return file.path;
}

// ---------------------------------------------------------------- reading

} // namespace

/// A flight file's contents read into objects that belong to nobody yet.
struct StagedFlight
{
    std::vector<std::unique_ptr<PointOfInterest>> pois;
    std::vector<std::unique_ptr<MapData>> maps;
    std::unique_ptr<VisualParameters> visualParameters = std::make_unique<VisualParameters>();
    bool poisImported = false;
    /// Pictures read from a file, with that file.
    QList<QPair<IPicture*, QString>> readPictures;
    QSet<QString> poiIds;
    /// Map elements and pictures left out, each as the reason that names
    /// its file.
    QStringList leftOut;
    const std::atomic<bool>* cancel = nullptr;

    void leaveOut(const QString& reason)
    {
        qCWarning(lcMission).noquote() << "File left out:" << reason;
        leftOut << reason;
    }

    /// Whether `file` is a regular file or not there; otherwise it is left
    /// out, with the reason.
    bool regularOrLeftOut(const QString& file)
    {
        QString refusal;
        if (!QFileInfo::exists(file) || RegularFile::check(file, std::numeric_limits<qint64>::max(), &refusal))
            return true;
        leaveOut(refusal);
        return false;
    }

    bool stopped() const { return cancel && cancel->load(std::memory_order_relaxed); }

    /// Hands every object to `thread`.
    void moveToThread(QThread* thread)
    {
        for (auto& poi : pois)
            poi->moveToThread(thread);
        for (auto& map : maps)
            map->moveToThread(thread);
        visualParameters->moveToThread(thread);
    }
};

namespace {

using Staged = StagedFlight;

/// Walks an array member of objects; false stops at the first fault.
template <typename Read>
void forEachObject(JsonFields& fields, const QString& key, Read read)
{
    const QJsonArray array = fields.array(key);
    for (int i = 0; i < array.size() && fields.ok(); ++i) {
        const QJsonValue value = array[i];
        if (!value.isObject()) {
            const QString where = fields.where(QStringLiteral("%1[%2]").arg(key).arg(i));
            fields.fail(QStringLiteral("%1: expected an object").arg(where));
            return;
        }
        // The item's place is spelled out only for a message.
        JsonFields item(value.toObject(), fields, key, i);
        read(item);
        if (!item.ok())
            fields.fail(item.error());
    }
}

void readProperties(JsonFields& parent, PictureProperties* p)
{
    JsonFields fields(parent, QStringLiteral("properties"));
    if (fields.has(QStringLiteral("pixel_length_m")))
        p->setPixelLength(Length(fields.number(QStringLiteral("pixel_length_m")), m, true));
    if (fields.has(QStringLiteral("distance_m")))
        p->setDistance(Length(fields.number(QStringLiteral("distance_m")), m, true));
    p->setUndistorted(fields.boolean(QStringLiteral("undistorted"), p->isUndistorted()));
    p->setContrast(fields.number(QStringLiteral("contrast"), p->contrast()));
    p->setBrightness(fields.number(QStringLiteral("brightness"), p->brightness()));
    p->setThermalOverlay(fields.boolean(QStringLiteral("thermal_overlay"), p->hasThermalOverlay()));
    p->setThermalOpacity(fields.number(QStringLiteral("thermal_opacity"), p->thermalOpacity()));
    const QList<double> offset = fields.numbers(QStringLiteral("thermal_offset"), 2);
    if (offset.size() == 2)
        p->setThermalOffset(QPointF(offset[0], offset[1]));
    p->setHasThermal(fields.boolean(QStringLiteral("has_thermal"), p->hasThermal()));
    p->setThermalColorMap(ColorMap::Type(fields.integer(QStringLiteral("color_map"), 0, 0, 3)));
    p->setHasThermalMinMax(fields.boolean(QStringLiteral("has_thermal_min_max"), p->hasThermalMinMax()));
    const auto u16 = [&fields](const char* key, ushort fallback) {
        return ushort(fields.integer(QLatin1String(key), fallback, 0, 65535));
    };
    p->setThermalVideoMinMax(u16("thermal_video_min", p->thermalVideoMin()),
                             u16("thermal_video_max", p->thermalVideoMax()));
    p->setThermalMinMax(u16("thermal_min", p->thermalMin()), u16("thermal_max", p->thermalMax()));
    p->setThermalSliderMin(u16("thermal_slider_min", p->thermalSliderMin()));
    p->setThermalSliderMax(u16("thermal_slider_max", p->thermalSliderMax()));
    if (!fields.ok())
        parent.fail(fields.error());
}

Annotation* readAnnotation(JsonFields& fields, const PictureProperties* properties)
{
    const auto type = Annotation::Type(fields.integer(QStringLiteral("type"), 0, 0, 3));
    Annotation* annotation = nullptr;
    if (type == Annotation::Point) {
        auto* point = new PointAnnotation(properties);
        const QList<double> position = fields.numbers(QStringLiteral("position"), 2);
        if (position.size() == 2)
            point->setPosition(QPointF(position[0], position[1]));
        annotation = point;
    } else if (type == Annotation::Line) {
        auto* line = new LineAnnotation(properties);
        const QList<double> ends = fields.numbers(QStringLiteral("line"), 4);
        if (ends.size() == 4)
            line->setLine(QLineF(ends[0], ends[1], ends[2], ends[3]));
        line->setMeasured(fields.boolean(QStringLiteral("measured")));
        annotation = line;
    } else {
        annotation = new Annotation(type, properties);
    }
    annotation->setText(fields.text(QStringLiteral("text")));
    return annotation;
}

IPicture* readPicture(JsonFields& parent, const ConfinedFolder& folder, Staged& staged)
{
    JsonFields fields(parent, QStringLiteral("picture"));
    auto picture = std::make_unique<Picture>();
    const QString file = readPath(fields, QStringLiteral("file"), folder);
    if (!file.isEmpty()) {
        // A device or a pipe would keep its reader waiting for good: the
        // point opens without its picture, which stays named in the file.
        if (staged.regularOrLeftOut(file) && !picture->setImageFile(file))
            qCWarning(lcMission) << "Snapshot picture not read:" << file;
        staged.readPictures.append({picture.get(), file});
    }
    readProperties(fields, picture->editProperties());
    picture->setNextAnnotationId(int(fields.integer(QStringLiteral("next_annotation_id"), 0, 0)));
    forEachObject(fields, QStringLiteral("annotations"), [&](JsonFields& annotation) {
        picture->addAnnotation(readAnnotation(annotation, picture->properties()));
    });
    if (!fields.ok()) {
        parent.fail(fields.error());
        return nullptr;
    }
    return picture.release();
}

void readSnapshot(JsonFields& fields, const ConfinedFolder& folder, Staged& staged, PointOfInterest* poi)
{
    const QString id = fields.text(QStringLiteral("id"));
    if (FilesUtils::validateName(id).isEmpty()) {
        fields.fail(QStringLiteral("%1: not a valid snapshot id").arg(fields.where(QStringLiteral("id"))));
        return;
    }
    IPicture* picture = fields.has(QStringLiteral("picture")) ? readPicture(fields, folder, staged) : nullptr;
    auto snapshot = std::make_unique<Snapshot>(id, picture);
    snapshot->setSourceFlightId(fields.text(QStringLiteral("source_flight")));
    Time logTime;
    if (fields.has(QStringLiteral("log_time_s")))
        logTime = Time(fields.number(QStringLiteral("log_time_s")), sec, true);
    snapshot->setLogTime(logTime, cameraImage(fields, folder));
    Length distance;
    if (fields.has(QStringLiteral("distance_m")))
        distance = Length(fields.number(QStringLiteral("distance_m")), m, true);
    RadiationDoseRate rate;
    if (fields.has(QStringLiteral("dose_rate_usvh")))
        rate = RadiationDoseRate(fields.number(QStringLiteral("dose_rate_usvh")), uSvh, true);
    Position position;
    const QList<double> pose = fields.numbers(QStringLiteral("position"), 7);
    if (pose.size() == 7)
        position = Position(logTime, QVector3D(float(pose[0]), float(pose[1]), float(pose[2])),
                            QQuaternion(float(pose[3]), float(pose[4]), float(pose[5]), float(pose[6])));
    snapshot->setReadings(distance, position, rate);
    snapshot->setComment(fields.text(QStringLiteral("comment")));
    snapshot->setContextPictures(contextPictures(fields, folder));
    if (fields.ok())
        poi->addSnapshot(snapshot.release());
}

void readPoi(JsonFields& fields, const ConfinedFolder& folder, Staged& staged)
{
    const QString id = fields.text(QStringLiteral("id"));
    if (id.isEmpty()) {
        fields.fail(QStringLiteral("%1: a point of interest needs an id").arg(fields.where(QStringLiteral("id"))));
        return;
    }
    if (staged.poiIds.contains(id)) {
        fields.fail(QStringLiteral("%1: the id %2 is given twice").arg(fields.where(QStringLiteral("id")), id));
        return;
    }
    staged.poiIds.insert(id);
    auto poi = std::make_unique<PointOfInterest>(id);
    poi->setName(fields.text(QStringLiteral("name")));
    poi->setComment(fields.text(QStringLiteral("comment")));
    poi->setTags(fields.texts(QStringLiteral("tags")));
    poi->setCriticality(Criticality::Level(fields.integer(QStringLiteral("criticality"), 0, 0, 4)));
    poi->setEnabled(fields.boolean(QStringLiteral("enabled"), true));
    forEachObject(fields, QStringLiteral("snapshots"),
                  [&](JsonFields& snapshot) { readSnapshot(snapshot, folder, staged, poi.get()); });
    staged.pois.push_back(std::move(poi));
}

void readMap(JsonFields& fields, const ConfinedFolder& folder, Staged& staged)
{
    QMatrix4x4 transform;
    const QList<double> values = fields.numbers(QStringLiteral("transform"), 16);
    if (values.size() == 16) {
        float row[16];
        for (int i = 0; i < 16; ++i)
            row[i] = float(values[i]);
        transform = QMatrix4x4(row);
    }
    QString id = fields.text(QStringLiteral("id"));
    if (id.isEmpty())
        id = MapElementData::generateUniqueId();
    auto map = std::make_unique<MapData>(id, fields.text(QStringLiteral("name")),
                                         readPath(fields, QStringLiteral("path"), folder),
                                         fields.boolean(QStringLiteral("active"), true), transform);
    map->setSource(MapData::Source(fields.integer(QStringLiteral("source"), MapData::Cartiva, 0, 1)));
    map->setRemovable(fields.boolean(QStringLiteral("removable"), true));
    MapData* owner = map.get();
    // Element files are read when a map is shown (trajectories at once). One
    // that is there but cannot be read is left out: its element stays, with
    // no data, and the reading says why.
    const auto elementFile = [&folder](JsonFields& element) {
        return readPath(element, QStringLiteral("file"), folder);
    };
    forEachObject(fields, QStringLiteral("point_clouds"), [&](JsonFields& element) {
        const QString elementId = element.text(QStringLiteral("id"), MapElementData::generateUniqueId());
        const QString file = elementFile(element);
        if (!element.ok())
            return;
        staged.regularOrLeftOut(file);
        owner->addPointCloud(new PointCloudData(elementId, element.text(QStringLiteral("name")), file,
                                                element.boolean(QStringLiteral("active"), true),
                                                MapElementData::origin(), PointCloudData::DefaultPointSize, owner));
    });
    forEachObject(fields, QStringLiteral("trajectories"), [&](JsonFields& element) {
        const QString elementId = element.text(QStringLiteral("id"), MapElementData::generateUniqueId());
        Time offset(0, sec, true);
        if (element.has(QStringLiteral("time_offset_s")))
            offset = Time(element.number(QStringLiteral("time_offset_s")), sec, true);
        const auto type = TrajectoryData::Type(element.integer(QStringLiteral("type"), 1, 0, 1));
        const QString file = elementFile(element);
        if (!element.ok())
            return;
        auto* trajectory = new TrajectoryData(
            elementId, element.text(QStringLiteral("name")), file,
            element.boolean(QStringLiteral("active"), true), MapElementData::origin(),
            TrajectoryData::DefaultPointSize, TrajectoryData::DefaultPointColor, TrajectoryData::MaplabRotationCamera,
            TrajectoryData::MaplabRotationPoints, offset, type, owner);
        owner->addTrajectory(trajectory);
        // A file that is not there is told as a map file not found.
        if (QFileInfo::exists(file) && !trajectory->loadError().isEmpty())
            staged.leaveOut(trajectory->loadError());
    });
    staged.maps.push_back(std::move(map));
}

void readVisualParameters(JsonFields& parent, VisualParameters* parameters)
{
    JsonFields fields(parent, QStringLiteral("visual_parameters"));
    parameters->setAutoAssociateData(fields.boolean(QStringLiteral("auto_associate"), true));
    parameters->setDataAssociatedWithTrajectory(
        AssociatedData::Type(fields.integer(QStringLiteral("associated_data"), 0, 0, 1)));
    auto& range = parameters->editRadiationDoseRateRange();
    if (!fields.boolean(QStringLiteral("radiation_auto_bounds"), true)) {
        RadiationDoseRate lower;
        RadiationDoseRate upper;
        if (fields.has(QStringLiteral("radiation_lower_usvh")))
            lower = RadiationDoseRate(fields.number(QStringLiteral("radiation_lower_usvh")), uSvh, true);
        if (fields.has(QStringLiteral("radiation_upper_usvh")))
            upper = RadiationDoseRate(fields.number(QStringLiteral("radiation_upper_usvh")), uSvh, true);
        range.setBounds(lower, upper);
    }
    if (!fields.ok())
        parent.fail(fields.error());
}

bool stage(const QJsonObject& flight, const ConfinedFolder& folder, Staged& staged, QString& error)
{
    JsonFields fields(flight, QStringLiteral("flight"));
    const auto unlessStopped = [&staged](JsonFields& item, auto read) {
        if (staged.stopped())
            item.fail(FlightFile::tr("reading was stopped"));
        else
            read(item);
    };
    forEachObject(fields, QStringLiteral("pois"),
                  [&](JsonFields& poi) { unlessStopped(poi, [&](JsonFields& f) { readPoi(f, folder, staged); }); });
    forEachObject(fields, QStringLiteral("maps"),
                  [&](JsonFields& map) { unlessStopped(map, [&](JsonFields& f) { readMap(f, folder, staged); }); });
    readVisualParameters(fields, staged.visualParameters.get());
    staged.poisImported = fields.boolean(QStringLiteral("pois_imported"));
    error = fields.error();
    return fields.ok();
}

/// The path a flight file names by `text`, made absolute and cleaned;
/// empty when it leads out of the folder.
QString namedPath(const QString& text, const ConfinedFolder& folder)
{
    if (text.isEmpty())
        return {};
    if (folder.resolve(text).isEmpty()) {
        qCWarning(lcMission) << "Named path outside the flight's folder left out:" << text;
        return {};
    }
    return QDir::cleanPath(folder.dir().absoluteFilePath(text));
}

/// The objects of an array member; other items are passed over.
QList<QJsonObject> objectsOf(const QJsonObject& object, const QString& key)
{
    QList<QJsonObject> objects;
    for (const QJsonValue& value : object.value(key).toArray()) {
        if (value.isObject())
            objects << value.toObject();
    }
    return objects;
}

/// What the "flight" member `flight` names on disk (see `namedPaths`).
FlightFile::NamedPaths namedIn(const QJsonObject& flight, const ConfinedFolder& folder)
{
    FlightFile::NamedPaths named;
    const auto add = [&folder](QStringList& list, const QString& text) {
        const QString path = namedPath(text, folder);
        if (!path.isEmpty() && !list.contains(path))
            list << path;
    };
    for (const QJsonObject& poi : objectsOf(flight, QStringLiteral("pois"))) {
        for (const QJsonObject& snapshot : objectsOf(poi, QStringLiteral("snapshots"))) {
            add(named.files, snapshot.value(QStringLiteral("picture")).toObject().value(QStringLiteral("file")).toString());
            for (const QJsonValue& picture : snapshot.value(QStringLiteral("context_pictures")).toArray())
                add(named.files, picture.toString());
        }
    }
    for (const QJsonObject& map : objectsOf(flight, QStringLiteral("maps"))) {
        add(named.folders, map.value(QStringLiteral("path")).toString());
        for (const QString& kind : {QStringLiteral("point_clouds"), QStringLiteral("trajectories")}) {
            for (const QJsonObject& element : objectsOf(map, kind))
                add(named.files, element.value(QStringLiteral("file")).toString());
        }
    }
    return named;
}

/// What the program makes of a flight file's parts (`FlightFile`'s costs).
qint64 buildMemory(FlightFileEnvelope::Part part, const JsonShape& shape)
{
    const qint64 text = (shape.textBytes - shape.keyBytes) * FlightFile::TextByteMemory;
    if (part == FlightFileEnvelope::Part::Descriptor)
        return text;
    static const QHash<QByteArray, qint64> costs{
        {"pois", FlightFile::PoiMemory},
        {"pois/snapshots", FlightFile::SnapshotMemory},
        {"pois/snapshots/picture", FlightFile::PictureMemory},
        {"pois/snapshots/picture/annotations", FlightFile::AnnotationMemory},
        {"maps", FlightFile::MapMemory},
        {"maps/point_clouds", FlightFile::MapElementMemory},
        {"maps/trajectories", FlightFile::MapElementMemory},
        // Objects not told apart could be any: the dearest.
        {"*", FlightFile::PoiMemory},
    };
    qint64 objects = 0;
    for (auto it = shape.objectsAt.cbegin(); it != shape.objectsAt.cend(); ++it)
        objects += it.value() * costs.value(it.key(), FlightFile::ObjectMemory);
    return objects + text;
}

void fail(QString* error, const QString& text)
{
    qCWarning(lcMission).noquote() << text;
    if (error)
        *error = text;
}

/// The parts of the flight that `loadFlight` makes of what was staged, as
/// an empty flight then holds them: the points and maps in id order, a map
/// whose id came before left out.
FlightParts partsOf(const Staged& staged)
{
    FlightParts parts{{}, {}, staged.visualParameters.get(), staged.poisImported};
    for (const auto& poi : staged.pois)
        parts.pois << poi.get();
    const auto byId = [](const auto* a, const auto* b) { return a->id() < b->id(); };
    std::stable_sort(parts.pois.begin(), parts.pois.end(), byId);
    QSet<QString> mapIds;
    for (const auto& map : staged.maps) {
        if (!mapIds.contains(map->id())) {
            mapIds.insert(map->id());
            parts.maps << map.get();
        }
    }
    std::stable_sort(parts.maps.begin(), parts.maps.end(), byId);
    return parts;
}

/// The folder of the flight's file.
ConfinedFolder folderOf(const Flight& flight)
{
    const QString path = flight.descriptor() ? flight.descriptor()->flight().ekvoFilePath() : QString();
    return ConfinedFolder(QFileInfo(path).absolutePath());
}

/// What the flight tells (`Telling::Describing` or `Telling::Outlining`).
QJsonObject describe(const Flight& flight, Telling telling)
{
    const ConfinedFolder folder = folderOf(flight);
    Save save{folder, telling};
    return flightToJson(flight, save);
}

/// `target` given what changed from `before` to `after`: each member that
/// differs takes its value in `after` (or goes, when `after` has none), those
/// of objects on both sides member by member.
void takeChanges(QJsonObject& target, const QJsonObject& before, const QJsonObject& after)
{
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    for (const QString& key : std::as_const(keys)) {
        const QJsonValue was = before.value(key);
        const QJsonValue is = after.value(key);
        if (was == is)
            continue;
        if (was.isObject() && is.isObject() && target.value(key).isObject()) {
            QJsonObject member = target.value(key).toObject();
            takeChanges(member, was.toObject(), is.toObject());
            target.insert(key, member);
        } else if (is.isUndefined()) {
            target.remove(key);
        } else {
            target.insert(key, is);
        }
    }
}

/// The ids of the points of interest of an outline or description.
QSet<QString> poiIds(const QJsonObject& contents)
{
    QSet<QString> ids;
    for (const QJsonValue& poi : contents.value(QStringLiteral("pois")).toArray())
        ids.insert(poi.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

} // namespace

qint64 FlightFile::pictureMemory(const QList<QSize>& sizes)
{
    qint64 all = 0;
    qint64 largest = 0;
    for (const QSize& size : sizes) {
        const qint64 bytes = PictureSource::decodedBytes(size);
        all += bytes;
        largest = qMax(largest, bytes);
    }
    const PictureCache& cache = PictureCache::get();
    return qMin(all, cache.capacity() + PictureCache::PreviewCapacity + largest);
}

int FlightFile::findVersion(const QString& path)
{
    return FlightFileEnvelope::findVersion(path);
}

bool FlightFile::loadFlightDescriptor(FlightDescriptorData& data, const QString& path, QString* error)
{
    FlightFileEnvelope::Reading reading =
        FlightFileEnvelope::readFile(path, FlightFileEnvelope::Parts::Descriptor, nullptr, &buildMemory);
    if (!reading.ok) {
        fail(error, reading.error);
        return false;
    }
    data = reading.contents.descriptor;
    return true;
}

FlightFile::Reading FlightFile::read(const QString& path, QThread* thread, const std::atomic<bool>* cancel)
{
    Reading reading;
    FlightFileEnvelope::Reading envelope =
        FlightFileEnvelope::readFile(path, FlightFileEnvelope::Parts::Whole, cancel, &buildMemory);
    reading.version = envelope.version;
    reading.tooLarge = envelope.tooLarge;
    if (!envelope.ok) {
        reading.error = envelope.error;
        return reading;
    }
    reading.descriptorRead = true;
    reading.descriptor = envelope.contents.descriptor;
    auto staged = std::make_shared<StagedFlight>();
    staged->cancel = cancel;
    const ConfinedFolder folder(QFileInfo(path).absolutePath());
    QString message;
    if (!stage(envelope.contents.flight, folder, *staged, message)) {
        reading.error = tr("Flight file %1: %2").arg(path, message);
        return reading;
    }
    if (staged->stopped()) {
        // Dropped here, on its own thread, never handed over.
        reading.error = tr("Reading %1 was stopped").arg(path);
        return reading;
    }
    // The pictures' headers are read now: their pixels are counted.
    QList<QSize> sizes;
    for (const auto& [picture, file] : std::as_const(staged->readPictures))
        sizes << picture->properties()->imageSize();
    const qint64 memory = envelope.memory + pictureMemory(sizes);
    if (memory > FlightFileEnvelope::MaxContentMemory) {
        reading.tooLarge = true;
        reading.error = tr("Flight file %1 is too large to open: it would take about %2 MiB of memory, "
                           "more than the %3 MiB allowed")
                            .arg(path)
                            .arg(memory >> 20)
                            .arg(FlightFileEnvelope::MaxContentMemory >> 20);
        return reading;
    }
    staged->cancel = nullptr;
    // Described here, while the objects are this thread's alone.
    Save describing{folder, Telling::Describing};
    reading.editable = flightToJson(partsOf(*staged), describing);
    if (thread && thread != QThread::currentThread())
        staged->moveToThread(thread);
    reading.leftOut = staged->leftOut;
    reading.flight = std::move(staged);
    return reading;
}

bool FlightFile::loadFlight(Flight* flight, QString* error)
{
    if (!flight || !flight->descriptor()) {
        fail(error, tr("No flight to load"));
        return false;
    }
    Reading reading = read(flight->descriptor()->flight().ekvoFilePath(), flight->thread());
    return loadFlight(flight, reading, error);
}

bool FlightFile::loadFlight(Flight* flight, Reading& reading, QString* error)
{
    if (!flight || !flight->descriptor()) {
        fail(error, tr("No flight to load"));
        return false;
    }
    const std::shared_ptr<StagedFlight> staged = std::move(reading.flight);
    if (!staged) {
        fail(error, reading.error.isEmpty() ? tr("Flight file %1 was not read")
                                                  .arg(flight->descriptor()->flight().ekvoFilePath())
                                            : reading.error);
        flight->setLoadResult(false);
        return false;
    }
    // Everything was read: hand it over.
    for (const auto& [picture, file] : std::as_const(staged->readPictures))
        markSaved(picture, file);
    if (PointOfInterestManager* pois = flight->pois()) {
        for (auto& poi : staged->pois) {
            if (pois->pois().contains(poi->id()))
                continue;
            for (ISnapshot* snapshot : poi->snapshots())
                snapshot->setFeed(pois->snapshotFeed());
            pois->addPoi(poi.release());
        }
    }
    if (MapManager* maps = flight->maps()) {
        for (auto& map : staged->maps) {
            if (!maps->maps().contains(map->id()))
                maps->add(map.release());
        }
    }
    flight->visualParameters()->assignFrom(*staged->visualParameters);
    flight->setPoisImported(staged->poisImported);
    flight->setLoadResult(true);
    return true;
}

bool FlightFile::namedPaths(const QString& path, NamedPaths& named, QString* error)
{
    named = NamedPaths();
    FlightFileEnvelope::Contents contents;
    QString message;
    if (!FlightFileEnvelope::read(path, contents, &message)) {
        fail(error, message);
        return false;
    }
    named = namedIn(contents.flight, ConfinedFolder(QFileInfo(path).absolutePath()));
    return true;
}

QJsonObject FlightFile::editableContents(const Flight& flight)
{
    return describe(flight, Telling::Describing);
}

QJsonObject FlightFile::editableOutline(const Flight& flight)
{
    return describe(flight, Telling::Outlining);
}

void FlightFile::takeProgramChange(QJsonObject& contents, const Flight& flight, const QJsonObject& outline)
{
    const QJsonObject now = editableOutline(flight);
    const QString pois = QStringLiteral("pois");
    QJsonObject before = outline;
    QJsonObject after = now;
    before.remove(pois);
    after.remove(pois);
    takeChanges(contents, before, after);
    // The points it added, described, and without those it took out; the
    // points stay in id order.
    const QSet<QString> was = poiIds(outline);
    const QSet<QString> is = poiIds(now);
    if (was == is)
        return;
    QMap<QString, QJsonValue> points;
    for (const QJsonValue& poi : contents.value(pois).toArray()) {
        const QString id = poi.toObject().value(QStringLiteral("id")).toString();
        if (is.contains(id) || !was.contains(id))
            points.insert(id, poi);
    }
    const ConfinedFolder folder = folderOf(flight);
    Save save{folder, Telling::Describing};
    for (const QString& id : is - was) {
        if (const IPointOfInterest* poi = flight.pois()->pois().value(id))
            points.insert(id, poiToJson(*poi, save));
    }
    QJsonArray array;
    for (const QJsonValue& poi : std::as_const(points))
        array.append(poi);
    contents.insert(pois, array);
}

namespace {

/// The files the flight's snapshots name (pictures where they were read or
/// saved, context pictures, camera images), cleaned, each with the number of
/// times it is named.
QHash<QString, int> snapshotFiles(const Flight& flight)
{
    QHash<QString, int> files;
    if (!flight.pois())
        return files;
    const auto add = [&files](const QString& path) {
        if (!path.isEmpty())
            ++files[QDir::cleanPath(path)];
    };
    for (const IPointOfInterest* poi : flight.pois()->pois()) {
        for (const ISnapshot* snapshot : poi->snapshots()) {
            if (const IPicture* picture = snapshot->picture())
                add(picture->property(SavedFileProperty).toString());
            for (const QString& context : snapshot->contextPictures())
                add(context);
            add(snapshot->cameraImage());
        }
    }
    return files;
}

/// Saves the flight to `file` (its flight file when empty), or, `beside`,
/// to a new file of a free name beside its flight file (answered in
/// `written`).
bool save(Flight* flight, const QString& file, bool beside, QString* written, QString* error)
{
    if (!flight || !flight->descriptor()) {
        fail(error, FlightFile::tr("No flight to save"));
        return false;
    }
    const FlightDescriptorData& data = flight->descriptor()->flight();
    const QString path = data.ekvoFilePath();
    if (flight->loadFailed()) {
        fail(error, FlightFile::tr("The flight file %1 did not load, so it is not saved over").arg(path));
        return false;
    }
    if (path.isEmpty()) {
        fail(error, FlightFile::tr("Flight %1 has no flight file").arg(data.uuid()));
        return false;
    }
    const ConfinedFolder folder(QFileInfo(path).absolutePath());
    // A first pass finds the pictures to write; once they are, a second one
    // names their files.
    Save first{folder};
    flightToJson(*flight, first);
    if (!first.error.isEmpty()) {
        fail(error, FlightFile::tr("Flight file %1 not saved: %2").arg(path, first.error));
        return false;
    }
    // Nothing is written unless every file the save writes stays inside.
    const QString pictures = folder.dir().filePath(FlightFile::PicturesFolderName);
    const QString picturesTarget = folder.resolve(pictures);
    if (!first.pending.isEmpty() && picturesTarget.isEmpty()) {
        fail(error, FlightFile::tr("Flight file %1 not saved: %2 leads out of the flight's folder").arg(path, pictures));
        return false;
    }
    QString target = file.isEmpty() ? path : QDir::cleanPath(folder.dir().absoluteFilePath(file));
    if (!beside && (!folder.contains(target) || QFileInfo(target).absolutePath() != QFileInfo(path).absolutePath())) {
        fail(error, FlightFile::tr("Flight file %1 not saved: it leads out of its folder").arg(target));
        return false;
    }
    // Only new files are made; a save that fails removes them.
    QList<MadeFile> made;
    QString message;
    const auto failed = [&] {
        for (const MadeFile& file : std::as_const(made))
            QFile::remove(file.target);
        fail(error, message);
        return false;
    };
    Save second{folder};
    if (!first.pending.isEmpty()) {
        if (!FilesUtils::ensureFolder(QDir(picturesTarget), &message)) {
            message = FlightFile::tr("Cannot make the pictures folder %1: %2").arg(pictures, message);
            return failed();
        }
        const QHash<QString, int> named = snapshotFiles(*flight);
        for (const PendingPicture& pending : std::as_const(first.pending)) {
            const QString file = writePicture(pending, folder, pictures, named, made, &message);
            if (file.isEmpty())
                return failed();
            second.written.insert(pending.picture, file);
        }
    }
    const QJsonObject contents = flightToJson(*flight, second);
    if (beside) {
        const QFileInfo info(path);
        const QString own = QDir::cleanPath(path);
        const MadeFile copy =
            makeFreeFile(folder, info.absolutePath(), info.completeBaseName(), QLatin1Char('.') + info.suffix(),
                         [&own](const QString& name) { return name == own; }, &message);
        if (copy.path.isEmpty()) {
            message = FlightFile::tr("Flight file %1 not saved beside: %2").arg(path, message);
            return failed();
        }
        made << copy;
        target = copy.path;
    }
    if (!FlightFileEnvelope::write(target, data, contents, &message))
        return failed();
    for (auto it = second.written.cbegin(); it != second.written.cend(); ++it)
        markSaved(it.key(), it.value());
    if (written)
        *written = target;
    return true;
}

} // namespace

bool FlightFile::saveFlight(Flight* flight, QString* error)
{
    return save(flight, QString(), false, nullptr, error);
}

bool FlightFile::saveFlight(Flight* flight, const QString& path, QString* error)
{
    return save(flight, path, false, nullptr, error);
}

bool FlightFile::saveFlightBeside(Flight* flight, QString* written, QString* error)
{
    return save(flight, QString(), true, written, error);
}

} // namespace korv
