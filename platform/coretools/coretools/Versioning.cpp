/*
 * Scans version texts by character, and lets parseVersion use the strict check to tell a number
 * that is too large from an ordinary suffix.
 */
#include <coretools/Versioning.h>

namespace korv {

bool Versioning::isValidVersionString(const QString& text)
{
    if (text.isEmpty())
        return false;
    bool segmentHasDigit = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('.')) {
            if (!segmentHasDigit)
                return false;
            segmentHasDigit = false;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            segmentHasDigit = true;
        } else {
            return false;
        }
    }
    return segmentHasDigit;
}

bool Versioning::isVersionName(const QString& text)
{
    if (text.contains(QLatin1String("..")))
        return false;
    for (const QChar c : text) {
        const char latin = c.toLatin1();
        const bool allowed = c.unicode() < 0x80
            && ((latin >= 'a' && latin <= 'z') || (latin >= 'A' && latin <= 'Z') || (latin >= '0' && latin <= '9')
                || latin == '.' || latin == '-');
        if (!allowed)
            return false;
    }
    return true;
}

QVersionNumber Versioning::parseVersion(const QString& text)
{
    qsizetype suffix = 0;
    const QVersionNumber version = QVersionNumber::fromString(text, &suffix);
    // QVersionNumber stops before a segment that overflows an int: "1.99999999999" gives 1 with
    // the suffix at index 1 of 13. In a text of digits and dots that early stop means overflow, so
    // the shortened number is dropped.
    if (isValidVersionString(text) && suffix != text.size())
        return QVersionNumber();
    return version;
}

} // namespace korv
