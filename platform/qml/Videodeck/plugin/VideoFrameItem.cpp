#include "VideoFrameItem.h"

#include <videodeckmodel/VideoModel.h>

#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QtQuick/private/qsgplaintexture_p.h>

namespace korv {

VideoFrameItem::VideoFrameItem(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    connect(this, &QQuickItem::visibleChanged, this, [this] {
        if (m_frameStale && isVisible())
            askForFrame();
    });
}

void VideoFrameItem::setModel(VideoModel* model)
{
    if (m_model == model)
        return;
    disconnect(m_frameConnection);
    disconnect(m_preparedConnection);
    m_model = model;
    if (m_model) {
        m_frameConnection = connect(m_model, &VideoModel::frameChanged, this, &VideoFrameItem::onFrameChanged);
        m_preparedConnection =
            connect(m_model, &VideoModel::framePrepared, this, &VideoFrameItem::onFramePrepared);
    }
    setPending(false);
    onFrameChanged();
    emit modelChanged();
}

void VideoFrameItem::onFrameChanged()
{
    // The picture is decoded when asked for: not while nobody sees it.
    if (!m_model)
        takeFrame();
    else if (isVisible())
        askForFrame();
    else
        m_frameStale = true;
}

void VideoFrameItem::askForFrame()
{
    m_frameStale = false;
    setPending(true);
    m_model->prepareFrame();
}

void VideoFrameItem::onFramePrepared()
{
    // Another view of the same model may have asked: a hidden item still
    // takes nothing.
    if (!isVisible()) {
        m_frameStale = true;
        setPending(false);
        return;
    }
    takeFrame();
}

void VideoFrameItem::setPending(bool pending)
{
    if (pending == m_pending)
        return;
    m_pending = pending;
    emit pendingChanged();
}

void VideoFrameItem::takeFrame()
{
    m_frameStale = false;
    const QSize oldSize = m_image.size();
    m_image = m_model ? m_model->frame() : QImage();
    m_imageChanged = true;
    if (m_image.size() != oldSize) {
        setImplicitSize(m_image.width(), m_image.height());
        placePicture();
        emit frameSizeChanged();
    }
    update();
    setPending(false);
}

void VideoFrameItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    placePicture();
}

void VideoFrameItem::placePicture()
{
    QRectF rect;
    if (!m_image.isNull() && width() > 0 && height() > 0) {
        const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
        rect = QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    }
    if (rect == m_paintedRect)
        return;
    m_paintedRect = rect;
    update();
    emit paintedRectChanged();
}

QSGNode* VideoFrameItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData* /*data*/)
{
    auto* node = static_cast<QSGSimpleTextureNode*>(old);
    if (m_image.isNull() || m_paintedRect.isEmpty()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new QSGSimpleTextureNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        node->setTexture(new QSGPlainTexture());
        m_imageChanged = true;
    }
    if (m_imageChanged) {
        // One texture for the node's life, each picture written into it: a
        // new texture of a picture's size a frame is made, and cleared, by
        // the software renderer in about the time it takes to draw it.
        static_cast<QSGPlainTexture*>(node->texture())->setImage(m_image);
        node->markDirty(QSGNode::DirtyMaterial);
        m_imageChanged = false;
    }
    node->setRect(m_paintedRect);
    return node;
}

} // namespace korv
