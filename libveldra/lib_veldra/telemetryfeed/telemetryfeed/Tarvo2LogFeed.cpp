/*
 * Reads a drone's log file and copies its columns into the robot model. Both load methods go
 * through loadFlight, which decodes the file, checks its start time and then lets a set of extract
 * methods build lists that appendAll adds to the robot; the two-path load also runs loadThermal on
 * the second file. Groups and variables are looked up by name, and a missing one gives an empty
 * list or a default value, not a failure. Columns read together are cut to the shortest, so an
 * index below the common size is valid in each of them.
 */
#include "Tarvo2LogFeed.h"

#include "FeedLogging_p.h"

#include <logreader/LogDecoder.h>
#include <robot/Robot.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>

namespace korv {

namespace {

// The context string is part of the lookup key: it has to match the context in the translation
// files, or the text stays untranslated.
QString translated(const char* text)
{
    return QCoreApplication::translate("korv::Tarvo2LogFeed", text);
}

// Wraps a log time in milliseconds; the last argument marks it as valid, so times made here count
// as known even when they are 0.
Time ms(double value)
{
    return Time(value, msec, true);
}

// The "time" column and one float column of a group, cut to the shorter.
struct Columns
{
    QList<quint32> time;
    QList<QList<float>> values;
    // The number of rows usable in every column; it stays 0 when a variable is missing, and values
    // is then empty as well.
    qsizetype size = 0;
};

// Collects the chosen elements of a variable, one list per element, in the order of elements.
// values is therefore indexed by position in that list, not by element number.
Columns floatColumns(const LogFile& file, const QString& groupName, const QString& variable,
                     const QList<int>& elements = {0})
{
    Columns columns;
    const LogGroup* group = file.findGroupByName(groupName);
    const LogVariable* time = group ? group->findVariable("time") : nullptr;
    const LogVariable* values = group ? group->findVariable(variable) : nullptr;
    if (!time || !values)
        return columns;
    columns.time = time->columnAsUInt32();
    columns.size = columns.time.size();
    // The common size shrinks with each shorter column: 100 times with columns of 100, 98 and 100
    // values give a size of 98.
    for (int element : elements) {
        columns.values.append(values->columnAsFloat(element));
        columns.size = std::min(columns.size, columns.values.last().size());
    }
    return columns;
}

// Builds one sample per row by calling make with the row's time and index. With a size of 0 make
// is not called, which is why the callers' lambdas can use c.values[0] without checking that the
// column was found.
template <typename T, typename Make>
QList<T> series(const Columns& columns, Make make)
{
    QList<T> out;
    out.reserve(columns.size);
    for (qsizetype i = 0; i < columns.size; ++i)
        out.append(make(ms(columns.time[i]), i));
    return out;
}

// Appends to what the target already holds, so loading a second log into the same robot extends
// its series instead of replacing them.
template <typename T>
void appendAll(TimeVector<T>* target, const QList<T>& samples)
{
    for (const T& sample : samples)
        target->append(sample);
}

// Takes ownership of the decoder's result; both callers treat a null pointer as a failed load.
std::unique_ptr<LogFile> parse(const QString& path, const QSharedPointer<TaskInfo>& task)
{
    LogDecoder decoder;
    return std::unique_ptr<LogFile>(decoder.parse(path, task));
}

/// The log's start as a local date and time; invalid when its milliseconds
/// are not a number or lie beyond what a date and time can hold.
QDateTime startOf(const LogFileDef& def)
{
    // 2^63 is exact as a double; every double below it converts.
    constexpr double limit = 9223372036854775808.0;
    const double milliseconds = def.timeStamp.value(msec);
    // Written as a negated range check because both comparisons are false for a value that is not
    // a number, which then ends here too. Casting such a value, or one out of range, to qint64
    // would be undefined.
    if (!(milliseconds > -limit && milliseconds < limit))
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), Qt::LocalTime);
}

} // namespace

Tarvo2LogFeed::Tarvo2LogFeed(Robot* robot, QObject* parent)
    : RobotDataFeed(robot, parent)
{
}

