#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <settingsview/SettingsGroupModel.h>

#include <QString>

namespace korv {

class CoreSettings;
class SettingsGroup;

/// The model of the core settings page: the import folder, the measurement
/// system, the radiation unit, analytics and the analytics opt-in.
///
/// Reads and writes go to the core settings given at construction (not
/// owned), which decide about change signals and about writing the group
/// back; each notify signal relays the core settings' signal of the same
/// value. Without settings the properties read empty, 0, 0, true and false,
/// and every write is ignored.
///
/// `importFolderProblem` says why flights cannot be imported into the import
/// folder, empty when they can: "Choose a folder to import flights into."
/// (none set), "<path> is a file, not a folder.", "This folder cannot be
/// written." or, for a folder still to be made, "This folder cannot be made:
/// <nearest existing path above it> is not a folder." or "... cannot be
/// written." It is read from the disk when asked (after each change of the
/// folder).
class LUMERISMODEL_EXPORT CoreSettingsView : public SettingsGroupModel
{
    Q_OBJECT
    Q_PROPERTY(QString importFolder READ importFolder WRITE setImportFolder NOTIFY importFolderChanged)
    Q_PROPERTY(QString importFolderProblem READ importFolderProblem NOTIFY importFolderChanged)
    Q_PROPERTY(int system READ system WRITE setSystem NOTIFY systemChanged)
    Q_PROPERTY(int radiationUnit READ radiationUnit WRITE setRadiationUnit NOTIFY radiationUnitChanged)
    Q_PROPERTY(bool analytics READ analytics WRITE setAnalytics NOTIFY analyticsChanged)
    Q_PROPERTY(bool optInAccepted READ optInAccepted NOTIFY optInAcceptedChanged)

public:
    explicit CoreSettingsView(CoreSettings* settings, QObject* parent = nullptr);
    ~CoreSettingsView() override;

    /// The page model of a core settings group, owned by `parent`; null for
    /// a null group.
    static SettingsGroupModel* create(SettingsGroup* group, QObject* parent);

    /// "Core settings".
    QString name() const override;

    QString importFolder() const;
    Q_INVOKABLE void setImportFolder(const QString& folder);
    QString importFolderProblem() const;
    int system() const;
    void setSystem(int system);
    int radiationUnit() const;
    void setRadiationUnit(int unit);
    bool analytics() const;
    void setAnalytics(bool enabled);
    bool optInAccepted() const;
    Q_INVOKABLE void setOptInAccepted(bool accepted);

Q_SIGNALS:
    void importFolderChanged();
    void systemChanged();
    void radiationUnitChanged();
    void analyticsChanged();
    void optInAcceptedChanged();

private:
    CoreSettings* m_settings;
};

} // namespace korv
