/*
 * Provides the base of the login clients, including the User type registration that their signals
 * rely on.
 */
#include "cloudaccount/IUserLoginClient.h"

namespace korv {

IUserLoginClient::IUserLoginClient(QObject* parent)
    : QObject(parent)
{
    // Queued connections can copy a User argument only once its type is registered.
    qRegisterMetaType<korv::User>();
}

IUserLoginClient::IUserLoginClient()
    : IUserLoginClient(nullptr)
{
}

IUserLoginClient::IUserLoginClient(QObjectPrivate& dd, QObject* parent)
    : QObject(dd, parent)
{
    qRegisterMetaType<korv::User>();
}

IUserLoginClient::~IUserLoginClient() = default;

bool IUserLoginClient::opensLocalAccounts() const
{
    return false;
}

} // namespace korv
