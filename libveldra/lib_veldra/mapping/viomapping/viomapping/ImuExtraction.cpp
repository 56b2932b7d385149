/*
 * Turns the gyro and accelerometer samples of a flight log or a robot model into one list on the
 * video's time line. Both extractors cut the samples to the requested window, count time from the
 * camera start plus a fixed sync offset, remove rows that step backward from the row before, and
 * pass the rest to repairImu. That first resolves duplicated timestamps and then fills gaps from
 * straight lines fitted to neighbouring samples. If the repair gives up, the extractor returns
 * false as well.
 */
#include "viomapping/IMappingEngine.h"

#include "viomapping/Logging_p.h"

#include <logreader/LogFile.h>
#include <robot/Robot.h>

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace korv {

namespace {

const Time s_sameTime(1, usec, true);

bool sameTime(const Time& a, const Time& b) { return a.fuzzyEquals(b, s_sameTime); }

// An invalid or zero stop means no upper limit: the extractors then read to the end of the data.
bool hasStop(const Time& stop) { return stop.isValid() && std::fabs(stop.value()) >= 1e-9; }

QString numberText(double value) { return QString::number(value, 'g', 6); }

const LogVariable* nonEmpty(const LogFile* file, const char* group, const char* variable)
{
    const LogVariable* v = file->findVariableByName(QLatin1String(group), QLatin1String(variable));
    return v && v->samplesCount() > 0 ? v : nullptr;
}

// Least-squares line value = slope * x + intercept; false when it is not defined.
bool fitLine(const QList<double>& x, const QList<double>& y, double& slope, double& intercept)
{
    const double n = static_cast<double>(x.size());
    if (x.size() <= 0)
        return false;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    // Zero when all x are equal, as with a single point, where no slope exists. For x 0, 1, 2 and
    // y 1, 3, 5 the sums sx, sy, sxx and sxy are 3, 9, 5 and 13, so d is 3 * 5 - 3 * 3 = 6, the
    // slope 12 / 6 = 2 and the intercept (9 - 2 * 3) / 3 = 1.
    const double d = n * sxx - sx * sx;
    if (d == 0)
        return false;
    slope = (n * sxy - sy * sx) / d;
    intercept = (sy - slope * sx) / n;
    return true;
}

void logFrequencyAndSync(const Time& dt, const Time& offset, QTextStream& log)
{
    IMappingEngine::log(QStringLiteral("IMU logging frequency: ") + numberText(1.0 / dt.value(sec))
                            + QStringLiteral(" Hz"),
                        log);
    IMappingEngine::log(QStringLiteral("Camera to IMU time sync: ") + numberText(offset.value(msec))
                            + QStringLiteral(" ms"),
                        log);
}

} // namespace

Time IMappingEngine::getImuDeltaTime(const LogFile* file)
{
    if (!file)
        return Time();
    if (file->fileDef().cameraImuFrequency && *file->fileDef().cameraImuFrequency > 0)
        return Time(1.0 / *file->fileDef().cameraImuFrequency, sec, true);
    const LogVariable* time = nonEmpty(file, "camera_icm", "time");
    if (!time)
        return Time();
    const int n = time->samplesCount();
    const quint32 first = static_cast<quint32>(time->valueAsDouble(0));
    const quint32 last = static_cast<quint32>(time->valueAsDouble(n - 1));
    // Unsigned subtraction stays right across one wrap of the 32-bit counter: from 4294967290 to
    // 10 gives 16.
    const quint32 span = last - first;
    // Rounded to whole milliseconds: 1000 samples spanning 4995 ms give 4.995, hence 5 ms.
    return Time(std::round(static_cast<double>(span) / n), msec, true);
}

Time IMappingEngine::getCameraToImuSync(Time dt)
{
    // A slower IMU gets the smaller offset: a dt of 5 ms gives 25.68 ms, while 1 ms and also
    // exactly 2 ms give 32 ms.
    return dt > Time(2, msec, true) ? Time(25.68, msec, true) : Time(32, msec, true);
}

bool IMappingEngine::extractImuFromLog(const LogFile* file, const Time& start, const Time& stop,
                                       unsigned int& cameraStart, QList<Imu>& samples, QTextStream& log)
{
    if (!file)
        return false;
    const LogVariable* timeVar = nonEmpty(file, "camera_icm", "time");
    const LogVariable* gyroVar = nonEmpty(file, "camera_icm", "gyro");
    const LogVariable* accVar = nonEmpty(file, "camera_icm", "accel");
    const LogVariable* recVar = nonEmpty(file, "cam_rec", "time");
    if (!timeVar || !gyroVar || !accVar || !recVar)
        return false;

    const QList<quint32> times = timeVar->columnAsUInt32(0);
    const QList<float> gx = gyroVar->columnAsFloat(0), gy = gyroVar->columnAsFloat(1), gz = gyroVar->columnAsFloat(2);
    const QList<float> ax = accVar->columnAsFloat(0), ay = accVar->columnAsFloat(1), az = accVar->columnAsFloat(2);
    cameraStart = static_cast<quint32>(recVar->valueAsDouble(0, 0));
    qCDebug(vioMappingLog) << "Camera started recording at time: " << cameraStart << "[s]";

    const Time dt = getImuDeltaTime(file);
    if (!dt.isValid())
        return false;
    const Time offset = getCameraToImuSync(dt);
    logFrequencyAndSync(dt, offset, log);

    // Window bounds in the log's own milliseconds. With the camera start at 12000, a start of 5 s
    // and a stop of 65 s, from is 17000 and to is 60000 + 17000 = 77000. The step through qint64
    // matters because casting a negative double straight to an unsigned type is undefined.
    const auto from = static_cast<quint32>(static_cast<qint64>(start.value(msec) + cameraStart));
    const bool withStop = hasStop(stop);
    const auto to = withStop ? static_cast<quint32>(static_cast<qint64>((stop - start).value(msec)) + from) : 0u;
    const auto offsetNs = static_cast<quint64>(offset.value(nsec));

    // Rows whose columns are shorter than the time column cannot be read.
    const qsizetype rows = std::min({times.size(), gx.size(), gy.size(), gz.size(), ax.size(), ay.size(), az.size()});
    QList<Imu> extracted;
    extracted.reserve(rows);
    quint64 previous = 0;
    for (qsizetype i = 0; i < rows; ++i) {
        const quint32 t = times[i];
        if (t < from)
            continue;
        // The first row past the stop ends the loop, which relies on the time column rising; later
        // rows are not looked at.
        if (withStop && t > to)
            break;
        // Widened to 64 bits before the multiplication, because nanoseconds overflow 32 bits after
        // about 4.3 s. For t 17005, camera start 12000 and offset 25.68 ms the result is
        // 5005000000 + 25680000 = 5030680000.
        const quint64 ns = static_cast<quint64>(t - cameraStart) * 1000000ull + offsetNs;
        // Only a step backward is removed; equal times pass and are left to
        // fixDuplicatedImuTimestamps.
        if (ns < previous) {
            IMappingEngine::log(QStringLiteral("Removed data point with wrong timestamp order at ") + QString::number(ns), log);
        } else {
            extracted.append(Imu(Time(static_cast<double>(ns), nsec, true), QVector3D(gx[i], gy[i], gz[i]),
                                 QVector3D(ax[i], ay[i], az[i])));
        }
        previous = ns;
    }
    return repairImu(dt, extracted, samples, log);
}

bool IMappingEngine::extractImuFromRobot(const Robot& robot, const Time& start, const Time& stop, Time& cameraStart,
                                         QList<Imu>& samples, QTextStream& log)
{
    cameraStart = robot.videoOffset();
    qCDebug(vioMappingLog) << "Camera started recording at time: " << cameraStart.value(sec) << "[s]";
    const TimeData<Imu>* series = robot.cameraImu();
    const int n = series ? series->size() : 0;
    // An interval needs two samples, and n - 1 is the divisor below: 1001 samples across 5 s give
    // a dt of 5 ms.
    if (n < 2)
        return false;
    const Time dt((series->last().timeStamp() - series->first().timeStamp()).value(nsec) / (n - 1), nsec, true);
    const Time offset = getCameraToImuSync(dt);
    logFrequencyAndSync(dt, offset, log);

    const Time from = cameraStart + start;
    const bool withStop = hasStop(stop);
    const Time to = stop + cameraStart;
    Time previous(0, nsec, true);
    QList<Imu> extracted;
    extracted.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Imu sample = series->at(i);
        const Time& st = sample.timeStamp();
        if (st < from)
            continue;
        if (withStop && st > to)
            break;
        const Time t = Time(st - cameraStart) + offset;
        if (t < previous) {
            IMappingEngine::log(QStringLiteral("Removed data point with wrong timestamp order at ") + detail::timeText(t), log);
        } else {
            const QVector3D& g = sample.gyro();
            const QVector3D& a = sample.acc();
            // Negating x and y turns the vectors half a turn about z. Gyro and accelerometer must
            // be turned alike to stay in the same axes; the log path takes its columns unturned.
            extracted.append(Imu(t, QVector3D(-g.x(), -g.y(), g.z()), QVector3D(-a.x(), -a.y(), a.z())));
        }
        previous = t;
    }
    return repairImu(dt, extracted, samples, log);
}

