/*
 * Fixes the behaviour of the mission fakes that other tests can lean on: which calls signal, in
 * what order relative to the stored state, and that pointers are kept without ownership. Most
 * tests drive one fake directly and watch it through a QSignalSpy or a connected lambda. The last
 * one plugs the fake feed into a real PointOfInterestManager and follows a frame from the feed to
 * the picture of a snapshot. Apart from the removal from another thread, signals arrive within the
 * call, so the checks need no event loop.
 */
#include <missionfakes/TestFlightDatabase.h>
#include <missionfakes/TestPicture.h>
#include <missionfakes/TestPointOfInterest.h>
#include <missionfakes/TestSnapshot.h>
#include <missionfakes/TestSnapshotFeed.h>

#include <mission/IPointOfInterest.h>

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// Without a uuid the result starts from an empty string, just as the descriptor relocateFlight
// makes for an unknown path, so the two can be compared as a whole.
FlightDescriptorData atPath(const QString& path, const QString& uuid = QString())
{
    FlightDescriptorData data(uuid);
    data.setEkvoFilePath(path);
    return data;
}

// Keeps the order of the list, so comparing the result checks the order as well as the content.
QStringList paths(const QList<FlightDescriptorData>& flights)
{
    QStringList result;
    for (const FlightDescriptorData& data : flights)
        result << data.ekvoFilePath();
    return result;
}

TEST(TestFlightDatabaseTest, ListsInAscendingPathOrderAndReplacesByPath)
{
    TestFlightDatabase database;
    EXPECT_TRUE(database.listFlights().isEmpty());
    EXPECT_TRUE(database.addFlight(atPath(QStringLiteral("/b"), QStringLiteral("first"))));
    EXPECT_TRUE(database.addFlight(atPath(QStringLiteral("/a"))));
    EXPECT_TRUE(database.addFlight(atPath(QStringLiteral("/B"))));
    // QString compares by character code: B is 66, a is 97 and b is 98, so the capital comes first
    // although it was added last.
    EXPECT_EQ(paths(database.listFlights()), (QStringList{QStringLiteral("/B"), QStringLiteral("/a"), QStringLiteral("/b")}));
    // The path is already stored, so the size stays 3. It also sorts last, which is why last()
    // shows the uuid of the replacement.
    EXPECT_TRUE(database.addFlight(atPath(QStringLiteral("/b"), QStringLiteral("second"))));
    EXPECT_EQ(database.listFlights().size(), 3);
    EXPECT_EQ(database.listFlights().last().uuid(), QStringLiteral("second"));
}

TEST(TestFlightDatabaseTest, RemovalGoesThroughItsSignal)
{
    TestFlightDatabase database;
    database.addFlight(atPath(QStringLiteral("/a")));
    QSignalSpy removed(&database, &TestFlightDatabase::remove);
    bool goneForOtherReceivers = false;
    // Direct connections run in the order they were made, and the fake made its own in its
    // constructor, so the entry is gone before this lambda looks. Each emission overwrites the
    // flag, so the value checked below comes from the removal of /a.
    QObject::connect(&database, &TestFlightDatabase::remove, &database,
                     [&](const QString& path) { goneForOtherReceivers = !database.containsFlight(path); });
    EXPECT_TRUE(database.removeFlight(QStringLiteral("/missing")));
    EXPECT_EQ(database.listFlights().size(), 1);
    EXPECT_TRUE(database.removeFlight(QStringLiteral("/a")));
    EXPECT_TRUE(goneForOtherReceivers);
    EXPECT_FALSE(database.containsFlight(QStringLiteral("/a")));
    // The unknown path was announced too, so two removals give two signals although only one entry
    // went.
    ASSERT_EQ(removed.count(), 2);
    EXPECT_EQ(removed[0][0].toString(), QStringLiteral("/missing"));
}

