#pragma once

#include <mission/mission_export.h>

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>

#include <memory>

namespace korv {

/// What a picture's image is made from: an image held in memory, an image
/// the program took (a frame of the video) kept in a private file, or a
/// picture file decoded each time it is asked for and not held. A value
/// that any thread may copy and read; copies share what was decoded.
///
/// What is decoded from a file is kept only in the `PictureCache`, bounded
/// in bytes: a source itself costs its path and size, however large its
/// picture. The file is read only while it is a regular file of at most
/// `MaxFileSize` bytes (`RegularFile`) whose picture the image reader would
/// decode whole (`QImageReader::allocationLimit`), at any size; a file that
/// cannot be read or decoded gives a null image, with a warning that names
/// it.
///
/// Once the last copy of a source goes, the cache forgets what it kept of it.
class MISSION_EXPORT PictureSource
{
public:
    static constexpr qint64 MaxFileSize = qint64(64) << 20;

    /// No image.
    PictureSource() = default;
    /// The image itself (a null image gives a null source).
    static PictureSource ofImage(const QImage& image);
    /// An image the program took (a frame of the video), which may be large
    /// and which no file holds: one larger than a preview
    /// (`PictureCache::PreviewSide` a side) is written, off the calling
    /// thread, to a file of the program's own in a private temporary folder
    /// (removed with the last copy of the source, and at exit), then read
    /// back from there into the `PictureCache` as a file's picture is, so
    /// that taken pictures cost the cache's bytes however many there are.
    /// Until it is written it is held; one that cannot be written stays held
    /// (with a warning). `file` stays empty: no file of the user's holds it.
    static PictureSource ofTakenImage(const QImage& image);
    /// The picture file at `path`, whose header gave `size`.
    static PictureSource ofFile(const QString& path, const QSize& size);

    /// The bytes a picture of that size takes decoded whole, 4 a pixel; 0
    /// for one larger than the image reader decodes, which is never decoded.
    static qint64 decodedBytes(const QSize& size);

    bool isNull() const { return !m_origin; }
    /// Whether the image is held in memory now: an image's, or a taken
    /// image's until it is written.
    bool isHeld() const;
    /// The private folder of the taken images; empty before the first is
    /// written.
    static QString takenFolder();
    /// The image's size (from the file's header for a file).
    QSize size() const;
    /// The file the image is decoded from; empty for an image held.
    QString file() const;

    /// The whole image, at its size.
    QImage image() const;
    /// The whole image for one use (an export): what the cache keeps of it
    /// is taken, what is decoded here is not kept, so that going through many
    /// pictures once pushes nothing out of the cache.
    QImage read() const;
    /// Why the picture is never decoded: its header declares more than the
    /// image reader decodes ("Too large to show: 60000 × 60000 pixels").
    /// Empty for a picture that may be decoded.
    QString refusal() const;
    /// The image scaled to fit into `bound` (a side of 0 or less is not
    /// bounded), its aspect ratio kept; a file is decoded at that size where
    /// its format allows, never whole for a small size. Null when nothing
    /// fits.
    QImage scaled(const QSize& bound) const;

private:
    struct Origin;

    explicit PictureSource(std::shared_ptr<const Origin> origin) : m_origin(std::move(origin)) {}
    QImage decoded(const QSize& size) const;
    /// The image held in memory: an image's, or a taken one's until written.
    QImage held() const;
    /// The file the image is decoded from (a taken image's once written).
    QString readFrom() const;
    /// The largest file read: `MaxFileSize`, or for a taken image's own file
    /// what its pixels may take.
    qint64 fileCap() const;

    std::shared_ptr<const Origin> m_origin;
};

/// The decoded pictures kept for the views, process-wide and safe from any
/// thread: whole pictures and pictures scaled to a view, up to `capacity`
/// bytes, and small previews (at most `PreviewSide` pixels a side, from
/// which every smaller size is scaled) up to `PreviewCapacity` bytes apart,
/// so that opening large pictures never pushes out the previews of a list.
/// Each part drops its least recently used first; a picture larger than
/// the capacity is decoded when asked for and not kept.
class MISSION_EXPORT PictureCache
{
public:
    static constexpr qint64 DefaultCapacity = qint64(256) << 20;
    static constexpr qint64 PreviewCapacity = qint64(32) << 20;
    static constexpr int PreviewSide = 256;

    static PictureCache& get();

    qint64 capacity() const;
    /// Sets the capacity of the whole and scaled pictures; what is kept
    /// beyond it is dropped.
    void setCapacity(qint64 bytes);
    /// The bytes kept now, previews included.
    qint64 bytes() const;
    /// Drops everything kept.
    void clear();

private:
    friend class PictureSource;

    struct Key
    {
        quint64 source = 0;
        /// 0 × 0 for the whole image.
        QSize size;
        bool operator==(const Key& other) const { return source == other.source && size == other.size; }
    };
    friend size_t qHash(const Key& key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.source, key.size.width(), key.size.height());
    }

    PictureCache();

    QCache<Key, QImage>& part(const QSize& size);
    QImage find(const Key& key);
    void keep(const Key& key, const QImage& image);
    /// Drops everything kept of that source.
    void forget(quint64 source);

    mutable QMutex m_mutex;
    QCache<Key, QImage> m_images;
    QCache<Key, QImage> m_previews;
};

} // namespace korv