bool IMappingEngine::repairImu(const Time& dt, const QList<Imu>& extracted, QList<Imu>& samples, QTextStream& log)
{
    QList<Imu> unique;
    QList<Time> duplicated;
    // Has to run before the gap search: a duplicate beside a gap is moved into it, so a one-sample
    // gap is closed with a measured value instead of a computed one.
    fixDuplicatedImuTimestamps(dt, extracted, unique, duplicated);
    for (const Time& t : duplicated)
        IMappingEngine::log(QStringLiteral("Duplicated timestamp at ") + detail::timeText(t), log);

    QList<std::pair<Time, Time>> missing;
    const bool repaired = fixMissingImuData(dt, s_imuFilterSize, unique, samples, missing);
    for (const auto& gap : missing)
        IMappingEngine::log(QStringLiteral("Missing IMU data between ") + detail::timeText(gap.first) + QStringLiteral(" - ")
                                + detail::timeText(gap.second),
                            log);
    // A repair that gave up leaves an empty or short list: the flight fails
    // here rather than handing the back end an incomplete imu0.csv.
    return repaired;
}

void IMappingEngine::fixDuplicatedImuTimestamps(Time dt, const QList<Imu>& input, QList<Imu>& output,
                                                QList<Time>& duplicated)
{
    if (input.isEmpty())
        return;
    const qsizetype n = input.size();
    const double limit = 1.5 * dt.value(nsec);
    const auto step = [&](qsizetype a, qsizetype b) {
        return (input[b].timeStamp() - input[a].timeStamp()).value(nsec);
    };
    output.reserve(output.size() + n);
    const qsizetype base = output.size();
    output.append(input.first());
    for (qsizetype i = 1; i + 1 < n; ++i) {
        Imu sample = input[i];
        const Time& t = sample.timeStamp();
        // A duplicate followed by a step above 1.5 dt moves forward: with dt 5 ms, the times 10,
        // 15, 15, 25 become 10, 15, 20, 25. Neighbours are read from the input, so an earlier move
        // does not affect this test.
        if (step(i, i + 1) > limit) {
            if (sameTime(t, input[i - 1].timeStamp())) {
                duplicated.append(t);
                sample.setTimeStamp(input[i - 1].timeStamp() + dt);
            }
        } else if (step(i - 1, i) > limit) {
            // The mirror case, a long step before the pair, moves its first sample back: 10, 20,
            // 20, 25 becomes 10, 15, 20, 25.
            if (sameTime(t, input[i + 1].timeStamp())) {
                duplicated.append(t);
                sample.setTimeStamp(input[i + 1].timeStamp() - dt);
            }
        }
        output.append(sample);
    }
    // The last sample has no successor to show a gap, so it is compared with the already corrected
    // output and moved one dt later if equal.
    if (n >= 2) {
        Imu last = input.last();
        if (sameTime(last.timeStamp(), output.last().timeStamp())) {
            duplicated.append(last.timeStamp());
            last.setTimeStamp(last.timeStamp() + dt);
        }
        output.append(last);
    }
    // Same times still left next to each other: keep the first.
    qsizetype kept = base;
    // Compacts in place from base on, leaving alone what output held before the call. A pair
    // without a gap on either side ends here: in 10, 15, 15, 20 the second 15 is dropped.
    for (qsizetype i = base + 1; i < output.size(); ++i) {
        if (sameTime(output[i].timeStamp(), output[kept].timeStamp())) {
            duplicated.append(output[i].timeStamp());
            continue;
        }
        output[++kept] = output[i];
    }
    output.resize(kept + 1);
}

