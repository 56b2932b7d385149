#pragma once

#include <kelbaseqt/kelbaseqt_export.h>

#include <QByteArray>
#include <QJsonValue>
#include <QString>

class QDataStream;

namespace kelnetqt {

class SerializationVersion;

// Base of every value that travels on the drone protocol.
//
// A value has three forms:
// - binary: written to / read from a QDataStream that is little-endian with
//   stream version 11 (see prepareStream). Nothing is aligned, padded or tagged.
// - JSON: a QJsonValue.
// - text: a QString for logs.
//
// Reading never throws. A binary read reports failure only through the
// stream's status at its end (see check): missing bytes read as zero.
// A JSON read always succeeds, taking defaults for values of the wrong kind.
//
// Classes that override the stream forms hide the byte-array forms below;
// bring them back with
//     using kelnetqt::Serializable::toBinary;
//     using kelnetqt::Serializable::fromBinary;
class KELBASEQT_EXPORT Serializable
{
public:
    Serializable() = default;
    Serializable(const Serializable&) = default;
    Serializable(Serializable&&) = default;
    Serializable& operator=(const Serializable&) = default;
    Serializable& operator=(Serializable&&) = default;
    virtual ~Serializable();

    // Writes the binary form. The base writes nothing.
    virtual void toBinary(QDataStream& stream, const SerializationVersion* versions) const;
    // Reads the binary form; true when the stream is still Ok afterwards.
    // The base reads nothing and returns true.
    virtual bool fromBinary(QDataStream& stream, const SerializationVersion* versions);
    // The JSON form. The base gives a JSON null.
    virtual QJsonValue toJson() const;
    // Reads the JSON form; never fails. The base reads nothing.
    virtual bool fromJson(const QJsonValue& value);
    // The text form. The base gives "Serializable".
    virtual QString toString() const;

    // The binary form in a new byte array.
    QByteArray toBinary(const SerializationVersion* versions = nullptr) const;
    // Reads the binary form from `data`; bytes left over after the value are
    // ignored. False when the data ended early.
    bool fromBinary(const QByteArray& data, const SerializationVersion* versions = nullptr);

    // Ordering by the binary forms written without a version table, compared
    // byte by byte as unsigned values; a proper prefix is the smaller value.
    bool operator<(const Serializable& other) const;
    bool operator>(const Serializable& other) const;

    // Puts a stream in the protocol's format: little-endian, stream version 11
    // (floats 4 bytes, doubles 8 bytes). Every stream that carries binary
    // forms must be prepared this way.
    static void prepareStream(QDataStream& stream);

    // Compares two binary forms as the ordering operators do: negative,
    // zero or positive.
    static int compareBinary(const QByteArray& left, const QByteArray& right);

protected:
    // True when the stream's status is still Ok.
    static bool check(const QDataStream& stream);
};

} // namespace kelnetqt
