/*
 * Answers which update channel applies, by checking an environment variable against four fixed
 * names. The names are also given out by static getters, so callers can compare with them instead
 * of spelling them.
 */
#include "updater/UpdateChannel.h"

#include "updater/UpdaterLogging_p.h"

#include <QProcessEnvironment>

namespace korv {

const QString UpdateChannel::s_alphaChannel = QStringLiteral("alpha");
const QString UpdateChannel::s_betaChannel = QStringLiteral("beta");
const QString UpdateChannel::s_rcChannel = QStringLiteral("rc");
const QString UpdateChannel::s_releaseChannel = QStringLiteral("release");
// Must stay one of the four accepted names, since get returns it without a further check.
const QString UpdateChannel::s_defaultChannel = QStringLiteral("release");

UpdateChannel::UpdateChannel(QObject* parent)
    : QObject(parent)
{
}

UpdateChannel::UpdateChannel()
    : QObject(nullptr)
{
}

UpdateChannel::UpdateChannel(QObjectPrivate& dd, QObject* parent)
    : QObject(dd, parent)
{
}

UpdateChannel::~UpdateChannel() = default;

QString UpdateChannel::alphaChannel()
{
    return s_alphaChannel;
}

QString UpdateChannel::betaChannel()
{
    return s_betaChannel;
}

QString UpdateChannel::rcChannel()
{
    return s_rcChannel;
}

QString UpdateChannel::releaseChannel()
{
    return s_releaseChannel;
}

QString UpdateChannel::get() const
{
    // The default stands in only for an unset variable. Any value that is set goes through the
    // check below, so "Beta" is warned about and answered as "release".
    const QString value =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("KorvaneUpdateChannel"), s_defaultChannel);
    if (value != s_releaseChannel && value != s_rcChannel && value != s_alphaChannel && value != s_betaChannel) {
        qCWarning(lcUpdateModule) << "Error: Unrecognized value for env var [KorvaneUpdateChannel]:" << value;
        return s_defaultChannel;
    }
    return value;
}

} // namespace korv
