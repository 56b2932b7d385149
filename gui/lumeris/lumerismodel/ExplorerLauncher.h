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
    /// `QDesktopServices::openUrl`. False, with `failed(url)` emitted, when
    /// nothing on the computer could open it (no file manager, no launcher).
    Q_INVOKABLE bool openExplorer(const QString& url);

Q_SIGNALS:
    /// Nothing could show `url`: the screen says so.
    void failed(const QString& url);
};

} // namespace korv
