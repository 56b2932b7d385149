#pragma once

#include <viewer/SelectionDataModel.h>
#include <viewer/Viewer3dModel.h>
#include <viewer/viewer_export.h>

#include <QPointer>
#include <QQuickFramebufferObject>

#include <atomic>
#include <memory>
#include <mutex>

namespace korv {

/// Draws a `Viewer3dModel` in a Qt Quick scene through OpenGL (Qt Quick's
/// OpenGL back end): under a render loop of its own thread the scene is drawn
/// on a further thread, in a context shared with the window's, and the
/// window's frames show its newest finished picture. It also turns the
/// mouse and the keyboard into camera moves: left drag pans, middle drag (or
/// right drag with Ctrl) turns around the focal point, right drag turns
/// around the camera, the wheel (or left drag with Ctrl) moves forward and
/// backward; W, S, A, D move (faster with Shift), T, F, R set the top, front
/// and side views, O and P the orthographic and perspective cameras, Q and E
/// the camera modes around the drone and from the drone. A click without drag
/// selects a point (`Viewer3dModel::selectPoint`). Input is taken only while
/// `interactive`.
class VIEWER_EXPORT FramebufferObjectItem : public QQuickFramebufferObject
{
    Q_OBJECT
    Q_PROPERTY(korv::Viewer3dModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(korv::SelectionDataModel* selectionModel READ selectionModel WRITE setSelectionModel
                   NOTIFY selectionModelChanged)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    /// Read on any thread, as frames are made (no notification).
    Q_PROPERTY(bool drawnWhole READ drawnWhole)

public:
    explicit FramebufferObjectItem(QQuickItem* parent = nullptr);
    ~FramebufferObjectItem() override;

    Renderer* createRenderer() const override;

    Viewer3dModel* model() const { return m_model; }
    void setModel(Viewer3dModel* model);
    SelectionDataModel* selectionModel() const { return m_selection; }
    void setSelectionModel(SelectionDataModel* selection);
    bool interactive() const { return m_interactive; }
    void setInteractive(bool interactive);
    /// Whether the last frame drawn showed every point of the scene: a large
    /// cloud fills in over several frames. Any thread.
    bool drawnWhole() const;

    /// What the item shares with its renderer and the thread that draws for
    /// it, which may outlive it.
    struct RenderState
    {
        std::atomic<bool> drawnWhole{true};
        std::mutex mutex;
        FramebufferObjectItem* item = nullptr; ///< under the mutex; null once the item is gone
    };

signals:
    void modelChanged();
    void selectionModelChanged();
    void interactiveChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize pixelSize() const;

    QPointer<Viewer3dModel> m_model;
    QPointer<SelectionDataModel> m_selection;
    bool m_interactive = true;
    std::shared_ptr<RenderState> m_state;
    QPointF m_pressPosition;
    QPointF m_lastPosition;
    bool m_dragged = false;
};

} // namespace korv