bool Tarvo2LogFeed::load(const QString& path, QSharedPointer<TaskInfo> task) const
{
    return loadFlight(path, task);
}

// Loads the flight first and the thermal log second, each under its own subtask. task must not be
// null here, as it is used at once to create them.
bool Tarvo2LogFeed::load(const QString& logPath, const QString& thermalLogPath, QSharedPointer<TaskInfo> task) const
{
    const TaskInfoPtr payload = task->addSubTask(translated("Load payload log"), QString(), QString());
    const TaskInfoPtr thermal = task->addSubTask(translated("Load thermal log"), QString(), QString());
    // Makes the outcome of task follow its subtasks, so it is set before either of them starts.
    task->setSyncSuccessFromSubtasks(true);
    payload->start();
    loadFlight(logPath, payload);
    // Set before the thermal log is read, so that it already applies when that load fails.
    thermal->setIgnoreErrors(true);
    thermal->start();
    loadThermal(thermalLogPath, thermal);
    // The return values of the two loads are not used: the result comes from the task's state
    // alone.
    return task->isSuccess();
}

// task may be null as far as this method's own code goes. It marks the task itself only for a
// start time out of range; other outcomes are left to the decoder.
bool Tarvo2LogFeed::loadFlight(const QString& path, QSharedPointer<TaskInfo> task) const
{
    const std::unique_ptr<LogFile> file = parse(path, task);
    if (!file)
        return false;
    // Checked before the robot is edited, so a log refused here leaves the model as it was.
    if (!startOf(file->fileDef()).isValid()) {
        qCWarning(lcTelemetryLog) << "Start time out of range:" << file->fileDef().timeStamp.value(msec) << path;
        if (task)
            task->setFailed(translated("The start time of log %1 is out of range").arg(path));
        return false;
    }
    Robot* target = robot();
    *target->editFlight() = extractFlightInfo(*file);
    *target->editIdentification() = extractIdentification(*file);
    appendAll(target->editState()->editAttitude(), extractAttitude(*file));
    appendAll(target->editState()->editAltitude(), extractAltitude(*file));
    appendAll(target->editReferences()->editYawRef(), extractYawReference(*file));
    appendAll(target->editReferences()->editAltitudeRef(), extractAltitudeReference(*file));
    appendAll(target->editCameraState()->editPitch(), extractCameraPitch(*file));
    appendAll(target->editCameraRange(), extractCameraRange(*file));
    appendAll(target->editVideoSync(), extractVideoSync(*file));
    appendAll(target->editPointsOfInterest(), extractPointsOfInterest(*file));
    // The log gives no video offset: its video starts with it, as the player,
    // the timeline and the frame export show them. The offset is that known
    // zero, so a time of the video is a valid time of the log (a point of
    // interest made on the video keeps its time in the flight file).
    target->setVideoOffset(Time(0, msec, true));
    target->updateCameraPositionSource();
    target->editStatistics()->setTotalFlightDuration(extractTotalFlightTime(*file));
    *target->editRadiationSensor() = extractRadiationSensor(*file);
    // extractRadiationLevel sets this through its reference parameter, so it can be handed to the
    // robot only after that call.
    bool hasRadiation = false;
    appendAll(target->editRadiationLevel(), extractRadiationLevel(*file, hasRadiation));
    target->setHasRadiation(hasRadiation);
    return true;
}

bool Tarvo2LogFeed::loadThermal(const QString& path, QSharedPointer<TaskInfo> task) const
{
    const std::unique_ptr<LogFile> file = parse(path, task);
    if (!file)
        return false;
    appendAll(robot()->editThermalFrames(), extractThermalFrames(*file));
    return true;
}

FlightInfo Tarvo2LogFeed::extractFlightInfo(const LogFile& file)
{
    const LogFileDef& def = file.fileDef();
    return FlightInfo(startOf(def), def.missionName, def.flightName, quint32(def.flightNumber), extractFlightDuration(file));
}

