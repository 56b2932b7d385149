/*
 * Carries a picture from the pool thread that makes it to the engine that asked for it. A job runs
 * the maker and passes the result to `finish`, which stores it under the lock the two readers also
 * take, then queues `finished`. Cancelling and stopping are flags read once, as a job begins: a
 * picture already being made is completed.
 */
#include "PictureResponse_p.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QQuickTextureFactory>

namespace korv {

QQuickTextureFactory* PictureResponse::textureFactory() const
{
    const QMutexLocker lock(&m_lock);
    return QQuickTextureFactory::textureFactoryForImage(m_image);
}

QString PictureResponse::errorString() const
{
    const QMutexLocker lock(&m_lock);
    return m_error;
}

void PictureResponse::cancel()
{
    m_cancelled = true;
}

void PictureResponse::finish(const QImage& image, const QString& error)
{
    {
        const QMutexLocker lock(&m_lock);
        m_image = image;
        if (image.isNull())
            m_error = error.isEmpty() ? QCoreApplication::translate("korv::PictureResponse", "No picture") : error;
    }
    // Emitted from the response's own thread, after the call that made it
    // has returned: the engine listens to a response only once it has it.
    QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
}

PictureJobs::PictureJobs(int threads)
{
    m_pool.setMaxThreadCount(threads);
}

PictureJobs::~PictureJobs()
{
    *m_stopping = true;
    // The flag is set before this wait, so that queued jobs end with an error instead of making
    // their pictures.
    m_pool.waitForDone();
}

void PictureJobs::start(PictureResponse* response, Make make)
{
    // The job holds its own share of the stop flag and owns the maker.
    m_pool.start([response, make = std::move(make), stopping = m_stopping] {
        if (response->isCancelled() || *stopping) {
            response->finish(QImage(), QCoreApplication::translate("korv::PictureResponse", "Not wanted any more"));
            return;
        }
        QString error;
        const QImage image = make(&error);
        response->finish(image, error);
    });
}

} // namespace korv
