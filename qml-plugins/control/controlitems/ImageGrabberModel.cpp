/*
 * Renders an item to an image asynchronously, then delivers it to the clipboard or to a file. Both
 * ways in go through grab, which starts the render and connects its ready signal to the slot that
 * finishes the job, copy or save. That slot runs later and takes the image from m_result and, for
 * a file, the target from m_path, so both are members.
 */
#include "ImageGrabberModel.h"

#include <coretools/StagedFiles.h>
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

bool ImageGrabberModel::grab(QQuickItem* item, const QSize& size, void (ImageGrabberModel::*ready)())
{
    if (!item)
        return false;
    // A size whose width or height is zero or less means twice the item's own: an item of 150.5 x
    // 80 is grabbed at 301 x 160.
    const QSize target = !size.isEmpty()
                             ? size
                             : QSize(static_cast<int>(item->width() * 2), static_cast<int>(item->height() * 2));
    QSharedPointer<QQuickItemGrabResult> result = item->grabToImage(target);
    if (!result)
        return false;
    // Holding the result keeps it alive after this call returns, so that it can still emit ready.
    m_result = result;
    connect(m_result.data(), &QQuickItemGrabResult::ready, this, ready);
    return true;
}

void ImageGrabberModel::copyToClipboard(QQuickItem* item, const QSize& size)
{
    grab(item, size, &ImageGrabberModel::copy);
}

void ImageGrabberModel::exportToFile(QQuickItem* item, const QString& path, const QSize& size)
{
    qCDebug(lcWidgetPlugin) << "Export CPP";
    m_path = path;
    grab(item, size, &ImageGrabberModel::save);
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
    disconnect(m_result.data(), &QQuickItemGrabResult::ready, this, &ImageGrabberModel::save);
    korv::WholeFileWriter file(m_path);
    QImageWriter writer(&file, QFileInfo(m_path).suffix().toLower().toLatin1());
    // Doubles as the outcome: each step runs only if the one before it passed, and a text still
    // empty at the end counts as saved.
    QString error;
    // A picture is saved as a regular file, never into a device or a pipe.
    if (korv::StagedFiles::checkTarget(m_path, &error)) {
        if (!file.open(QIODevice::WriteOnly))
            error = file.errorString();
        else if (!writer.write(m_result->image()))
            error = file.failed() ? file.errorString() : writer.errorString();
        else if (!file.commit())
            error = file.errorString();
    }
    if (error.isEmpty()) {
        qCInfo(lcWidgetPlugin) << "Picture saved to" << m_path;
        emit saved(m_path);
        return;
    }
    qCWarning(lcWidgetPlugin) << "Could not write the picture to" << m_path << error;
    emit failed(tr("Could not save the picture to %1: %2").arg(m_path, error));
}

} // namespace korv
