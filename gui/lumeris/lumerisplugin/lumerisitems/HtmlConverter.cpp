#include "lumerisitems/HtmlConverter.h"

#include "lumerisitems/LumerisPluginLogging_p.h"

#include <QFile>
#include <QTextStream>

namespace korv {

HtmlConverter::HtmlConverter(const QString& source, QObject* parent)
    : QObject(parent)
    , m_url(m_folder.isValid() ? m_folder.filePath(QStringLiteral("output.xml")) : QString())
{
    QFile input(source);
    QFile output(m_url);
    const bool inputOpen = input.open(QIODevice::ReadOnly | QIODevice::Text);
    const bool outputOpen = output.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    if (!inputOpen || !outputOpen) {
        qCDebug(lcLumerisPlugin) << "Fail to open files " << inputOpen << outputOpen << source;
        return;
    }
    const QString html = QString::fromUtf8(input.readAll());
    QTextStream stream(&output);
    stream.setEncoding(QStringConverter::Utf8);
    stream << toXml(html);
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