// The span between the first and last sample times of one group, not a recorded duration: 1500 and
// 91500 give 90000 ms, or 90 s. A single sample gives 0.
Time Tarvo2LogFeed::extractFlightDuration(const LogFile& file)
{
    const LogVariable* time = file.findVariableByName("camera_icm", "time");
    // A variable without samples gives no duration rather than reading nothing.
    if (!time || time->samplesCount() == 0)
        return Time(0, sec, true);
    const quint32 duration = quint32(time->valueAsInt(time->samplesCount() - 1) - time->valueAsInt(0));
    return ms(duration);
}

Identification Tarvo2LogFeed::extractIdentification(const LogFile& file)
{
    const LogFileDef& def = file.fileDef();
    Identification identification(DroneSpecType::Unknown, nullptr);
    identification.setRobotType(DroneSpecType::Tarvo2);
    identification.editRobot()->setSerialNumber(def.robotId);
    identification.editRobot()->setFirmwareVersion(def.firmwareVersion);
    identification.editCamera()->setSerialNumber(def.payloadId);
    return identification;
}

QList<Attitude> Tarvo2LogFeed::extractAttitude(const LogFile& file)
{
    // Elements 0, 1 and 2 become the attitude's three angles in this order, in radians.
    const Columns c = floatColumns(file, "state_estimation", "euler_angles", {0, 1, 2});
    return series<Attitude>(c, [&c](const Time& t, qsizetype i) {
        return Attitude(t, Angle(c.values[0][i], rad, true), Angle(c.values[1][i], rad, true),
                        Angle(c.values[2][i], rad, true));
    });
}

QList<Altitude> Tarvo2LogFeed::extractAltitude(const LogFile& file)
{
    const Columns c = floatColumns(file, "state_estimation", "altitude");
    return series<Altitude>(c, [&c](const Time& t, qsizetype i) { return Altitude(t, Length(c.values[0][i], m, true)); });
}

QList<TimeStampedData<Angle>> Tarvo2LogFeed::extractYawReference(const LogFile& file)
{
    const Columns c = floatColumns(file, "state_estimation", "heading_reference");
    return series<TimeStampedData<Angle>>(
        c, [&c](const Time& t, qsizetype i) { return TimeStampedData<Angle>(t, Angle(c.values[0][i], rad, true)); });
}

QList<TimeStampedData<Length>> Tarvo2LogFeed::extractAltitudeReference(const LogFile& file)
{
    const Columns c = floatColumns(file, "state_estimation", "altitude_telem_ref");
    return series<TimeStampedData<Length>>(
        c, [&c](const Time& t, qsizetype i) { return TimeStampedData<Length>(t, Length(c.values[0][i], m, true)); });
}

QList<TimeStampedData<Angle>> Tarvo2LogFeed::extractCameraPitch(const LogFile& file)
{
    // This angle is in degrees, unlike the attitude and heading reference columns, which are in
    // radians.
    const Columns c = floatColumns(file, "camera_cmd", "servo_angle");
    return series<TimeStampedData<Angle>>(
        c, [&c](const Time& t, qsizetype i) { return TimeStampedData<Angle>(t, Angle(c.values[0][i], deg, true)); });
}

QList<CameraRange> Tarvo2LogFeed::extractCameraRange(const LogFile& file)
{
    QList<CameraRange> out;
    const LogGroup* group = file.findGroupByName("camera_tof");
    if (!group)
        return out;
    const LogVariable* timeVariable = group->findVariable("time");
    const LogVariable* rangeVariable = group->findVariable("range");
    const LogVariable* sigmaVariable = group->findVariable("range_sigma");
    const LogVariable* statusVariable = group->findVariable("range_status");
    // All four columns are required, since a range without its deviation or status could not be
    // given an accuracy.
    if (!timeVariable || !rangeVariable || !sigmaVariable || !statusVariable)
        return out;
    const QList<quint32> time = timeVariable->columnAsUInt32();
    const QList<qint16> range = rangeVariable->columnAsInt16();
    const QList<quint16> sigma = sigmaVariable->columnAsUInt16();
    const QList<quint8> status = statusVariable->columnAsUInt8();
    const qsizetype size = std::min({time.size(), range.size(), sigma.size(), status.size()});
    out.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        // The raw integers are millimetres; the unit travels with the Length, so findAccuracy can
        // ask for metres.
        const Length distance(range[i], mm, true);
        const Length deviation(sigma[i], mm, true);
        out.append(CameraRange(ms(time[i]), distance, deviation, findAccuracy(status[i], distance, deviation)));
    }
    return out;
}

