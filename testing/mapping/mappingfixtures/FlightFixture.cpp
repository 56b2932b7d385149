/*
 * Builds a synthetic flight as test input and measures images against it: ffmpeg makes the videos,
 * two writers put the same flight into a variable log and a packet log, and ffprobe and ffmpeg
 * read media back for comparison. Both writers take their time span from flightBegin and flightEnd
 * and their inertial samples from imuAt, so a change there reaches both logs alike. A caller must
 * pick a frame count that matches the video's duration times Fps, since the writers never look at
 * the video.
 */
#include "mappingfixtures/FlightFixture.h"

#include <camerawire/CameraFamily.h>
#include <kelnetqt/ExplicitLogger.h>
#include <kelnetqt/GlobalDispatcher.h>
#include <kelnetqt/HeaderGenerator.h>
#include <logreader/LogWriter.h>
#include <sensorswire/SensorsFamily.h>
#include <videofixtures/VideoFixture.h>

#include <QFile>
#include <QImage>

#include <cmath>

namespace korv::testing {

QByteArray FlightFixture::run(const QString& program, const QStringList& arguments, QString* error)
{
    return VideoFixture::run(program, arguments, error);
}

bool FlightFixture::makeVideo(const QString& path, VideoKind kind, double seconds, int width, int height,
                              QString* error)
{
    // The defaults give the source testsrc2=size=640x360:rate=30:duration=10, which is 300 frames.
    // The -y flag lets a repeated run overwrite its file instead of asking.
    QStringList args = {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                        QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4").arg(width).arg(height).arg(Fps).arg(seconds),
                        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                        QStringLiteral("yuv420p"), QStringLiteral("-preset"), QStringLiteral("ultrafast")};
    // The rotated kinds take the long-GOP branch too. Up to two B-frames in a row make decode
    // order differ from display order there, and key frames at most 250 frames apart mean a seek
    // may have to decode many frames to reach its target.
    if (kind == VideoKind::AllIntra)
        args << QStringLiteral("-g") << QStringLiteral("1");
    else
        args << QStringLiteral("-g") << QStringLiteral("250") << QStringLiteral("-bf") << QStringLiteral("2");
    int rotation = 0;
    if (kind == VideoKind::Rotated)
        rotation = 90;
    else if (kind == VideoKind::Rotated180)
        rotation = 180;
    else if (kind == VideoKind::Rotated270)
        rotation = 270;
    if (rotation == 0) {
        args << path;
        return !run(QStringLiteral(MAPPING_FFMPEG), args, error).isEmpty();
    }
    // This ffmpeg writes the rotation of a stream only when it copies it.
    const QString plain = path + QStringLiteral(".plain.MOV");
    args << plain;
    const bool ok = !run(QStringLiteral(MAPPING_FFMPEG), args, error).isEmpty()
        && !run(QStringLiteral(MAPPING_FFMPEG),
                {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), plain,
                 QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
                 QStringLiteral("rotate=%1").arg(rotation), path},
                error)
                .isEmpty();
    // The intermediate file goes whether or not the copy worked, so it does not stay beside the
    // rotated video.
    QFile::remove(plain);
    return ok;
}

namespace {

// The flight's span on the drone clock (ms): from 200 ms before the camera
// started recording to 500 ms after its last frame.
quint32 flightBegin()
{
    // This is 1200 - 200 = 1000 ms. Being a multiple of 100 ms, it also lets the packet log's
    // camera states fall on IMU steps.
    return FlightFixture::CameraStartMs - 200;
}

quint32 flightEnd(int frames)
{
    // Rounding up keeps the last frame's full period inside the span: 300 frames end at 1200 +
    // 10000 + 500 = 11700 ms, and 10 frames at 1200 + 334 + 500 = 2034 ms.
    return FlightFixture::CameraStartMs + quint32(std::ceil(frames * 1000.0 / FlightFixture::Fps)) + 500;
}

} // namespace

void FlightFixture::imuAt(quint32 ms, double gyro[3], double accel[3])
{
    // The samples depend on the time alone, so they can be computed again for any ms. At 1000 ms,
    // gyro is about (0.841, 0.270, 0.01) and accel about (0.091, -0.2, 9.81).
    const double s = ms / 1000.0;
    gyro[0] = std::sin(s);
    gyro[1] = std::cos(s) * 0.5;
    gyro[2] = 0.01 * s;
    accel[0] = 0.1 * std::sin(2 * s);
    accel[1] = -0.2;
    accel[2] = 9.81;
}

