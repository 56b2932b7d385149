/*
 * Keeps a position on a timeline and makes the picture that belongs to it. Seeking, the playback
 * ticker and newly read files all move the position through `setPosition`, which marks the kept
 * picture out of date when another video frame is due. `prepareFrame` then has a worker decode,
 * `onDecoded` takes the result back, and `frame` finishes the picture with the overlay and the
 * zoom. The model's fields stay on its own thread: workers get shared tracks and copied settings,
 * and report through the event queue.
 */
#include "videodeckmodel/VideoModel.h"

#include "videodeckmodel/ImageMat_p.h"
#include "videodeckmodel/Logging_p.h"
#include "videodeckmodel/Setters_p.h"
#include "videodeckmodel/VideoTrack_p.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <cvcodecs/CvCodecs.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace korv {

Q_LOGGING_CATEGORY(videoDeckModelLog, "videodeckmodel.default")

namespace {

QString timeText(double seconds)
{
    // Rounded to whole milliseconds before the split, so a carry reaches the minutes: 59.9996 s
    // becomes 60000 ms and reads "1:00.000". Hours are not split off: 3600 s reads "60:00.000".
    const qint64 ms = std::llround(std::max(0.0, seconds) * 1000);
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000)
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

VideoModel::VideoModel(QObject* parent)
    : QObject(parent)
    , m_colour(std::make_shared<VideoTrack>())
{
    // Qt's default coarse timer may be off by about 5%, which would show as uneven steps at frame
    // intervals.
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &VideoModel::onTick);
}

// A worker holds its tracks, not the model: it is not waited for, and its
// report finds the model gone.
VideoModel::~VideoModel() = default;

template <typename Result>
void VideoModel::offThread(std::function<Result()> work, std::function<void(const Result&)> report)
{
    CvCodecs::videoPool()->start([model = QPointer<VideoModel>(this), work, report] {
        const Result result = work();
        // Through the application object, on the model's (the GUI) thread:
        // it outlives the video pool's workers, which it waits for when it
        // goes.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model, report, result] {
                // Tested on the thread the model lives on, so it cannot be destroyed between the
                // test and the report, which uses the model's bare `this`.
                if (model)
                    report(result);
            },
            Qt::QueuedConnection);
    });
}

void VideoModel::setState(State state)
{
    if (state == m_state)
        return;
    if (state == Play && (m_colour->isEmpty() || m_position >= m_duration))
        return;
    m_state = state;
    if (m_state == Play) {
        // While playing, the position is this start plus the time on the clock, so both are set
        // together.
        m_playedFrom = m_position;
        m_clock.start();
        const double rate = m_colour->frameRateAt(m_position);
        // A rate of 25 gives a tick every 40 ms, and an unknown rate is taken as 25. The floor of
        // 1 ms avoids an interval of 0, which would fire on every pass of the event loop.
        m_ticker.start(std::max(1, static_cast<int>(std::lround(1000.0 / (rate > 0 ? rate : 25.0)))));
    } else {
        m_ticker.stop();
    }
    emit stateChanged();
}

QString VideoModel::timePositionString() const
{
    return timeText(m_position);
}

QString VideoModel::durationString() const
{
    return timeText(m_duration);
}

void VideoModel::setZoom(double zoom)
{
    // Clamped before the comparison, so asking for 12 while at 10 changes nothing. A value that is
    // not finite skips the clamp, which would turn infinity into `MaxZoom` and hide it from the
    // refusal.
    if (storeFinite(m_zoom, std::isfinite(zoom) ? std::clamp(zoom, MinZoom, MaxZoom) : zoom, "zoom")) {
        emit zoomChanged();
        invalidateFrame();
    }
}

void VideoModel::setContrast(double contrast)
{
    if (storeFinite(m_contrast, contrast, "contrast")) {
        emit contrastChanged();
        invalidateFrame();
    }
}

void VideoModel::setBrightness(double brightness)
{
    if (storeFinite(m_brightness, brightness, "brightness")) {
        emit brightnessChanged();
        invalidateFrame();
    }
}

void VideoModel::seek(double seconds)
{
    // Clamping would not stop these: infinity would land on the end, and NaN would come through as
    // the position.
    if (!std::isfinite(seconds)) {
        qCWarning(videoDeckModelLog) << "Refused to seek to" << seconds;
        return;
    }
    setPosition(seconds);
    if (m_state == Play) {
        // Restarts from the clamped position; otherwise the next tick would jump back to where the
        // old start and clock lead.
        m_playedFrom = m_position;
        m_clock.restart();
    }
}

void VideoModel::setOffsetSec(double seconds)
{
    if (storeFinite(m_offsetSec, seconds, "video offset"))
        emit offsetChanged();
}

