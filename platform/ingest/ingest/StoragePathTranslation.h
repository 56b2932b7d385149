#pragma once

#include <ingest/ingest_export.h>

#include <QHash>
#include <QString>

namespace korv {

/// Where the storage prefixes of a drone's paths lie on this computer: one
/// local folder per prefix.
class INGEST_EXPORT StoragePathTranslation
{
public:
    /// Sets (or replaces) the folder of a prefix.
    void insert(const QString& prefix, const QString& path);
    /// The folder of a prefix; empty when the prefix is unknown.
    QString value(const QString& prefix) const;

private:
    QHash<QString, QString> m_paths;
};

} // namespace korv