bool FlightFixture::writeModel2Log(const QString& path, int frames, QString* error)
{
    LogWriter writer;
    LogFileDef def;
    def.robotId = QStringLiteral("T2-FIXTURE");
    writer.setFileDef(def);
    const quint32 t0 = flightBegin();
    const quint32 end = flightEnd(frames);
    QList<double> imuTimes, gyro, accel;
    // Each step appends one time but three gyro and three accel values, x, y and z together, which
    // matches the width of 3 given to addVariable below. For 300 frames the steps run from 1000 to
    // 11700 ms inclusive, 5351 samples.
    for (quint32 t = t0; t <= end; t += ImuPeriodMs) {
        double g[3], a[3];
        imuAt(t, g, a);
        imuTimes << t;
        gyro << g[0] << g[1] << g[2];
        accel << a[0] << a[1] << a[2];
    }
    writer.addVariable(QStringLiteral("camera_icm"), QStringLiteral("time"), LogVariable::UInt32, 1, imuTimes);
    writer.addVariable(QStringLiteral("camera_icm"), QStringLiteral("gyro"), LogVariable::Float, 3, gyro);
    writer.addVariable(QStringLiteral("camera_icm"), QStringLiteral("accel"), LogVariable::Float, 3, accel);
    writer.addVariable(QStringLiteral("cam_rec"), QStringLiteral("time"), LogVariable::UInt32, 1,
                       {double(CameraStartMs)});
    // Frame times are cut to whole milliseconds for the integer column: frame 1 at 1233.33 becomes
    // 1233 and frame 2 at 1266.67 becomes 1266. Each is computed from its index, so the rounding
    // does not add up.
    QList<double> frameTimes;
    for (int k = 0; k < frames; ++k)
        frameTimes << std::floor(CameraStartMs + k * 1000.0 / Fps);
    writer.addVariable(QStringLiteral("cam_frame"), QStringLiteral("time"), LogVariable::UInt32, 1, frameTimes);
    QList<double> camconTimes, exposures, servoTimes, servoAngles;
    for (quint32 t = t0; t <= end; t += 100) {
        camconTimes << t;
        exposures << 2000;
    }
    writer.addVariable(QStringLiteral("camcon"), QStringLiteral("time"), LogVariable::UInt32, 1, camconTimes);
    writer.addVariable(QStringLiteral("camcon"), QStringLiteral("exposure_time"), LogVariable::UInt16, 1, exposures);
    // The angle is linear in the elapsed share of the span. With 300 frames it passes -20 degrees
    // at 6350 ms and reaches -60 at 11700; a span that is not a multiple of 50 ms stops slightly
    // short of -60.
    for (quint32 t = t0; t <= end; t += 50) {
        servoTimes << t;
        servoAngles << 20.0 - 80.0 * (t - t0) / (end - t0);
    }
    writer.addVariable(QStringLiteral("camera_cmd"), QStringLiteral("time"), LogVariable::UInt32, 1, servoTimes);
    writer.addVariable(QStringLiteral("camera_cmd"), QStringLiteral("servo_angle"), LogVariable::Float, 1,
                       servoAngles);
    return writer.save(path, error);
}

bool FlightFixture::writePacketLog(const QString& path, int frames, QString* error)
{
    kelnetqt::GlobalDispatcher drone;
    cam::CameraFamily camera;
    sens::SensorsFamily sensors;
    drone.addFamily(&camera);
    drone.addFamily(&sensors);
    kelnetqt::Header& header = drone.headerGenerator()->editHeader(0);
    header.setSequence(0, true);
    header.setTimestamp(kelnetqt::Timestamp(0), true);
    // Makes a header editor that stamps one packet with its own time. It captures us by value
    // because the returned lambda outlives this call's parameter.
    const auto at = [](quint64 us) {
        return [us](kelnetqt::Header& h) { h.setTimestamp(kelnetqt::Timestamp(us), true); };
    };

    // The logger has to be connected and started before the first send below, or the packets sent
    // earlier would have no receiver.
    kelnetqt::ExplicitLogger logger;
    logger.addFamily(&camera);
    logger.addFamily(&sensors);
    QObject::connect(&drone, &kelnetqt::GlobalDispatcher::packetOutput, &logger, &kelnetqt::Logger::packetInput);
    logger.start(path);
    if (!logger.isLogging()) {
        if (error)
            *error = QStringLiteral("cannot write ") + path;
        return false;
    }

    // Every record in drone-time order, as the drone sends them.
    const quint64 cameraStartUs = quint64(CameraStartMs) * 1000;
    camera.sendVideoOffset(cam::VideoOffset(qint64(cameraStartUs)), 0, at(cameraStartUs));
    const quint64 end = quint64(flightEnd(frames)) * 1000;
    int frame = 0;
    for (quint64 us = quint64(flightBegin()) * 1000; us <= end; us += ImuPeriodMs * 1000) {
        // Sends the frame synchronisations that are due by this IMU time before the IMU record
        // itself. Frame 1 is due at 1200000 + 33333 = 1233333 us, so it goes out just ahead of the
        // record at 1234000. The frame count ends the loop once the video is over.
        for (;;) {
            const quint64 videoUs = quint64(frame) * 1000000 / Fps;
            if (frame >= frames || cameraStartUs + videoUs > us)
                break;
            camera.sendVideoFrameSync(cam::VideoFrameSync(quint32(frame), videoUs), 0, at(cameraStartUs + videoUs));
            ++frame;
        }
        // This relies on the IMU steps landing on multiples of 100 ms. Steps of 2 ms from 1000 ms
        // do; a period of 3 ms would hit one only every 300 ms.
        if (us % 100000 == 0)
            camera.sendCameraState(cam::CameraState(cam::VideoOutputMode(), cam::ExposureMode(), 100, 2000,
                                                    cam::WhiteBalanceMode(), 0, 0, 0, cam::Ev(), cam::CameraStatus(),
                                                    cam::CameraErrors(), 0, cam::ResolutionMode(), 0, 0, 0, 0, 0,
                                                    cam::ImageOrientation()),
                                   0, at(us));
        double g[3], a[3];
        imuAt(quint32(us / 1000), g, a);
        // Negating x and y is a half turn about z: the acceleration (0.091, -0.2, 9.81) is written
        // as (-0.091, 0.2, 9.81). Both vectors must be turned alike, or the two logs no longer
        // describe the same motion.
        sensors.sendCameraImu(sens::Imu(qual::Vector3(float(-a[0]), float(-a[1]), float(a[2]), qual::Status()),
                                        qual::Vector3(float(-g[0]), float(-g[1]), float(g[2]), qual::Status()), us,
                                        25),
                              0, at(us));
    }
    // One packet counted here is enough to fail the whole call, although the sending has run to
    // its end by now.
    const bool written = logger.stats().notLogging == 0;
    logger.stop();
    if (!written && error)
        *error = QStringLiteral("packets were not logged to ") + path;
    return written;
}

