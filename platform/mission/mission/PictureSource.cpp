#include "PictureSource.h"

#include "MissionLog_p.h"

#include <coretools/RegularFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>

namespace korv {

struct PictureSource::Origin
{
    /// A taken image: held until it is written, then read from its file.
    struct Taken
    {
        QMutex lock;
        QImage held;
        QString file;
    };

    quint64 key = 0;
    QImage image;
    QString file;
    QSize size;
    std::unique_ptr<Taken> taken;

    ~Origin()
    {
        PictureCache::get().forget(key);
        if (!taken)
            return;
        QString written;
        {
            const QMutexLocker lock(&taken->lock);
            written = taken->file;
        }
        if (!written.isEmpty())
            QFile::remove(written);
    }
};

namespace {

/// Where taken images are written: a private temporary folder, made when
/// the first is written and removed at exit, and one thread that writes
/// them in turn. Writing needs the application (the image writer's
/// plug-ins): when it goes, the image being written is finished and those
/// not written yet stay held; none is written without one.
class TakenFolder
{
public:
    static TakenFolder& get()
    {
        static TakenFolder folder;
        return folder;
    }

    ~TakenFolder() { stopWriting(); }

    void write(std::function<void()> job)
    {
        const QMutexLocker lock(&m_lock);
        if (!QCoreApplication::instance())
            return;
        if (!m_watching) {
            qAddPostRoutine(&TakenFolder::applicationGoes);
            m_watching = true;
        }
        m_writers.start(std::move(job));
    }

    /// The folder as made; empty before.
    QString made()
    {
        const QMutexLocker lock(&m_lock);
        return m_dir && m_dir->isValid() ? m_dir->path() : QString();
    }

    /// The folder; empty when it cannot be made (said once).
    QString path()
    {
        const QMutexLocker lock(&m_lock);
        if (!m_dir) {
            m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/veldra-pictures-XXXXXX"));
            if (!m_dir->isValid())
                qCWarning(lcMission).noquote() << "Taken pictures are kept in memory, no folder of their own:"
                                               << m_dir->errorString();
        }
        return m_dir->isValid() ? m_dir->path() : QString();
    }

private:
    TakenFolder() { m_writers.setMaxThreadCount(1); }

    static void applicationGoes()
    {
        TakenFolder& folder = get();
        {
            const QMutexLocker lock(&folder.m_lock);
            folder.m_watching = false;
        }
        folder.stopWriting();
    }

    void stopWriting()
    {
        m_writers.clear();
        m_writers.waitForDone();
    }

    QMutex m_lock;
    bool m_watching = false;
    std::unique_ptr<QTemporaryDir> m_dir;
    QThreadPool m_writers;
};

/// Writes a taken image to its file, losslessly and fast (PNG at zlib's
/// fastest level, which QImageWriter's quality 80 gives).
bool writeTakenImage(const QString& path, const QImage& image, QString* why)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *why = file.errorString();
        return false;
    }
    QImageWriter writer(&file, "png");
    writer.setQuality(80);
    if (!writer.write(image)) {
        *why = writer.errorString();
        return false;
    }
    if (!file.flush()) {
        *why = file.errorString();
        return false;
    }
    return true;
}

