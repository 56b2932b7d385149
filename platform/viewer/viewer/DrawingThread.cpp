/*
 * Renders scene frames on a worker thread and passes finished pictures to the window through three
 * slots. An ask is stored under the mutex and wakes the loop in `run`, which copies it, renders
 * without the lock into the drawing slot, swaps that slot with the ready one and calls back.
 * `take` then swaps ready with shown. The three indices stay a permutation of 0, 1 and 2, so
 * neither side touches the other's slot.
 */
#include "DrawingThread_p.h"

#include "ViewerLog_p.h"

#include <coretools/ProcessHeap.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QThread>

#include <mutex>

namespace korv {

DrawingThread::DrawingThread(int frameBudgetMs, int mostBudgetMs, std::function<void()> drawn)
    : m_frameBudgetMs(frameBudgetMs), m_mostBudgetMs(mostBudgetMs), m_drawn(std::move(drawn))
{
}

std::unique_ptr<DrawingThread> DrawingThread::start(int frameBudgetMs, int mostBudgetMs,
                                                    std::function<void()> drawn)
{
    QOpenGLContext* window = QOpenGLContext::currentContext();
    if (!window) {
        qCWarning(viewerLog) << "The 3D view is drawn in the window's frames: no OpenGL context is current";
        return nullptr;
    }
    std::unique_ptr<DrawingThread> thread(new DrawingThread(frameBudgetMs, mostBudgetMs, std::move(drawn)));
    // The context and its surface are made on the drawing thread: making
    // them takes the software renderer a while, which the window's frame
    // does not wait for.
    thread->m_thread = QThread::create([raw = thread.get(), window] { raw->run(window); });
    thread->m_thread->setObjectName(QStringLiteral("3D view"));
    thread->m_thread->start();
    return thread;
}

DrawingThread::~DrawingThread()
{
    {
        // Set under the mutex, so the loop cannot miss it between testing its condition and
        // falling asleep. A frame under way is still finished, and its callback may run until the
        // wait below returns.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void DrawingThread::draw(const SceneFrame& frame, const QSize& size, quint64 ask)
{
    {
        // Asks 5, 6 and 7 arriving while 4 is drawn leave only 7 to draw. The loop compares
        // numbers, starting from 0, so a first ask of 0 would not wake it.
        const std::lock_guard lock(m_mutex);
        m_frame = frame;
        m_size = size;
        m_ask = ask;
    }
    m_wake.notify_all();
}

DrawingThread::Picture DrawingThread::take()
{
    const std::lock_guard lock(m_mutex);
    // From drawing 0, ready 1, shown 2, the first picture makes ready 0, and taking it makes shown
    // 0 and ready 2. Without the flag a second call would swap the older picture back.
    if (m_fresh) {
        std::swap(m_shown, m_ready);
        m_fresh = false;
    }
    return m_pictures[size_t(m_shown)];
}

void DrawingThread::run(QOpenGLContext* window)
{
    QOffscreenSurface surface(window->screen());
    surface.setFormat(window->format());
    surface.create();
    QOpenGLContext context;
    context.setFormat(window->format());
    context.setScreen(window->screen());
    context.setShareContext(window);
    if (!surface.isValid() || !context.create() || !context.shareContext() || !context.makeCurrent(&surface)) {
        qCWarning(viewerLog) << "The 3D view is drawn in the window's frames: no OpenGL context could be made "
                                "for a thread of its own";
        // Set before the callback, so whoever it notifies already finds the failure.
        m_failed = true;
        m_drawn();
        return;
    }
    qCDebug(viewerLog) << "The 3D view is drawn on a thread of its own";
    // The heaps keep what a frame frees for the next (`ProcessHeap::setUp`).
    const bool onTheProcessor = SceneRenderer::drawsOnTheProcessor();
    {
        // This scope ends before `doneCurrent`, so the renderer frees its OpenGL objects while the
        // context is current.
        SceneRenderer renderer;
        renderer.setFrameBudget(m_frameBudgetMs, m_mostBudgetMs);
        quint64 drawnAsk = 0;
        bool drawnComplete = true;
        // Whether a picture took several frames since the heap was last
        // handed back.
        bool drawnInFrames = false;
        for (;;) {
            SceneFrame frame;
            QSize size;
            quint64 ask = 0;
            int drawing = 0;
            {
                std::unique_lock lock(m_mutex);
                // A picture that lacks points is drawn on until complete.
                m_wake.wait(lock, [&] { return m_stop || m_ask != drawnAsk || !drawnComplete; });
                if (m_stop)
                    break;
                frame = m_frame;
                size = m_size;
                ask = m_ask;
                // Only this thread changes the index, so it stays valid once the lock is released.
                drawing = m_drawing;
            }
            std::unique_ptr<QOpenGLFramebufferObject>& target = m_targets[size_t(drawing)];
            if (!target || target->size() != size) {
                target.reset();
                if (!size.isEmpty())
                    target = std::make_unique<QOpenGLFramebufferObject>(size,
                                                                        QOpenGLFramebufferObject::CombinedDepthStencil);
            }
            // Complete unless the renderer says otherwise: an empty size or unusable framebuffer
            // gives texture 0 and lets the loop sleep instead of retrying endlessly.
            Picture picture{0, size, ask, true};
            if (target && target->isValid() && target->bind()) {
                renderer.render(frame, size);
                // The window's context reads the picture: it is finished here.
                context.functions()->glFinish();
                picture.texture = target->texture();
                picture.complete = renderer.complete();
            }
            // The copied number, not `m_ask`: a newer ask made during rendering still differs and
            // is drawn next.
            drawnAsk = ask;
            drawnComplete = picture.complete;
            drawnInFrames = drawnInFrames || !picture.complete;
            // Before the whole picture is shown, so whoever sees it sees the
            // heap handed back.
            if (onTheProcessor && picture.complete && drawnInFrames) {
                ProcessHeap::handBackFreed();
                drawnInFrames = false;
            }
            {
                const std::lock_guard lock(m_mutex);
                m_pictures[size_t(m_drawing)] = picture;
                std::swap(m_drawing, m_ready);
                m_fresh = true;
            }
            // Called without the mutex, so the callback may itself call `take` or `draw`.
            m_drawn();
        }
        for (auto& target : m_targets)
            target.reset();
    }
    context.doneCurrent();
}

} // namespace korv
