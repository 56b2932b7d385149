#pragma once

#include <cloudaccount/Credentials.h>
#include <cloudaccount/cloudaccount_export.h>

#include <QMetaType>
#include <QString>

namespace korv {

/// The logged-in user: the identity provider's id, e-mail address, display
/// name and the credentials that logged in. Valid exactly when the uid is not
/// empty.
class CLOUDACCOUNT_EXPORT User
{
public:
    User();
    User(const QString& uid, const QString& name, const Credentials& credentials);
    User(const User& other);
    User(User&& other) noexcept;
    User& operator=(const User& other);
    User& operator=(User&& other) noexcept;
    ~User();

    QString uid() const;
    QString email() const;
    QString name() const;
    const Credentials& credentials() const;
    bool isValid() const;

    void setUid(const QString& uid);
    void setEmail(const QString& email);
    void setName(const QString& name);
    void setCredentials(const Credentials& credentials);

private:
    QString m_uid;
    QString m_email;
    QString m_name;
    Credentials m_credentials;
};

} // namespace korv

Q_DECLARE_METATYPE(korv::User)
