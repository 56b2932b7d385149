#pragma once

#include <cloudaccount/Credentials.h>
#include <cloudaccount/User.h>
#include <cloudaccount/cloudaccount_export.h>

#include <QObject>
#include <QString>

class QObjectPrivate;

namespace korv {

/// Logs a user in. Every request that `authenticate` sends ends in exactly
/// one of `authenticated` and `authenticationFailed`.
class CLOUDACCOUNT_EXPORT IUserLoginClient : public QObject
{
    Q_OBJECT

public:
    explicit IUserLoginClient(QObject* parent);
    IUserLoginClient();
    ~IUserLoginClient() override;

    virtual void authenticate(const Credentials& credentials) = 0;
    virtual QString signUpLink() const = 0;
    virtual QString forgotPasswordLink() const = 0;
    /// Whether it opens accounts of this computer only, with no password
    /// and no service behind them; false by default.
    virtual bool opensLocalAccounts() const;

signals:
    void authenticated(korv::User user);
    void authenticationFailed(QString message);

protected:
    IUserLoginClient(QObjectPrivate& dd, QObject* parent);
};

} // namespace korv
