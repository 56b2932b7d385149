#include <photogramexport/Pix4dProjectWriter.h>

#include <coretools/WholeFileWriter.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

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
    QDomElement imagesElement = document.createElement(QStringLiteral("images"));
    for (const QString& image : images) {
        QDomElement element = document.createElement(QStringLiteral("image"));
        element.setAttribute(QStringLiteral("path"), image);
        imagesElement.appendChild(element);
    }
    inputs.appendChild(imagesElement);
    root.appendChild(inputs);

    return writeXmlFile(projectPath, document);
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
    if (WholeFileWriter::writeFile(path, document.toByteArray(4), &reason))
        return true;
    qCWarning(photogramExportLog).noquote().nospace() << "Cannot write file " << path << ": " << reason;
    return false;
}

} // namespace korv