void VideoModel::setColourFiles(const QStringList& paths)
{
    if (paths == m_colourPaths)
        return;
    m_colourPaths = paths;
    // Readings may end out of order. If set 1 ends after set 2 was asked for, its number no longer
    // matches and its track is dropped.
    const quint64 set = ++m_colourSets;
    readTrack(paths, [this, set](const std::shared_ptr<VideoTrack>& track) {
        if (set == m_colourSets)
            takeColour(track);
    });
}

void VideoModel::readTrack(const QStringList& paths, std::function<void(const std::shared_ptr<VideoTrack>&)> take)
{
    // Also true for an empty list. `take` and `filesRead` then run before this returns.
    if (std::all_of(paths.cbegin(), paths.cend(), [](const QString& path) { return path.isEmpty(); })) {
        take(std::make_shared<VideoTrack>(paths));
        emit filesRead();
        return;
    }
    ++m_readings;
    offThread<std::shared_ptr<VideoTrack>>([paths] { return std::make_shared<VideoTrack>(paths); },
                                           [this, take](const std::shared_ptr<VideoTrack>& track) {
                                               // Lowered before the signals, so a `filesRead`
                                               // listener already sees `readingFiles` false after
                                               // the last reading.
                                               --m_readings;
                                               take(track);
                                               if (!track->leftOut().isEmpty())
                                                   emit filesLeftOut(track->leftOut());
                                               emit filesRead();
                                           });
}

void VideoModel::takeColour(const std::shared_ptr<VideoTrack>& track)
{
    m_colour = track;
    // Another set of files can yield an equal key, so this number tells an old decoded picture
    // from a current one.
    ++m_colourFiles;
    const double duration = m_colour->duration();
    if (duration != m_duration) {
        m_duration = duration;
        emit durationChanged();
    }
    // Clamps to the new duration. Invalidating is left to the next line, because the picture
    // changes even if the position does not.
    setPosition(m_position, false);
    invalidateFrame();
    if (m_state == Play && m_position >= m_duration)
        setState(Pause);
}

void VideoModel::invalidateFrame()
{
    // Cleared before the signal, so a slot that reads `frame` does not get the old picture.
    // `m_frame` itself stays, to be shown while a decode runs.
    m_frameValid = false;
    emit frameChanged();
}

QRect VideoModel::overlay(QImage& picture, double)
{
    return picture.rect();
}

bool VideoModel::pictureChanges(double from, double to) const
{
    // Compares frames, not times: at 25 frames a second, 1.00 s and 1.03 s both fall in frame 25,
    // so nothing is redrawn.
    return m_colour->keyAt(from) != m_colour->keyAt(to);
}

void VideoModel::tracksAt(double seconds, std::vector<TrackFrame>& frames) const
{
    frames.push_back({m_colour, m_colour->keyAt(seconds)});
}

bool VideoModel::framesDecoded() const
{
    std::vector<TrackFrame> frames;
    tracksAt(m_position, frames);
    // A track answers true for an invalid key, so a model without video has nothing to wait for.
    return std::all_of(frames.begin(), frames.end(),
                       [](const TrackFrame& frame) { return frame.track->holds(frame.key); });
}

void VideoModel::prepareFrame()
{
    if (m_frameValid) {
        emit framePrepared();
        return;
    }
    m_frameWanted = true;
    // While a decode runs, the tracks are not asked (that would wait for it):
    // its end looks at the position again.
    if (m_decoding)
        return;
    if (framesDecoded()) {
        m_frameWanted = false;
        emit framePrepared();
        return;
    }
    decodeAhead();
}

// A worker's result with the inputs it was made from. The inputs are filled in before the worker
// starts, the worker writes the picture, and the model reads it after the report.
struct VideoModel::ScreenPicture
{
    quint64 files = 0; // the colour files' generation
    VideoTrack::Key key;
    double contrast = 1;
    double brightness = 0;
    QImage picture;
};

namespace {

/// The decoded (BGR) frame in four bytes a pixel, its fourth opaque: the
/// form the screen takes as it is, so the window's drawing converts nothing
/// for each new picture. Contrast and brightness are applied on the way.
/// Null for a frame that is not three bytes a pixel.
QImage screenPicture(const cv::Mat& decoded, double contrast, double brightness)
{
    if (decoded.empty() || decoded.type() != CV_8UC3)
        return {};
    QImage picture(decoded.cols, decoded.rows, QImage::Format_RGBX8888);
    // Already has the size and type `cvtColor` produces, so OpenCV writes into the image's own
    // pixels instead of allocating others.
    cv::Mat pixels = matOf(picture);
    if (contrast != 1 || brightness != 0) {
        cv::Mat adjusted;
        // Contrast turns around mid-grey 128. With contrast 2 and brightness 10 the offset is
        // -118: 128 becomes 138, 100 becomes 82, and 200 saturates at 255.
        decoded.convertTo(adjusted, -1, contrast, 128 * (1 - contrast) + brightness);
        cv::cvtColor(adjusted, pixels, cv::COLOR_BGR2RGBA);
    } else {
        cv::cvtColor(decoded, pixels, cv::COLOR_BGR2RGBA);
    }
    return picture;
}

} // namespace

