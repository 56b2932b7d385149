/*
 * Runs outside programs to make small test videos and to measure what other code makes of them.
 * Nearly everything goes through one blocking helper that starts a program, waits for it and turns
 * any failure into an empty array, so callers only test for emptiness. The image comparison starts
 * its own process because its exit codes mean something else. No state is kept between calls;
 * results are files on disk or returned values.
 */
#include "videofixtures/VideoFixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace korv::testing {

QString VideoFixture::ffmpeg()
{
    // The macro must expand to a string literal, since QStringLiteral takes nothing else; the
    // build has to define it.
    return QStringLiteral(VIDEO_FFMPEG);
}

QByteArray VideoFixture::run(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(program, arguments);
    // The wait is at most five minutes, and it also returns false when the program could not be
    // started. The exit code means something only after a normal exit, so the status is tested
    // first.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    QByteArray out = process.readAllStandardOutput();
    // A silent success becomes one space, because empty means failure to callers: ffmpeg with "-v
    // error" writes its result to a file and nothing to standard output.
    return out.isEmpty() ? QByteArray(" ") : out;
}

bool VideoFixture::makeCounterVideo(const QString& path, double seconds, int fps, int width, int height,
                                    QString* error)
{
    return !run(ffmpeg(),
                {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("testsrc=size=%1x%2:rate=%3:duration=%4").arg(width).arg(height).arg(fps).arg(seconds),
                 QStringLiteral("-vf"), QStringLiteral("hue=h=37*n"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                 QStringLiteral("yuv420p"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                 QStringLiteral("-g"), QStringLiteral("50"), QStringLiteral("-movflags"),
                 QStringLiteral("+faststart"), path},
                error)
                .isEmpty();
}

bool VideoFixture::makeRampVideo(const QString& path, double seconds, int fps, int width, int height, QString* error)
{
    // W is the frame width, so the last column reaches 255: at width 640, column 320 gets 320 ×
    // 255 / 639, about 127.7. The width must be at least 2, or the divisor is zero.
    const QString ramp = QStringLiteral("X*255/(W-1)");
    return !run(ffmpeg(),
                {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("color=c=black:size=%1x%2:rate=%3:duration=%4,format=rgb24,geq=r='%5':g='%5':b='%5'")
                     .arg(width)
                     .arg(height)
                     .arg(fps)
                     .arg(seconds)
                     .arg(ramp),
                 QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                 QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-qp"), QStringLiteral("0"),
                 path},
                error)
                .isEmpty();
}

double VideoFixture::probeDuration(const QString& path)
{
    bool ok = false;
    const double d = QString::fromUtf8(run(QStringLiteral(VIDEO_FFPROBE),
                                           {QStringLiteral("-v"), QStringLiteral("error"),
                                            QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                                            QStringLiteral("-of"), QStringLiteral("csv=p=0"), path}))
                         .trimmed()
                         .toDouble(&ok);
    // A failed run gives empty text, which does not parse as a number, so it ends here as -1 too.
    return ok ? d : -1;
}

bool VideoFixture::frameAt(const QString& video, double seconds, const QString& png, QString* error)
{
    // "-ss" stands before "-i", so ffmpeg seeks in the input instead of decoding all that precedes
    // the frame.
    return !run(ffmpeg(),
                {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                 QString::number(seconds, 'f', 6), QStringLiteral("-i"), video, QStringLiteral("-frames:v"),
                 QStringLiteral("1"), png},
                error)
                .isEmpty();
}

double VideoFixture::psnr(const QString& a, const QString& b)
{
    QProcess process;
    // compare answers 1 when the images differ: only its text counts here.
    process.start(QStringLiteral(VIDEO_COMPARE),
                  {QStringLiteral("-metric"), QStringLiteral("PSNR"), a, b, QStringLiteral("null:")});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1)
        return -1;
    // compare prints the metric on standard error, not on standard output.
    const QString text = QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (text.startsWith(QStringLiteral("inf")))
        return 1000;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^([0-9.]+)")).match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

QString VideoFixture::identify(const QString& path)
{
    return QString::fromUtf8(run(QStringLiteral(VIDEO_IDENTIFY), {QStringLiteral("-format"),
                                                                  QStringLiteral("%m %wx%h"), path}))
        .trimmed();
}

bool VideoFixture::truncatedCopy(const QString& from, const QString& to, qint64 bytes)
{
    QFile in(from);
    QFile out(to);
    // The source is opened first, so a missing one leaves an existing target untouched.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A source shorter than the limit is copied whole and still counts as success.
    const QByteArray head = in.read(bytes);
    return out.write(head) == head.size() && out.flush();
}

} // namespace korv::testing
