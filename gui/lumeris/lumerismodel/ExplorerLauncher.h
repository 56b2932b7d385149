#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <QObject>
#include <QString>

namespace korv {

/// Shows a folder, or a file, in the desktop's file explorer.
class LUMERISMODEL_EXPORT ExplorerLauncher : public QObject
{
    Q_OBJECT

public:
    ExplorerLauncher();
    explicit ExplorerLauncher(QObject* parent);
    ~ExplorerLauncher() override;

    /// Asks the desktop to open the local path `url` (a folder in the file
    /// explorer, a file with its default application), as a file URL through
    /// `QDesktopServices::openUrl`; whether it did is not reported.
    Q_INVOKABLE void openExplorer(const QString& url);
};

} // namespace korv
