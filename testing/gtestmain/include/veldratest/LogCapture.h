/*
 * Diverts Qt's process-wide message handler into a list in memory that tests can query. A static
 * function has to serve as the handler, so it finds the living object through one shared pointer
 * and appends under that object's mutex. The queries work on a copied list, so logging can go on
 * meanwhile. Captures must not overlap, as they share that pointer. Messages are not passed on to
 * the earlier handler.
 */
#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace veldratest {

/// Records every Qt message while it lives, with its context (category,
/// source file, line and function), from whichever thread logs it.
class LogCapture
{
public:
    struct Entry
    {
        QtMsgType type;
        QString category;
        QString text;
        // Empty, with `line` 0, where the logging code is built without message context, as Qt
        // release builds are by default.
        QString file;
        int line;
        QString function;
    };

    LogCapture()
    {
        // Set before the handler is installed, so that its first message already finds the object.
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<Entry> entries() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_entries;
    }

    /// The texts of all messages, in order.
    QStringList texts() const
    {
        QStringList texts;
        for (const Entry& entry : entries())
            texts.append(entry.text);
        return texts;
    }

    /// The messages of one type whose text starts with `prefix`.
    QList<Entry> find(QtMsgType type, const QString& prefix) const
    {
        // A null prefix matches every text: `find(QtWarningMsg, QString())` gives all warnings.
        QList<Entry> found;
        for (const Entry& entry : entries())
            if (entry.type == type && entry.text.startsWith(prefix))
                found.append(entry);
        return found;
    }
    int count(QtMsgType type) const
    {
        int n = 0;
        for (const Entry& entry : entries())
            n += entry.type == type ? 1 : 0;
        return n;
    }

private:
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (LogCapture* capture = current()) {
            const QMutexLocker lock(&capture->m_mutex);
            capture->m_entries.append({type, QString::fromUtf8(context.category), text, QString::fromUtf8(context.file),
                                       context.line, QString::fromUtf8(context.function)});
        }
    }

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};

} // namespace veldratest
