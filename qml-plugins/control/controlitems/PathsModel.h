#pragma once

#include <QObject>

namespace korv {

/// The user's paths for QML: `home` is the platform's writable home location.
class PathsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString home READ home CONSTANT)

public:
    explicit PathsModel(QObject* parent = nullptr);

    QString home() const;
};

} // namespace korv
