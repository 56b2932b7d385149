#include "Serializable.h"
#include "SerializationVersion.h"

#include <QDataStream>
#include <QBuffer>
#include <QIODevice>

#include <algorithm>

namespace kelnetqt {

namespace {

// A stream over a buffer, kept per thread and reused by the byte-array forms:
// building a QBuffer and its stream for every value costs more than reading
// or writing a small record. A form that starts while its thread's stream is
// in use (a value that reads bytes inside its own reading) gets a stream of
// its own.
class ScratchStream
{
public:
    ScratchStream() { m_stream.setDevice(&m_buffer); }

    // Runs `use` on a prepared stream over `bytes` opened in `mode`.
    template <typename Use>
    static auto with(QByteArray* bytes, QIODevice::OpenMode mode, Use&& use)
    {
        thread_local ScratchStream scratch;
        if (scratch.m_busy) {
            QDataStream stream(bytes, mode);
            Serializable::prepareStream(stream);
            return use(stream);
        }
        scratch.m_busy = true;
        scratch.m_buffer.setBuffer(bytes);
        scratch.m_buffer.open(mode);
        scratch.m_stream.resetStatus();
        Serializable::prepareStream(scratch.m_stream);
        struct Release
        {
            ScratchStream& scratch;
            ~Release()
            {
                scratch.m_buffer.close();
                scratch.m_buffer.setBuffer(nullptr);
                scratch.m_busy = false;
            }
        } release{scratch};
        return use(scratch.m_stream);
    }

private:
    QBuffer m_buffer;
    QDataStream m_stream;
    bool m_busy = false;
};

} // namespace

SerializationVersion::~SerializationVersion() = default;

Serializable::~Serializable() = default;

void Serializable::toBinary(QDataStream&, const SerializationVersion*) const
{
}

bool Serializable::fromBinary(QDataStream&, const SerializationVersion*)
{
    return true;
}

QJsonValue Serializable::toJson() const
{
    return QJsonValue(QJsonValue::Null);
}

bool Serializable::fromJson(const QJsonValue&)
{
    return true;
}

QString Serializable::toString() const
{
    return QStringLiteral("Serializable");
}

QByteArray Serializable::toBinary(const SerializationVersion* versions) const
{
    QByteArray bytes;
    ScratchStream::with(&bytes, QIODevice::WriteOnly, [&](QDataStream& stream) { toBinary(stream, versions); });
    return bytes;
}

bool Serializable::fromBinary(const QByteArray& data, const SerializationVersion* versions)
{
    // The buffer only reads: the bytes are never changed through it.
    QByteArray bytes = data;
    return ScratchStream::with(&bytes, QIODevice::ReadOnly,
                               [&](QDataStream& stream) { return fromBinary(stream, versions); });
}

bool Serializable::operator<(const Serializable& other) const
{
    return compareBinary(toBinary(nullptr), other.toBinary(nullptr)) < 0;
}

bool Serializable::operator>(const Serializable& other) const
{
    return compareBinary(toBinary(nullptr), other.toBinary(nullptr)) > 0;
}

void Serializable::prepareStream(QDataStream& stream)
{
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setVersion(QDataStream::Qt_4_5);
}

int Serializable::compareBinary(const QByteArray& left, const QByteArray& right)
{
    const auto* l = reinterpret_cast<const unsigned char*>(left.constData());
    const auto* r = reinterpret_cast<const unsigned char*>(right.constData());
    const auto common = std::min(left.size(), right.size());
    const auto mismatch = std::mismatch(l, l + common, r);
    if (mismatch.first != l + common)
        return *mismatch.first < *mismatch.second ? -1 : 1;
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

bool Serializable::check(const QDataStream& stream)
{
    return stream.status() == QDataStream::Ok;
}

} // namespace kelnetqt
