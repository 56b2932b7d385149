#pragma once

#include <settings/SettingBase.h>
#include <settings/settings_export.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace korv {

/// The application's settings, kept in one INI file: the groups (or single
/// settings) registered here are read from it and written back to it.
///
/// - `get` answers the process-wide register, made without parent on first
///   use (and again after it was deleted).
/// - `registerSetting` adds a setting (not owned); a null setting or one
///   already registered is ignored. The register emits `edited` whenever a
///   registered setting emits its `edited`; the program connects that to
///   `write`, so every edit is saved at once.
/// - `read` reads every registered setting that still exists, in the order
///   registered; it answers whether any was found in the file.
/// - `write` writes every registered setting into the file and flushes it;
///   it answers false when a setting was not written or the file could not
///   be written.
/// - The file is `filePath`, by default "<application name>.ini" in the
///   organisation's folder of the user's configuration folder
///   (`QStandardPaths::GenericConfigLocation`, where QSettings' IniFormat
///   places it in UserScope); `setFilePath` chooses another.
/// - The file is used only when `SettingsFiles::usable` takes it (nothing
///   there yet, or a regular file of at most 1 MiB, or a symbolic link to
///   one, whose target is then written in place; its lock files missing or
///   regular). Otherwise `read` reads nothing (the settings keep their
///   values) and `write` writes nothing, both answer false, and a warning
///   says why: once for as long as the file is refused for that reason. The
///   user is told of it as well (`OwnFileNotices`).
class SETTINGS_EXPORT SettingsRegister : public QObject
{
    Q_OBJECT

public:
    explicit SettingsRegister(QObject* parent = nullptr);
    ~SettingsRegister() override;

    static SettingsRegister* get();

    void registerSetting(SettingBase* setting);
    /// The registered settings that still exist, in the order registered.
    QList<SettingBase*> settings() const;

    QString filePath() const;
    void setFilePath(const QString& path);

public slots:
    bool read();
    bool write();

signals:
    void edited();

private:
    /// Whether the file may be used now; warns when it is newly refused.
    bool usableFile();

    QList<QPointer<SettingBase>> m_settings;
    QString m_filePath;
    /// Why the file was last refused; empty while it is usable.
    QString m_refusal;
};

} // namespace korv
