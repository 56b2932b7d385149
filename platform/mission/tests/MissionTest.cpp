/*
 * Checks how pictures convert coordinates and how annotations, snapshots and points of interest
 * announce their changes. The picture properties hold the image size, zoom and offset that
 * conversions use, and a line annotation measures itself through the same properties. The
 * ownership tests follow objects from being added, through removal, to deletion, which happens
 * later through posted events. Those events must be sent by hand here before a test may expect an
 * object to be gone. The snapshot registry is shared by the whole process, so a snapshot's id must
 * be free again when its test ends.
 */
#include <mission/IPointOfInterest.h>
#include <mission/SnapshotRegistry.h>

#include <QSignalSpy>
#include <QTest>
#include <QtNumeric>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// Scaling there and back leaves rounding errors, so each axis is compared within 1e-9 rather than
// exactly.
void expectNear(const QPointF& actual, const QPointF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

TEST(PicturePropertiesTest, ConversionsRoundTripForEveryActionAndZoom)
{
    PictureProperties properties;
    properties.setImageSize(QSize(400, 300));
    for (double zoom : {1.0, 2.5}) {
        properties.setZoom(zoom, QPointF(0.3, 0.6));
        for (int action : {PictureProperties::Relative, PictureProperties::Zoom, PictureProperties::View}) {
            SCOPED_TRACE(action);
            const QPointF point(123.5, 77.25);
            const QPointF there = properties.convert(point, action, PictureProperties::Forward);
            // This proves only that the two directions undo each other; a scale wrong in both
            // would still pass, which is why the next test checks fixed values.
            expectNear(properties.convert(there, action, PictureProperties::Backward), point);
            // The line overload must treat an end as the point overload does; doubling the point
            // gives a second end of (247, 154.5).
            const QLineF line = properties.convert(QLineF(point, point * 2), action, PictureProperties::Forward);
            expectNear(line.p2(), properties.convert(point * 2, action, PictureProperties::Forward));
        }
    }
}

TEST(PicturePropertiesTest, ConversionsMeanPixelsRelativeAndView)
{
    PictureProperties properties;
    properties.setImageSize(QSize(400, 300));
    // Relative coordinates are fractions of the image: 200 / 400 = 0.5 and 75 / 300 = 0.25.
    expectNear(properties.convert(QPointF(200, 75), PictureProperties::Relative, PictureProperties::Forward),
               QPointF(0.5, 0.25));
    // Zoom 2 about the centre keeps the centre where it is shown.
    properties.setZoom(2, QPointF(0.5, 0.5));
    // The offset is the relative point shown at the view's top left corner. For 0.5 to stay at 0.5
    // under zoom 2, (0.5 - offset) * 2 must be 0.5, so the offset is 0.25.
    expectNear(properties.offset(), QPointF(0.25, 0.25));
    // View takes pixels through both steps: 200 / 400 = 0.5, then (0.5 - 0.25) * 2 = 0.5. Zoom,
    // checked next, takes only the second step and starts from relative coordinates.
    expectNear(properties.convert(QPointF(200, 150), PictureProperties::View, PictureProperties::Forward),
               QPointF(0.5, 0.5));
    expectNear(properties.convert(QPointF(0.5, 0.5), PictureProperties::Zoom, PictureProperties::Forward),
               QPointF(0.5, 0.5));
    expectNear(properties.zoomTransform().map(QPointF(0.25, 0.25)), QPointF(0, 0));
    // Zooming about the offset keeps the offset.
    properties.setZoom(4, properties.offset());
    expectNear(properties.offset(), QPointF(0.25, 0.25));
    // A centre is shown in the middle of the view, at a new zoom or the same.
    properties.setZoomCentre(2, QPointF(0.5, 0.5));
    expectNear(properties.offset(), QPointF(0.25, 0.25));
    properties.setZoomCentre(2, QPointF(0.3, 0.7));
    // The view spans 1 / zoom of the image, so the offset is the centre less half of that: 0.3 -
    // 0.25 = 0.05 and 0.7 - 0.25 = 0.45.
    expectNear(properties.offset(), QPointF(0.05, 0.45));
    expectNear(properties.convert(QPointF(0.3, 0.7), PictureProperties::Zoom, PictureProperties::Forward),
               QPointF(0.5, 0.5));
    // Other actions leave points alone; an empty size counts as 1 × 1.
    EXPECT_EQ(properties.convert(QPointF(3, 4), 0, 0), QPointF(3, 4));
    PictureProperties empty;
    EXPECT_EQ(empty.convert(QPointF(3, 4), PictureProperties::Relative, 0), QPointF(3, 4));
}

TEST(PicturePropertiesTest, SettersSignalOnlyChanges)
{
    PictureProperties properties;
    QSignalSpy zoom(&properties, &PictureProperties::zoomChanged);
    QSignalSpy offset(&properties, &PictureProperties::thermalOffsetChanged);
    // Zoom 1 about the origin is the starting state, and a zoom of 0 is refused, so neither may
    // signal.
    properties.setZoom(1, QPointF());
    properties.setZoom(0, QPointF());
    properties.setZoom(2, QPointF());
    // With zoom 2 and offset (0, 0) from the call before, the view's centre already is (0.25,
    // 0.25), so this changes nothing. The negative zoom and the infinite centre after it must be
    // refused.
    properties.setZoomCentre(2, QPointF(0.25, 0.25));
    properties.setZoomCentre(-1, QPointF(0.5, 0.5));
    properties.setZoomCentre(2, QPointF(qInf(), 0.5));
    properties.setThermalOffset(QPointF(1, 2));
    properties.setThermalOffset(QPointF(1, 2));
    EXPECT_EQ(zoom.count(), 1);
    EXPECT_EQ(offset.count(), 1);
}

TEST(LineAnnotationTest, LengthFollowsThePixelLengthAndPlacedEnds)
{
    Picture picture(QImage(100, 100, QImage::Format_RGB32));
    LineAnnotation line(picture.properties());
    line.setLine(QLineF(10, 10, 40, 50));
    EXPECT_FALSE(line.lineLength().isValid());
    // The line is not set again: its length must follow the properties it was built with. Its ends
    // lie 30 and 40 pixels apart, so it is 50 pixels long, and at 2 mm each that makes 100 mm.
    picture.editProperties()->setPixelLength(Length(2, mm, true));
    EXPECT_EQ(line.lineLength(), Length(100, mm, true));
    // An end at (0, 0) counts as not placed, so the line has no length although the pixel length
    // is known.
    line.setLine(QLineF(QPointF(0, 0), QPointF(40, 50)));
    EXPECT_FALSE(line.lineLength().isValid());
}

TEST(PictureTest, AnnotationsAreOwnedNumberedAndRemovedLater)
{
    Picture picture(QImage(10, 10, QImage::Format_RGB32));
    QSignalSpy added(&picture, &IPicture::annotationAdded);
    QSignalSpy removed(&picture, &IPicture::annotationRemoved);
    // The QPointer turns null when the annotation is destroyed, which lets the test tell removal
    // from deletion.
    QPointer<Annotation> point = new PointAnnotation(picture.properties());
    picture.addAnnotation(point);
    picture.addAnnotation(point);
    EXPECT_EQ(point->parent(), &picture);
    EXPECT_EQ(added.count(), 1);
    // Adding an annotation uses up no id, so the first one handed out is still 0.
    EXPECT_EQ(picture.createAnnotationId(), 0);
    EXPECT_EQ(picture.createAnnotationId(), 1);
    picture.removeAnnotation(point);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_TRUE(picture.annotations().isEmpty());
    EXPECT_FALSE(point.isNull());
    QTest::qWait(0);
    // Deferred deletions wait for control to return to an event loop, which a plain test never
    // does, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(point.isNull());

    QSignalSpy image(&picture, &IPicture::imageChanged);
    picture.setImage(QImage(20, 10, QImage::Format_RGB32));
    EXPECT_EQ(picture.revId(), 1);
    // The size must follow the new image, since relative conversions divide by it.
    EXPECT_EQ(picture.properties()->imageSize(), QSize(20, 10));
    EXPECT_EQ(image.count(), 1);
}

TEST(PointOfInterestTest, ManagerAndRegistryFollowPointsAndSnapshots)
{
    PointOfInterestManager manager;
    QSignalSpy added(&manager, &PointOfInterestManager::poiAdded);
    QSignalSpy removedPoi(&manager, &PointOfInterestManager::poiRemoved);
    auto* b = new PointOfInterest(QStringLiteral("b"));
    auto* a = new PointOfInterest(QStringLiteral("a"));
    manager.addPoi(b);
    manager.addPoi(a);
    // The id "a" is taken, so this point is refused; the manager as its parent still frees it. The
    // keys below come out sorted by id, not in the order of adding.
    manager.addPoi(new PointOfInterest(QStringLiteral("a"), &manager));
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(manager.pois().keys(), (QList<QString>{QStringLiteral("a"), QStringLiteral("b")}));

    QSignalSpy snapshotAdded(a, &IPointOfInterest::snapshotAdded);
    QSignalSpy snapshotRemoved(a, &IPointOfInterest::snapshotRemoved);
    auto* snapshot = new Snapshot(QStringLiteral("s1"), new Picture(QImage(4, 4, QImage::Format_RGB32)));
    a->addSnapshot(snapshot);
    EXPECT_EQ(snapshotAdded.count(), 1);
    EXPECT_EQ(SnapshotRegistry::get().snapshot(QStringLiteral("s1")), snapshot);
    // Removal empties the point's list at once, but the snapshot object lives until the deferred
    // deletion below. After that the registry must answer null, not a dangling pointer.
    snapshot->remove(snapshot);
    EXPECT_EQ(snapshotRemoved.count(), 1);
    EXPECT_TRUE(a->snapshots().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SnapshotRegistry::get().snapshot(QStringLiteral("s1")), nullptr);

    QSignalSpy pointRemoved(a, &IPointOfInterest::removed);
    // A point ignores a removal that names another id; only its own id makes it signal, upon which
    // the manager drops it and keeps "b".
    a->remove(QStringLiteral("other"));
    EXPECT_EQ(pointRemoved.count(), 0);
    a->remove(a->id());
    EXPECT_EQ(pointRemoved.count(), 1);
    EXPECT_EQ(removedPoi.count(), 1);
    EXPECT_EQ(manager.pois().size(), 1);
}

} // namespace
