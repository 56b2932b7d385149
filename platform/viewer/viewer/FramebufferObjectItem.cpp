#include "FramebufferObjectItem.h"

#include "SceneRenderer_p.h"
#include "SelectionDataModel.h"
#include "Viewer3dModel.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

namespace korv {

namespace {

constexpr qreal DragThresholdPixels = 3.0;
// What one frame may spend drawing a large cloud: the window goes on while
// the cloud fills in over the next frames.
constexpr int FrameBudgetMs = 20;

/// Draws on Qt Quick's render thread; the frame is copied from the model
/// while the GUI thread waits (synchronize).
class ItemRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit ItemRenderer(std::shared_ptr<std::atomic<bool>> drawnWhole) : m_drawnWhole(std::move(drawnWhole))
    {
        m_renderer.setFrameBudget(FrameBudgetMs);
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override
    {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        return new QOpenGLFramebufferObject(size, format);
    }

    void synchronize(QQuickFramebufferObject* item) override
    {
        auto* viewer = static_cast<FramebufferObjectItem*>(item);
        m_window = item->window();
        m_frame = viewer->model() ? viewer->model()->frame() : SceneFrame();
    }

    void render() override
    {
        m_renderer.render(m_frame, framebufferObject()->size());
        if (m_window)
            QQuickOpenGLUtils::resetOpenGLState();
        m_drawnWhole->store(m_renderer.complete());
        if (!m_renderer.complete())
            update();
    }

private:
    SceneRenderer m_renderer;
    std::shared_ptr<std::atomic<bool>> m_drawnWhole;
    SceneFrame m_frame;
    QQuickWindow* m_window = nullptr;
};

} // namespace

FramebufferObjectItem::FramebufferObjectItem(QQuickItem* parent) : QQuickFramebufferObject(parent)
{
    setMirrorVertically(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setFlag(ItemAcceptsInputMethod, false);
}

FramebufferObjectItem::~FramebufferObjectItem() = default;

QQuickFramebufferObject::Renderer* FramebufferObjectItem::createRenderer() const
{
    return new ItemRenderer(m_drawnWhole);
}

void FramebufferObjectItem::setModel(Viewer3dModel* model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (model) {
        connect(model, &Viewer3dModel::sceneChanged, this, &QQuickItem::update);
        connect(model, &Viewer3dModel::cameraChanged, this, &QQuickItem::update);
        if (m_selection)
            model->setSelectionModel(m_selection);
    }
    update();
    emit modelChanged();
}

void FramebufferObjectItem::setSelectionModel(SelectionDataModel* selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    if (m_model)
        m_model->setSelectionModel(selection);
    emit selectionModelChanged();
}

void FramebufferObjectItem::setInteractive(bool interactive)
{
    if (m_interactive == interactive)
        return;
    m_interactive = interactive;
    emit interactiveChanged();
}

QSize FramebufferObjectItem::pixelSize() const
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return (size() * ratio).toSize();
}

void FramebufferObjectItem::mousePressEvent(QMouseEvent* event)
{
    if (!m_interactive || !m_model) {
        event->ignore();
        return;
    }
    forceActiveFocus(Qt::MouseFocusReason);
    m_pressPosition = m_lastPosition = event->position();
    m_dragged = false;
    m_model->setViewportSize(pixelSize());
    event->accept();
}

void FramebufferObjectItem::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_interactive || !m_model)
        return;
    const QPointF delta = event->position() - m_lastPosition;
    m_lastPosition = event->position();
    if ((event->position() - m_pressPosition).manhattanLength() > DragThresholdPixels)
        m_dragged = true;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const Qt::MouseButtons buttons = event->buttons();
    if ((buttons & Qt::LeftButton) && ctrl)
        m_model->dolly(float(-delta.y() / 20.0));
    else if (buttons & Qt::LeftButton)
        m_model->panCamera(delta, size().toSize());
    else if ((buttons & Qt::MiddleButton) || ((buttons & Qt::RightButton) && ctrl))
        m_model->orbitCamera(delta, true);
    else if (buttons & Qt::RightButton)
        m_model->orbitCamera(delta, false);
}

void FramebufferObjectItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_interactive || !m_model)
        return;
    if (!m_dragged && event->button() == Qt::LeftButton)
        m_model->selectPoint(event->position(), size().toSize());
}

void FramebufferObjectItem::wheelEvent(QWheelEvent* event)
{
    if (!m_interactive || !m_model) {
        event->ignore();
        return;
    }
    m_model->dolly(float(event->angleDelta().y()) / 120.0f);
}

void FramebufferObjectItem::keyPressEvent(QKeyEvent* event)
{
    if (!m_interactive || !m_model) {
        event->ignore();
        return;
    }
    const float step = (event->modifiers() & Qt::ShiftModifier) ? 5.0f : 1.0f;
    switch (event->key()) {
    case Qt::Key_W: m_model->moveCamera(step, 0.0f); break;
    case Qt::Key_S: m_model->moveCamera(-step, 0.0f); break;
    case Qt::Key_A: m_model->moveCamera(0.0f, -step); break;
    case Qt::Key_D: m_model->moveCamera(0.0f, step); break;
    case Qt::Key_T: m_model->setCameraTop(); break;
    case Qt::Key_F: m_model->setCameraFront(); break;
    case Qt::Key_R: m_model->setCameraSide(); break;
    case Qt::Key_O: m_model->setCameraOrthographic(true); break;
    case Qt::Key_P: m_model->setCameraOrthographic(false); break;
    case Qt::Key_Q: m_model->setCameraMode(1); break;
    case Qt::Key_E: m_model->setCameraMode(2); break;
    default: event->ignore(); return;
    }
    event->accept();
}

} // namespace korv
