#pragma once

#include <QLoggingCategory>

namespace korv {

Q_DECLARE_LOGGING_CATEGORY(lcCloudAccount)
Q_DECLARE_LOGGING_CATEGORY(lcUserLogin)

/// The settings that configure the cloud services (QSettings of the
/// application). Empty by default; a service whose address or credential is
/// empty sends nothing. Values are read at each use and never logged.
namespace CloudSettings {
/// The login service's API token (sent as "SSWS <token>" when not empty).
inline constexpr const char* loginApiToken = "cloud/login/apiToken";
/// Per environment ("test" or "prod"): "cloud/sqs/<env>/<name>".
inline constexpr const char* sqsGroup = "cloud/sqs/%1/%2";
inline constexpr const char* sqsKeyId = "keyId";
inline constexpr const char* sqsSecret = "secret";
inline constexpr const char* sqsFlightQueueUrl = "flightQueueUrl";
inline constexpr const char* sqsCrashDumpQueueUrl = "crashDumpQueueUrl";
/// Per environment: the OpenID Connect server's address.
inline constexpr const char* openIdServer = "cloud/openid/%1/server";
} // namespace CloudSettings

} // namespace korv
