/*
 * Converts an older flight file in place, moving the pictures embedded in its JSON into PNG files
 * beside it. The file is read and rebuilt in memory first, and the pictures are collected on the
 * way. Then every target path is checked, the pictures are written, and the flight file is
 * replaced last. This order matters: a fault found before the last step leaves the flight file
 * untouched, and only new pictures have to be removed.
 */
#include <ingest/FlightConverter.h>

#include "IngestLogging_p.h"

#include <ingest/FlightFileEnvelope.h>

#include <coretools/ConfinedFolder.h>
#include <coretools/FilesUtils.h>
#include <coretools/RegularFile.h>
#include <coretools/WholeFileWriter.h>
#include <tasks/TaskInfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace korv {

namespace {

// Only these leading bytes are compared; the image itself is not decoded.
const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

// A picture waiting to be written. `file` is the path used in messages, while `target` stays empty
// until the confinement check fills it and is the one written to.
struct Picture
{
    QString file;
    QByteArray bytes;
    /// Where the file is written: its path with links resolved.
    QString target = {};
};

/// Turns the older flight part into the current one; the pictures to write
/// are collected. False with `error` on a fault.
bool convertFlightPart(QJsonObject& flight, const QDir& folder, QList<Picture>& pictures, QString& error)
{
    // A missing list reads as an empty array, so the current part gets a `pois` entry in either
    // case.
    QJsonArray pois = flight.take(QStringLiteral("points_of_interest")).toArray();
    if (flight.contains(QStringLiteral("display")))
        flight.insert(QStringLiteral("visual_parameters"), flight.take(QStringLiteral("display")));
    // Holds the validated names and not the raw ids, so two ids that validate to the same name are
    // refused before one picture could overwrite the other.
    QSet<QString> names;
    for (int p = 0; p < pois.size(); ++p) {
        // Qt's JSON accessors return copies. Each changed object must be put back into its parent,
        // from picture to snapshot to list to point, or the change is lost.
        QJsonObject poi = pois.at(p).toObject();
        QJsonArray snapshots = poi.value(QStringLiteral("snapshots")).toArray();
        for (int s = 0; s < snapshots.size(); ++s) {
            QJsonObject snapshot = snapshots.at(s).toObject();
            // Snapshots without an embedded picture stay as they are, and their ids are not
            // checked.
            if (!snapshot.value(QStringLiteral("picture")).isObject())
                continue;
            QJsonObject picture = snapshot.value(QStringLiteral("picture")).toObject();
            if (!picture.contains(QStringLiteral("png_base64")))
                continue;
            const QString id = snapshot.value(QStringLiteral("id")).toString();
            const QString name = FilesUtils::validateName(id);
            if (name.isEmpty()) {
                error = FlightConverter::tr("A snapshot id cannot name a picture file: %1").arg(id);
                return false;
            }
            if (names.contains(name)) {
                error = FlightConverter::tr("Two snapshots have the id %1").arg(id);
                return false;
            }
            names.insert(name);
            // Without the abort option the decoder would skip invalid characters and return
            // damaged bytes. `take` also removes the text from the picture object, so the
            // converted flight no longer carries it.
            const auto decoded = QByteArray::fromBase64Encoding(
                picture.take(QStringLiteral("png_base64")).toString().toLatin1(),
                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || !decoded.decoded.startsWith(PngSignature)) {
                error = FlightConverter::tr("The picture of snapshot %1 is not a PNG image").arg(id);
                return false;
            }
            // A name of "a1" gives "snapshots/a1.png". The JSON gets this relative path, so the
            // flight's folder can be moved, while the write uses the path joined to the folder.
            const QString relative = FlightConverter::PicturesFolderName + QLatin1Char('/') + name
                + QStringLiteral(".png");
            pictures.append({folder.filePath(relative), decoded.decoded});
            picture.insert(QStringLiteral("file"), relative);
            snapshot.insert(QStringLiteral("picture"), picture);
            snapshots.replace(s, snapshot);
        }
        poi.insert(QStringLiteral("snapshots"), snapshots);
        pois.replace(p, poi);
    }
    flight.insert(QStringLiteral("pois"), pois);
    return true;
}

} // namespace

const QString FlightConverter::PicturesFolderName = QStringLiteral("snapshots");

bool FlightConverter::convertFlightVersion2(const QString& path, TaskInfoPtr info)
{
    // Callers may pass no task; a private one lets the steps below report without asking each
    // time.
    if (!info)
        info = TaskInfoPtr::create();
    QStringList written;
    // The common way out on a fault: removes the new pictures written so far, logs the text and
    // records it on the task. It captures `written` by reference, so it sees the list as it stands
    // when called.
    const auto fail = [&](const QString& text) {
        for (const QString& file : written)
            QFile::remove(file);
        qCWarning(lcIngest) << "Flight not converted:" << text;
        info->setFailed(text);
        return false;
    };

    QByteArray bytes;
    QString readError;
    // The size limit applies to the read itself, so an oversized file is refused before it is
    // parsed.
    if (!RegularFile::read(path, FlightFileEnvelope::MaxFileSize, bytes, &readError))
        return fail(tr("Cannot read flight file %1: %2").arg(path, readError));
    FlightFileEnvelope::Contents contents;
    QString error;
    if (!FlightFileEnvelope::readOlderBytes(bytes, path, contents, &error))
        return fail(error);
    info->setProgress(1, 3);

    const QDir folder = QFileInfo(path).absoluteDir();
    QList<Picture> pictures;
    if (!convertFlightPart(contents.flight, folder, pictures, error))
        return fail(tr("Flight file %1: %2").arg(path, error));
    // Nothing is written unless every file the conversion writes resolves
    // inside the flight's folder, symbolic links included.
    const ConfinedFolder confined(folder.absolutePath());
    // Runs through the whole list before any folder or file is made, so a bad target at its end
    // leaves nothing to undo.
    for (Picture& picture : pictures) {
        picture.target = confined.resolve(picture.file);
        if (picture.target.isEmpty())
            return fail(tr("Flight file %1 not converted: %2 leads out of the flight's folder").arg(path, picture.file));
    }
    // The flight file is written as well, and its own path may be a link.
    if (!confined.contains(path))
        return fail(tr("Flight file %1 not converted: it leads out of its folder").arg(path));
    // A flight without embedded pictures gets no pictures folder.
    if (!pictures.isEmpty() && !FilesUtils::ensureFolder(QDir(folder.filePath(PicturesFolderName))))
        return fail(tr("Cannot make the pictures folder of %1").arg(path));
    for (const Picture& picture : pictures) {
        // Asked before each picture. An abort removes the new pictures like a fault does, but is
        // recorded as `Aborted` and not as a failure.
        if (info->isAbortRequested()) {
            for (const QString& done : written)
                QFile::remove(done);
            info->setResult(Tasks::Aborted, tr("Conversion aborted"));
            return false;
        }
        // Must be asked before the write, since afterwards the file exists either way. A file that
        // was there before is not put on the removal list.
        const bool existed = QFileInfo::exists(picture.target);
        QString reason;
        if (!WholeFileWriter::writeFile(picture.target, picture.bytes, &reason))
            return fail(tr("Cannot write picture %1: %2").arg(picture.file, reason));
        if (!existed)
            written << picture.target;
    }
    info->setProgress(2, 3);
    // Comes after the pictures, so the new flight file never refers to pictures still to be
    // written.
    if (!FlightFileEnvelope::write(path, contents.descriptor, contents.flight, &error))
        return fail(error);
    info->setProgress(3, 3);
    info->setSucceeded(QString());
    return true;
}

} // namespace korv
