#pragma once

#include <logreader/logreader_export.h>

#include <units/Time.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace korv {

/// What a flight log says of itself: the drone, payload and firmware, the
/// flight's and mission's names and number, when it started (milliseconds
/// since the epoch, `korv::msec`) and, optionally, the camera IMU's frequency.
struct LOGREADER_EXPORT LogFileDef
{
    QString robotId;
    QString payloadId;
    QString firmwareVersion;
    QString flightName;
    QString missionName;
    int flightNumber = 0;
    Time timeStamp;
    std::optional<quint32> cameraImuFrequency; ///< Hz

    bool operator==(const LogFileDef& other) const;
};

/// One named variable of a log group: `samplesCount` samples of
/// `elementsCount` elements each, all of one element type.
///
/// Values are read as stored (little-endian); a 16-bit element the drone
/// stored big-endian (a thermal frame) reads byte-swapped. Reading a sample
/// or element out of range gives 0 (or an empty list of bytes).
class LOGREADER_EXPORT LogVariable
{
public:
    enum ElementType : quint8 {
        Bool = 0,
        UInt8 = 1,
        Int8 = 2,
        UInt16 = 3,
        Int16 = 4,
        UInt32 = 5,
        Int32 = 6,
        UInt64 = 7,
        Int64 = 8,
        Float = 9,
        Double = 10,
    };
    static constexpr int TypeCount = 11;
    /// The size of one element of a type in bytes; 0 for an unknown type.
    static int elementSize(int type);

    /// `data` holds the samples one after the other, each its elements in
    /// order; its size must be samples × elements × elementSize(type).
    LogVariable(const QString& name, ElementType type, int elementsCount, int samplesCount, const QByteArray& data);

    const QString& name() const { return m_name; }
    ElementType type() const { return m_type; }
    int elementsCount() const { return m_elements; }
    int samplesCount() const { return m_samples; }
    const QByteArray& data() const { return m_data; }

    /// The raw bytes of one sample (all its elements).
    QByteArray getBytes(int sample) const;

    bool valueAsBool(int sample, int element = 0) const;
    quint16 valueAsUInt16(int sample, int element = 0) const;
    int valueAsInt(int sample, int element = 0) const;
    double valueAsDouble(int sample, int element = 0) const;

    /// One element of every sample, converted.
    QList<quint8> columnAsUInt8(int element = 0) const;
    QList<qint16> columnAsInt16(int element = 0) const;
    QList<quint16> columnAsUInt16(int element = 0) const;
    QList<quint32> columnAsUInt32(int element = 0) const;
    QList<float> columnAsFloat(int element = 0) const;

private:
    bool inRange(int sample, int element) const;
    double number(int sample, int element) const;
    qint64 integer(int sample, int element) const;
    template <typename T>
    QList<T> column(int element) const;

    QString m_name;
    ElementType m_type;
    int m_elements;
    int m_samples;
    int m_size;
    QByteArray m_data;
};

/// A named group of variables.
class LOGREADER_EXPORT LogGroup
{
public:
    explicit LogGroup(const QString& name);
    LogGroup(const LogGroup&) = delete;
    LogGroup& operator=(const LogGroup&) = delete;

    const QString& name() const { return m_name; }
    /// Adds a variable; it replaces none (the first of a name is found).
    LogVariable* addVariable(std::unique_ptr<LogVariable> variable);
    LogVariable* findVariable(const QString& name) const;
    QList<const LogVariable*> variables() const;

private:
    QString m_name;
    std::vector<std::unique_ptr<LogVariable>> m_variables;
};

/// A parsed flight log: its definition and its groups.
class LOGREADER_EXPORT LogFile
{
public:
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    const LogFileDef& fileDef() const { return m_fileDef; }
    void setFileDef(const LogFileDef& def) { m_fileDef = def; }

    LogGroup* addGroup(const QString& name);
    LogGroup* findGroupByName(const QString& name) const;
    LogVariable* findVariableByName(const QString& group, const QString& variable) const;
    QList<const LogGroup*> groups() const;

private:
    LogFileDef m_fileDef;
    std::vector<std::unique_ptr<LogGroup>> m_groups;
};

} // namespace korv