quint64 nextSourceKey()
{
    static std::atomic<quint64> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

/// The picture file of that whole size decoded whole (an invalid size) or
/// at `size`. A picture larger than the decoder allows whole is not decoded
/// at any size: its header may promise more rows than any machine reads in
/// a reasonable time, even scaled.
QImage readPictureFile(const QString& path, const QSize& whole, const QSize& size, qint64 maxFileSize)
{
    if (PictureSource::decodedBytes(whole) == 0) {
        qCWarning(lcMission).noquote() << "Picture not read:" << path << "is" << whole.width() << "x"
                                       << whole.height() << "pixels, more than"
                                       << QImageReader::allocationLimit() << "MiB decoded";
        return QImage();
    }
    QFile file;
    QString error;
    if (!RegularFile::open(file, path, maxFileSize, &error)) {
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

PictureSource PictureSource::ofTakenImage(const QImage& image)
{
    const int side = PictureCache::PreviewSide;
    // A picture the reader would refuse is never written: it could not be
    // read back.
    if (image.isNull() || (image.width() <= side && image.height() <= side) || decodedBytes(image.size()) == 0)
        return ofImage(image);
    auto origin = std::make_shared<Origin>();
    origin->key = nextSourceKey();
    origin->size = image.size();
    origin->taken = std::make_unique<Origin::Taken>();
    origin->taken->held = image;
    // The writer holds no copy of the source: one that goes meanwhile is
    // not written, or its file is removed at once.
    TakenFolder::get().write([weak = std::weak_ptr<const Origin>(origin)] {
        QImage held;
        quint64 key = 0;
        if (const auto origin = weak.lock()) {
            const QMutexLocker lock(&origin->taken->lock);
            held = origin->taken->held;
            key = origin->key;
        }
        const QString folder = held.isNull() ? QString() : TakenFolder::get().path();
        if (folder.isEmpty())
            return;
        const QString path = QDir(folder).filePath(QStringLiteral("%1.png").arg(key));
        QString why;
        const bool written = writeTakenImage(path, held, &why);
        held = QImage();
        const auto origin = written ? weak.lock() : nullptr;
        if (!origin) {
            QFile::remove(path);
            if (!written)
                qCWarning(lcMission).noquote() << "Taken picture kept in memory, it could not be written to" << path
                                               << ":" << why;
            return;
        }
        const QMutexLocker lock(&origin->taken->lock);
        origin->taken->file = path;
        origin->taken->held = QImage();
    });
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

QImage PictureSource::held() const
{
    if (!m_origin->taken)
        return m_origin->image;
    const QMutexLocker lock(&m_origin->taken->lock);
    return m_origin->taken->held;
}

bool PictureSource::isHeld() const
{
    return m_origin && !held().isNull();
}

QString PictureSource::takenFolder()
{
    return TakenFolder::get().made();
}

QString PictureSource::readFrom() const
{
    if (!m_origin->taken)
        return m_origin->file;
    const QMutexLocker lock(&m_origin->taken->lock);
    return m_origin->taken->file;
}

qint64 PictureSource::fileCap() const
{
    // Stored whole, a picture's file holds at most its pixels and a little.
    return m_origin->taken ? qMax(MaxFileSize, decodedBytes(m_origin->size) + (qint64(1) << 20)) : MaxFileSize;
}

QImage PictureSource::image() const
{
    if (!m_origin)
        return QImage();
    const QImage image = held();
    return image.isNull() ? decoded(QSize()) : image;
}

QImage PictureSource::read() const
{
    if (!m_origin)
        return QImage();
    QImage image = held();
    if (image.isNull())
        image = PictureCache::get().find(PictureCache::Key{m_origin->key, QSize()});
    if (image.isNull())
        image = readPictureFile(readFrom(), m_origin->size, QSize(), fileCap());
    return image;
}

QString PictureSource::refusal() const
{
    if (!m_origin || decodedBytes(m_origin->size) != 0 || !held().isNull())
        return QString();
    return QCoreApplication::translate("korv::PictureSource", "Too large to show: %1 × %2 pixels")
        .arg(m_origin->size.width())
        .arg(m_origin->size.height());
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
    const QImage held = this->held();
    if (!held.isNull()) {
        image = size.isValid() ? held.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : held;
    } else {
        // A whole image kept already is scaled rather than read again.
        const QImage whole = size.isValid() ? cache.find(PictureCache::Key{m_origin->key, QSize()}) : QImage();
        image = whole.isNull() ? readPictureFile(readFrom(), m_origin->size, size, fileCap())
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
