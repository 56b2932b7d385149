#pragma once

#include <mission/IPointOfInterest.h>

#include <QAbstractItemModelTester>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace poitest {

/// A manager with helpers to make points with snapshots, and item-model
/// testers (fatal mode) that stay attached while rows come and go.
class Fixture
{
public:
    korv::PointOfInterest* addPoi(const QString& id, const QString& name, int snapshots = 0)
    {
        auto* poi = new korv::PointOfInterest(id);
        poi->setName(name);
        for (int i = 0; i < snapshots; ++i)
            addSnapshot(poi, id + QStringLiteral("-s") + QString::number(i));
        manager.addPoi(poi);
        return poi;
    }

    static korv::Snapshot* addSnapshot(korv::PointOfInterest* poi, const QString& id, QSize size = QSize(40, 30))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        auto* snapshot = new korv::Snapshot(id, new korv::Picture(image));
        poi->addSnapshot(snapshot);
        return snapshot;
    }

    void watch(QAbstractItemModel* model)
    {
        testers.push_back(
            std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }

    korv::PointOfInterestManager manager;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

/// What an asynchronous image provider answered.
struct Answer
{
    bool finished = false;
    QImage image;
    QString error;
};

/// Asks the provider as the engine does and waits for the answer.
inline Answer ask(QQuickAsyncImageProvider& provider, const QString& id, const QSize& requestedSize)
{
    const std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, requestedSize));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    Answer answer;
    answer.finished = finished.wait(60000);
    const std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
    answer.image = factory ? factory->image() : QImage();
    answer.error = response->errorString();
    return answer;
}

/// Runs deferred deletions (objects the library deletes later).
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace poitest