QString FlightFixture::probeImage(const QString& path)
{
    // The csv option p=0 leaves out the section name, so the line holds just the values, such as
    // 960,540,gray. No error is passed on, so a failed run shows only as an empty string.
    return QString::fromUtf8(run(QStringLiteral(MAPPING_FFPROBE),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                  QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                  QStringLiteral("stream=width,height,pix_fmt"), QStringLiteral("-of"),
                                  QStringLiteral("csv=p=0"), path}))
        .trimmed();
}

double FlightFixture::probeDuration(const QString& path)
{
    return VideoFixture::probeDuration(path);
}

QList<QByteArray> FlightFixture::decodeReferences(const QString& video, int first, int last, QString* error)
{
    // Both ends are included: 10 to 12 is three frames.
    const int count = last - first + 1;
    // The escaped commas belong to between(); unescaped, they would end the filter. Passthrough
    // stops ffmpeg from filling the gaps left by select with repeated frames, and the frame limit
    // ends the run after the last wanted one.
    const QByteArray raw = run(QStringLiteral(MAPPING_FFMPEG),
                               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), video,
                                QStringLiteral("-vf"),
                                QStringLiteral("select=between(n\\,%1\\,%2),scale=%3:%4:flags=bilinear,format=gray")
                                    .arg(first)
                                    .arg(last)
                                    .arg(ReferenceWidth)
                                    .arg(ReferenceHeight),
                                QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), QStringLiteral("-frames:v"),
                                QString::number(count), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                                QStringLiteral("-pix_fmt"), QStringLiteral("gray"), QStringLiteral("-")},
                               error);
    const qsizetype frameBytes = qsizetype(ReferenceWidth) * ReferenceHeight;
    // One grey frame is 960 * 540 = 518400 bytes, so three must give exactly 1555200. The size
    // message is set only when run left no error, which keeps ffmpeg's own text.
    if (raw.size() != frameBytes * count) {
        if (error && error->isEmpty())
            *error = QStringLiteral("ffmpeg gave %1 bytes for %2 frames").arg(raw.size()).arg(count);
        return {};
    }
    QList<QByteArray> frames;
    for (int k = 0; k < count; ++k)
        frames << raw.mid(k * frameBytes, frameBytes);
    return frames;
}

double FlightFixture::psnr(const QString& image, const QByteArray& reference)
{
    const QImage grey = QImage(image).convertToFormat(QImage::Format_Grayscale8);
    // An image that cannot be read is null with a width of 0, so this size check catches it as
    // well.
    if (grey.width() != ReferenceWidth || grey.height() != ReferenceHeight
        || reference.size() != qsizetype(ReferenceWidth) * ReferenceHeight)
        return -1;
    double squares = 0;
    // QImage aligns its rows to four bytes while the reference is packed tightly, so each side
    // finds the start of a row in its own way.
    for (int y = 0; y < ReferenceHeight; ++y) {
        const uchar* row = grey.constScanLine(y);
        // Read as unsigned, because a plain char may be signed and would turn grey values above
        // 127 negative.
        const auto* ref = reinterpret_cast<const uchar*>(reference.constData()) + qsizetype(y) * ReferenceWidth;
        for (int x = 0; x < ReferenceWidth; ++x) {
            const double d = double(row[x]) - double(ref[x]);
            squares += d * d;
        }
    }
    // Equal images would divide by zero below.
    if (squares == 0)
        return 1000;
    // If each pixel is off by one, the mean square is 1 and the result is 10 * log10(65025), about
    // 48.1 dB.
    const double mse = squares / (double(ReferenceWidth) * ReferenceHeight);
    return 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace korv::testing
