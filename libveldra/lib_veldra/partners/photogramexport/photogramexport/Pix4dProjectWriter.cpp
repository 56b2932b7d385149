#include <photogramexport/Pix4dProjectWriter.h>

#include <coretools/WholeFileWriter.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QTextStream>

namespace korv {

namespace {

Q_LOGGING_CATEGORY(photogramExportLog, "photogramexport.default")

// The template copies this process made and has not removed yet, by
// absolute path: only these may be removed again.
QMutex copiesMutex;
QSet<QString>& madeCopies()
{
    static QSet<QString> copies;
    return copies;
}

// The document's indentation a level, in spaces.
constexpr int Indentation = 4;
// How much of a project is gathered before it goes to its file.
constexpr qsizetype WriteBytes = 1 << 16;

QString templateFileName(const QString& name)
{
    return name + Pix4dProjectWriter::TemplateExtension;
}

// Copies one template into the folder, never over a file that is there
// (the user's own template); true when the copy was made. The copy is the
// owner's to read, edit and remove.
bool copyTemplate(const QString& name, const QDir& folder)
{
    const QString target = folder.absoluteFilePath(templateFileName(name));
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        qCWarning(photogramExportLog) << "Cannot copy template" << name << "to" << target << ": a file is there";
        return false;
    }
    QFile resource(Pix4dProjectWriter::TemplateResourcePrefix + templateFileName(name));
    if (!resource.open(QIODevice::ReadOnly)) {
        qCWarning(photogramExportLog) << "Cannot read template" << name << resource.errorString();
        return false;
    }
    WholeFileWriter copy(target);
    copy.setPermissionsAtMost(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = resource.readAll();
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit()) {
        qCWarning(photogramExportLog).noquote().nospace()
            << "Cannot copy template " << name << " to " << target << ": " << copy.errorString();
        return false;
    }
    const QMutexLocker lock(&copiesMutex);
    madeCopies().insert(target);
    return true;
}

void removeCopy(const QString& name, const QDir& folder)
{
    const QString path = folder.absoluteFilePath(templateFileName(name));
    const QMutexLocker lock(&copiesMutex);
    if (madeCopies().remove(path))
        QFile::remove(path);
}

} // namespace

const QString Pix4dProjectWriter::FastTemplateName = QStringLiteral("Tarvo2 Fast");
const QString Pix4dProjectWriter::RobustTemplateName = QStringLiteral("Tarvo2 Robust");
const QString Pix4dProjectWriter::TemplateExtension = QStringLiteral(".tmpl");
const QString Pix4dProjectWriter::TemplateResourcePrefix = QStringLiteral(":/photogramexport/");

bool Pix4dProjectWriter::writeProject(const QStringList& images, const QString& projectPath,
                                      ProjectTemplate projectTemplate)
{
    // The document without its images, whose text is written around them:
    // a document of every image would take some kilobytes an image.
    QDomDocument document;
    document.appendChild(
        document.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = document.createElement(QStringLiteral("pix4dmapper"));
    document.appendChild(root);

    QDomElement options = document.createElement(QStringLiteral("options"));
    QDomElement loadTemplate = document.createElement(QStringLiteral("loadTemplate"));
    loadTemplate.appendChild(
        document.createTextNode(projectTemplate == Fast ? FastTemplateName : RobustTemplateName));
    options.appendChild(loadTemplate);
    root.appendChild(options);

    QDomElement inputs = document.createElement(QStringLiteral("inputs"));
    inputs.appendChild(document.createElement(QStringLiteral("images")));
    root.appendChild(inputs);
    if (images.isEmpty())
        return writeXmlFile(projectPath, document);

    // "<images/>" on its line opens the list; its indentation closes it.
    const QByteArray text = document.toByteArray(Indentation);
    const QByteArray emptyList("<images/>\n");
    const qsizetype at = text.indexOf(emptyList);
    const qsizetype lineStart = text.lastIndexOf('\n', at) + 1;
    const QByteArray indentation = text.mid(lineStart, at - lineStart);

    WholeFileWriter file(projectPath);
    QByteArray pending = text.left(at) + "<images>\n";
    bool written = file.open(QIODevice::WriteOnly);
    // Each image element as the document would write it, one at a time (an
    // element saved on its own is indented one level).
    QDomDocument scratch;
    QDomElement element = scratch.createElement(QStringLiteral("image"));
    QString line;
    QTextStream stream(&line);
    for (const QString& image : images) {
        element.setAttribute(QStringLiteral("path"), image);
        line.clear();
        element.save(stream, Indentation);
        stream.flush();
        pending += indentation + line.toUtf8();
        if (pending.size() >= WriteBytes) {
            written = written && file.write(pending) == pending.size();
            pending.clear();
        }
    }
    pending += indentation + "</images>\n" + text.mid(at + emptyList.size());
    written = written && file.write(pending) == pending.size() && file.commit();
    if (!written)
        qCWarning(photogramExportLog).noquote().nospace() << "Cannot write file " << projectPath << ": "
                                                          << file.errorString();
    return written;
}

bool Pix4dProjectWriter::copyTemplates(const QDir& folder)
{
    const bool robustCopied = copyTemplate(RobustTemplateName, folder);
    const bool fastCopied = copyTemplate(FastTemplateName, folder);
    return robustCopied && fastCopied;
}

bool Pix4dProjectWriter::abortCopyTemplates(const QDir& folder)
{
    removeCopy(RobustTemplateName, folder);
    removeCopy(FastTemplateName, folder);
    return false;
}

bool Pix4dProjectWriter::writeXmlFile(const QString& path, const QDomDocument& document)
{
    QString reason;
    if (WholeFileWriter::writeFile(path, document.toByteArray(Indentation), &reason))
        return true;
    qCWarning(photogramExportLog).noquote().nospace() << "Cannot write file " << path << ": " << reason;
    return false;
}

} // namespace korv