// Pairs each time with the frame count of the same row, which ties the video's frames to the log's
// clock.
QList<VideoSync> Tarvo2LogFeed::extractVideoSync(const LogFile& file)
{
    QList<VideoSync> out;
    const LogVariable* timeVariable = file.findVariableByName("cam_frame", "time");
    const LogVariable* countVariable = file.findVariableByName("cam_frame", "frame_count");
    if (!timeVariable || !countVariable)
        return out;
    const QList<quint32> time = timeVariable->columnAsUInt32();
    const QList<quint32> count = countVariable->columnAsUInt32();
    const qsizetype size = std::min(time.size(), count.size());
    for (qsizetype i = 0; i < size; ++i)
        out.append(VideoSync(ms(time[i]), count[i]));
    return out;
}

QList<TimeStamped> Tarvo2LogFeed::extractPointsOfInterest(const LogFile& file)
{
    QList<TimeStamped> out;
    const LogVariable* points = file.findVariableByName("point_of_interest", "point_of_interest");
    if (!points)
        return out;
    // The samples are themselves the times of the points, in milliseconds, so no separate time
    // column is read.
    for (int i = 0; i < points->samplesCount(); ++i)
        out.append(TimeStamped(ms(points->valueAsDouble(i, 0))));
    return out;
}

// Only the first sample is used, and it is in seconds, unlike the millisecond sample times.
// Without a sample the result is a valid zero.
Time Tarvo2LogFeed::extractTotalFlightTime(const LogFile& file)
{
    const LogVariable* flightTime = file.findVariableByName("av_info", "flight_time");
    if (!flightTime || flightTime->samplesCount() == 0)
        return Time(0, sec, true);
    return Time(flightTime->valueAsDouble(0, 0), sec, true);
}

RadiationSensor Tarvo2LogFeed::extractRadiationSensor(const LogFile& file)
{
    const LogVariable* type = file.findVariableByName("radiation_sensor", "sensor_type");
    if (!type || type->samplesCount() == 0)
        return RadiationSensor();
    // The log lines print the code in decimal: 0x20300 appears as 131840. An unlisted code gives
    // the same default sensor as a log without one.
    const int code = type->valueAsInt(0, 0);
    qCDebug(lcTelemetryLog) << "Radiation sensor found:" << code;
    switch (code) {
    case 0x20300:
        return RadiationSensor::get(1);
    case 0x20320:
        return RadiationSensor::get(2);
    case 0x20340:
        return RadiationSensor::get(3);
    default:
        qCWarning(lcTelemetryLog) << "Unknown sensor type:" << code;
        return RadiationSensor();
    }
}

// Keeps a row for each sample, valid or not, so gaps stay visible in time. hasRadiation becomes
// true only with at least one valid sample; a list of invalid ones is not empty but leaves it
// false.
QList<RadiationLevel> Tarvo2LogFeed::extractRadiationLevel(const LogFile& file, bool& hasRadiation)
{
    hasRadiation = false;
    QList<RadiationLevel> out;
    const LogGroup* group = file.findGroupByName("radiation_sensor");
    if (!group)
        return out;
    const LogVariable* time = group->findVariable("time");
    const LogVariable* rate = group->findVariable("radiation_rate_usvh");
    const LogVariable* dose = group->findVariable("radiation_dose_usv");
    const LogVariable* valid = group->findVariable("sensor_valid");
    if (!time || !rate || !dose || !valid)
        return out;
    const int count = std::min({time->samplesCount(), rate->samplesCount(), dose->samplesCount(),
                                valid->samplesCount()});
    qCDebug(lcTelemetryLog) << "Radiation data found:" << count;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Time t = ms(time->valueAsDouble(i));
        if (valid->valueAsBool(i)) {
            out.append(RadiationLevel(t, RadiationDoseRate(rate->valueAsDouble(i), uSvh, true),
                                      RadiationDose(dose->valueAsDouble(i), uSv, true)));
            hasRadiation = true;
        } else {
            // The -1 values are placeholders; the false flag is what marks them as unusable.
            out.append(RadiationLevel(t, RadiationDoseRate(-1, uSvh, false), RadiationDose(-1, uSv, false)));
        }
    }
    return out;
}

