/*
 * Turns a file path into an image address and back, and decodes the file for QML away from the
 * calling thread. A request decodes the path from its id and starts a job; the job checks the
 * file, reads the size from its header, and only then decodes it at a fitting size.
 */
#include "PictureFileProvider.h"

#include "PictureResponse_p.h"

#include <coretools/RegularFile.h>
#include <mission/PictureSource.h>

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QUrl>

namespace korv {

PictureFileProvider::PictureFileProvider() : m_jobs(std::make_shared<PictureJobs>(Threads)) {}

PictureFileProvider::~PictureFileProvider() = default;

QString PictureFileProvider::source(const QString& path)
{
    if (path.isEmpty())
        return QString();
    return QStringLiteral("image://picturefile/") + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

QImage PictureFileProvider::read(const QString& path, const QSize& requestedSize, QString* error)
{
    QString why;
    QSize size;
    {
        // This scope closes the file before the picture is decoded from its path.
        QFile file;
        if (RegularFile::open(file, path, PictureSource::MaxFileSize, &why))
            size = QImageReader(&file).size();
        else if (error)
            *error = why;
    }
    if (!size.isValid()) {
        // An empty reason means the file did open but has no readable picture size; otherwise the
        // reason from opening it stands.
        if (error && why.isEmpty())
            *error = QCoreApplication::translate("korv::PictureFileProvider", "%1 is not a picture").arg(path);
        return QImage();
    }
    const PictureSource picture = PictureSource::ofFile(path, size);
    if (const QString refusal = picture.refusal(); !refusal.isEmpty()) {
        if (error)
            *error = path + QStringLiteral(": ") + refusal;
        return QImage();
    }
    // Covering the size asked, so that a cropping view shows it sharp.
    QSize bound = requestedSize;
    // A 4000 x 3000 picture asked for at 200 x 200 gets the bound 266 x 200: the shorter side fits
    // and the longer one overlaps.
    if (bound.width() > 0 && bound.height() > 0)
        bound = size.scaled(bound, Qt::KeepAspectRatioByExpanding);
    const QImage image = picture.scaled(bound);
    if (image.isNull() && error)
        *error = QCoreApplication::translate("korv::PictureFileProvider", "%1 cannot be decoded").arg(path);
    return image;
}

QQuickImageResponse* PictureFileProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    auto* response = new PictureResponse;
    // The engine gives the id as the address holds it: percent-encoded, or
    // with some characters shown decoded; "%" itself is always encoded.
    const QString path = QUrl::fromPercentEncoding(id.toUtf8());
    // The path and size are captured by value, because the job can outlive this call.
    m_jobs->start(response, [path, requestedSize](QString* error) { return read(path, requestedSize, error); });
    return response;
}

QObject* PictureFiles::provider(QQmlEngine*, QJSEngine*)
{
    return new PictureFiles;
}

} // namespace korv
