#include "ImageGrabberModel.h"

#include <coretools/WholeFileWriter.h>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QQuickItem>
#include <QQuickItemGrabResult>

Q_LOGGING_CATEGORY(lcWidgetPlugin, "widgetplugin")

namespace korv {

ImageGrabberModel::ImageGrabberModel(QObject* parent)
    : QObject(parent)
{
}

ImageGrabberModel::~ImageGrabberModel() = default;

bool ImageGrabberModel::grab(QQuickItem* item, void (ImageGrabberModel::*ready)())
{
    if (!item)
        return false;
    const QSize size(static_cast<int>(item->width() * 2), static_cast<int>(item->height() * 2));
    QSharedPointer<QQuickItemGrabResult> result = item->grabToImage(size);
    if (!result)
        return false;
    m_result = result;
    connect(m_result.data(), &QQuickItemGrabResult::ready, this, ready);
    return true;
}

void ImageGrabberModel::copyToClipboard(QQuickItem* item)
{
    grab(item, &ImageGrabberModel::copy);
}

void ImageGrabberModel::exportToFile(QQuickItem* item, const QString& path)
{
    qCDebug(lcWidgetPlugin) << "Export CPP";
    m_path = path;
    grab(item, &ImageGrabberModel::save);
}

void ImageGrabberModel::copy()
{
    if (!m_result)
        return;
    emit finished();
    QGuiApplication::clipboard()->setImage(m_result->image(), QClipboard::Clipboard);
    disconnect(m_result.data(), &QQuickItemGrabResult::ready, this, &ImageGrabberModel::copy);
}

void ImageGrabberModel::save()
{
    if (!m_result)
        return;
    emit finished();
    // The format is the file's extension, as QImage::save takes it.
    WholeFileWriter file(m_path);
    QImageWriter writer(&file, QFileInfo(m_path).suffix().toLatin1());
    if (!file.open(QIODevice::WriteOnly) || !writer.write(m_result->image()) || !file.commit())
        qCWarning(lcWidgetPlugin).noquote().nospace() << "Could not write the picture to " << m_path << ": "
                                                      << (file.failed() ? file.errorString() : writer.errorString());
    disconnect(m_result.data(), &QQuickItemGrabResult::ready, this, &ImageGrabberModel::save);
}

} // namespace korv
