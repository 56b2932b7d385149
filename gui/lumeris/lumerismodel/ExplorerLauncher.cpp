/*
 * Hands a local path to the desktop and reports a refusal twice, as the return value and as a
 * signal.
 */
#include "lumerismodel/ExplorerLauncher.h"

#include "lumerismodel/LumerisModelLogging_p.h"

#include <QDesktopServices>
#include <QUrl>

namespace korv {

ExplorerLauncher::ExplorerLauncher() : ExplorerLauncher(nullptr) {}

ExplorerLauncher::ExplorerLauncher(QObject* parent) : QObject(parent) {}

ExplorerLauncher::~ExplorerLauncher() = default;

bool ExplorerLauncher::openExplorer(const QString& url)
{
    // A path is not parsed as a URL, so characters such as # stay part of it.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(url)))
        return true;
    qCWarning(lcLumerisModel) << "Nothing could show" << url << "(no file manager found)";
    Q_EMIT failed(url);
    return false;
}

} // namespace korv