TEST(TestFlightDatabaseTest, RemovalFromAnotherThreadWaitsForTheOwnersLoop)
{
    TestFlightDatabase database;
    database.addFlight(atPath(QStringLiteral("/a")));
    // The database lives in the test's thread, so a signal emitted from this worker is queued for
    // that thread instead of calling onRemove directly.
    QThread* thread = QThread::create([&database] { database.removeFlight(QStringLiteral("/a")); });
    thread->start();
    // Waiting blocks without running this thread's event loop, so the removal is still pending
    // afterwards. The caller owns the thread made by create and deletes it once it has finished.
    thread->wait();
    delete thread;
    EXPECT_TRUE(database.containsFlight(QStringLiteral("/a")));
    // Delivers the queued onRemove call; until then the entry is still stored.
    QCoreApplication::processEvents();
    EXPECT_FALSE(database.containsFlight(QStringLiteral("/a")));
}

TEST(TestFlightDatabaseTest, RelocationMovesOrMakesTheEntry)
{
    TestFlightDatabase database;
    // Nothing is stored under the old path, so a fresh descriptor with only its path set is added.
    EXPECT_TRUE(database.relocateFlight(QStringLiteral("/nowhere"), QStringLiteral("/new")));
    ASSERT_EQ(database.listFlights().size(), 1);
    EXPECT_EQ(database.listFlights()[0], atPath(QStringLiteral("/new")));

    database.addFlight(atPath(QStringLiteral("/old"), QStringLiteral("u")));
    // The new path is still taken by the entry made above. Of the two entries one is taken out and
    // then overwrites the other, so a single one is left, with the uuid of the moved flight.
    EXPECT_TRUE(database.relocateFlight(QStringLiteral("/old"), QStringLiteral("/new")));
    EXPECT_FALSE(database.containsFlight(QStringLiteral("/old")));
    ASSERT_EQ(database.listFlights().size(), 1);
    EXPECT_EQ(database.listFlights()[0].uuid(), QStringLiteral("u"));
    EXPECT_EQ(database.listFlights()[0].ekvoFilePath(), QStringLiteral("/new"));
}

TEST(TestSnapshotFeedTest, AnswersAtOnceWithWhatWasSet)
{
    TestSnapshotFeed feed;
    QSignalSpy fetched(&feed, &ISnapshotFeed::fetched);
    feed.fetchData(Time(1, sec, true), QStringLiteral("ignored.jpg"));
    ASSERT_EQ(fetched.count(), 1);
    // Positions follow the arguments of fetched: 0 video frame, 1 thermal frame, 2 and 3 the
    // constant zeros, 4 distance, 5 camera type, 6 camera pose, 7 dose rate, 8 request number.
    EXPECT_TRUE(fetched[0][0].value<QImage>().isNull());
    EXPECT_EQ(fetched[0][5].value<CameraType>(), CameraType::Unknown);
    EXPECT_FALSE(fetched[0][4].value<Length>().isValid());

    // The two frames differ in size, so mixing them up would fail the size checks below.
    feed.setVideoFrame(QImage(4, 3, QImage::Format_RGB32));
    feed.setThermalFrame(QImage(2, 2, QImage::Format_Grayscale16));
    feed.setCameraDistance(Length(3, m, true));
    feed.setCameraType(CameraType::Xacti);
    feed.setCameraPosition(Position(Time(1, sec, true), QVector3D(1, 2, 3), QQuaternion()));
    feed.setRadiationDoseRate(RadiationDoseRate(0.5, uSvh, true));
    feed.fetchData(Time(), QString());
    ASSERT_EQ(fetched.count(), 2);
    // Refers into the spy's own list, so no further signal should be recorded while it is in use.
    const QList<QVariant>& answer = fetched[1];
    EXPECT_EQ(answer[0].value<QImage>().size(), QSize(4, 3));
    EXPECT_EQ(answer[1].value<QImage>().size(), QSize(2, 2));
    EXPECT_EQ(answer[2].toDouble(), 0.0);
    EXPECT_EQ(answer[3].toDouble(), 0.0);
    EXPECT_EQ(answer[4].value<Length>(), Length(3, m, true));
    EXPECT_EQ(answer[5].value<CameraType>(), CameraType::Xacti);
    EXPECT_EQ(answer[6].value<Position>().position(), QVector3D(1, 2, 3));
    EXPECT_EQ(answer[7].value<RadiationDoseRate>(), RadiationDoseRate(0.5, uSvh, true));
}

