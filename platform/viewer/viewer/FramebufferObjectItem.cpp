#include "FramebufferObjectItem.h"

#include "DrawingThread_p.h"
#include "SceneRenderer_p.h"
#include "SelectionDataModel.h"
#include "Viewer3dModel.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QThread>

namespace korv {

namespace {

constexpr qreal DragThresholdPixels = 3.0;
// What one frame may spend drawing a large cloud: the window goes on while
// the cloud fills in over the next frames.
constexpr int FrameBudgetMs = 20;
// On the drawing thread, which keeps nobody waiting, the further frames of a
// picture that goes on filling in may take up to this long: the picture is
// whole sooner, a new camera waits for one of them at the most.
constexpr int DrawingThreadMostBudgetMs = 100;

/// Whether two frames draw the same picture.
bool sameFrame(const SceneFrame& a, const SceneFrame& b)
{
    return a.geometry == b.geometry && (!a.geometry || a.geometry->generation == b.geometry->generation)
        && a.view == b.view && a.orthographic == b.orthographic && a.fieldOfViewDeg == b.fieldOfViewDeg
        && a.orthographicHeight == b.orthographicHeight && a.nearPlane == b.nearPlane && a.farPlane == b.farPlane
        && a.shading == b.shading && a.coloring == b.coloring && a.rampLow == b.rampLow && a.rampHigh == b.rampHigh
        && a.detectedUntil == b.detectedUntil && a.seeThrough == b.seeThrough && a.markers == b.markers;
}

/// Runs on Qt Quick's render thread; the frame is copied from the model
/// while the GUI thread waits (synchronize). Under a render loop of its own
/// thread, the scene is drawn on a further thread (`DrawingThread`) and each
/// of the window's frames copies the newest finished picture: the window's
/// frames, which the GUI thread waits for, never wait for a large cloud.
/// Where the window draws on the GUI thread, or no second context can be
/// made, the scene is drawn here, a budget's share per frame.
class ItemRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit ItemRenderer(std::shared_ptr<FramebufferObjectItem::RenderState> state) : m_state(std::move(state))
    {
        m_renderer.setFrameBudget(FrameBudgetMs);
    }

