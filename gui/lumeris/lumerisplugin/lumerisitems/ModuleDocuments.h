#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace korv {

/// A screen component of the `Lumeris` module, registered by its address in
/// the module's resources.
struct ModuleDocument
{
    QString type;
    QUrl url;
};

/// The module's registered screen components, in registration order.
QList<ModuleDocument> moduleDocuments();

} // namespace korv
