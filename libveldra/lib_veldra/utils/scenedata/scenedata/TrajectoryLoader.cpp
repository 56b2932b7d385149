/*
 * Turns a trajectory text file into a time series, one bounded line at a time. decode() refuses
 * the path or opens it, skips the header and hands each further line to parsePoint(), which splits
 * it, applies the rotations and the offset and appends the sample if the predicate accepts it. A
 * line with too few fields is passed over, whereas one that is too long discards the samples
 * already gathered.
 */
#include "TrajectoryLoader.h"

#include "Rotation_p.h"

#include <coretools/RegularFile.h>
#include <scenedata/LineLimit.h>
#include <scenedata/SceneDataLog.h>
#include <units/Time.h>

#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include <limits>

namespace korv {

namespace {

constexpr int SampleFields = 8;
constexpr int IndexField = 8;
constexpr int MaxFields = 9;

} // namespace

TimeVector<TrajectoryPoint> TrajectoryLoader::decode(const QString& path, const QQuaternion& cameraRotation,
                                                     const QQuaternion& pointsRotation, const Time& timeOffset,
                                                     const Predicate& predicate, QString* error)
{
    TimeVector<TrajectoryPoint> points;
    const auto fail = [&](const QString& text) {
        qCWarning(sceneDataLog).noquote() << "Trajectory not read:" << text;
        if (error)
            *error = text;
        points.clear();
        return points;
    };
    if (!QFileInfo::exists(path))
        return fail(tr("Trajectory file %1 does not exist").arg(path));
    QFile file;
    QString refusal;
    if (!RegularFile::open(file, path, std::numeric_limits<qint64>::max(), &refusal))
        return fail(refusal);
    file.setTextModeEnabled(true);
    // Each line is read up to its bound and a little more, which tells a
    // line that is too long.
    QByteArray line;
    for (quint64 number = 1; !file.atEnd(); ++number) {
        // A line of exactly MaxTextLineLength bytes fits with its newline and passes once that is
        // cut; with one more byte, what remains is over the bound.
        line = file.readLine(MaxTextLineLength + 2);
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.size() > MaxTextLineLength)
            return fail(lineTooLongText(path, number));
        if (number > 1) // the first line is the header
            parsePoint(QString::fromUtf8(line), points, cameraRotation, pointsRotation, timeOffset, predicate);
    }
    if (error)
        error->clear();
    return points;
}

bool TrajectoryLoader::parsePoint(const QString& line, TimeVector<TrajectoryPoint>& points,
                                  const QQuaternion& cameraRotation, const QQuaternion& pointsRotation,
                                  const Time& timeOffset, const Predicate& predicate)
{
    QStringView fields[MaxFields];
    int count = 0;
    // Empty parts are kept, so two spaces in a row make an empty field that reads as 0 and moves
    // the later ones along.
    for (const QStringView field : QStringView(line).tokenize(u' ')) {
        fields[count] = field;
        // Stops at the array's end; fields past the ninth are ignored.
        if (++count == MaxFields)
            break;
    }
    if (count < SampleFields)
        return false;

    // Fields that are not numbers read as 0.
    const double t = fields[0].toDouble();
    const QVector3D position(fields[1].toFloat(), fields[2].toFloat(), fields[3].toFloat());
    // QQuaternion takes its scalar first, while the file puts it last, so field 7 leads.
    const QQuaternion q(fields[7].toFloat(), fields[4].toFloat(), fields[5].toFloat(), fields[6].toFloat());
    const float index = count > IndexField ? fields[IndexField].toFloat() : TrajectoryPoint::InvalidIndex;

    TrajectoryPoint sample(Time(t + timeOffset.value(sec), sec, timeOffset.isValid()),
                           quaternion::rotate(pointsRotation, position),
                           quaternion::multiply(quaternion::multiply(pointsRotation, q),
                                              quaternion::multiply(cameraRotation, pointsRotation.inverted())),
                           index);
    // The predicate gets the sample after rotation and offset but before it is stored, so its
    // changes are kept.
    if (!predicate || predicate(sample))
        points.append(sample);
    return true;
}

} // namespace korv
