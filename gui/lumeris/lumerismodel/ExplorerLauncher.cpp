#include "lumerismodel/ExplorerLauncher.h"

#include <QDesktopServices>
#include <QUrl>

namespace korv {

ExplorerLauncher::ExplorerLauncher() : ExplorerLauncher(nullptr) {}

ExplorerLauncher::ExplorerLauncher(QObject* parent) : QObject(parent) {}

ExplorerLauncher::~ExplorerLauncher() = default;

void ExplorerLauncher::openExplorer(const QString& url)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(url));
}

} // namespace korv
