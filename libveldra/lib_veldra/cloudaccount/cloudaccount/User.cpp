/*
 * Holds the signed-in user as a plain value whose copies are independent; the uid alone decides
 * whether it is valid.
 */
#include "cloudaccount/User.h"

namespace korv {

User::User() = default;

// The e-mail address stays empty until `setEmail` is called.
User::User(const QString& uid, const QString& name, const Credentials& credentials)
    : m_uid(uid)
    , m_name(name)
    , m_credentials(credentials)
{
}

User::User(const User& other) = default;
User::User(User&& other) noexcept = default;
User& User::operator=(const User& other) = default;
User& User::operator=(User&& other) noexcept = default;
User::~User() = default;

QString User::uid() const
{
    return m_uid;
}

QString User::email() const
{
    return m_email;
}

QString User::name() const
{
    return m_name;
}

// The reference points into this user: it lasts only as long as the user does and shows later
// changes by `setCredentials`.
const Credentials& User::credentials() const
{
    return m_credentials;
}

bool User::isValid() const
{
    return !m_uid.isEmpty();
}

void User::setUid(const QString& uid)
{
    m_uid = uid;
}

void User::setEmail(const QString& email)
{
    m_email = email;
}

void User::setName(const QString& name)
{
    m_name = name;
}

void User::setCredentials(const Credentials& credentials)
{
    m_credentials = credentials;
}

} // namespace korv