void VideoModel::decodeAhead()
{
    std::vector<TrackFrame> frames;
    tracksAt(m_position, frames);
    // The colour frame is also put in the screen's form there, with the
    // settings of now: a 1080p picture is several milliseconds of the GUI
    // thread.
    auto made = std::make_shared<ScreenPicture>();
    made->files = m_colourFiles;
    made->key = m_colour->keyAt(m_position);
    made->contrast = m_contrast;
    made->brightness = m_brightness;
    m_decoding = true;
    offThread<std::shared_ptr<ScreenPicture>>(
        [frames, colour = m_colour, made] {
            // The returned pixels are not needed here: the call leaves the frame held in its
            // track, where `framesDecoded` and `frame` find it.
            for (const TrackFrame& frame : frames)
                frame.track->frame(frame.key);
            if (made->key.isValid())
                made->picture = screenPicture(colour->frame(made->key), made->contrast, made->brightness);
            return made;
        },
        [this](const std::shared_ptr<ScreenPicture>& decoded) { onDecoded(decoded); });
}

void VideoModel::onDecoded(const std::shared_ptr<ScreenPicture>& made)
{
    // Cleared before `framePrepared`, or a slot calling `frame` would still be given the last
    // picture.
    m_decoding = false;
    m_screenPicture = made;
    if (!m_frameWanted)
        return;
    // The position may have moved on meanwhile: its frames are decoded next.
    if (m_frameValid || framesDecoded()) {
        m_frameWanted = false;
        emit framePrepared();
    } else {
        decodeAhead();
    }
}

QImage VideoModel::frame()
{
    if (m_frameValid)
        return m_frame;
    // The tracks are not asked while a decode runs (that would wait for it):
    // its end prepares the picture.
    if (m_decoding) {
        m_frameWanted = true;
        return m_frame;
    }
    // Set before the work, so a null result is kept too and a frame that fails is not tried again
    // on every read.
    m_frameValid = true;
    m_frame = QImage();
    const VideoTrack::Key key = m_colour->keyAt(m_position);
    QImage picture;
    // Taken, not shared: the layers are drawn into it.
    if (m_screenPicture && m_screenPicture->files == m_colourFiles && m_screenPicture->key == key
        && m_screenPicture->contrast == m_contrast
        && m_screenPicture->brightness == m_brightness)
        picture = std::move(m_screenPicture->picture);
    // Dropped whether used or not. After a mere contrast change the track still holds the frame,
    // so just the conversion is repeated below.
    m_screenPicture.reset();
    if (picture.isNull())
        picture = screenPicture(m_colour->frame(key), m_contrast, m_brightness);
    if (picture.isNull())
        return m_frame;
    // Points into the picture's pixels across the `overlay` call, so an overlay must draw in place
    // and not assign another image.
    cv::Mat pixels = matOf(picture);

    // OpenCV throws for a region outside the matrix, so the view is cut to the picture here and
    // again after rounding.
    const QRect view = overlay(picture, m_position).intersected(picture.rect());
    if (view.isEmpty())
        return m_frame;
    const double w = view.width() / m_zoom;
    const double h = view.height() / m_zoom;
    // For a 1920×1080 view at zoom 2 this is 960×540 at (480, 270). `toAlignedRect` then rounds
    // outwards to whole pixels.
    const QRectF zoomed(view.x() + (view.width() - w) / 2, view.y() + (view.height() - h) / 2, w, h);
    const QRect shown = zoomed.toAlignedRect().intersected(view);
    if (shown == picture.rect()) {
        m_frame = picture;
        return m_frame;
    }
    QImage scaled(picture.size(), picture.format());
    cv::Mat target = matOf(scaled);
    cv::resize(pixels(cv::Rect(shown.x(), shown.y(), shown.width(), shown.height())), target, target.size(), 0, 0,
               cv::INTER_LINEAR);
    m_frame = scaled;
    return m_frame;
}

void VideoModel::setPosition(double seconds, bool invalidate)
{
    const double position = std::clamp(seconds, 0.0, m_duration);
    if (position == m_position)
        return;
    // Asked before `m_position` is overwritten, as it needs both times.
    const bool newPicture = pictureChanges(m_position, position);
    m_position = position;
    emit timePositionChanged();
    if (newPicture && invalidate)
        invalidateFrame();
}

void VideoModel::onTick()
{
    // Taken from the clock rather than summed from ticks, so a late tick skips frames instead of
    // slowing playback: 1500 ms after starting at 10 s it is 11.5 s.
    const double position = m_playedFrom + m_clock.elapsed() / 1000.0;
    setPosition(position);
    if (position >= m_duration)
        setState(Pause);
}

} // namespace korv
