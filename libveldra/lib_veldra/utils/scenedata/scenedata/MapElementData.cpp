/*
 * Holds the identity, name, shown flag and placement that map elements share, and signals changes
 * to them. The flag and the transform signal only when the value differs, while removal is just a
 * request that carries the id to whoever is connected.
 */
#include "MapElementData.h"

#include <QUuid>

namespace korv {

namespace {

QString defaultName()
{
    return QStringLiteral("Root");
}

} // namespace

MapElementData::MapElementData(QObject* parent)
    : MapElementData(generateUniqueId(), defaultName(), true, origin(), parent)
{
}

MapElementData::MapElementData(const QString& id, const QString& name, bool active, const QMatrix4x4& transform,
                               QObject* parent)
    : QObject(parent), m_id(id), m_name(name), m_active(active), m_transform(transform)
{
}

// The flag is not set here: its in-class initializer makes the element active.
MapElementData::MapElementData(QObjectPrivate& dd, QObject* parent)
    : QObject(dd, parent), m_id(generateUniqueId()), m_name(defaultName()), m_transform(origin())
{
}

MapElementData::~MapElementData() = default;

void MapElementData::setName(const QString& name)
{
    m_name = name;
}

void MapElementData::setActive(bool active)
{
    updateSetting(m_active, active);
}

void MapElementData::setTransform(const QMatrix4x4& transform)
{
    if (m_transform == transform)
        return;
    m_transform = transform;
    emit transformChanged();
}

MapElementData* MapElementData::copy(QObject* parent) const
{
    return new MapElementData(m_id, m_name, m_active, m_transform, parent);
}

QString MapElementData::generateUniqueId()
{
    return QUuid::createUuid().toString(QUuid::WithBraces);
}

QMatrix4x4 MapElementData::origin()
{
    return QMatrix4x4();
}

void MapElementData::remove()
{
    emit removeMe(m_id);
}

void MapElementData::updateId()
{
    // Replaced before the signal, which carries no id, so a listener that reads `id()` gets the
    // new one.
    m_id = generateUniqueId();
    emit idChanged();
}

} // namespace korv
