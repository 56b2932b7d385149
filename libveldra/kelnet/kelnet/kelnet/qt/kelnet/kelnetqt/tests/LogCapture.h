/*
 * Collects Qt log messages by installing a static handler for the lifetime of an object and
 * putting the previous handler back afterwards. The handler has no object of its own, so it finds
 * the capture through the pointer in current(). There is one such pointer, so captures must not
 * overlap.
 */
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Records what Qt's message logging receives while it exists.
class LogCapture
{
public:
    struct Entry
    {
        QtMsgType type;
        QString text;
        // Empty, as is the function, when Qt is built to leave out the message context.
        QString file;
        QString function;
        int line;
    };

    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::handle); current() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    // A copy would restore the handler a second time, and current() would not point to it.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QList<Entry>& entries() const { return m_entries; }
    QStringList texts() const
    {
        QStringList texts;
        for (const Entry& entry : m_entries)
            texts << entry.text;
        return texts;
    }
    void clear() { m_entries.clear(); }

private:
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // The pointer is still null between installing the handler and setting it in the
        // constructor; a message arriving then is dropped. Captured messages are not passed on to
        // the previous handler.
        if (LogCapture* capture = current())
            capture->m_entries.append({type, text, QString::fromUtf8(context.file), QString::fromUtf8(context.function), context.line});
    }

    QtMessageHandler m_previous = nullptr;
    QList<Entry> m_entries;
};
