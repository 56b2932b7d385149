#pragma once

#include <coretools/coretools_export.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTranslator>

namespace korv {

/// The language of the user interface.
///
/// - `get` answers the process-wide object, made without parent on first use
///   (and again after it was deleted).
/// - `loadLanguage` loads the translation of a language ("de", "fr_FR"; by
///   default the system's UI language) from the resource file
///   ":/i18n/lumeris_<language>.qm" into `translator`. When one is found it
///   answers true and emits `languageLoaded`; the program then installs the
///   translator and retranslates its views. Without one (English, the
///   texts' own language, or a language not shipped) it answers false, the
///   translator stays empty and nothing is emitted.
/// - `language` is the language last loaded ("en" until then).
class CORETOOLS_EXPORT Language : public QObject
{
    Q_OBJECT

public:
    explicit Language(QObject* parent = nullptr);
    ~Language() override;

    static Language* get();

    bool loadLanguage(const QString& language = QString());
    QString language() const;
    QTranslator* translator();

signals:
    void languageLoaded();

private:
    static QPointer<Language> s_instance;
    QTranslator m_translator;
    QString m_language = QStringLiteral("en");
};

} // namespace korv
