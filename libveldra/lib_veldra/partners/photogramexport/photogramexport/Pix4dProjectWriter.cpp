#include <photogramexport/Pix4dProjectWriter.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSaveFile>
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

// Copies one template into the folder; true when the copy was made.
bool copyTemplate(const QString& name, const QDir& folder)
{
    const QString target = folder.absoluteFilePath(templateFileName(name));
    QFile resource(Pix4dProjectWriter::TemplateResourcePrefix + templateFileName(name));
    if (!resource.copy(target)) {
        qCWarning(photogramExportLog) << "Cannot copy template" << name << "to" << target << resource.errorString();
        return false;
    }
    const QMutexLocker lock(&copiesMutex);
    madeCopies().insert(target);
    return true;
}

// A copy of a read-only resource is read-only: the owner gets write access so
// that the copy can be edited and removed again.
bool makeOwnerWritable(const QString& path)
{
    if (QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return true;
    qCWarning(photogramExportLog) << "Cannot change the permissions of" << path;
    return false;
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
    // Only the copies made here: a file that was already there is the user's.
    const bool robustWritable =
        robustCopied && makeOwnerWritable(folder.absoluteFilePath(templateFileName(RobustTemplateName)));
    const bool fastWritable =
        fastCopied && makeOwnerWritable(folder.absoluteFilePath(templateFileName(FastTemplateName)));
    return robustCopied && fastCopied && robustWritable && fastWritable;
}

bool Pix4dProjectWriter::abortCopyTemplates(const QDir& folder)
{
    removeCopy(RobustTemplateName, folder);
    removeCopy(FastTemplateName, folder);
    return false;
}

bool Pix4dProjectWriter::writeXmlFile(const QString& path, const QDomDocument& document)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const QByteArray bytes = document.toByteArray(4);
        if (file.write(bytes) == bytes.size() && file.commit())
            return true;
        file.cancelWriting();
    }
    qCWarning(photogramExportLog) << "Cannot write file" << path << file.errorString();
    return false;
}

} // namespace korv
