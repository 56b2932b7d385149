/*
 * Keeps one translator and the name of the language in it. A caller takes the shared object, asks
 * it to load, and acts on the signal, which follows a successful load.
 */
#include <coretools/Language.h>

#include "Logging_p.h"

#include <QLocale>

namespace korv {

QPointer<Language> Language::s_instance;

Language::Language(QObject* parent)
    : QObject(parent)
{
}

Language::~Language() = default;

Language* Language::get()
{
    if (!s_instance)
        s_instance = new Language();
    return s_instance;
}

bool Language::loadLanguage(const QString& language)
{
    QString wanted = language;
    if (wanted.isEmpty()) {
        const QStringList languages = QLocale::system().uiLanguages();
        wanted = languages.isEmpty() ? QStringLiteral("en") : languages.first();
    }
    // The system writes "de-DE", the files "de_DE". With "_" as delimiter, load falls back from
    // lumeris_de_DE to lumeris_de, yet "de_DE" is still recorded.
    wanted.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (!m_translator.load(QStringLiteral("lumeris_") + wanted, QStringLiteral(":/i18n"), QStringLiteral("_"))) {
        qCDebug(coreToolsLog) << "No translation for" << wanted;
        return false;
    }
    m_language = wanted;
    qCInfo(coreToolsLog) << "Language loaded:" << wanted;
    emit languageLoaded();
    return true;
}

QString Language::language() const
{
    return m_language;
}

QTranslator* Language::translator()
{
    return &m_translator;
}

} // namespace korv
