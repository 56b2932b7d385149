#pragma once

#include "SceneRenderer_p.h"

#include <QSize>
#include <QtGui/qopengl.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QOpenGLContext;
class QOpenGLFramebufferObject;
class QThread;

namespace korv {

/// Draws scene frames with a `SceneRenderer` on a thread of its own, in an
/// OpenGL context shared with the window's, into pictures that the window's
/// render thread copies into its frame. A large cloud then holds up only
/// this thread: the window's frames, and the GUI thread that waits for them
/// while they are made, stay short.
///
/// Three pictures take turns: the one being drawn, the newest finished one
/// and the one the window shows, which is not drawn over until the window
/// takes a newer one (its frame, made with the shown one, is finished by
/// then).
class DrawingThread
{
public:
    /// A finished picture: its colour texture (0: none yet), its size, the
    /// ask it answers and whether it shows every point of that frame.
    struct Picture
    {
        GLuint texture = 0;
        QSize size;
        quint64 ask = 0;
        bool complete = false;
    };

    /// Starts the thread, which makes a context shared with the current one
    /// (the window's, on its render thread; it must outlive the thread) and
    /// draws with the budgets given (`SceneRenderer::setFrameBudget`);
    /// `drawn` is called on the drawing thread after each picture, and once
    /// when the thread fails (see `failed`). Null, with a warning, when no
    /// context is current.
    static std::unique_ptr<DrawingThread> start(int frameBudgetMs, int mostBudgetMs, std::function<void()> drawn);
    ~DrawingThread();
    DrawingThread(const DrawingThread&) = delete;
    DrawingThread& operator=(const DrawingThread&) = delete;

    /// Asks for `frame` at `size` (pixels); `ask` numbers it, growing. The
    /// newest ask replaces any not yet started.
    void draw(const SceneFrame& frame, const QSize& size, quint64 ask);
    /// The newest finished picture, shown from now on: the one returned
    /// before may be drawn over.
    Picture take();
    /// Whether the thread could not use its context: the caller draws itself.
    bool failed() const { return m_failed.load(); }

private:
    DrawingThread(int frameBudgetMs, int mostBudgetMs, std::function<void()> drawn);
    void run(QOpenGLContext* window);

    const int m_frameBudgetMs;
    const int m_mostBudgetMs;
    const std::function<void()> m_drawn;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_failed{false};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    SceneFrame m_frame;
    QSize m_size;
    quint64 m_ask = 0;
    // The framebuffers are the drawing thread's alone; what follows them is
    // under the mutex.
    std::array<std::unique_ptr<QOpenGLFramebufferObject>, 3> m_targets;
    std::array<Picture, 3> m_pictures;
    int m_drawing = 0;
    int m_ready = 1;
    int m_shown = 2;
    bool m_fresh = false; // the ready picture is newer than the shown one
};

} // namespace korv
