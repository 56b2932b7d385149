#pragma once

#include <QLoggingCategory>

namespace korv {

Q_DECLARE_LOGGING_CATEGORY(lcUpdateModule)
Q_DECLARE_LOGGING_CATEGORY(lcUpdateAzure)

/// The settings that configure the file stores. Empty by default; a store
/// whose address or credential is empty requests nothing. Values are read at
/// every request and never logged.
namespace UpdaterSettings {
inline constexpr const char* azureServiceUrl = "cloud/azure/serviceUrl";
inline constexpr const char* azureAccount = "cloud/azure/account";
inline constexpr const char* azureShare = "cloud/azure/share";
inline constexpr const char* azureKey = "cloud/azure/key";
inline constexpr const char* artifactoryUrl = "cloud/artifactory/url";
inline constexpr const char* artifactoryUser = "cloud/artifactory/user";
inline constexpr const char* artifactoryPassword = "cloud/artifactory/password";
} // namespace UpdaterSettings

} // namespace korv
