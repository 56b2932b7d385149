#pragma once

#include <videodeckmodel/VideoModel.h>

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSize>

namespace korv {

/// Shows the picture of a video model (`VideoModel::frame`), scaled to fit
/// the item with its aspect ratio kept and centred; nothing while the model
/// has no picture. `paintedRect` is where the picture lies in the item,
/// `frameSize` the picture's own size (empty without one). A hidden item
/// takes no picture (none is decoded for it) until it is shown again.
///
/// The model decodes each new picture on a worker thread
/// (`VideoModel::prepareFrame`); the item keeps showing the last one until the
/// new one is ready, and `pending` is true meanwhile.
class VideoFrameItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(korv::VideoModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QRectF paintedRect READ paintedRect NOTIFY paintedRectChanged)
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY frameSizeChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)

public:
    explicit VideoFrameItem(QQuickItem* parent = nullptr);

    VideoModel* model() const { return m_model; }
    void setModel(VideoModel* model);
    QRectF paintedRect() const { return m_paintedRect; }
    QSize frameSize() const { return m_image.size(); }
    bool pending() const { return m_pending; }

Q_SIGNALS:
    void modelChanged();
    void paintedRectChanged();
    void frameSizeChanged();
    void pendingChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void onFrameChanged();
    void askForFrame();
    void onFramePrepared();
    void setPending(bool pending);
    void takeFrame();
    void placePicture();

    QPointer<VideoModel> m_model;
    QMetaObject::Connection m_frameConnection;
    QMetaObject::Connection m_preparedConnection;
    QImage m_image;
    bool m_imageChanged = false;
    bool m_frameStale = false;
    bool m_pending = false;
    QRectF m_paintedRect;
};

} // namespace korv