bool IMappingEngine::fixMissingImuData(const Time& dt, unsigned short window, const QList<Imu>& input,
                                       QList<Imu>& output, QList<std::pair<Time, Time>>& missing)
{
    const qsizetype n = input.size();
    if (n < window)
        return false;
    if (n == 0)
        return true;
    output.reserve(output.size() + n);
    output.append(input.first());
    const double dtNs = dt.value(nsec);
    // A step may exceed dt by one percent before it counts as a gap: the limit is 5.05 ms for a dt
    // of 5 ms.
    const double gapLimit = 1.01 * dtNs;
    const qsizetype half = window / 2;
    for (qsizetype i = 1; i < n; ++i) {
        const Time& previous = input[i - 1].timeStamp();
        const Time& current = input[i].timeStamp();
        const double stepNs = (current - previous).value(nsec);
        if (stepNs > gapLimit) {
            qCDebug(vioMappingLog).noquote()
                << "Fixing missing IMU data between " << previous.value(usec) << " - " << current.value(usec) << " ("
                << stepNs / 1000 << " ms), IMU rate: " << dtNs / 1000;
            missing.append({previous, current});
            // The fit uses up to half the window on each side, clipped at the list ends: with
            // window 20, i = 100 takes samples 90 to 109 and i = 3 takes 0 to 12. It reads input
            // only, so filled samples never feed a later fit.
            const qsizetype from = std::max<qsizetype>(i - half, 0);
            const qsizetype to = std::min<qsizetype>(i + half, n);
            QList<double> x;
            QList<double> channels[6];
            for (qsizetype j = from; j < to; ++j) {
                const Imu& s = input[j];
                x.append(s.timeStamp().value(nsec));
                channels[0].append(s.gyro().x());
                channels[1].append(s.gyro().y());
                channels[2].append(s.gyro().z());
                channels[3].append(s.acc().x());
                channels[4].append(s.acc().y());
                channels[5].append(s.acc().z());
            }
            double slopes[6];
            double intercepts[6];
            for (int c = 0; c < 6; ++c) {
                // Without a defined line there is nothing to fill with, so the repair gives up and
                // output stays cut off before this gap.
                if (!fitLine(x, channels[c], slopes[c], intercepts[c]))
                    return false;
            }
            const auto vec = [](const double* v, int o) {
                return QVector3D(static_cast<float>(v[o]), static_cast<float>(v[o + 1]), static_cast<float>(v[o + 2]));
            };
            QList<Imu> created;
            if (createMissingImuData(input[i - 1], input[i], dt, vec(slopes, 0), vec(intercepts, 0), vec(slopes, 3),
                                     vec(intercepts, 3), created))
                output.append(created);
        }
        output.append(input[i]);
    }
    return true;
}