TEST(TestPictureTest, SourcesSetComesBeforeTheImageChanges)
{
    TestPicture picture;
    EXPECT_TRUE(picture.resultingImage().isNull());
    EXPECT_FALSE(picture.isLoaded());
    EXPECT_EQ(picture.properties(), picture.editProperties());
    // The properties are a child of the picture and are deleted with it.
    EXPECT_EQ(picture.properties()->parent(), &picture);
    // Starts false, so the check also fails if the lambda never runs. Were the image stored first,
    // the lambda would find a 5 x 5 picture instead of a null one.
    bool sawPreviousImage = false;
    QObject::connect(&picture, &TestPicture::sourcesSet, &picture,
                     [&] { sawPreviousImage = picture.resultingImage().isNull(); });
    // The string form is looked up by its text at run time, so the types need the korv:: prefix
    // used in the signal's declaration; isValid tells whether the lookup succeeded.
    QSignalSpy sources(&picture, SIGNAL(sourcesSet(QImage, QImage, korv::CameraType, korv::Length)));
    ASSERT_TRUE(sources.isValid());
    picture.setSources(QImage(5, 5, QImage::Format_RGB32), QImage(), CameraType::Xacti, Length(1, mm, true));
    EXPECT_TRUE(sawPreviousImage);
    EXPECT_EQ(picture.resultingImage().size(), QSize(5, 5));
    ASSERT_EQ(sources.count(), 1);
    EXPECT_EQ(sources[0][2].value<CameraType>(), CameraType::Xacti);
    EXPECT_EQ(sources[0][3].value<Length>(), Length(1, mm, true));
    EXPECT_EQ(picture.revId(), 0);
}

TEST(TestPictureTest, AnnotationsAreKeptNotOwned)
{
    TestPicture picture;
    QSignalSpy added(&picture, &IPicture::annotationAdded);
    QSignalSpy removed(&picture, &IPicture::annotationRemoved);
    // Declared after the picture and so destroyed before it, while the properties it was built
    // from still exist.
    PointAnnotation annotation(picture.properties());
    EXPECT_TRUE(picture.addAnnotation(&annotation));
    EXPECT_TRUE(picture.addAnnotation(&annotation));
    EXPECT_TRUE(picture.addAnnotation(nullptr));
    EXPECT_EQ(picture.annotations().size(), 3);
    // One call drops both occurrences of the annotation and leaves the null entry.
    EXPECT_TRUE(picture.removeAnnotation(&annotation));
    EXPECT_EQ(picture.annotations(), (QList<Annotation*>{nullptr}));
    PointAnnotation never(picture.properties());
    EXPECT_TRUE(picture.removeAnnotation(&never));
    EXPECT_EQ(added.count(), 3);
    // The first removal dropped two entries but signalled once; the second found nothing and
    // signalled all the same.
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(removed[1][0].value<Annotation*>(), &never);
    EXPECT_EQ(annotation.parent(), nullptr);
    EXPECT_EQ(picture.createAnnotationId(), 0);
    EXPECT_EQ(picture.createAnnotationId(), 0);
    // The number is discarded, so the next one stays 0.
    picture.setNextAnnotationId(7);
    EXPECT_EQ(picture.nextAnnotationId(), 0);
    EXPECT_EQ(picture.copy(nullptr), nullptr);

    QSignalSpy loaded(&picture, &IPicture::loadedChanged);
    // The flag is false already, yet this call signals as well, which makes two signals for one
    // real change.
    picture.setLoaded(false);
    picture.setLoaded(true);
    EXPECT_EQ(loaded.count(), 2);
    EXPECT_TRUE(picture.isLoaded());
}

