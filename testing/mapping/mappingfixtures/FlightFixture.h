#pragma once

#include <QString>
#include <QStringList>

namespace korv::testing {

/// One small synthetic flight: a model-2 log and matching videos, made in a
/// folder of the build tree (or a temporary one) when a test asks for them.
class FlightFixture
{
public:
    enum class VideoKind {
        LongGop,  ///< H.264, one key frame every 250 frames
        AllIntra, ///< H.264, every frame a key frame
        Rotated,    ///< long-GOP with a quarter turn in its metadata ("rotate" 90)
        Rotated180, ///< the same with a half turn
        Rotated270, ///< the same with three quarter turns
    };

    static constexpr int Fps = 30;
    static constexpr double Seconds = 10;
    /// The drone clock's time (ms) at which the camera started recording.
    static constexpr quint32 CameraStartMs = 1200;
    static constexpr int ImuPeriodMs = 2;

    /// Makes a video of `seconds` with ffmpeg's test pattern (each frame
    /// differs from its neighbours), H.264 in MOV, width x height pixels.
    static bool makeVideo(const QString& path, VideoKind kind, double seconds = Seconds, int width = 640,
                          int height = 360, QString* error = nullptr);

    /// Writes the model-2 log of the flight: camera IMU at 500 Hz, the
    /// camera's start of recording, one frame time per video frame (30 fps,
    /// `frames` of them), the camera control with a 2000 us exposure and a
    /// servo tilt sweeping from 20 down to -60 degrees.
    static bool writeModel2Log(const QString& path, int frames = int(Seconds * Fps), QString* error = nullptr);

    /// Writes the same flight as a newer drone's packet log, through the
    /// runtime's packet logger with the camera and sensors families'
    /// definitions first: the video offset (the camera's start of
    /// recording, in us), camera IMU records at 500 Hz whose x and y axes
    /// point the other way than the model-2 camera's (so both logs give the
    /// same inertial samples), one frame synchronisation per video frame and
    /// the camera state every 100 ms with a 2000 us exposure. Times are the
    /// drone clock's, in the packets' headers (and in the IMU records).
    static bool writePacketLog(const QString& path, int frames = int(Seconds * Fps), QString* error = nullptr);

    /// The model-2 camera's angular rate and acceleration at drone time `ms`.
    static void imuAt(quint32 ms, double gyro[3], double accel[3]);

    /// Runs a program and returns its standard output; empty with the error
    /// set when it fails.
    static QByteArray run(const QString& program, const QStringList& arguments, QString* error = nullptr);

    /// ffprobe's view of a file's first video stream: "width,height,pix_fmt".
    static QString probeImage(const QString& path);
    /// The duration in seconds that ffprobe reports for a media file.
    static double probeDuration(const QString& path);
    /// The size of the mapping's frame images and of `decodeReferences`' frames.
    static constexpr int ReferenceWidth = 960;
    static constexpr int ReferenceHeight = 540;
    /// ffmpeg's own decode of the frames `first` .. `last` of a video
    /// (autorotated), each scaled to 960 x 540 grey, in one ffmpeg run: one
    /// array of bytes (a row after the other) a frame; empty when ffmpeg
    /// failed or gave fewer frames.
    static QList<QByteArray> decodeReferences(const QString& video, int first, int last, QString* error = nullptr);
    /// The peak signal-to-noise ratio (dB) of a grey image file against one of
    /// `decodeReferences`' frames; 1000 when they are equal, -1 when the image
    /// cannot be read or its size differs.
    static double psnr(const QString& image, const QByteArray& reference);
};

} // namespace korv::testing
