#pragma once

#include <coretools/coretools_export.h>

#include <QString>
#include <QVersionNumber>

namespace korv {

/// Version texts: decimal numbers separated by dots ("1.2.0").
class CORETOOLS_EXPORT Versioning
{
public:
    Versioning() = delete;

    /// True for a text made only of ASCII digits and dots, with no empty
    /// segment: "1", "1.2.0" and "01.2" are valid; "", ".1", "1.", "1..2",
    /// "v1", "1.2-rc", " 1.2" and "../1" are not.
    static bool isValidVersionString(const QString& text);

    /// True for a version text that may name a file, a folder or a
    /// distribution: ASCII letters, digits, dots and hyphens only, and no
    /// "..": "2.0.0-rc1", "1.2" and "beta" pass, and so does the empty text,
    /// which holds nothing else; "../x", "a/b", "1..2", "a\b", "2.0 rc",
    /// "2.0_rc" and any letter beyond ASCII do not.
    static bool isVersionName(const QString& text);

    /// The version number of a text. A valid version text gives its numbers
    /// ("1.4.0" gives 1.4.0, not 1.4); any other text gives the numeric start
    /// that QVersionNumber reads ("1.2-rc" gives 1.2), possibly the empty
    /// (null) version ("v1" gives it). A segment too large for an int makes
    /// the whole answer the null version.
    static QVersionNumber parseVersion(const QString& text);
};

} // namespace korv
