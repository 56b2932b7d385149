/*
 * Holds a user name and password as plain values, without trimming, checking or hashing them.
 * Copies are independent of each other, so a login client can keep the pair it was called with
 * while the caller changes its own.
 */
#include "cloudaccount/Credentials.h"

namespace korv {

Credentials::Credentials(const QString& username, const QString& password)
    : m_username(username)
    , m_password(password)
{
}

Credentials::Credentials(const Credentials& other) = default;
Credentials::Credentials(Credentials&& other) noexcept = default;
Credentials& Credentials::operator=(const Credentials& other) = default;
Credentials& Credentials::operator=(Credentials&& other) noexcept = default;
Credentials::~Credentials() = default;

QString Credentials::username() const
{
    return m_username;
}

QString Credentials::password() const
{
    return m_password;
}

void Credentials::setUsername(const QString& username)
{
    m_username = username;
}

void Credentials::setPassword(const QString& password)
{
    m_password = password;
}

// Both parts have to match: "Ann" and "ann" with the same password are different.
bool Credentials::operator==(const Credentials& other) const
{
    return m_username == other.m_username && m_password == other.m_password;
}

bool Credentials::operator!=(const Credentials& other) const
{
    return !(*this == other);
}

} // namespace korv