bool IMappingEngine::createMissingImuData(const Imu& before, const Imu& after, const Time& dt,
                                          const QVector3D& gyroSlope, const QVector3D& gyroIntercept,
                                          const QVector3D& accSlope, const QVector3D& accIntercept,
                                          QList<Imu>& created)
{
    const double dtNs = dt.value(nsec);
    // Written this way round so that NaN is refused along with zero and negative intervals.
    if (!(dtNs > 0))
        return false;
    // Taking off 1 ns keeps a new sample from landing on the time of after: from 10 ms to 25 ms
    // with dt 5 ms, 14999999 / 5000000 is cut to 2, giving samples at 15 and 20 ms.
    const auto k = static_cast<qint64>(
        (after.timeStamp().value(nsec) - before.timeStamp().value(nsec) - 1) / dtNs);
    if (k <= 0)
        return false;
    created.resize(k);
    for (qint64 j = 1; j <= k; ++j) {
        const Time t = before.timeStamp() + Time(static_cast<double>(j) * dtNs, nsec, true);
        // The lines were fitted over absolute timestamps in nanoseconds, so they are evaluated at
        // such a timestamp and not at the distance from before.
        const auto tau = static_cast<float>(t.value(nsec));
        created[j - 1] = Imu(t, gyroSlope * tau + gyroIntercept, accSlope * tau + accIntercept);
    }
    return true;
}

} // namespace korv
