#pragma once

#include <QObject>

class QClipboard;

namespace korv {

/// Puts text on the application clipboard.
class Clipboard : public QObject
{
    Q_OBJECT

public:
    explicit Clipboard(QObject* parent = nullptr);

    Q_INVOKABLE void copy(const QString& text);

private:
    QClipboard* m_clipboard;
};

} // namespace korv
