#pragma once

#include <settings/settings_export.h>

#include <QObject>
#include <QString>

class QSettings;

namespace korv {

/// Something that is kept in the settings: a name (its key, or a group's
/// name), and reading and writing through a QSettings object.
///
/// - `changed` is emitted when the held value changes, `edited` when the user
///   interface sets a value (whether it changed or not), so that the owner
///   can write the settings back.
/// - `read` answers whether the QSettings object held the name; `write`
///   whether it wrote.
class SETTINGS_EXPORT SettingBase : public QObject
{
    Q_OBJECT

public:
    explicit SettingBase(const QString& name, QObject* parent = nullptr);
    ~SettingBase() override;

    QString name() const;

    virtual bool read(QSettings& settings) = 0;
    virtual bool write(QSettings& settings) const = 0;

signals:
    void changed();
    void edited();

private:
    const QString m_name;
};

} // namespace korv