    ~ItemRenderer() override
    {
        m_thread.reset();
        if (m_readFramebuffer != 0 && QOpenGLContext::currentContext())
            QOpenGLContext::currentContext()->extraFunctions()->glDeleteFramebuffers(1, &m_readFramebuffer);
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override
    {
        // A copy of the drawing thread's picture needs no depth.
        m_depthAttached = !drawsOnItsOwnThread();
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(m_depthAttached ? QOpenGLFramebufferObject::CombinedDepthStencil
                                             : QOpenGLFramebufferObject::NoAttachment);
        return new QOpenGLFramebufferObject(size, format);
    }

    void synchronize(QQuickFramebufferObject* item) override
    {
        auto* viewer = static_cast<FramebufferObjectItem*>(item);
        m_window = item->window();
        m_frame = viewer->model() ? viewer->model()->frame() : SceneFrame();
        if (m_thread && m_thread->failed())
            m_thread.reset();
        // Drawn here from now on: that needs a framebuffer with depth.
        if (m_threadTried && !m_thread && !m_depthAttached)
            invalidateFramebufferObject();
    }

    void render() override
    {
        if (!m_threadTried) {
            const bool ownThread = drawsOnItsOwnThread();
            m_threadTried = true;
            if (ownThread) {
                m_thread = DrawingThread::start(FrameBudgetMs, DrawingThreadMostBudgetMs, [state = m_state] {
                    const std::lock_guard lock(state->mutex);
                    if (FramebufferObjectItem* item = state->item)
                        QMetaObject::invokeMethod(item, [item] { item->update(); }, Qt::QueuedConnection);
                });
            }
        }
        if (m_thread && !m_thread->failed())
            copyPicture();
        else if (m_depthAttached)
            drawHere();
        else
            update(); // synchronized again, with a framebuffer made for drawing here
        if (m_window)
            QQuickOpenGLUtils::resetOpenGLState();
    }

private:
    /// Whether the scene is (to be) drawn on a thread of its own: under a
    /// render loop of its own thread, unless that thread failed.
    bool drawsOnItsOwnThread() const
    {
        if (m_threadTried)
            return m_thread != nullptr;
        return QThread::currentThread() != QCoreApplication::instance()->thread();
    }

    void drawHere()
    {
        m_renderer.render(m_frame, framebufferObject()->size());
        m_state->drawnWhole.store(m_renderer.complete());
        if (!m_renderer.complete())
            update();
    }

    /// Asks the drawing thread for the frame when it changed, and copies its
    /// newest picture into the item's framebuffer (the background until it
    /// has one).
    void copyPicture()
    {
        const QSize size = framebufferObject()->size();
        if (m_ask == 0 || size != m_askedSize || !sameFrame(m_frame, m_asked)) {
            m_asked = m_frame;
            m_askedSize = size;
            m_thread->draw(m_frame, size, ++m_ask);
        }
        const DrawingThread::Picture picture = m_thread->take();
        QOpenGLExtraFunctions* gl = QOpenGLContext::currentContext()->extraFunctions();
        const GLuint target = framebufferObject()->handle();
        if (picture.texture == 0 || (picture.size != size && canCopyImages())) {
            gl->glBindFramebuffer(GL_FRAMEBUFFER, target);
            gl->glViewport(0, 0, size.width(), size.height());
            const QColor background = SceneRenderer::Background;
            gl->glClearColor(float(background.redF()), float(background.greenF()), float(background.blueF()), 1.0f);
            gl->glClear(GL_COLOR_BUFFER_BIT);
        }
        if (picture.texture != 0 && canCopyImages()) {
            // A plain copy of the texture (the part that fits while the view
            // is resized): no drawing, so no shader for the software renderer
            // to build in the window's frame.
            gl->glCopyImageSubData(picture.texture, GL_TEXTURE_2D, 0, 0, 0, 0, framebufferObject()->texture(),
                                   GL_TEXTURE_2D, 0, 0, 0, 0, qMin(picture.size.width(), size.width()),
                                   qMin(picture.size.height(), size.height()), 1);
        } else if (picture.texture != 0) {
            if (m_readFramebuffer == 0)
                gl->glGenFramebuffers(1, &m_readFramebuffer);
            gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
            gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.texture, 0);
            gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
            gl->glBlitFramebuffer(0, 0, picture.size.width(), picture.size.height(), 0, 0, size.width(),
                                  size.height(), GL_COLOR_BUFFER_BIT,
                                  picture.size == size ? GL_NEAREST : GL_LINEAR);
            gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            gl->glBindFramebuffer(GL_FRAMEBUFFER, target);
        }
        // Drawn whole once the newest ask's finished picture is shown; the
        // drawing thread's next picture updates the item.
        m_state->drawnWhole.store(picture.texture != 0 && picture.complete && picture.ask == m_ask);
    }

    /// Whether textures can be copied as they are (OpenGL 4.3).
    bool canCopyImages()
    {
        if (m_canCopyImages < 0) {
            const QOpenGLContext* context = QOpenGLContext::currentContext();
            m_canCopyImages = !context->isOpenGLES()
                && (context->format().version() >= qMakePair(4, 3)
                    || context->hasExtension(QByteArrayLiteral("GL_ARB_copy_image")));
        }
        return m_canCopyImages > 0;
    }

    SceneRenderer m_renderer;
    std::shared_ptr<FramebufferObjectItem::RenderState> m_state;
    SceneFrame m_frame;
    QQuickWindow* m_window = nullptr;
    bool m_threadTried = false;
    std::unique_ptr<DrawingThread> m_thread;
    SceneFrame m_asked;
    QSize m_askedSize;
    quint64 m_ask = 0;
    GLuint m_readFramebuffer = 0;
    int m_canCopyImages = -1;
    bool m_depthAttached = true;
};

} // namespace

FramebufferObjectItem::FramebufferObjectItem(QQuickItem* parent)
    : QQuickFramebufferObject(parent), m_state(std::make_shared<RenderState>())
{
    m_state->item = this;
    setMirrorVertically(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setFlag(ItemAcceptsInputMethod, false);
}

FramebufferObjectItem::~FramebufferObjectItem()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->item = nullptr;
}

QQuickFramebufferObject::Renderer* FramebufferObjectItem::createRenderer() const
{
    return new ItemRenderer(m_state);
}

bool FramebufferObjectItem::drawnWhole() const
{
    return m_state->drawnWhole.load();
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
