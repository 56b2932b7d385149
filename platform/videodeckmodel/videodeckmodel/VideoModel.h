#pragma once

#include <videodeckmodel/videodeckmodel_export.h>

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace korv {

class VideoTrack;
struct TrackFrame;

/// A video player for QML: colour video files played one after the other as
/// one timeline, with its position, playback state, offset and the zoom,
/// contrast and brightness of the picture. GUI thread only.
///
/// Frames are decoded with OpenCV's FFmpeg reader when the picture is read
/// (`frame`), so the picture at a position is exact: frame floor(t × rate) of
/// the file that holds time t (a thousandth of a frame of tolerance absorbs
/// rounding); the end of the timeline shows the last frame. Playing on reads
/// the next frames in turn; other moves seek.
///
/// The picture (`frame`) has the size of the colour video (RGB, 8 bits per
/// channel); it is null while no readable colour video is set or when its
/// frame cannot be decoded. It is made from the decoded frame in this order:
/// contrast and brightness (each channel c becomes contrast × (c − 128) + 128
/// + brightness, saturated), the layers a subclass draws above it
/// (`overlay`), then the view: the part of the picture the subclass names
/// (the whole picture by default), narrowed around its centre by the zoom,
/// scaled back to the full size.
///
/// Files are read on a worker thread (`setColourFiles`): the model's own
/// thread never opens a video to learn its length, so it never waits on the
/// video library while another thread opens a slow file. Until they are read
/// (`readingFiles`, then `filesRead`), the duration and the picture are those
/// of the files before.
///
/// `frame` decodes on the thread that asks, except while a decode of
/// `prepareFrame` runs (it answers the last picture then, and
/// `framePrepared` follows); `prepareFrame` decodes the frames the picture
/// needs on a worker thread first, so a view can ask for the picture without
/// waiting on the decoder. A model destroyed while a worker reads or decodes
/// does not wait for it.
///
/// Every setter stores its value and emits its notify signal only when the
/// value differs; values that are not finite are refused with a warning.
/// `frameChanged` follows every change that alters the picture.
class VIDEODECKMODEL_EXPORT VideoModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(double timePosition READ timePosition NOTIFY timePositionChanged)
    Q_PROPERTY(QString timePositionString READ timePositionString NOTIFY timePositionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QString durationString READ durationString NOTIFY durationChanged)
    Q_PROPERTY(double offsetSec READ offsetSec WRITE setOffsetSec NOTIFY offsetChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(double contrast READ contrast WRITE setContrast NOTIFY contrastChanged)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    Q_PROPERTY(QImage frame READ frame NOTIFY frameChanged)

public:
    /// `Pause` at first. Playing advances the position with the clock, frame
    /// by frame, and pauses at the end of the timeline.
    enum State : int {
        Pause = 0,
        Play = 1,
    };
    Q_ENUM(State)

    static constexpr double MinZoom = 1;
    static constexpr double MaxZoom = 10;

    ~VideoModel() override;

    State state() const { return m_state; }
    /// Playing needs a frame ahead: without video, or at the end of the
    /// timeline, the state stays `Pause`.
    void setState(State state);

    /// The position on the timeline, in seconds (0 to `duration`), exactly as
    /// last sought or reached by playing.
    double timePosition() const { return m_position; }
    /// The position as "m:ss.zzz" (minutes, seconds, milliseconds), so
    /// 61.5 s reads "1:01.500".
    QString timePositionString() const;
    /// The length of the timeline in seconds: the sum of the readable colour
    /// files' frame counts divided by their frame rates.
    double duration() const { return m_duration; }
    /// The duration as "m:ss.zzz".
    QString durationString() const;

    /// The video's offset on the flight log's clock, in seconds; kept for the
    /// views, it moves nothing here.
    double offsetSec() const { return m_offsetSec; }

    /// The zoom of the picture, kept between `MinZoom` (the whole view) and
    /// `MaxZoom`; 1 at first.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    /// 1 at first (unchanged).
    double contrast() const { return m_contrast; }
    void setContrast(double contrast);
    /// Added to each channel; 0 at first.
    double brightness() const { return m_brightness; }
    void setBrightness(double brightness);

    /// The picture at the current position (made on demand, then kept until
    /// something that alters it changes).
    QImage frame();
    /// Whether files set are still being read.
    bool readingFiles() const { return m_readings > 0; }
    /// Decodes the frames of the picture at the current position on a worker
    /// thread, then emits `framePrepared`: `frame` then answers without
    /// decoding. At once when nothing is left to decode. Asked again while a
    /// decode runs, the position reached when it ends is decoded next, once.
    void prepareFrame();

public Q_SLOTS:
    /// Moves to the time (seconds), held within 0 and `duration`; a time that
    /// is not finite is refused. Playing goes on from there.
    void seek(double seconds);
    void setOffsetSec(double seconds);

Q_SIGNALS:
    void stateChanged();
    void timePositionChanged();
    void durationChanged();
    void offsetChanged();
    void zoomChanged();
    void contrastChanged();
    void brightnessChanged();
    void frameChanged();
    /// `frame` answers without decoding (after `prepareFrame`).
    void framePrepared();
    /// Files set have been read, and the duration and the picture follow
    /// them (`readingFiles` tells whether other files are still read).
    void filesRead();
    /// Files set that are there but cannot be read were left out (just
    /// before `filesRead`): each of `leftOut` names one and says why.
    void filesLeftOut(const QStringList& leftOut);

protected:
    explicit VideoModel(QObject* parent = nullptr);

    /// Sets the colour files, played in turn (empty paths and unreadable
    /// files left out), once they are read on a worker (at once when every
    /// path is empty). The position is then kept within the new duration.
    void setColourFiles(const QStringList& paths);
    /// The colour files last set.
    QStringList colourFiles() const { return m_colourPaths; }

    /// Makes a track of the files on a worker, then hands it to `take` on
    /// this thread (unless the model is gone), and emits `filesRead`. With
    /// every path empty, at once.
    void readTrack(const QStringList& paths, std::function<void(const std::shared_ptr<VideoTrack>&)> take);

    /// The picture is out of date: it is made again when next read, and
    /// `frameChanged` is emitted.
    void invalidateFrame();

    /// Draws the layers above the colour picture at the time, in place (RGB,
    /// 8 bits per channel, the colour video's size), and answers the part of
    /// the picture to show before zooming. By default nothing is drawn and the
    /// whole picture is shown.
    virtual QRect overlay(QImage& picture, double seconds);
    /// Whether moving from one time to another changes the picture: by
    /// default when the colour frame changes.
    virtual bool pictureChanges(double from, double to) const;
    /// Adds the frames of the tracks the picture at the time needs, for
    /// `prepareFrame` to decode: by default the colour frame.
    virtual void tracksAt(double seconds, std::vector<TrackFrame>& frames) const;

private:
    // Moves to the time held within 0 and the duration; a new picture is
    // marked out of date unless the caller does it.
    void setPosition(double seconds, bool invalidate = true);
    void onTick();
    bool framesDecoded() const;
    void decodeAhead();
    struct ScreenPicture;
    void onDecoded(const std::shared_ptr<ScreenPicture>& made);
    void takeColour(const std::shared_ptr<VideoTrack>& track);
    // Runs `work` on a worker, then `report` with its result on this thread
    // while the model lives; the worker never waits for the model.
    template <typename Result>
    void offThread(std::function<Result()> work, std::function<void(const Result&)> report);

    std::shared_ptr<VideoTrack> m_colour;
    QStringList m_colourPaths;
    quint64 m_colourSets = 0; // counts the colour files set: a reading of older ones is dropped
    int m_readings = 0;       // tracks being read
    State m_state = Pause;
    double m_position = 0;
    double m_duration = 0;
    double m_offsetSec = 0;
    double m_zoom = 1;
    double m_contrast = 1;
    double m_brightness = 0;

    QImage m_frame;
    bool m_frameValid = false;

    QTimer m_ticker;
    QElapsedTimer m_clock;
    double m_playedFrom = 0;

    // One decode at a time, off the GUI thread.
    bool m_decoding = false;
    bool m_frameWanted = false;
    // The colour frame the last decode put in the screen's form, with what
    // it was made with: the picture starts from it while those still hold.
    std::shared_ptr<ScreenPicture> m_screenPicture;
    quint64 m_colourFiles = 0; // changes with the colour files
};

} // namespace korv
