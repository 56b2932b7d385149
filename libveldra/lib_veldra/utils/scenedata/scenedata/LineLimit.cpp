/*
 * Builds the message for a text line over the byte limit, filling in the path, line number and
 * limit in turn.
 */
#include <scenedata/LineLimit.h>

#include <QCoreApplication>

namespace korv {

QString lineTooLongText(const QString& path, quint64 line)
{
    return QCoreApplication::translate("korv::LineLimit", "Could not read %1: line too long (line %2 holds more "
                                                          "than %3 bytes)")
        .arg(path)
        .arg(line)
        .arg(MaxTextLineLength);
}

} // namespace korv
