#pragma once

#include <settingsview/settingsview_export.h>

#include <QObject>
#include <QString>

namespace korv {

class SettingsGroup;

/// The base of the models that settings pages bind to: it holds the settings
/// group that the page edits (not owned). Subclasses name the page and add
/// the properties the page binds to.
class SETTINGSVIEW_EXPORT SettingsGroupModel : public QObject
{
    Q_OBJECT

public:
    SettingsGroupModel(SettingsGroup* group, QObject* parent = nullptr);
    ~SettingsGroupModel() override;

    /// The page title.
    virtual QString name() const = 0;

    SettingsGroup* settings() const;

private:
    SettingsGroup* m_group;
};

} // namespace korv
