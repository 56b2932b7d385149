#pragma once

#include <photogramexport/photogramexport_export.h>

#include <QString>
#include <QStringList>

class QDir;
class QDomDocument;

namespace korv {

/// Writes Pix4D project files for exported frames and copies the two
/// processing templates ("Tarvo2 Fast", "Tarvo2 Robust") that the library
/// carries as resources next to them. Static operations only; they may run on
/// any thread.
class PHOTOGRAMEXPORT_EXPORT Pix4dProjectWriter
{
public:
    enum ProjectTemplate : int {
        Fast = 0,
        Robust = 1, ///< also any value other than Fast
    };

    /// "Tarvo2 Fast" and "Tarvo2 Robust": the names a project gives in
    /// "loadTemplate", and the base names of the template files.
    static const QString FastTemplateName;
    static const QString RobustTemplateName;
    /// A template's file name is its name followed by this extension.
    static const QString TemplateExtension;
    /// A template's resource path is this prefix followed by its file name.
    static const QString TemplateResourcePrefix;

    Pix4dProjectWriter() = delete;

    /// Writes the project file naming the template and listing one "image"
    /// element per image, in list order, whose "path" is the image's path as
    /// given. The file is replaced whole or not at all, its image elements
    /// written one at a time, so the writer holds no more for many images
    /// than for a few; false (with the warning "Cannot write file") when it
    /// cannot be written.
    static bool writeProject(const QStringList& images, const QString& projectPath, ProjectTemplate projectTemplate);

    /// Copies both templates into the folder ("Tarvo2 Robust.tmpl", then
    /// "Tarvo2 Fast.tmpl") and makes each copy readable and writable by its
    /// owner only. A file of that name already in the folder is left exactly
    /// as it is and the copy counts as failed. Every step is tried; true only
    /// when all succeeded. The copies made are remembered for
    /// `abortCopyTemplates`.
    static bool copyTemplates(const QDir& folder);

    /// Removes from the folder the template copies that `copyTemplates` made
    /// there in this process (robust, then fast); any other file of those
    /// names stays. Always answers false.
    static bool abortCopyTemplates(const QDir& folder);

protected:
    /// Writes the document, indented by 4 spaces a level, to the path, whole
    /// or not at all; false with the warning "Cannot write file" otherwise.
    static bool writeXmlFile(const QString& path, const QDomDocument& document);
};

} // namespace korv
