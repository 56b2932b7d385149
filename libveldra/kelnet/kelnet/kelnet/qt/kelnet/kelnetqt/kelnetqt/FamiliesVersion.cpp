/*
 * Keeps one version per possible one-byte family id in a table of fixed length.
 */
#include "FamiliesVersion.h"

namespace kelnetqt {

namespace {
constexpr int FamilyCount = 256;
}

FamiliesVersion::FamiliesVersion()
    : m_versions(FamilyCount, Undefined)
{
}

FamiliesVersion::~FamiliesVersion() = default;

void FamiliesVersion::setVersion(int familyId, int version)
{
    // The mask keeps the index within 0..255: 256 lands on entry 0.
    m_versions[familyId & 0xFF] = version;
}

int FamiliesVersion::version(int familyId, int defaultVersion) const
{
    const int version = m_versions.at(familyId & 0xFF);
    return version == Undefined ? defaultVersion : version;
}

} // namespace kelnetqt
