#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the warnings logged while it lives (the previous handler is
// restored afterwards). Each entry is the message text as Qt formats it.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList warnings() const;
    // Returns the warnings so far and forgets them.
    QStringList take();

private:
    QtMessageHandler m_previous;
};
