#pragma once

#include <veldratest/LogCapture.h>

#include <QStringList>

// The warnings logged while it lives, read in portions: take() returns those
// not yet taken.
class WarningLog
{
public:
    QStringList warnings() const
    {
        QStringList texts;
        const auto& entries = m_log.entries();
        for (qsizetype i = m_taken; i < entries.size(); ++i)
            if (entries[i].type == QtWarningMsg)
                texts.append(entries[i].text);
        return texts;
    }

    QStringList take()
    {
        const QStringList texts = warnings();
        m_taken = m_log.entries().size();
        return texts;
    }

    const veldratest::LogCapture& log() const { return m_log; }

private:
    veldratest::LogCapture m_log;
    qsizetype m_taken = 0;
};
