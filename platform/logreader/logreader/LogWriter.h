#pragma once

#include <logreader/LogFile.h>
#include <logreader/logreader_export.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace korv {

/// Writes flight logs in the container `LogDecoder` reads, so tests and
/// tools make their own fixtures. Groups and variables are written in the
/// order they were first named.
class LOGREADER_EXPORT LogWriter
{
public:
    void setFileDef(const LogFileDef& def) { m_def = def; }

    /// Adds a variable from its values, sample by sample (`elements` values
    /// each; a partial last sample is dropped), converted to the type.
    void addVariable(const QString& group, const QString& name, LogVariable::ElementType type, int elements,
                     const QList<double>& values);
    /// Adds a variable whose data is given as stored.
    void addRawVariable(const QString& group, const QString& name, LogVariable::ElementType type, int elements,
                        int samples, const QByteArray& data);

    /// 16-bit values stored big-endian, as the drone stores a thermal frame.
    static QByteArray bigEndian(const QList<quint16>& values);

    QByteArray toBytes() const;
    /// Written whole or not at all; false with a message on failure.
    bool save(const QString& path, QString* error = nullptr) const;

private:
    struct Variable
    {
        QString name;
        LogVariable::ElementType type;
        quint32 elements;
        quint32 samples;
        QByteArray data;
    };
    struct Group
    {
        QString name;
        QList<Variable> variables;
    };

    Group& group(const QString& name);

    LogFileDef m_def;
    QList<Group> m_groups;
};

} // namespace korv
