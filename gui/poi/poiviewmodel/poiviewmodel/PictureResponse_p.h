#pragma once

#include <QImage>
#include <QMutex>
#include <QQuickImageResponse>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace korv {

/// The answer to one picture asked for by QML from an asynchronous image
/// provider: made by a job of `PictureJobs` and finished exactly once, from
/// whichever thread made it. Qt deletes it once it has finished.
class PictureResponse : public QQuickImageResponse
{
public:
    QQuickTextureFactory* textureFactory() const override;
    QString errorString() const override;
    /// The engine no longer wants the picture: a job not begun yet makes
    /// nothing (the response still finishes, as Qt needs).
    void cancel() override;
    bool isCancelled() const { return m_cancelled.load(); }

    /// Ends the response: with the image, or with `error` when the image is
    /// null. Any thread, once; `finished` follows from the response's own
    /// thread.
    void finish(const QImage& image, const QString& error);

private:
    mutable QMutex m_lock;
    QImage m_image;
    QString m_error;
    std::atomic_bool m_cancelled{false};
};

/// The threads on which a provider makes its pictures, off the window's
/// thread and off Qt's pixmap reader: at most `threads` pictures are
/// decoded at once, however many are asked for. When it goes, the jobs not
/// begun yet end their responses at once, and it waits for those running.
class PictureJobs
{
public:
    /// Makes a picture; null with `error` set when there is none.
    using Make = std::function<QImage(QString* error)>;

    explicit PictureJobs(int threads);
    ~PictureJobs();

    /// Makes the picture on a thread of the pool and finishes `response`
    /// with it; a response cancelled before its job begins ends without
    /// making anything.
    void start(PictureResponse* response, Make make);

private:
    std::shared_ptr<std::atomic_bool> m_stopping = std::make_shared<std::atomic_bool>(false);
    QThreadPool m_pool;
};

} // namespace korv
