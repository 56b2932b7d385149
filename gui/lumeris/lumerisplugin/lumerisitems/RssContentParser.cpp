/*
 * Cuts single values out of a feed item's HTML by pattern and by splitting, without parsing the
 * markup. The parser keeps no state between calls, so one instance can serve each engine. A
 * missing pattern gives an empty text, not an error.
 */
#include "lumerisitems/RssContentParser.h"

#include <QDateTime>
#include <QJSEngine>
#include <QLocale>
#include <QRegularExpression>

namespace korv {

namespace {

// The whole first match of `pattern` without its first `prefix` characters
// (the attribute's name and opening quote).
QString afterPrefix(const QString& html, const QRegularExpression& pattern, int prefix)
{
    const QRegularExpressionMatch match = pattern.match(html);
    return match.hasMatch() ? match.captured(0).mid(prefix) : QString();
}

// The text of the last `open` element up to its `close`.
QString lastElementText(const QString& html, const QString& open, const QString& close)
{
    // Takes what follows the last opening tag, then cuts at the first closing one:
    // "<span>a</span><span>b</span>" gives "b". Without the opening tag the split would return the
    // text from its start, so callers test for it first.
    return html.split(open).constLast().split(close).constFirst();
}

} // namespace

RssContentParser::RssContentParser(QObject* parent) : QObject(parent) {}

RssContentParser::~RssContentParser() = default;

RssContentParser* RssContentParser::provider(QQmlEngine*, QJSEngine*)
{
    static RssContentParser* const parser = [] {
        auto* made = new RssContentParser();
        // Without this an engine could take the parentless object as its own and collect it.
        QJSEngine::setObjectOwnership(made, QJSEngine::CppOwnership);
        return made;
    }();
    return parser;
}

QString RssContentParser::title(const QString& html) const
{
    static const QRegularExpression pattern(QStringLiteral("alt=\"([^\"]*)"));
    // The prefix alt=" has 5 characters, so alt="Sun" gives Sun; the match already stops before
    // the closing quote.
    return afterPrefix(html, pattern, 5);
}

QString RssContentParser::link(const QString& html) const
{
    static const QRegularExpression pattern(QStringLiteral("a href=\"([^\"]*)"));
    return afterPrefix(html, pattern, 8);
}

QString RssContentParser::image(const QString& html) const
{
    static const QRegularExpression pattern(QStringLiteral("img src=\"([^\"]*)"));
    return afterPrefix(html, pattern, 9);
}

QString RssContentParser::description(const QString& html) const
{
    QString result;
    if (html.contains(QStringLiteral("<span>")))
        result = lastElementText(html, QStringLiteral("<span>"), QStringLiteral("</span>"));
    else if (html.contains(QStringLiteral("<strong>")))
        result = lastElementText(html, QStringLiteral("<strong>"), QStringLiteral("</strong>"));
    // "Oslo – Monday – Rain" gives "Rain"; a text without the separator stays whole.
    return result.split(QStringLiteral(" \u2013 ")).constLast();
}

QString RssContentParser::date(const QString& html) const
{
    const QString text = html.split(QStringLiteral(" GMT")).constFirst();
    const QDateTime when = QDateTime::fromString(text, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"));
    // The day is kept as written, with no shift from GMT to local time. A text that did not parse
    // has an invalid date, which prints as empty.
    return QLocale().toString(when.date(), QLocale::LongFormat);
}

} // namespace korv
