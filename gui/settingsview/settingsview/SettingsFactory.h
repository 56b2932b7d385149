#pragma once

#include <settingsview/settingsview_export.h>

#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <typeinfo>

class QObjectPrivate;

namespace korv {

class SettingsGroup;
class SettingsGroupModel;

/// The registry of settings pages: for each kind of settings group, the url
/// of the QML page that edits it and the function that makes the model the
/// page binds to.
///
/// - A kind of group is named by its settings type key: the run-time type
///   name of the group's class. `typeKey` computes it, from a class for
///   registration and from a group object for lookup, the same way.
/// - `get` gives the process-wide registry, made on first use without
///   parent and kept through a guarded pointer. GUI thread only.
/// - `registerSetting` replaces an earlier entry of the same key.
class SETTINGSVIEW_EXPORT SettingsFactory : public QObject
{
    Q_OBJECT

public:
    using Creator = SettingsGroupModel* (*)(SettingsGroup* group, QObject* parent);

    SettingsFactory();
    explicit SettingsFactory(QObject* parent);
    ~SettingsFactory() override;

    static SettingsFactory* get();

    /// The settings type key of the group class T.
    template <typename T>
    static QString typeKey()
    {
        return typeKeyOf(typeid(T));
    }
    /// The settings type key of the dynamic class of `group`; empty for null.
    static QString typeKey(const SettingsGroup* group);

    void registerSetting(const QString& key, const QString& url, Creator creator);
    /// The page url registered under `key`, or an empty string.
    QString getSetting(const QString& key) const;
    /// A new model for `group` from the creator registered for its class
    /// (owned by `parent`), or null when none is registered.
    SettingsGroupModel* create(SettingsGroup* group, QObject* parent) const;

protected:
    SettingsFactory(QObjectPrivate& dd, QObject* parent);

    /// The entry under `key`, or (empty url, no creator).
    QPair<QString, Creator> get(const QString& key) const;

private:
    static QString typeKeyOf(const std::type_info& type);

    QMap<QString, QPair<QString, Creator>> m_pages;
};

} // namespace korv
