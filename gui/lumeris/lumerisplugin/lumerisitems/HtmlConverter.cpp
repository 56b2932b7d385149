/*
 * Converts an HTML text into an RSS-shaped file by plain text replacement, all during
 * construction. The source is read, its line ends are unified, the text is wrapped into items and
 * the result is written to the temporary folder.
 */
#include "lumerisitems/HtmlConverter.h"

#include "lumerisitems/LumerisPluginLogging_p.h"

#include <coretools/RegularFile.h>
#include <coretools/WholeFileWriter.h>

#include <QFile>

namespace korv {

// The address is built from the folder, so the folder member must stay declared before it.
HtmlConverter::HtmlConverter(const QString& source, QObject* parent)
    : QObject(parent)
    , m_url(m_folder.isValid() ? m_folder.filePath(QStringLiteral("output.xml")) : QString())
{
    // The program's own licence texts are resources; any other source is
    // read only as a regular file of a document's size, without waiting.
    QByteArray bytes;
    QString refusal;
    bool read = false;
    if (source.startsWith(QLatin1String(":/"))) {
        QFile input(source);
        read = input.open(QIODevice::ReadOnly);
        bytes = read ? input.readAll() : QByteArray();
    } else {
        read = RegularFile::read(source, MaxSourceBytes, bytes, &refusal);
    }
    if (m_url.isEmpty() || !read) {
        qCDebug(lcLumerisPlugin) << "Fail to open files " << read << !m_url.isEmpty() << source << refusal;
        return;
    }
    // Line ends read as text reads them.
    const QString html = QString::fromUtf8(bytes.replace("\r\n", "\n"));
    QString reason;
    if (!WholeFileWriter::writeFile(m_url, toXml(html).toUtf8(), &reason))
        qCWarning(lcLumerisPlugin).noquote().nospace() << "Could not write " << m_url << ": " << reason;
}

HtmlConverter::~HtmlConverter() = default;

QString HtmlConverter::url() const { return m_url; }

QString HtmlConverter::toXml(const QString& html)
{
    QString body = html;
    // An opening heading tag closes the running item and starts the next title; the closing tag
    // starts that item's text. Two headings thus give three items. Only the exact lower-case tags
    // without attributes match.
    body.replace(QStringLiteral("<h2>"), QStringLiteral("]]></pubData></item><item><title>"));
    body.replace(QStringLiteral("</h2>"), QStringLiteral("</title><pubData><![CDATA[<html>"));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><item><title></title>"
                          "<pubData><![CDATA[<html>%1]]></pubData></item></channel></rss>")
        .arg(body);
}

} // namespace korv