TEST(TestPointOfInterestTest, StartsEnabledNotLoadedAndUncritical)
{
    TestPointOfInterest poi(QStringLiteral("p"), nullptr);
    EXPECT_EQ(poi.id(), QStringLiteral("p"));
    EXPECT_TRUE(poi.enabled());
    EXPECT_FALSE(poi.isLoaded());
    EXPECT_EQ(poi.criticality(), Criticality::None);

    QSignalSpy criticality(&poi, &IPointOfInterest::criticalityChanged);
    QSignalSpy name(&poi, &IPointOfInterest::nameChanged);
    poi.setCriticality(Criticality::High);
    poi.setName(QStringLiteral("n"));
    poi.setComment(QStringLiteral("c"));
    poi.setTags({QStringLiteral("t")});
    poi.setEnabled(false);
    // Compared as a number, so this also ties the level High to the value 3.
    EXPECT_EQ(int(poi.criticality()), 3);
    EXPECT_EQ(criticality.count(), 1);
    // The name is stored silently, so code that waits for nameChanged gets no signal from this
    // fake.
    EXPECT_EQ(name.count(), 0);
    EXPECT_EQ(poi.name(), QStringLiteral("n"));
    EXPECT_FALSE(poi.enabled());
}

TEST(TestPointOfInterestTest, SnapshotsAreKeptNotOwnedAndRemovalAlwaysSignals)
{
    TestPointOfInterest poi(QStringLiteral("p"), nullptr);
    // One list shared by the three signals records their order relative to each other, which
    // separate spies would not show.
    QStringList order;
    QObject::connect(&poi, &IPointOfInterest::snapshotAdded, &poi, [&] { order << QStringLiteral("added"); });
    QObject::connect(&poi, &IPointOfInterest::snapshotRemoved, &poi, [&] { order << QStringLiteral("removed"); });
    QObject::connect(&poi, &IPointOfInterest::snapshotsChanged, &poi, [&] { order << QStringLiteral("changed"); });
    TestSnapshot snapshot;
    EXPECT_TRUE(poi.addSnapshot(&snapshot));
    EXPECT_TRUE(poi.addSnapshot(&snapshot));
    EXPECT_TRUE(poi.removeSnapshot(&snapshot));
    EXPECT_TRUE(poi.snapshots().isEmpty());
    TestSnapshot never;
    EXPECT_TRUE(poi.removeSnapshot(&never));
    // Four calls give four pairs, each with its own signal followed by snapshotsChanged. The third
    // call removes two occurrences but adds one pair, and the fourth adds a pair without removing
    // anything.
    EXPECT_EQ(order, (QStringList{QStringLiteral("added"), QStringLiteral("changed"), QStringLiteral("added"),
                                  QStringLiteral("changed"), QStringLiteral("removed"), QStringLiteral("changed"),
                                  QStringLiteral("removed"), QStringLiteral("changed")}));
    EXPECT_EQ(snapshot.parent(), nullptr);

    QSignalSpy reconstructed(&poi, &TestPointOfInterest::reconstructCalled);
    // Calling by name works only for methods known to the meta-object, so this depends on
    // reconstruct being declared as a slot.
    EXPECT_TRUE(QMetaObject::invokeMethod(&poi, "reconstruct"));
    EXPECT_EQ(reconstructed.count(), 1);
    QSignalSpy loaded(&poi, &IPointOfInterest::loadedChanged);
    poi.setLoaded(true);
    EXPECT_TRUE(poi.isLoaded());
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(poi.copy(nullptr), nullptr);
}

