/*
 * Declares the value type that carries a login from the caller to a login client and on into the
 * resulting user.
 */
#pragma once

#include <cloudaccount/cloudaccount_export.h>

#include <QString>

namespace korv {

/// A user name and a password, compared exactly (case-sensitive).
class CLOUDACCOUNT_EXPORT Credentials
{
public:
    // Both arguments have defaults, so a pair can be empty or hold a name alone, as
    // LocalLoginClient uses it.
    Credentials(const QString& username = QString(), const QString& password = QString());
    Credentials(const Credentials& other);
    Credentials(Credentials&& other) noexcept;
    Credentials& operator=(const Credentials& other);
    Credentials& operator=(Credentials&& other) noexcept;
    ~Credentials();

    QString username() const;
    QString password() const;
    void setUsername(const QString& username);
    void setPassword(const QString& password);

    bool operator==(const Credentials& other) const;
    bool operator!=(const Credentials& other) const;

private:
    QString m_username;
    QString m_password;
};

} // namespace korv
