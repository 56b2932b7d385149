#pragma once

#include <QByteArray>
#include <QNetworkReply>

namespace korv {

/// A reply with its whole content in memory, opened unbuffered and read once.
/// `answer` fills it and schedules `readyRead`, then `finished`, on the next
/// turns of the event loop.
class TestNetworkReply : public QNetworkReply
{
public:
    TestNetworkReply();
    ~TestNetworkReply() override;

    void setStatus(int statusCode, const QByteArray& reasonPhrase);
    void setContentType(const QString& contentType);
    void answer(const QByteArray& content);

    bool isSequential() const override;
    qint64 bytesAvailable() const override;
    void abort() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    QByteArray m_content;
    qint64 m_offset = 0;
};

} // namespace korv
