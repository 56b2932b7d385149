#pragma once

#include <peers/PythonPeer.h>

#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {

/// The drone's firmware service (testing/drone/firmware_service_fake.py) on
/// loopback, started for each test with `serviceArguments`.
class FirmwareServiceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_service = std::make_unique<testing::PythonPeer>(
            QStringLiteral(FIRMWARE_SERVICE_FAKE), serviceArguments());
        ASSERT_TRUE(m_service->start()) << qPrintable(m_service->errorString());
    }

    /// The service's options (see the script); none by default.
    virtual QStringList serviceArguments() const { return {}; }

    /// Waits until the service saw the updater's WebSocket open. The updater
    /// opens it and posts the upload at once: either may reach the service
    /// first, and the drone speaks on the WebSocket only once it is open.
    bool webSocketOpened(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([this] { return !events(QStringLiteral("ws-open")).isEmpty(); }, timeoutMs);
    }

    /// Posts to a control address of the fake and waits for its answer.
    QByteArray control(const QString& path, const QByteArray& body = {})
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(m_service->url(path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        QNetworkReply* reply = manager.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray answer = reply->readAll();
        delete reply;
        return answer;
    }

    /// The records of one event seen so far. The service keeps every record:
    /// one read and cleared apart could lose a record that came between.
    QList<QJsonObject> events(const QString& event)
    {
        m_records = m_service->records(50);
        QList<QJsonObject> found;
        for (const QJsonObject& record : m_records)
            if (record.value(QStringLiteral("event")).toString() == event)
                found.append(record);
        return found;
    }

    /// Every record seen so far, in order.
    QList<QJsonObject> allEvents()
    {
        events(QString());
        return m_records;
    }

    std::unique_ptr<testing::PythonPeer> m_service;
    QList<QJsonObject> m_records;
};

} // namespace korv::test
