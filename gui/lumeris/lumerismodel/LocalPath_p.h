#pragma once

#include <QString>
#include <QUrl>

namespace korv {

/// The local path a folder or file given from QML stands for: a "file:"
/// URL is read as one (its escapes decoded); any other text is a local path,
/// taken as it is, since a "%" there is part of a name (the dialogs' paths
/// and typed paths come decoded).
inline QString localPathOf(const QString& text)
{
    if (text.startsWith(QLatin1String("file:")))
        return QUrl(text).toLocalFile();
    return text;
}

} // namespace korv
