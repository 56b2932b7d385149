#pragma once

#include <poiviewmodel/poiviewmodel_export.h>

#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QString>

#include <memory>

class QJSEngine;
class QQmlEngine;

namespace korv {

class PictureJobs;

/// Serves picture files that a flight names (its thumbnail, a snapshot's
/// context pictures) to QML as "image://picturefile/<path>", the path
/// percent-encoded (`source`), so that no character of a folder's name
/// ("#", "?", "%") changes the address.
///
/// A file is opened only as `PictureSource` opens a picture file: a regular
/// file of at most `PictureSource::MaxFileSize` bytes (`RegularFile`: a
/// named pipe or a device in its place is refused without waiting), whose
/// header declares no more than the image reader decodes. It is decoded at
/// the size the view asks for: the requested size is covered, the aspect
/// ratio kept (a side of 0 or less does not bound it), so that a view that
/// fits it or crops it shows it sharp; a format that can (JPEG) is decoded
/// at that size, never whole. Without a requested size it is decoded whole.
/// What is decoded is not kept (QML keeps what it shows).
///
/// It answers asynchronously, on threads of its own (at most `Threads`
/// pictures decoded at once); `requestImageResponse` may be called on any
/// thread. A file that cannot be read ends with an error that says why.
class POIVIEWMODEL_EXPORT PictureFileProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr int Threads = 2;

    PictureFileProvider();
    ~PictureFileProvider() override;

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    /// The image source of the picture file at `path` ("image://picturefile/"
    /// and the path percent-encoded); empty for an empty path.
    static QString source(const QString& path);
    /// The picture file at `path` as this provider serves it for the
    /// requested size; null, with `error` set, when it cannot be read. Any
    /// thread.
    static QImage read(const QString& path, const QSize& requestedSize, QString* error = nullptr);

private:
    std::shared_ptr<PictureJobs> m_jobs;
};

/// `PictureFileProvider::source` for QML, as the `Poi` module's singleton
/// "PictureFiles": `PictureFiles.source(path)`.
class POIVIEWMODEL_EXPORT PictureFiles : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE QString source(const QString& path) const { return PictureFileProvider::source(path); }

    static QObject* provider(QQmlEngine* engine, QJSEngine* scriptEngine);
};

} // namespace korv
