/*
 * Gives QML the home location, asked of QStandardPaths on each read, not stored.
 */
#include "PathsModel.h"

#include <QStandardPaths>

namespace korv {

PathsModel::PathsModel(QObject* parent)
    : QObject(parent)
{
}

QString PathsModel::home() const
{
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

} // namespace korv
