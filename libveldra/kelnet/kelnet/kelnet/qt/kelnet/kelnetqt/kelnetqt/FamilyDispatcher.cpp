/*
 * Stores the family id and a pointer to a version table owned elsewhere.
 */
#include "FamilyDispatcher.h"

namespace kelnetqt {

FamilyDispatcher::FamilyDispatcher(quint8 family, QObject* parent)
    : QObject(parent)
    , m_family(family)
{
}

void FamilyDispatcher::setVersions(const FamiliesVersion* versions)
{
    m_versions = versions;
}

} // namespace kelnetqt
