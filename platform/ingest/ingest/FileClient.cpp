/*
 * Holds the shared parts of the file client interface and registers the types its signals and
 * tasks carry.
 */
#include <ingest/FileClient.h>

namespace korv {

namespace {

// Runs during static initialization, so queued connections can find these types by name without
// their users registering them.
const int registered = [] {
    qRegisterMetaType<SourcePath>("korv::SourcePath");
    qRegisterMetaType<PathCopy>("korv::PathCopy");
    qRegisterMetaType<QList<PathCopy>>("QList<korv::PathCopy>");
    Tasks::registerTypes();
    return 0;
}();

} // namespace

PathCopy::~PathCopy() = default;

FileClient::FileClient(QObject* parent) : QObject(parent) {}

FileClient::FileClient(QObjectPrivate& dd, QObject* parent) : QObject(dd, parent) {}

FileClient::~FileClient() = default;

void FileClient::tidyInterrupted(const QString&) const {}

} // namespace korv
