#pragma once

#include <updater/updater_export.h>

#include <QObject>
#include <QString>

class QObjectPrivate;

namespace korv {

/// The update channel of this installation, from the environment variable
/// `KorvaneUpdateChannel`: "release" (also when unset), "rc", "alpha" or
/// "beta", compared exactly. Any other value is warned about and read as
/// "release". Nothing is kept: every `get` reads the environment again.
class UPDATER_EXPORT UpdateChannel : public QObject
{
public:
    explicit UpdateChannel(QObject* parent);
    UpdateChannel();
    ~UpdateChannel() override;

    static QString alphaChannel();
    static QString betaChannel();
    static QString rcChannel();
    static QString releaseChannel();

    QString get() const;

protected:
    UpdateChannel(QObjectPrivate& dd, QObject* parent);

private:
    static const QString s_alphaChannel;
    static const QString s_betaChannel;
    static const QString s_rcChannel;
    static const QString s_releaseChannel;
    static const QString s_defaultChannel;
};

} // namespace korv
