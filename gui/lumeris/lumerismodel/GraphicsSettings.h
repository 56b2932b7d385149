#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <core/Setting.h>
#include <settings/SettingsGroup.h>

namespace korv {

/// The settings group "graphics": its one setting "dark" (default true)
/// chooses between the dark and the light palettes of the user interface.
///
/// The choice is applied through `PalettesManager::get()` at construction
/// (dark, before any stored value is read) and again whenever the setting
/// changes, whether by `setUseDarkPalette` or by the settings register
/// reading a different stored value. `setUseDarkPalette` emits `edited` in
/// every case, so the register writes the group back.
class LUMERISMODEL_EXPORT GraphicsSettings : public SettingsGroup
{
    Q_OBJECT

public:
    explicit GraphicsSettings(QObject* parent = nullptr);
    ~GraphicsSettings() override;

    bool useDarkPalette() const;
    void setUseDarkPalette(bool dark);

Q_SIGNALS:
    /// The "dark" setting changed.
    void darkChanged();

protected Q_SLOTS:
    void onDarkChanged();

private:
    Setting<bool> m_dark;
};

} // namespace korv
