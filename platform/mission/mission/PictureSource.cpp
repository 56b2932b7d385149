#include "PictureSource.h"

#include "MissionLog_p.h"

#include <coretools/RegularFile.h>

#include <QFile>
#include <QImageReader>
#include <QMutexLocker>

#include <atomic>
#include <limits>

namespace korv {

struct PictureSource::Origin
{
    quint64 key = 0;
    QImage image;
    QString file;
    QSize size;

    ~Origin() { PictureCache::get().forget(key); }
};

namespace {

quint64 nextSourceKey()
{
    static std::atomic<quint64> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

/// The picture file of that whole size decoded whole (an invalid size) or
/// at `size`. A picture larger than the decoder allows whole is not decoded
/// at any size: its header may promise more rows than any machine reads in
/// a reasonable time, even scaled.
QImage readPictureFile(const QString& path, const QSize& whole, const QSize& size)
{
    if (PictureSource::decodedBytes(whole) == 0) {
        qCWarning(lcMission).noquote() << "Picture not read:" << path << "is" << whole.width() << "x"
                                       << whole.height() << "pixels, more than"
                                       << QImageReader::allocationLimit() << "MiB decoded";
        return QImage();
    }
    QFile file;
    QString error;
    if (!RegularFile::open(file, path, PictureSource::MaxFileSize, &error)) {
        qCWarning(lcMission).noquote() << "Picture not read:" << error;
        return QImage();
    }
    QImageReader reader(&file);
    if (size.isValid())
        reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull())
        qCWarning(lcMission) << "Picture not read:" << path << reader.errorString();
    return image;
}

} // namespace

PictureSource PictureSource::ofImage(const QImage& image)
{
    if (image.isNull())
        return PictureSource();
    auto origin = std::make_shared<Origin>();
    origin->key = nextSourceKey();
    origin->image = image;
    origin->size = image.size();
    return PictureSource(std::move(origin));
}

PictureSource PictureSource::ofFile(const QString& path, const QSize& size)
{
    auto origin = std::make_shared<Origin>();
    origin->key = nextSourceKey();
    origin->file = path;
    origin->size = size;
    return PictureSource(std::move(origin));
}

qint64 PictureSource::decodedBytes(const QSize& size)
{
    const qint64 bytes = size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    return limit > 0 && bytes > limit ? 0 : bytes;
}

QSize PictureSource::size() const
{
    return m_origin ? m_origin->size : QSize();
}

QString PictureSource::file() const
{
    return m_origin ? m_origin->file : QString();
}

QImage PictureSource::image() const
{
    if (!m_origin)
        return QImage();
    if (!m_origin->image.isNull())
        return m_origin->image;
    return decoded(QSize());
}

QImage PictureSource::scaled(const QSize& bound) const
{
    if (!m_origin)
        return QImage();
    constexpr int Unbounded = std::numeric_limits<int>::max();
    if (bound.width() <= 0 && bound.height() <= 0)
        return image();
    const QSize whole = m_origin->size;
    if (whole.isEmpty())
        return QImage();
    const QSize target = whole.scaled(QSize(bound.width() > 0 ? bound.width() : Unbounded,
                                            bound.height() > 0 ? bound.height() : Unbounded),
                                      Qt::KeepAspectRatio);
    if (target.isEmpty())
        return QImage();
    if (target == whole)
        return image();
    const int side = PictureCache::PreviewSide;
    if (target.width() > side || target.height() > side)
        return decoded(target);
    // Every small size is scaled from one preview, decoded once.
    const QSize preview = whole.width() <= side && whole.height() <= side
                              ? whole
                              : whole.scaled(QSize(side, side), Qt::KeepAspectRatio);
    const QImage shown = preview == whole ? image() : decoded(preview);
    if (shown.isNull() || shown.size() == target)
        return shown;
    return shown.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage PictureSource::decoded(const QSize& size) const
{
    PictureCache& cache = PictureCache::get();
    const PictureCache::Key key{m_origin->key, size};
    QImage image = cache.find(key);
    if (!image.isNull())
        return image;
    if (!m_origin->image.isNull()) {
        image = m_origin->image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        // A whole image kept already is scaled rather than read again.
        const QImage whole = size.isValid() ? cache.find(PictureCache::Key{m_origin->key, QSize()}) : QImage();
        image = whole.isNull() ? readPictureFile(m_origin->file, m_origin->size, size)
                               : whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (!image.isNull())
        cache.keep(key, image);
    return image;
}

PictureCache& PictureCache::get()
{
    // Never destroyed: sources may still go after the program's statics.
    static PictureCache* const cache = new PictureCache;
    return *cache;
}

PictureCache::PictureCache() : m_images(DefaultCapacity), m_previews(PreviewCapacity) {}

qint64 PictureCache::capacity() const
{
    const QMutexLocker lock(&m_mutex);
    return m_images.maxCost();
}

void PictureCache::setCapacity(qint64 bytes)
{
    const QMutexLocker lock(&m_mutex);
    m_images.setMaxCost(bytes);
}

qint64 PictureCache::bytes() const
{
    const QMutexLocker lock(&m_mutex);
    return m_images.totalCost() + m_previews.totalCost();
}

void PictureCache::clear()
{
    const QMutexLocker lock(&m_mutex);
    m_images.clear();
    m_previews.clear();
}

QCache<PictureCache::Key, QImage>& PictureCache::part(const QSize& size)
{
    const bool preview = size.isValid() && size.width() <= PreviewSide && size.height() <= PreviewSide;
    return preview ? m_previews : m_images;
}

QImage PictureCache::find(const Key& key)
{
    const QMutexLocker lock(&m_mutex);
    const QImage* image = part(key.size).object(key);
    return image ? *image : QImage();
}

void PictureCache::keep(const Key& key, const QImage& image)
{
    const QMutexLocker lock(&m_mutex);
    // One larger than the whole capacity is not kept (and deleted here).
    part(key.size).insert(key, new QImage(image), image.sizeInBytes());
}

void PictureCache::forget(quint64 source)
{
    const QMutexLocker lock(&m_mutex);
    for (QCache<Key, QImage>* cache : {&m_images, &m_previews}) {
        const QList<Key> keys = cache->keys();
        for (const Key& key : keys) {
            if (key.source == source)
                cache->remove(key);
        }
    }
}

} // namespace korv
