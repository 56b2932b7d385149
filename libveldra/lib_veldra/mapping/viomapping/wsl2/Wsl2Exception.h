#pragma once

#include "wsl2/Wsl2MapperUtils.h"

#include <viomapping/viomapping_export.h>

#include <QException>
#include <QString>

namespace korv {

/// Thrown when a WSL 2 mapping engine cannot be built because WSL 2 is not
/// available; carries the availability code. `raise` and `clone` let it
/// cross threads through a QFuture.
class VIOMAPPING_EXPORT Wsl2Exception : public QException
{
public:
    explicit Wsl2Exception(Wsl2MapperUtils::Wsl2Availability error);
    Wsl2Exception(const Wsl2Exception& other);
    Wsl2Exception(Wsl2Exception&& other) noexcept;
    Wsl2Exception& operator=(const Wsl2Exception& other);
    Wsl2Exception& operator=(Wsl2Exception&& other) noexcept;
    ~Wsl2Exception() override;

    Wsl2MapperUtils::Wsl2Availability error() const;

    /// -3 "Wsl2 process unknown error", -2 "Wsl2 not found on machine",
    /// -1 "Wsl2 has crashed", any other code "Wsl2 error shouldn't have been
    /// raised".
    const char* what() const noexcept override;
    /// The user's explanation, translated, each line ending with a line feed.
    QString detailedMessage() const;

    void raise() const override;
    Wsl2Exception* clone() const override;

private:
    Wsl2MapperUtils::Wsl2Availability m_error;
};

} // namespace korv
