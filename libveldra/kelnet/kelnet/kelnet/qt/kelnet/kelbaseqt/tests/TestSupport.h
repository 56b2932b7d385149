#pragma once

// Small helpers shared by the serialization tests.

#include <kelbaseqt/Serializable.h>

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <functional>

namespace kelbasetest {

// The bytes written by `write` on a prepared stream.
inline QByteArray written(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    kelnetqt::Serializable::prepareStream(stream);
    write(stream);
    return bytes;
}

// A prepared read stream over `bytes`; `read` runs on it and the stream's
// final status is returned.
inline QDataStream::Status readAll(const QByteArray& bytes, const std::function<void(QDataStream&)>& read)
{
    QDataStream stream(bytes);
    kelnetqt::Serializable::prepareStream(stream);
    read(stream);
    return stream.status();
}

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

} // namespace kelbasetest
