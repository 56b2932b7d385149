/*
 * Looks up the application clipboard once, at construction, and replaces its content on each copy.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace korv {

Clipboard::Clipboard(QObject* parent)
    : QObject(parent)
    , m_clipboard(QGuiApplication::clipboard())
{
}

void Clipboard::copy(const QString& text)
{
    m_clipboard->setText(text, QClipboard::Clipboard);
}

} // namespace korv
