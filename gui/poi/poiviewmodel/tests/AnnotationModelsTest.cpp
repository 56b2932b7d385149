/*
 * Tests the annotation list, the models of single annotations, the painted item and the picture
 * model against real `Picture` objects. Most tests write through a model and read the picture
 * back, or the reverse, and count signals with spies to catch missing or repeated ones. Positions
 * are stored in pixels but pass through the models as fractions of the displayed image. Removals
 * are queued, so tests of the list must let events run before they look at the rows again.
 */
#include "PoiFixture.h"

#include <poiviewmodel/AnnotationItem.h>
#include <poiviewmodel/AnnotationsModel.h>
#include <poiviewmodel/PictureModel.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace korv;

namespace {

/// Opens the label maker of the list model to the tests.
class LabelledAnnotationsModel : public AnnotationsModel
{
public:
    using AnnotationsModel::createAnnotationText;
};

// The letters have no zero digit: 0 to 25 give A to Z, 26 starts again at AA, and 702 (26 + 26 ×
// 26) is the first with three letters. Being measured changes the word of a line only; a point
// stays "Point". An unknown type has an empty word but keeps the space, as in " C".
TEST(AnnotationLabelTest, TypeWordAndBijectiveBase26Letters)
{
    struct Case
    {
        int number;
        Annotation::Type type;
        bool measured;
        const char* label;
    };
    const Case cases[] = {
        {0, Annotation::Point, false, "Point A"},        {25, Annotation::Point, false, "Point Z"},
        {26, Annotation::Line, false, "Line AA"},         {27, Annotation::Line, true, "Measurement AB"},
        {51, Annotation::Circle, false, "Circle AZ"},     {52, Annotation::Generic, false, "Annotation BA"},
        {701, Annotation::Point, true, "Point ZZ"},       {702, Annotation::Point, false, "Point AAA"},
        {2, Annotation::Type(9), false, " C"},            {28, Annotation::Type(-1), true, " AC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelledAnnotationsModel::createAnnotationText(c.number, c.type, c.measured),
                  QString::fromLatin1(c.label))
            << c.number;
}

class AnnotationModelsTest : public ::testing::Test
{
protected:
    void SetUp() override { picture.editProperties()->setPixelLength(Length(1, mm, true)); }
    // No event loop runs between tests, so objects given to `deleteLater` would otherwise outlive
    // their test.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    /// Runs the queued removals, then the deferred deletions.
    static void settle()
    {
        // The order matters: a queued removal may itself post a deletion, and `processEvents` does
        // not run deferred deletions when called outside an event loop.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Gives null when the row does not exist, since an invalid variant casts to a null pointer.
    AnnotationModel* row(const AnnotationsModel& model, int row) const
    {
        return qvariant_cast<AnnotationModel*>(model.index(row).data(AnnotationsModel::AnnotationRole));
    }

    // The 400 × 200 size sets the numbers in the tests: the fraction (0.25, 0.25) is pixel (100,
    // 50). As a fixture member it outlives the models made in a test body.
    Picture picture{QImage(400, 200, QImage::Format_RGB32)};
};

TEST_F(AnnotationModelsTest, RowsFollowThePictureAndRemovalGoesThroughIt)
{
    auto* existing = new PointAnnotation(picture.properties());
    existing->setPosition(QPointF(10, 10));
    picture.addAnnotation(existing);
    picture.addAnnotation(new Annotation(Annotation::Circle, picture.properties()));
    AnnotationsModel model(&picture);
    // Checks the model's signals and indexes at each change, and aborts the test on a broken
    // contract.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The picture holds two annotations, but the circle gets no row.
    EXPECT_EQ(model.rowCount(), 1);

    model.createLineAnnotation(true);
    model.createPointAnnotation();
    settle();
    // The pending line was removed when the point was made.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0).data(AnnotationsModel::DelegateUrlRole).toString(),
              QStringLiteral("qrc:/poi/qml/PointAnnotation.qml"));
    EXPECT_EQ(row(model, 1)->text(), QStringLiteral("Point B"));
    // The first point, the circle and the new point: the pending line has left the picture too,
    // not just the list.
    EXPECT_EQ(picture.annotations().size(), 3);

    model.createLineAnnotation(false);
    settle();
    // Point B was never placed, so making the line removed it and the count stays at two. The line
    // is still labelled C: the letter of the removed point is not used again.
    ASSERT_EQ(model.rowCount(), 2);
    auto* line = qobject_cast<LineAnnotationModel*>(row(model, 1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Line C"));
    EXPECT_EQ(model.index(1).data(AnnotationsModel::DelegateUrlRole).toString(),
              QStringLiteral("qrc:/poi/qml/LineAnnotation.qml"));
    line->setP1(QPointF(0.25, 0.5));
    line->setP2(QPointF(0.75, 0.5));
    EXPECT_TRUE(line->ready());

    // Every row ready: nothing to clear.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.clearPendingAnnotation();
    settle();
    EXPECT_EQ(removed.count(), 0);

    QPointer<AnnotationModel> gone = row(model, 0);
    gone->remove();
    // `remove` only queues the removal, so the row is still there until events run.
    EXPECT_EQ(model.rowCount(), 2);
    settle();
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(gone.isNull());
    // The circle and the line are left.
    EXPECT_EQ(picture.annotations().size(), 2);

    // A row past the end and a role the model does not serve both read as invalid, and removing
    // null changes nothing.
    EXPECT_FALSE(model.index(5).data(AnnotationsModel::AnnotationRole).isValid());
    EXPECT_FALSE(model.index(0).data(Qt::DisplayRole).isValid());
    model.removeAnnotation(nullptr);
    EXPECT_EQ(model.rowCount(), 1);
}

// Without a picture there is nothing to own an annotation, so both create calls must leave the
// list empty.
TEST_F(AnnotationModelsTest, WithoutPictureNothingIsCreated)
{
    AnnotationsModel model(nullptr);
    model.createPointAnnotation();
    model.createLineAnnotation(true);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(AnnotationModelsTest, DefinedPointsAndReadiness)
{
    LineAnnotation line(picture.properties());
    LineAnnotationModel model(&line);
    QSignalSpy ready(&model, &AnnotationModel::readyChanged);
    // (0, 0) of the display is the stored (0, 0): not defined.
    model.setP1(QPointF(0, 0));
    EXPECT_FALSE(model.p1Defined());
    model.setP1(QPointF(0.5, 0.5));
    EXPECT_TRUE(model.p1Defined());
    EXPECT_FALSE(model.p2Defined());
    // Setting one end leaves the other at (0, 0), which is what counts as not defined.
    EXPECT_EQ(line.line().p2(), QPointF(0, 0));
    EXPECT_FALSE(model.ready());
    model.setP2(QPointF(0.25, 1));
    EXPECT_TRUE(model.ready());
    // Fractions times the image size: (0.5 × 400, 0.5 × 200) is (200, 100), and (0.25 × 400, 1 ×
    // 200) is (100, 200).
    EXPECT_EQ(line.line(), QLineF(200, 100, 100, 200));
    EXPECT_EQ(model.p2(), QPointF(0.25, 1));
    // Three writes gave two signals, while `ready` itself turned true only once: the signal also
    // reports a change that leaves the line unready.
    EXPECT_EQ(ready.count(), 2);

    PointAnnotation point(picture.properties());
    PointAnnotationModel pointModel(&point);
    EXPECT_FALSE(pointModel.ready());
    // A billionth of a pixel away from the origin is enough to be defined.
    point.setPosition(QPointF(0, 1e-9));
    EXPECT_TRUE(pointModel.pointDefined());
}

TEST_F(AnnotationModelsTest, ZoomMovesPointsButUndistortionDoesNot)
{
    PointAnnotation point(picture.properties());
    point.setPosition(QPointF(100, 50));
    PointAnnotationModel model(&point);
    LineAnnotation line(picture.properties());
    LineAnnotationModel lineModel(&line);
    QSignalSpy pointChanged(&model, &PointAnnotationModel::pointChanged);
    QSignalSpy lineChanged(&lineModel, &LineAnnotationModel::lineChanged);
    QSignalSpy undistortion(&model, &AnnotationModel::undistortionChanged);

    picture.editProperties()->setUndistorted(true);
    EXPECT_EQ(pointChanged.count(), 0);
    EXPECT_EQ(lineChanged.count(), 0);
    EXPECT_EQ(undistortion.count(), 1);
    // Pixel (100, 50) of 400 × 200. Undistortion has its own signal and leaves the fractions as
    // they were.
    EXPECT_EQ(model.point(), QPointF(0.25, 0.25));

    picture.editProperties()->setZoom(2, QPointF(0, 0));
    EXPECT_EQ(pointChanged.count(), 1);
    EXPECT_EQ(lineChanged.count(), 1);
    // Zoom 2 from the top left corner shows half of each side, so the fraction doubles from 0.25
    // to 0.5.
    EXPECT_EQ(model.point(), QPointF(0.5, 0.5));
}

/// Counts the item connections of a point model.
class CountedPointModel : public PointAnnotationModel
{
public:
    using PointAnnotationModel::PointAnnotationModel;
    // `receivers` is protected in `QObject`, hence the subclass.
    int itemConnections() const { return receivers(SIGNAL(pointChanged())); }
};

TEST_F(AnnotationModelsTest, PaintedItemFollowsOneModelAndReportsItsLabelOnce)
{
    PointAnnotation point(picture.properties());
    point.setPosition(QPointF(200, 100));
    point.setText(QStringLiteral("Point A"));
    CountedPointModel model(&point);
    PointAnnotationItem item;
    item.setSize(QSizeF(400, 200));
    item.setPoint(&model);
    // Setting the same model again must not add a second connection.
    item.setPoint(&model);
    EXPECT_EQ(model.itemConnections(), 1);

    QSignalSpy bounds(&item, &AnnotationItem::boundingRectChanged);
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    // The second painting finds the same label bounds, so only the first may announce a change.
    for (int i = 0; i < 2; ++i) {
        QPainter painter(&image);
        item.paint(&painter);
    }
    EXPECT_EQ(bounds.count(), 1);
    EXPECT_FALSE(item.boundingRect().isEmpty());
    // The point is drawn at y = 100, the middle of the item, and its label must end above it.
    EXPECT_LT(item.boundingRect().bottom(), 100);

    item.setPoint(nullptr);
    EXPECT_EQ(model.itemConnections(), 0);
    QPainter painter(&image);
    // Must be set before the painting that logs the warning.
    QTest::ignoreMessage(QtWarningMsg, "Point is not defined");
    item.paint(&painter);
    EXPECT_EQ(bounds.count(), 1);
}

TEST_F(AnnotationModelsTest, PictureModelReadsWritesAndDefaults)
{
    // On the heap, so that it can be deleted below while the model lives on.
    auto* owned = new Picture(QImage(400, 200, QImage::Format_RGB32));
    PictureModel model(owned);
    PictureProperties* properties = owned->editProperties();
    QSignalSpy offset(&model, &PictureModel::thermalOffsetChanged);
    QSignalSpy contrast(&model, &PictureModel::contrastChanged);

    model.setThermalOffsetX(3);
    model.setThermalOffsetY(4);
    EXPECT_EQ(properties->thermalOffset(), QPointF(3, 4));
    model.setThermalOffsetX(5);
    // Writing one axis keeps the other: y stays 4.
    EXPECT_EQ(properties->thermalOffset(), QPointF(5, 4));
    EXPECT_EQ(offset.count(), 3);
    // Writing the value already held must not signal.
    model.setContrast(model.contrast());
    EXPECT_EQ(contrast.count(), 0);
    model.setContrast(2);
    EXPECT_EQ(contrast.count(), 1);
    EXPECT_EQ(model.contrast(), 2);

    model.setZoomOnly(2);
    EXPECT_EQ(model.zoom(), 2);
    EXPECT_EQ(properties->offset(), QPointF(0, 0));
    // About the centre of the displayed image.
    model.setZoom(4, QPointF(0.5, 0.5));
    // At zoom 2 from (0, 0) the view covers 0 to 0.5, so its centre is 0.25 of the picture. Zoom 4
    // shows 0.25 of each side, and centring that on 0.25 starts it at 0.25 - 0.125 = 0.125.
    EXPECT_EQ(properties->offset(), QPointF(0.125, 0.125));
    properties->setDistance(Length(3, korv::m, true));
    EXPECT_TRUE(model.isDistanceValid());
    EXPECT_EQ(model.revId(), 0);
    owned->setImage(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_EQ(model.revId(), 1);

    QSignalSpy minMax(&model, &PictureModel::thermalMinMaxChanged);
    properties->setThermalMinMax(10, 20);
    model.setThermalSliderMax(15);
    EXPECT_EQ(model.thermalSliderMax(), 15);
    // The spy was there before both calls: neither the new range nor the slider write raises this
    // signal.
    EXPECT_EQ(minMax.count(), 0);

    // From here each read must fall back to its default, and the writes further down must be
    // ignored.
    delete owned;
    EXPECT_EQ(model.contrast(), 1.0);
    EXPECT_EQ(model.brightness(), 0.0);
    EXPECT_EQ(model.zoom(), 0.0);
    EXPECT_EQ(model.thermalOpacity(), 0.0);
    EXPECT_EQ(model.thermalOffsetX(), 0.0);
    EXPECT_EQ(model.thermalOffsetY(), 0.0);
    EXPECT_EQ(model.thermalMax(), 65535);
    EXPECT_EQ(model.thermalSliderMax(), 65535);
    EXPECT_EQ(model.thermalVideoMax(), 65535);
    EXPECT_EQ(model.thermalMin(), 0);
    EXPECT_EQ(model.thermalSliderMin(), 0);
    EXPECT_EQ(model.thermalVideoMin(), 0);
    EXPECT_FALSE(model.isUndistorted());
    EXPECT_FALSE(model.showThermal());
    EXPECT_FALSE(model.hasThermal());
    EXPECT_FALSE(model.hasThermalMinMax());
    EXPECT_FALSE(model.isDistanceValid());
    EXPECT_EQ(model.thermalColorMap(), ColorMap::Type(0));
    EXPECT_EQ(model.revId(), 0);
    model.setContrast(3);
    model.setZoom(2, QPointF(0.5, 0.5));
    EXPECT_EQ(model.contrast(), 1.0);

    PictureModel late(nullptr);
    // A model made without a picture still has an annotation list, an empty one.
    EXPECT_EQ(late.annotations()->rowCount(), 0);
}

} // namespace

namespace {

TEST(AnnotationItemThreadTest, LabelChangeFromTheRenderThreadIsAnnouncedOnTheItemsThread)
{
    PointAnnotationItem item;
    QSignalSpy bounds(&item, &AnnotationItem::boundingRectChanged);
    Qt::HANDLE announcedOn = nullptr;
    // Connected without a receiver object, so the lambda runs directly on whichever thread emits
    // and records that thread.
    QObject::connect(&item, &AnnotationItem::boundingRectChanged,
                     [&] { announcedOn = QThread::currentThreadId(); });
    std::unique_ptr<QThread> render(QThread::create([&] { item.setPolygon(QPolygonF(QRectF(1, 2, 3, 4))); }));
    render->start();
    // Waiting for the thread to end makes it sound to read the item here.
    render->wait();
    // The new rectangle can be read at once, but its signal waits until this thread handles its
    // events.
    EXPECT_EQ(bounds.count(), 0);
    EXPECT_EQ(item.boundingRect(), QRectF(1, 2, 3, 4));
    QCoreApplication::processEvents();
    EXPECT_EQ(bounds.count(), 1);
    EXPECT_EQ(announcedOn, QThread::currentThreadId());
}

} // namespace
