#pragma once

#include <settings/SettingBase.h>
#include <settings/settings_export.h>

#include <QList>
#include <QPointer>

namespace korv {

/// A named group of settings, itself a setting: the application's settings
/// classes derive from it and add their settings with `addSetting`.
///
/// - `read` and `write` enter the group (its name, in QSettings' group
///   syntax) and read or write every added setting that still exists, in the
///   order added; `read` answers whether any setting was found, `write`
///   whether every setting was written.
/// - The settings are not owned. A null setting, or one already added, is
///   ignored.
/// - The registry of settings pages tells groups apart by the run-time type
///   of their class, so every kind of group is a class of its own.
class SETTINGS_EXPORT SettingsGroup : public SettingBase
{
    Q_OBJECT

public:
    explicit SettingsGroup(const QString& name, QObject* parent = nullptr);
    ~SettingsGroup() override;

    void addSetting(SettingBase* setting);
    /// The added settings that still exist, in the order added.
    QList<SettingBase*> settings() const;

    bool read(QSettings& settings) override;
    bool write(QSettings& settings) const override;

private:
    QList<QPointer<SettingBase>> m_settings;
};

} // namespace korv
