#pragma once

#include <QObject>
#include <QString>

class QJSEngine;
class QQmlEngine;

namespace korv {

/// Pulls the parts the news strip shows out of the HTML fragments of a news
/// feed item. Every operation answers an empty text when its pattern is
/// missing.
///
/// - `image`, `link`, `title`: the address of the first `img src="…"`, of the
///   first `a href="…"`, the text of the first `alt="…"`.
/// - `description`: the text of the last "<span>" (up to its "</span>"), or
///   else of the last "<strong>", from which anything up to the last " – "
///   (space, en dash, space) is dropped.
/// - `date`: an RFC 822 date ("Tue, 10 Jun 2003 04:00:00 GMT": English names,
///   a two-digit day, the weekday of that date) as the long date of the
///   default locale; anything from " GMT" on is ignored, and a date in any
///   other form gives an empty text.
class RssContentParser : public QObject
{
    Q_OBJECT

public:
    explicit RssContentParser(QObject* parent = nullptr);
    ~RssContentParser() override;

    /// The QML singleton provider: one instance without parent, made on the
    /// first call and answered to every engine afterwards (no engine owns it).
    static RssContentParser* provider(QQmlEngine* engine, QJSEngine* scriptEngine);

    Q_INVOKABLE QString title(const QString& html) const;
    Q_INVOKABLE QString link(const QString& html) const;
    Q_INVOKABLE QString image(const QString& html) const;
    Q_INVOKABLE QString description(const QString& html) const;
    Q_INVOKABLE QString date(const QString& html) const;
};

} // namespace korv
