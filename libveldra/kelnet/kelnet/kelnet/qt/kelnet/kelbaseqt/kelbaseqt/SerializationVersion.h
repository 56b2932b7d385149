#pragma once

#include <kelbaseqt/kelbaseqt_export.h>

namespace kelnetqt {

// The wire version of each message family as the peer speaks it.
//
// Every binary read and write of a record takes a `const SerializationVersion*`
// (which may be null). A record asks `version(familyId, ownVersion)` and moves
// a field only when the answer lies within the field's version range. A null
// pointer means "no table": every record then uses its own version.
class KELBASEQT_EXPORT SerializationVersion
{
public:
    virtual ~SerializationVersion();

    // The layout version to use for `familyId`, or `defaultVersion` when the
    // table has no entry for it.
    virtual int version(int familyId, int defaultVersion) const = 0;
};

} // namespace kelnetqt