QList<VideoFrame> Tarvo2LogFeed::extractThermalFrames(const LogFile& file)
{
    QList<VideoFrame> out;
    const LogGroup* group = file.findGroupByName("video");
    if (!group)
        return out;
    const LogVariable* time = group->findVariable("time");
    const LogVariable* frame = group->findVariable("frame");
    const LogVariable* counter = group->findVariable("frame_counter");
    if (!time || !frame || !counter)
        return out;
    const int count = std::min({time->samplesCount(), frame->samplesCount(), counter->samplesCount()});
    out.reserve(count);
    // The frame is added even when readImage can fill only part of the image, so its time and
    // counter are kept.
    for (int i = 0; i < count; ++i)
        out.append(VideoFrame(ms(time->valueAsDouble(i)), quint32(counter->valueAsInt(i)), readImage(*frame, i)));
    return out;
}

// Rates a range from 0 to 3, higher being better. With status 0, 1.5 m with a deviation of 15 mm
// is a ratio of 0.01 and gives 3, while 45 mm is 0.03 and gives 2; 3.2 m gives 1 whatever the
// deviation.
int Tarvo2LogFeed::findAccuracy(quint8 status, const Length& range, const Length& sigma)
{
    // Decided before the distance test, so this status gives 2 even at 3 m and beyond.
    if (status == 1)
        return 2;
    if (status != 0 && status != 7 && status != 11)
        return 0;
    if (range.value(m) >= 3.0)
        return 1;
    // A range of 0 divides to infinity or to not a number; neither passes the comparison, so the
    // result is 2.
    return sigma.value(m) / range.value(m) <= 0.02 ? 3 : 2;
}

// Returns an image of fixed size; pixels the sample does not cover, or the whole image for an
// index out of range, stay 0. The fill is needed because a new QImage holds uninitialised memory.
QImage Tarvo2LogFeed::readImage(const LogVariable& variable, int index)
{
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB16);
    image.fill(0);
    // At most the image's pixels; more elements would write past it.
    const int pixels = std::min(variable.elementsCount(), ImageWidth * ImageHeight);
    if (index < 0 || index >= variable.samplesCount())
        return image;
    if (variable.type() == LogVariable::UInt16) {
        // The usual case, straight from the stored bytes: each value read as
        // stored, then swapped, is the big-endian value.
        const uchar* in = reinterpret_cast<const uchar*>(variable.data().constData())
            + qsizetype(index) * variable.elementsCount() * 2;
        // The pixels are written as one run across all rows. QImage aligns rows to 4 bytes, so
        // with 2 bytes per pixel this needs an even ImageWidth; an odd one would add padding and
        // shift the rows.
        quint16* out = reinterpret_cast<quint16*>(image.bits());
        for (int i = 0; i < pixels; ++i)
            out[i] = qFromBigEndian<quint16>(in + 2 * i);
        return image;
    }
    // Other element types are converted value by value. Each position is split into row and
    // column, with scanLine finding the start of the row.
    for (int i = 0; i < pixels; ++i) {
        quint16 value = variable.valueAsUInt16(index, i);
        swapBytes(value);
        reinterpret_cast<quint16*>(image.scanLine(i / ImageWidth))[i % ImageWidth] = value;
    }
    return image;
}

void Tarvo2LogFeed::swapBytes(quint16& value)
{
    // The cast drops the bits the shift moves above 16: 0x1234 gives 0x12 and 0x123400, together
    // 0x123412, which is cut to 0x3412.
    value = quint16((value >> 8) | (value << 8));
}

} // namespace korv
