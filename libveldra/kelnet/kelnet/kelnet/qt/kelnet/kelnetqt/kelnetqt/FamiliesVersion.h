#pragma once

#include <QList>
#include <kelbaseqt/SerializationVersion.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

// The wire version of every message family of a peer, by family id. An entry
// of Undefined makes version() answer the caller's default. Copies share the
// table until one of them is changed.
class KELNETQT_EXPORT FamiliesVersion : public SerializationVersion
{
public:
    static constexpr int Undefined = -1;

    FamiliesVersion();
    ~FamiliesVersion() override;

    // Only the low 8 bits of familyId count; Undefined clears the entry.
    void setVersion(int familyId, int version);
    int version(int familyId, int defaultVersion) const override;

private:
    QList<qint32> m_versions;
};

} // namespace kelnetqt
