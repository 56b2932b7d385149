#pragma once

// Helpers of the families' wire dump programs (header only; a program
// includes it as "../FamilyChecks/WireDump.h"), which print one "name hex"
// line per value for wire_golden.py to compare with Python's struct packing.

#include <kelbaseqt/Serializable.h>
#include <kelnetqt/FamiliesVersion.h>
#include <qualwire/Status.h>

#include <QByteArray>

#include <cstdio>

namespace wiredump {

inline void print(const char* name, const QByteArray& bytes)
{
    std::printf("%s %s\n", name, bytes.toHex().constData());
}

// The value's binary form, at the families' own versions unless a table is given.
inline void print(const char* name, const kelnetqt::Serializable& value,
                  const kelnetqt::SerializationVersion* versions = nullptr)
{
    print(name, value.toBinary(versions));
}

inline qual::Status status(quint8 bits)
{
    qual::Status value;
    value.setFlags(bits);
    return value;
}

// A version table in which `family` speaks `version`.
inline kelnetqt::FamiliesVersion versionOf(int family, int version)
{
    kelnetqt::FamiliesVersion versions;
    versions.setVersion(family, version);
    return versions;
}

} // namespace wiredump
