// QML tests of the Videodeck module: the player, its bars and shortcuts, the
// timeline with its elements and range bars, the zoom item.
#include <veldraquicktest/QuickTestSupport.h>

#include <videodeckmodel/FlightVideoModel.h>
#include <videofixtures/VideoFixture.h>

#include <QDir>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

/// What the QML side asks of C++: video models over a fixture video, and
/// ffmpeg's own frames to compare the shown pictures with.
class VideoHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString error READ error CONSTANT)

public:
    explicit VideoHelper(QObject* parent) : QObject(parent)
    {
        if (!m_dir.isValid())
            m_error = QStringLiteral("no temporary folder");
        else if (!korv::testing::VideoFixture::makeCounterVideo(videoPath(), Seconds, Fps, Width, Height, &m_error))
            m_error = QStringLiteral("the fixture video: ") + m_error;
    }

    static constexpr double Seconds = 3;
    static constexpr int Fps = 10;
    static constexpr int Width = 160;
    static constexpr int Height = 120;

    QString error() const { return m_error; }

    /// A new video model over the fixture video (3 s at 10 frames per
    /// second, 160 x 120), owned by the helper.
    Q_INVOKABLE QObject* makeVideo()
    {
        auto* video = new korv::FlightVideoModel(this);
        video->setRgb({videoPath()});
        // Read on a worker: the model is handed over once it knows the video.
        if (!QTest::qWaitFor([video] { return !video->readingFiles(); }, 60000))
            m_error = QStringLiteral("the video was not read");
        return video;
    }

    /// The mean difference (0 to 255, over every channel of every pixel)
    /// between a shown picture and ffmpeg's frame at the time scaled to the
    /// same size; -1 when ffmpeg's frame could not be made.
    Q_INVOKABLE double frameDifference(const QImage& shown, double seconds)
    {
        const QString png = m_dir.filePath(QStringLiteral("expected-%1.png").arg(seconds));
        QImage expected;
        if (!korv::testing::VideoFixture::frameAt(videoPath(), seconds, png) || !expected.load(png) || shown.isNull())
            return -1;
        const QImage a = shown.convertToFormat(QImage::Format_RGB888);
        const QImage b = expected.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB888);
        double sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            const uchar* lineA = a.constScanLine(y);
            const uchar* lineB = b.constScanLine(y);
            for (int x = 0; x < a.width() * 3; ++x)
                sum += std::abs(int(lineA[x]) - int(lineB[x]));
        }
        return sum / (double(a.width()) * a.height() * 3);
    }

private:
    QString videoPath() const { return m_dir.filePath(QStringLiteral("counter.mp4")); }

    QTemporaryDir m_dir;
    QString m_error;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        veldra::installQuickTestSupport(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("videoHelper"), new VideoHelper(engine));
    }
};

} // namespace

VELDRA_QUICK_TEST_MAIN(videodeck_qml, Setup)

#include "VideodeckQuickTest.moc"
