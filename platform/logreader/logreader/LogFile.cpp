/*
 * Keeps a parsed log in memory as a file owning groups that own variables, and converts stored
 * values only when they are asked for. A variable keeps its samples as raw little-endian bytes;
 * the accessors all rest on two private conversions, integer and number. These call each other,
 * integer for floating types and number for the integer types it does not handle itself, so each
 * call passes over at most once. Lookups by name walk the lists in order and return the first
 * match.
 */
#include "LogFile.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace korv {

namespace {

// A floating value as an integer type, saturated at its limits (NaN gives 0):
// a stored float out of range must not make the conversion undefined.
template <typename T>
T saturated(double value)
{
    // NaN compares false with both limits and would otherwise reach the cast, which is undefined
    // for it.
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    // The comparison must include equality: the largest qint64 rounds up to 2^63 as a double, and
    // that value no longer fits the type.
    if (value >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(value);
}

} // namespace

// An absent camera frequency and a frequency of 0 count as different, since the optionals
// themselves are compared.
bool LogFileDef::operator==(const LogFileDef& other) const
{
    return robotId == other.robotId && payloadId == other.payloadId && firmwareVersion == other.firmwareVersion
        && flightName == other.flightName && missionName == other.missionName && flightNumber == other.flightNumber
        && timeStamp == other.timeStamp && cameraImuFrequency == other.cameraImuFrequency;
}

// Takes an int so that a raw type byte can be tested before it is cast. A type added to the enum
// needs its case here, or the decoder refuses it and the constructor empties the variable.
int LogVariable::elementSize(int type)
{
    switch (type) {
    case Bool:
    case UInt8:
    case Int8:
        return 1;
    case UInt16:
    case Int16:
        return 2;
    case UInt32:
    case Int32:
    case Float:
        return 4;
    case UInt64:
    case Int64:
    case Double:
        return 8;
    default:
        return 0;
    }
}

LogVariable::LogVariable(const QString& name, ElementType type, int elementsCount, int samplesCount,
                         const QByteArray& data)
    : m_name(name),
      m_type(type),
      m_elements(elementsCount),
      m_samples(samplesCount),
      m_size(elementSize(type)),
      m_data(data)
{
    // Never read past the data, whatever the counts say.
    const qint64 expected = qint64(m_elements) * m_samples * m_size;
    // Zeroed counts make inRange refuse every index, so a mismatch shows as an empty variable, not
    // as an error. Two samples of three floats need exactly 24 bytes; with 23 the variable has no
    // samples, though data() still returns the bytes.
    if (m_elements <= 0 || m_samples < 0 || m_size == 0 || expected != m_data.size()) {
        m_elements = 0;
        m_samples = 0;
    }
}

bool LogVariable::inRange(int sample, int element) const
{
    return sample >= 0 && sample < m_samples && element >= 0 && element < m_elements;
}

QByteArray LogVariable::getBytes(int sample) const
{
    // Testing element 0 is enough: the constructor leaves no variable that has samples but no
    // elements.
    if (!inRange(sample, 0))
        return QByteArray();
    const qsizetype stride = qsizetype(m_elements) * m_size;
    return m_data.mid(sample * stride, stride);
}

qint64 LogVariable::integer(int sample, int element) const
{
    if (!inRange(sample, element))
        return 0;
    // The index is widened before multiplying, so large data does not overflow int. For sample 1,
    // element 2 of three floats it is (1 * 3 + 2) * 4 = byte 20.
    const uchar* p = reinterpret_cast<const uchar*>(m_data.constData())
        + (qsizetype(sample) * m_elements + element) * m_size;
    switch (m_type) {
    case Bool:
        return *p != 0;
    case UInt8:
        return *p;
    case Int8:
        return qint8(*p);
    case UInt16:
        return qFromLittleEndian<quint16>(p);
    case Int16:
        return qFromLittleEndian<qint16>(p);
    case UInt32:
        return qFromLittleEndian<quint32>(p);
    case Int32:
        return qFromLittleEndian<qint32>(p);
    case UInt64:
        // Values from 2^63 up turn negative here, which is why number converts UInt64 itself.
        return qint64(qFromLittleEndian<quint64>(p));
    case Int64:
        return qFromLittleEndian<qint64>(p);
    case Float:
    case Double:
        // Drops the fraction, so 70000.7 gives 70000, and saturates at the limits of qint64.
        return saturated<qint64>(number(sample, element));
    }
    return 0;
}

double LogVariable::number(int sample, int element) const
{
    if (!inRange(sample, element))
        return 0;
    const uchar* p = reinterpret_cast<const uchar*>(m_data.constData())
        + (qsizetype(sample) * m_elements + element) * m_size;
    if (m_type == Float) {
        // The byte order is settled on an integer first; the bits are then copied, since reading
        // them through a float pointer would break the aliasing rules.
        const quint32 bits = qFromLittleEndian<quint32>(p);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    if (m_type == Double) {
        const quint64 bits = qFromLittleEndian<quint64>(p);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    if (m_type == UInt64)
        return double(qFromLittleEndian<quint64>(p));
    // Integers beyond 2^53 can lose their low digits as a double: 2^53 + 1 reads as 2^53.
    return double(integer(sample, element));
}

bool LogVariable::valueAsBool(int sample, int element) const
{
    // Goes through number, so a stored 0.5 is true; integer would cut it to 0.
    return number(sample, element) != 0;
}

quint16 LogVariable::valueAsUInt16(int sample, int element) const
{
    // Keeps the low 16 bits, so a stored Int16 of -1 reads as 65535.
    return quint16(integer(sample, element));
}

int LogVariable::valueAsInt(int sample, int element) const
{
    return int(integer(sample, element));
}

double LogVariable::valueAsDouble(int sample, int element) const
{
    return number(sample, element);
}

// Defined in this source and so usable only here; the public columnAs methods are its
// instantiations.
template <typename T>
QList<T> LogVariable::column(int element) const
{
    QList<T> values;
    if (element < 0 || element >= m_elements)
        return values;
    values.reserve(m_samples);
    // Floating values saturate at the limits of T, while integers skip the detour through double
    // and keep their low bits: a stored 65537 becomes 1 as quint16.
    const bool floating = m_type == Float || m_type == Double;
    for (int sample = 0; sample < m_samples; ++sample)
        values.append(floating ? saturated<T>(number(sample, element)) : T(integer(sample, element)));
    return values;
}

QList<quint8> LogVariable::columnAsUInt8(int element) const
{
    return column<quint8>(element);
}

QList<qint16> LogVariable::columnAsInt16(int element) const
{
    return column<qint16>(element);
}

QList<quint16> LogVariable::columnAsUInt16(int element) const
{
    return column<quint16>(element);
}

QList<quint32> LogVariable::columnAsUInt32(int element) const
{
    return column<quint32>(element);
}

// Has its own loop because saturated, which column applies to floating values, would turn a stored
// NaN into 0.
QList<float> LogVariable::columnAsFloat(int element) const
{
    QList<float> values;
    if (element < 0 || element >= m_elements)
        return values;
    values.reserve(m_samples);
    for (int sample = 0; sample < m_samples; ++sample)
        values.append(float(number(sample, element)));
    return values;
}

LogGroup::LogGroup(const QString& name)
    : m_name(name)
{
}

// The variable must not be null, as findVariable dereferences each entry. The returned pointer
// stays valid while more are added: the vector moves only the owning pointers.
LogVariable* LogGroup::addVariable(std::unique_ptr<LogVariable> variable)
{
    m_variables.push_back(std::move(variable));
    return m_variables.back().get();
}

LogVariable* LogGroup::findVariable(const QString& name) const
{
    for (const auto& variable : m_variables) {
        if (variable->name() == name)
            return variable.get();
    }
    return nullptr;
}

QList<const LogVariable*> LogGroup::variables() const
{
    QList<const LogVariable*> list;
    for (const auto& variable : m_variables)
        list.append(variable.get());
    return list;
}

// Does not look for an existing group, so a repeated name makes a second one, which only groups()
// reaches.
LogGroup* LogFile::addGroup(const QString& name)
{
    m_groups.push_back(std::make_unique<LogGroup>(name));
    return m_groups.back().get();
}

LogGroup* LogFile::findGroupByName(const QString& name) const
{
    for (const auto& group : m_groups) {
        if (group->name() == name)
            return group.get();
    }
    return nullptr;
}

// Only the first group of that name is searched, even if a later one of the same name holds the
// variable.
LogVariable* LogFile::findVariableByName(const QString& group, const QString& variable) const
{
    const LogGroup* found = findGroupByName(group);
    return found ? found->findVariable(variable) : nullptr;
}

QList<const LogGroup*> LogFile::groups() const
{
    QList<const LogGroup*> list;
    for (const auto& group : m_groups)
        list.append(group.get());
    return list;
}

} // namespace korv
