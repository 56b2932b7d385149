#pragma once

#include <core/Setting.h>
#include <core/core_export.h>

#include <settings/SettingsGroup.h>
#include <units/MeasurementSystem.h>

#include <QString>

namespace korv {

/// The settings group "core": where drone flights are imported, the
/// measurement system, the radiation unit, whether usage analytics are on
/// and whether the analytics opt-in question was answered.
///
/// | key                 | type                           | default                |
/// |---------------------|--------------------------------|------------------------|
/// | "importfolder"      | text                           | the constructor's text |
/// | "measurementsystem" | `MeasurementSystem::Type`      | metric (0)             |
/// | "radiationUnit"     | `RadiationUnit`, stored as int | 0 (sievert)            |
/// | "analytics"         | bool                           | true                   |
/// | "optInAccepted"     | bool                           | false                  |
///
/// Each setter stores a different value and emits the row's signal, then
/// emits `edited` in every case (so the settings register writes the file).
/// An import folder holding a control character (a line feed typed into the
/// field) is no path: it is refused with a warning, and nothing is stored or
/// emitted.
/// Reading (through the settings register) emits the row's signal for every
/// value that changed. An import folder stored with line breaks before or
/// after it (by an older Settings page, whose field took Enter into the
/// path) is read without them, only CR and LF (a folder's name may end in a
/// space), and `edited` is emitted once the reading is over (queued), so the
/// register stores it so.
class CORE_EXPORT CoreSettings : public SettingsGroup
{
    Q_OBJECT

public:
    /// 0 selects sievert-based units (µSv/h, µSv); any other value rem-based
    /// ones (mrem/h, mrem).
    enum RadiationUnit : int {
        Sievert = 0,
        Rem = 1,
    };
    Q_ENUM(RadiationUnit)

    explicit CoreSettings(const QString& defaultImportFolder, QObject* parent = nullptr);
    ~CoreSettings() override;

    const QString& importFolder() const;
    void setImportFolder(const QString& folder);
    MeasurementSystem::Type measurementSystem() const;
    void setMeasurementSystem(MeasurementSystem::Type system);
    RadiationUnit radiationUnit() const;
    void setRadiationUnit(RadiationUnit unit);
    bool analytics() const;
    void setAnalytics(bool enabled);
    bool optInAccepted() const;
    void setOptInAccepted(bool accepted);

    bool read(QSettings& settings) override;

signals:
    void importFolderChanged();
    void measurementSystemChanged();
    void radiationUnitChanged();
    void analyticsChanged();
    void optInAcceptedChanged();

private:
    template <typename T, typename V>
    void set(Setting<T>& setting, const V& value);

    Setting<QString> m_importFolder;
    Setting<MeasurementSystem::Type> m_measurementSystem;
    Setting<int> m_radiationUnit;
    Setting<bool> m_analytics;
    Setting<bool> m_optInAccepted;
};

} // namespace korv
