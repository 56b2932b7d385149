#include "mappingfixtures/FlightFixture.h"

#include <logreader/LogWriter.h>

#include <QProcess>
#include <QRegularExpression>

#include <cmath>

namespace korv::testing {

QByteArray FlightFixture::run(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    QByteArray out = process.readAllStandardOutput();
    return out.isEmpty() ? QByteArray(" ") : out;
}

bool FlightFixture::makeVideo(const QString& path, VideoKind kind, double seconds, int width, int height,
                              QString* error)
{
    QStringList args = {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                        QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4").arg(width).arg(height).arg(Fps).arg(seconds),
                        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                        QStringLiteral("yuv420p"), QStringLiteral("-preset"), QStringLiteral("ultrafast")};
    if (kind == VideoKind::AllIntra)
        args << QStringLiteral("-g") << QStringLiteral("1");
    else
        args << QStringLiteral("-g") << QStringLiteral("250") << QStringLiteral("-bf") << QStringLiteral("2");
    if (kind == VideoKind::Rotated)
        args << QStringLiteral("-metadata:s:v:0") << QStringLiteral("rotate=90");
    args << path;
    return !run(QStringLiteral(MAPPING_FFMPEG), args, error).isEmpty();
}

bool FlightFixture::writeModel2Log(const QString& path, int frames, QString* error)
{
    LogWriter writer;
    LogFileDef def;
    def.robotId = QStringLiteral("T2-FIXTURE");
    writer.setFileDef(def);
    const quint32 t0 = CameraStartMs - 200;
    const quint32 end = CameraStartMs + quint32(std::ceil(frames * 1000.0 / Fps)) + 500;
    QList<double> imuTimes, gyro, accel;
    for (quint32 t = t0; t <= end; t += ImuPeriodMs) {
        const double s = t / 1000.0;
        imuTimes << t;
        gyro << std::sin(s) << std::cos(s) * 0.5 << 0.01 * s;
        accel << 0.1 * std::sin(2 * s) << -0.2 << 9.81;
    }
    writer.addVariable(QStringLiteral("camera_icm"), QStringLiteral("time"), LogVariable::UInt32, 1, imuTimes);
    writer.addVariable(QStringLiteral("camera_icm"), QStringLiteral("gyro"), LogVariable::Float, 3, gyro);
    writer.addVariable(QStringLiteral("camera_icm"), QStringLiteral("accel"), LogVariable::Float, 3, accel);
    writer.addVariable(QStringLiteral("cam_rec"), QStringLiteral("time"), LogVariable::UInt32, 1,
                       {double(CameraStartMs)});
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
    for (quint32 t = t0; t <= end; t += 50) {
        servoTimes << t;
        servoAngles << 20.0 - 80.0 * (t - t0) / (end - t0);
    }
    writer.addVariable(QStringLiteral("camera_cmd"), QStringLiteral("time"), LogVariable::UInt32, 1, servoTimes);
    writer.addVariable(QStringLiteral("camera_cmd"), QStringLiteral("servo_angle"), LogVariable::Float, 1,
                       servoAngles);
    return writer.save(path, error);
}

QString FlightFixture::probeImage(const QString& path)
{
    return QString::fromUtf8(run(QStringLiteral(MAPPING_FFPROBE),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                  QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                  QStringLiteral("stream=width,height,pix_fmt"), QStringLiteral("-of"),
                                  QStringLiteral("csv=p=0"), path}))
        .trimmed();
}

double FlightFixture::probeDuration(const QString& path)
{
    bool ok = false;
    const double d = QString::fromUtf8(run(QStringLiteral(MAPPING_FFPROBE),
                                           {QStringLiteral("-v"), QStringLiteral("error"),
                                            QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                                            QStringLiteral("-of"), QStringLiteral("csv=p=0"), path}))
                         .trimmed()
                         .toDouble(&ok);
    return ok ? d : -1;
}

bool FlightFixture::decodeReference(const QString& video, int index, const QString& png)
{
    return !run(QStringLiteral(MAPPING_FFMPEG),
                {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), video,
                 QStringLiteral("-vf"),
                 QStringLiteral("select=eq(n\\,%1),scale=960:540:flags=bilinear,format=gray").arg(index),
                 QStringLiteral("-frames:v"), QStringLiteral("1"), png})
                .isEmpty();
}

double FlightFixture::psnr(const QString& a, const QString& b)
{
    QProcess process;
    process.start(QStringLiteral(MAPPING_FFMPEG),
                  {QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-nostats"), QStringLiteral("-i"), a,
                   QStringLiteral("-i"), b, QStringLiteral("-lavfi"), QStringLiteral("psnr"), QStringLiteral("-f"),
                   QStringLiteral("null"), QStringLiteral("-")});
    if (!process.waitForFinished(60000))
        return -1;
    const QString text = QString::fromUtf8(process.readAllStandardError());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("average:([0-9.]+|inf)")).match(text);
    if (!m.hasMatch())
        return -1;
    return m.captured(1) == QStringLiteral("inf") ? 1000 : m.captured(1).toDouble();
}

} // namespace korv::testing
