/*
 * A thin layer over a hash, so a prefix matches only letter for letter.
 */
#include <ingest/StoragePathTranslation.h>

namespace korv {

void StoragePathTranslation::insert(const QString& prefix, const QString& path)
{
    m_paths.insert(prefix, path);
}

QString StoragePathTranslation::value(const QString& prefix) const
{
    return m_paths.value(prefix);
}

} // namespace korv
