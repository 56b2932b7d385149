#pragma once

#include <scenedata/scenedata_export.h>

#include <QMatrix4x4>
#include <QObject>
#include <QString>

namespace korv {

/// The base of every element of a map view: identity, display name, whether
/// it is shown, and its placement.
///
/// Signals: `idChanged` after `updateId`; `modified` when a display setting
/// changes (here `setActive`); `transformChanged` when the transform changes;
/// `removeMe` when the element asks its owner to remove it (`remove`);
/// `loadingChanged` is emitted by the code that loads the element for display.
/// Elements compare equal when their ids are equal.
class SCENEDATA_EXPORT MapElementData : public QObject
{
    Q_OBJECT

public:
    /// A new element with a unique id, the name "Root", active, at the origin.
    explicit MapElementData(QObject* parent = nullptr);
    MapElementData(const QString& id, const QString& name, bool active, const QMatrix4x4& transform,
                   QObject* parent = nullptr);
    ~MapElementData() override;

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    bool isActive() const { return m_active; }
    const QMatrix4x4& transform() const { return m_transform; }

    /// Stores the name; emits nothing.
    void setName(const QString& name);
    /// Emits `modified` when the flag changes.
    void setActive(bool active);
    /// Emits `transformChanged` (not `modified`) when the matrix changes.
    void setTransform(const QMatrix4x4& transform);

    /// A new element with the same id, name, flag and transform, child of
    /// `parent` (owned by the caller when that is null).
    virtual MapElementData* copy(QObject* parent) const;

    /// A new random UUID as text in braces (38 characters).
    static QString generateUniqueId();
    /// The identity matrix.
    static QMatrix4x4 origin();

    bool operator==(const MapElementData& other) const { return m_id == other.m_id; }
    bool operator!=(const MapElementData& other) const { return !(*this == other); }
    /// A null pointer equals no element.
    bool operator==(const MapElementData* other) const { return other && *this == *other; }
    bool operator!=(const MapElementData* other) const { return !(*this == other); }

public slots:
    /// Asks the owner to remove the element: emits `removeMe` with the id.
    void remove();
    /// Gives the element a new unique id and emits `idChanged`.
    void updateId();

signals:
    void idChanged();
    void modified();
    void transformChanged();
    void removeMe(QString id);
    void loadingChanged(qulonglong current, qulonglong total);

protected:
    /// For classes built on a private QObject data block; same values as the
    /// constructor from a parent.
    MapElementData(QObjectPrivate& dd, QObject* parent);

    /// Stores a display setting and emits `modified` when the value changes.
    template <typename T>
    void updateSetting(T& setting, const T& value)
    {
        if (setting == value)
            return;
        setting = value;
        emit modified();
    }

private:
    QString m_id;
    QString m_name;
    bool m_active = true;
    QMatrix4x4 m_transform;
};

} // namespace korv
