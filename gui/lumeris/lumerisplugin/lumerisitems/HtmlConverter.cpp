#include "lumerisitems/HtmlConverter.h"

#include "lumerisitems/LumerisPluginLogging_p.h"

#include <coretools/WholeFileWriter.h>

#include <QFile>

namespace korv {

HtmlConverter::HtmlConverter(const QString& source, QObject* parent)
    : QObject(parent)
    , m_url(m_folder.isValid() ? m_folder.filePath(QStringLiteral("output.xml")) : QString())
{
    QFile input(source);
    if (m_url.isEmpty() || !input.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCDebug(lcLumerisPlugin) << "Fail to open files " << input.isOpen() << !m_url.isEmpty() << source;
        return;
    }
    const QString html = QString::fromUtf8(input.readAll());
    QString reason;
    if (!WholeFileWriter::writeFile(m_url, toXml(html).toUtf8(), &reason))
        qCWarning(lcLumerisPlugin).noquote().nospace() << "Could not write " << m_url << ": " << reason;
}

HtmlConverter::~HtmlConverter() = default;

QString HtmlConverter::url() const { return m_url; }

QString HtmlConverter::toXml(const QString& html)
{
    QString body = html;
    body.replace(QStringLiteral("<h2>"), QStringLiteral("]]></pubData></item><item><title>"));
    body.replace(QStringLiteral("</h2>"), QStringLiteral("</title><pubData><![CDATA[<html>"));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><item><title></title>"
                          "<pubData><![CDATA[<html>%1]]></pubData></item></channel></rss>")
        .arg(body);
}

} // namespace korv
