#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <settingsview/SettingsGroupModel.h>

namespace korv {

class GraphicsSettings;
class SettingsGroup;

/// The model of the graphics settings page: `dark` reads and writes the
/// graphics group's "dark" setting (not owned) and `darkChanged` follows
/// every change of that setting. Without a group `dark` reads true and
/// writes are ignored.
class LUMERISMODEL_EXPORT GraphicsSettingsView : public SettingsGroupModel
{
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    explicit GraphicsSettingsView(GraphicsSettings* settings, QObject* parent = nullptr);
    ~GraphicsSettingsView() override;

    /// The page model of a graphics settings group, owned by `parent`; null
    /// for a null group.
    static SettingsGroupModel* create(SettingsGroup* group, QObject* parent);

    /// "Graphics".
    QString name() const override;

    bool dark() const;
    void setDark(bool dark);

Q_SIGNALS:
    void darkChanged();

private:
    GraphicsSettings* m_settings;
};

} // namespace korv