TEST(TestSnapshotTest, KeepsWhatItIsGiven)
{
    TestSnapshot snapshot;
    TestSnapshotFeed feed;
    TestPicture picture;
    // Watches from before the feed is handed over, so the zero count at the end covers setFeed,
    // setPicture and reconstruct.
    QSignalSpy fetched(&feed, &ISnapshotFeed::fetched);
    snapshot.setFeed(&feed);
    snapshot.setPicture(&picture);
    EXPECT_EQ(snapshot.feed(), &feed);
    EXPECT_EQ(snapshot.picture(), &picture);
    // The snapshot keeps the pointer without becoming the parent, so the picture's lifetime stays
    // with the test.
    EXPECT_EQ(picture.parent(), nullptr);
    EXPECT_TRUE(snapshot.id().isEmpty());
    EXPECT_TRUE(snapshot.sourceFlightId().isEmpty());
    EXPECT_FALSE(snapshot.cameraDistance().isValid());
    EXPECT_FALSE(snapshot.radiationDoseRate().isValid());

    QSignalSpy comment(&snapshot, &ISnapshot::commentChanged);
    snapshot.setComment(QStringLiteral("c"));
    // The same text again still signals; the fake does not compare old and new values.
    snapshot.setComment(QStringLiteral("c"));
    EXPECT_EQ(comment.count(), 2);

    QSignalSpy context(&snapshot, &ISnapshot::contextPicturesChanged);
    snapshot.setContextPictures({QStringLiteral("a"), QStringLiteral("b")});
    snapshot.addContextPicture(QStringLiteral("a"));
    // The list is a, b, a at this point. Only the first a goes, leaving b, a, and the missing
    // entry then changes nothing.
    snapshot.removeContextPicture(QStringLiteral("a"));
    snapshot.removeContextPicture(QStringLiteral("missing"));
    EXPECT_EQ(snapshot.contextPictures(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(context.count(), 0);

    QSignalSpy reconstructed(&snapshot, &TestSnapshot::reconstructCalled);
    snapshot.reconstruct();
    EXPECT_EQ(reconstructed.count(), 1);
    EXPECT_EQ(fetched.count(), 0) << "the feed is never called";
    EXPECT_EQ(snapshot.copy(nullptr), nullptr);
}

TEST(TestSnapshotTest, TheOneArgumentSetLogTimeClearsTheCameraImage)
{
    TestSnapshot snapshot;
    QSignalSpy logTime(&snapshot, &ISnapshot::logTimeChanged);
    // Both forms are slots of the same name, told apart by the arguments given. The type name in
    // Q_ARG has to match the declared one, hence korv::Time in spite of the using directive.
    ASSERT_TRUE(QMetaObject::invokeMethod(&snapshot, "setLogTime", Q_ARG(korv::Time, Time(2, sec, true)),
                                          Q_ARG(QString, QStringLiteral("cam.jpg"))));
    EXPECT_EQ(snapshot.cameraImage(), QStringLiteral("cam.jpg"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&snapshot, "setLogTime", Q_ARG(korv::Time, Time(3, sec, true))));
    EXPECT_TRUE(snapshot.cameraImage().isEmpty());
    EXPECT_EQ(snapshot.logTime(), Time(3, sec, true));
    // The short form forwards to the long one and emits nothing itself, so two calls give two
    // signals.
    EXPECT_EQ(logTime.count(), 2);
}

TEST(TestSnapshotTest, ARealManagerBuildsPointsThroughTheFakeFeed)
{
    // Declared before the manager, so the feed outlives the manager that uses it.
    TestSnapshotFeed feed;
    feed.setVideoFrame(QImage(6, 4, QImage::Format_RGB32));
    feed.setCameraDistance(Length(1.5, m, true));
    PointOfInterestManager manager;
    manager.setSnapshotFeed(&feed);
    // The fake emits fetched before its fetchData returns, so the snapshot is already filled when
    // the point comes back and can be checked at once.
    IPointOfInterest* poi =
        manager.addFromTime(nullptr, Time(4, sec, true), QString(), true, true, ColorMap::Rainbow);
    ASSERT_NE(poi, nullptr);
    EXPECT_EQ(poi->name(), QStringLiteral("POI 1"));
    ASSERT_EQ(poi->snapshots().size(), 1);
    const ISnapshot* snapshot = poi->snapshots().first();
    EXPECT_EQ(snapshot->logTime(), Time(4, sec, true));
    EXPECT_EQ(snapshot->cameraDistance(), Length(1.5, m, true));
    EXPECT_EQ(snapshot->picture()->resultingImage().size(), QSize(6, 4));
    // The feed supplies no colour map; this one comes from the last argument of addFromTime.
    EXPECT_EQ(snapshot->picture()->properties()->thermalColorMap(), ColorMap::Rainbow);
    EXPECT_TRUE(snapshot->isLoaded());

    // Only the feed's frame changes here. The snapshot pointer from above is used again, so 8 x 8
    // instead of 6 x 4 shows that reconstructPois asked the feed anew and refilled the same
    // snapshot.
    feed.setVideoFrame(QImage(8, 8, QImage::Format_RGB32));
    manager.reconstructPois();
    EXPECT_EQ(snapshot->picture()->resultingImage().size(), QSize(8, 8));
}

} // namespace
