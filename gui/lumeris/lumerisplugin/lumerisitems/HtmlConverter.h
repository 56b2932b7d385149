#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

namespace korv {

/// Turns an HTML document into an RSS-shaped XML file with one item per
/// second-level heading, so that an `XmlListModel` ("/rss/channel/item") can
/// list its sections: the text before the first "<h2>" is an item with an
/// empty title, and each heading titles the next item, whose `pubData`
/// element holds the text up to the next heading as "<html>" and that text
/// in a CDATA section.
///
/// The conversion runs in the constructor. The file ("output.xml", `url`)
/// lies in a temporary folder of the converter and goes with it. A source
/// that cannot be read, or an output that cannot be written, leaves the file
/// missing or empty (and a debug line). Headings are not escaped. A source
/// that is a file path is read only as a regular file of at most
/// `MaxSourceBytes` (`RegularFile`): a pipe there never holds the window.
class HtmlConverter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url CONSTANT)

public:
    /// The largest source read: the licence texts are a few hundred kilobytes.
    static constexpr qint64 MaxSourceBytes = qint64(16) << 20;

    /// `source` is a file path or a Qt resource path (":/...").
    HtmlConverter(const QString& source, QObject* parent);
    ~HtmlConverter() override;

    /// The local path of the converted file.
    QString url() const;

    /// The whole transformation of an HTML text.
    static QString toXml(const QString& html);

private:
    QTemporaryDir m_folder;
    QString m_url;
};

} // namespace korv
