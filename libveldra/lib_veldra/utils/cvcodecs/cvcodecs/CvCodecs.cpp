#include "cvcodecs/CvCodecs.h"

#include "cvcodecs/CvCodecs_p.h"

#include <coretools/RegularFile.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThreadPool>

#include <atomic>
#include <limits>

#include <dlfcn.h>

namespace korv {

namespace {

Q_LOGGING_CATEGORY(cvCodecsLog, "cvcodecs.default")

constexpr char PluginFile[] = "libcvcodecsplugin.so";

std::atomic<bool> loaded{false};

/// The plug-in's calls, loaded on the first request (from any thread); null
/// when the plug-in cannot be loaded.
const cvcodecs::Api* api()
{
    static const cvcodecs::Api* const table = []() -> const cvcodecs::Api* {
        // The plug-in is built and installed beside this library.
        Dl_info self{};
        if (dladdr(reinterpret_cast<void*>(&api), &self) == 0 || !self.dli_fname) {
            qCWarning(cvCodecsLog) << "Cannot find where the codecs library lies";
            return nullptr;
        }
        QByteArray path(self.dli_fname);
        path = path.left(path.lastIndexOf('/') + 1) + PluginFile;
        void* plugin = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!plugin) {
            qCWarning(cvCodecsLog) << "Cannot load the codecs plug-in:" << dlerror();
            return nullptr;
        }
        using Entry = const cvcodecs::Api* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(plugin, "veldraCvCodecsApi"));
        const cvcodecs::Api* found = entry ? entry() : nullptr;
        if (!found || found->version != cvcodecs::ApiVersion) {
            qCWarning(cvCodecsLog) << "The codecs plug-in" << path << "does not match this library";
            return nullptr;
        }
        if (const char* note = found->codecThreadsNote())
            qCWarning(cvCodecsLog).noquote() << "Videos decode in as many threads as FFmpeg chooses:" << note;
        loaded = true;
        return found;
    }();
    return table;
}

} // namespace

CvVideoCapture::CvVideoCapture(const std::string& path, int api)
{
    open(path, api);
}

CvVideoCapture::~CvVideoCapture()
{
    release();
}

bool CvVideoCapture::open(const std::string& path, int apiPreference)
{
    release();
    // Looked at before the library sees it: the library would wait in the
    // open of a named pipe for a writer, holding its own lock, so that every
    // other open in the program would wait too.
    QString refusal;
    if (!RegularFile::check(QString::fromStdString(path), std::numeric_limits<qint64>::max(), &refusal)) {
        qCWarning(cvCodecsLog).noquote() << "Video not opened:" << refusal;
        return false;
    }
    if (const cvcodecs::Api* calls = api())
        m_capture = calls->openCapture(path, apiPreference);
    return isOpened();
}

void CvVideoCapture::release()
{
    if (m_capture)
        api()->closeCapture(m_capture);
    m_capture = nullptr;
}

bool CvVideoCapture::isOpened() const
{
    return m_capture && api()->isOpened(m_capture);
}

double CvVideoCapture::get(int property) const
{
    return m_capture ? api()->get(m_capture, property) : 0.0;
}

bool CvVideoCapture::set(int property, double value)
{
    return m_capture && api()->set(m_capture, property, value);
}

bool CvVideoCapture::grab()
{
    return m_capture && api()->grab(m_capture);
}

bool CvVideoCapture::retrieve(cv::Mat& frame, int channel)
{
    return m_capture && api()->retrieve(m_capture, frame, channel);
}

bool CvVideoCapture::read(cv::Mat& frame)
{
    if (m_capture)
        return api()->read(m_capture, frame);
    frame.release();
    return false;
}

namespace CvCodecs {

bool imencode(const std::string& extension, const cv::Mat& image, std::vector<uchar>& bytes,
              const std::vector<int>& parameters)
{
    const cvcodecs::Api* calls = api();
    return calls && calls->imencode(extension, image, bytes, parameters);
}

bool pluginLoaded()
{
    return loaded;
}

bool load()
{
    return api() != nullptr;
}

QThreadPool* videoPool()
{
    static QThreadPool* const pool = [] {
        // Never deleted: the application waits for it as it ends, and nothing
        // runs on it after that.
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("video"));
        made->setMaxThreadCount(VideoPoolThreads);
        qAddPostRoutine([] { videoPool()->waitForDone(); });
        return made;
    }();
    return pool;
}

} // namespace CvCodecs

} // namespace korv
