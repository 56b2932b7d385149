/*
 * Exercises saving and loading of flights through FlightFile: round trips, when picture files are
 * written and decoded, which paths are taken, how broken input is refused, and how a reading
 * passes between threads. Most tests share one path: a FlightFixture supplies a flight, its folder
 * and the file's path, fillFlight gives the flight known contents, saveFlight writes them, and a
 * second flight from makeFlight loads the file for comparison. The corrupt-file table edits the
 * bytes of a saved file through small JSON helpers, while the folder and pixel tests write
 * hand-made JSON with FlightFileEnvelope::writeFixture. Literals such as poi-1, snap-1 and the 32
 * by 24 pattern must agree with what fillFlight puts in.
 */
#include "FlightFixture.h"

#include <mission/FlightFile.h>
#include <mission/VisualParameters.h>

#include <scenedata/PointCloudData.h>
#include <scenedata/TrajectoryData.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QThread>

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <veldratest/QtPrinters.h>

#include <thread>

using namespace korv;
using korv::missiontest::fillFlight;
using korv::missiontest::FlightFixture;
using korv::missiontest::patternImage;

namespace {

// Compares a second flight, not the one that was saved, so a value the file lost cannot pass by
// still being in memory.
TEST(FlightFileTest, RoundTripKeepsEverythingAFlightHolds)
{
    FlightFixture fixture;
    fillFlight(*fixture.flight, fixture.folder);
    QString error;
    ASSERT_TRUE(FlightFile::saveFlight(fixture.flight.get(), &error)) << error.toStdString();
    // The image was held in memory until now; the save names its file after the snapshot's id, so
    // snap-1 becomes snapshots/snap-1.png.
    EXPECT_TRUE(QFileInfo::exists(fixture.folder.filePath(QStringLiteral("snapshots/snap-1.png"))));

    std::unique_ptr<Flight> loaded = fixture.makeFlight();
    // The spy has to exist before the load, as it records only what is emitted after it is
    // connected. A count of 1 also rules out a load that announces itself twice.
    QSignalSpy loadedChanged(loaded.get(), &Flight::loadedChanged);
    ASSERT_TRUE(FlightFile::loadFlight(loaded.get(), &error)) << error.toStdString();
    EXPECT_TRUE(loaded->isLoaded());
    EXPECT_EQ(loadedChanged.count(), 1);

    const auto pois = loaded->pois()->pois();
    // This stops the test on failure because value() gives a null pointer for an id that is not
    // there, and the lines below dereference what it returns.
    ASSERT_EQ(pois.keys(), (QStringList{QStringLiteral("poi-1"), QStringLiteral("poi-2")}));
    const IPointOfInterest* poi = pois.value(QStringLiteral("poi-1"));
    EXPECT_EQ(poi->name(), QStringLiteral("Crack"));
    EXPECT_EQ(poi->comment(), QStringLiteral("left of the door"));
    EXPECT_EQ(poi->tags(), (QStringList{QStringLiteral("concrete"), QStringLiteral("urgent")}));
    EXPECT_EQ(poi->criticality(), Criticality::High);
    EXPECT_FALSE(pois.value(QStringLiteral("poi-2"))->enabled());
    ASSERT_EQ(poi->snapshots().size(), 2);

    const ISnapshot* snapshot = poi->snapshots().first();
    EXPECT_EQ(snapshot->id(), QStringLiteral("snap-1"));
    EXPECT_EQ(snapshot->sourceFlightId(), QStringLiteral("other-flight"));
    EXPECT_EQ(snapshot->logTime(), Time(12.5, sec, true));
    EXPECT_EQ(snapshot->cameraDistance(), Length(2.5, m, true));
    EXPECT_EQ(snapshot->cameraPosition().position(), QVector3D(1, 2, 3));
    // Four halves make a unit quaternion (4 × 0.25 = 1) and a half is exact in binary, so neither
    // rounding nor normalising on the way can upset the exact comparison.
    EXPECT_EQ(snapshot->cameraPosition().orientation(), QQuaternion(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(snapshot->radiationDoseRate(), RadiationDoseRate(0.25, uSvh, true));
    EXPECT_EQ(snapshot->comment(), QStringLiteral("seen twice"));
    EXPECT_EQ(snapshot->contextPictures(), QStringList{fixture.folder.filePath(QStringLiteral("context.jpg"))});
    // A snapshot that had no picture comes back with a null one. That differs from a picture whose
    // file is missing, which loads as a picture with a null image.
    EXPECT_EQ(poi->snapshots().at(1)->picture(), nullptr);

    const IPicture* picture = snapshot->picture();
    ASSERT_NE(picture, nullptr);
    // QImage equality takes the pixel format into account, and a PNG need not decode to the format
    // the pattern was made in, so the image is converted first.
    EXPECT_EQ(picture->resultingImage().convertToFormat(QImage::Format_RGB32), patternImage(32, 24, 1));
    EXPECT_EQ(picture->properties()->imageSize(), QSize(32, 24));
    EXPECT_EQ(picture->properties()->pixelLength(), Length(1.5, mm, true));
    EXPECT_DOUBLE_EQ(picture->properties()->contrast(), 1.25);
    EXPECT_EQ(picture->properties()->thermalColorMap(), ColorMap::Iron);
    EXPECT_EQ(picture->properties()->thermalMax(), 4000);
    EXPECT_EQ(picture->nextAnnotationId(), 3);
    ASSERT_EQ(picture->annotations().size(), 3);
    // The cast gives null if the annotation came back as another class, so it checks that the
    // stored kind was restored as well as the place in the list: point, line, circle.
    const auto* point = qobject_cast<const PointAnnotation*>(picture->annotations().at(0));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->text(), QStringLiteral("1"));
    EXPECT_EQ(point->position(), QPointF(4.5, 6.25));
    const auto* line = qobject_cast<const LineAnnotation*>(picture->annotations().at(1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->line(), QLineF(1, 2, 30, 20));
    EXPECT_TRUE(line->isMeasured());
    // Compares pointers, not values: a loaded line has to refer to the properties of the very
    // picture it was loaded into, or a later change of those properties would not reach it.
    EXPECT_EQ(line->pictureProperties(), picture->properties());
    EXPECT_EQ(picture->annotations().at(2)->type(), Annotation::Circle);

    ASSERT_EQ(loaded->maps()->maps().keys(), QStringList{QStringLiteral("map-1")});
    const MapData* map = loaded->maps()->maps().value(QStringLiteral("map-1"));
    EXPECT_EQ(map->name(), QStringLiteral("Run 1"));
    // Map and point cloud paths are expected as absolute paths under the flight's folder,
    // whichever form the file holds them in.
    EXPECT_EQ(map->mapPath(), fixture.folder.filePath(QStringLiteral("maps/run1")));
    EXPECT_FALSE(map->isActive());
    EXPECT_FALSE(map->isRemovable());
    // The constructor takes its values row by row, so the translation (5, 6, 7) ends the first
    // three rows. A transform written by rows and read by columns would come back transposed and
    // fail here.
    EXPECT_EQ(map->transform(), QMatrix4x4(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1));
    ASSERT_EQ(map->pointClouds().size(), 1);
    EXPECT_EQ(map->pointClouds().first()->pcFile(), fixture.folder.filePath(QStringLiteral("maps/run1/cloud.pcd")));

    const VisualParameters* parameters = loaded->visualParameters();
    EXPECT_FALSE(parameters->autoAssociateData());
    EXPECT_EQ(parameters->dataAssociatedWithTrajectory(), AssociatedData::Radiation);
    EXPECT_FALSE(parameters->radiationDoseRateRange().autoBounds());
    EXPECT_EQ(parameters->radiationDoseRateRange().upperBound(), RadiationDoseRate(3, uSvh, true));
    EXPECT_TRUE(loaded->poisImported());

    // The descriptor can be read by itself, into plain data and without a Flight to load into; it
    // has to equal the one the flight was saved with.
    FlightDescriptorData descriptor;
    ASSERT_TRUE(FlightFile::loadFlightDescriptor(descriptor, fixture.path));
    EXPECT_EQ(descriptor, fixture.descriptor->flight());
}

// Detects a write by marking the file on disk: if a save writes the picture again, the marker at
// its start is gone. The marker also makes the file unreadable as an image, which is why it is
// removed and saved afresh between the stages.
TEST(FlightFileTest, PicturesAreWrittenOnlyWhenNewOrChanged)
{
    FlightFixture fixture;
    fillFlight(*fixture.flight, fixture.folder);
    ASSERT_TRUE(FlightFile::saveFlight(fixture.flight.get()));
    const QString png = fixture.folder.filePath(QStringLiteral("snapshots/snap-1.png"));
    // ReadWrite does not truncate, so the six bytes replace the start of the file and the rest
    // stays. They fall within the eight-byte PNG signature, so the result no longer passes for a
    // PNG.
    const auto stamp = [&png] {
        QFile file(png);
        file.open(QIODevice::ReadWrite);
        file.write("marker");
    };
    // Also false when the file cannot be opened, so a file that was deleted does not count as
    // kept.
    const auto marked = [&png] {
        QFile file(png);
        return file.open(QIODevice::ReadOnly) && file.read(6) == "marker";
    };
    stamp();
    ASSERT_TRUE(FlightFile::saveFlight(fixture.flight.get()));
    EXPECT_TRUE(marked()) << "an unchanged picture is not written again";

    std::unique_ptr<Flight> loaded = fixture.makeFlight();
    // Takes the marked file away first, so that a marker found later can only come from the stamp
    // below and not from the stage before.
    QFile::remove(png);
    ASSERT_TRUE(FlightFile::saveFlight(fixture.flight.get()));
    // Stamped before the load, so the load has to succeed although the bytes are no image, and the
    // save after it has to leave them alone. A save that decoded and wrote the picture again would
    // fail to keep the marker.
    stamp();
    ASSERT_TRUE(FlightFile::loadFlight(loaded.get()));
    ASSERT_TRUE(FlightFile::saveFlight(loaded.get()));
    EXPECT_TRUE(marked()) << "a picture read from its file is not written again";

    // A picture taken again with the bytes its file holds keeps the file;
    // a changed one goes to a new file, never over the one that stands.
    QFile::remove(png);
    ASSERT_TRUE(FlightFile::saveFlight(fixture.flight.get()));
    loaded = fixture.makeFlight();
    ASSERT_TRUE(FlightFile::loadFlight(loaded.get()));
    // The interface pointer is cast to Picture because setImage and imageFile are called on that
    // class. It points into the loaded flight and stays in use through the saves below, so the
    // flight must not be replaced before then.
    auto* picture = static_cast<Picture*>(loaded->pois()->pois().first()->snapshots().first()->picture());
    // The arguments are those of the picture fillFlight made, so the new image encodes to the
    // bytes already on disk although it was set afresh.
    picture->setImage(patternImage(32, 24, 1));
    const QStringList files{QStringLiteral("snap-1.png")};
    ASSERT_TRUE(FlightFile::saveFlight(loaded.get()));
    EXPECT_EQ(fixture.folder.entryList({QStringLiteral("*.png")}, QDir::Files), QStringList())
        << "nothing beside the flight file";
    EXPECT_EQ(QDir(fixture.folder.filePath(QStringLiteral("snapshots"))).entryList(QDir::Files), files);

    // Marks the old file just before the picture changes, so the check after the save can tell a
    // file left standing from one written over.
    stamp();
    picture->setImage(patternImage(8, 8, 2));
    ASSERT_TRUE(FlightFile::saveFlight(loaded.get()));
    EXPECT_TRUE(marked()) << "the file that stood there is not written over";
    // The name snap-1.png is taken by different contents, so the new file gets the snapshot's id
    // with a number added: snap-1 becomes snap-1-1.png.
    const QString changed = fixture.folder.filePath(QStringLiteral("snapshots/snap-1-1.png"));
    EXPECT_EQ(QImage(changed).size(), QSize(8, 8));
    // Nothing changed since the last save, so the picture has to count as held by snap-1-1.png
    // now; otherwise this save would leave a third file. In the expected list snap-1-1.png comes
    // first because entryList sorts by name and '-' sorts before '.'.
    ASSERT_TRUE(FlightFile::saveFlight(loaded.get()));
    EXPECT_EQ(QDir(fixture.folder.filePath(QStringLiteral("snapshots"))).entryList(QDir::Files),
              QStringList({QStringLiteral("snap-1-1.png"), QStringLiteral("snap-1.png")}))
        << "written once";
    // Loads once more to see that the flight file names the new picture file; the folder's
    // contents alone would not show which of the two it refers to.
    std::unique_ptr<Flight> again = fixture.makeFlight();
    ASSERT_TRUE(FlightFile::loadFlight(again.get()));
    EXPECT_EQ(static_cast<Picture*>(again->pois()->pois().first()->snapshots().first()->picture())->imageFile(),
              changed);
}

// A picture given its file (as a flight is put together from files
// already in its folder) is named as it is: the save writes no copy of it.
// One whose file lies outside the flight's folder is written into it.
TEST(FlightFileTest, APictureGivenAFileInTheFlightsFolderIsNamedAsItIs)
{
    FlightFixture fixture;
    ASSERT_TRUE(fixture.folder.mkpath(QStringLiteral("snapshots")));
    const QString inside = fixture.folder.filePath(QStringLiteral("snapshots/given.png"));
    // The two images differ in size, 40 by 30 against 20 by 10, so the check at the end can tell
    // whose pixels reached out.png.
    ASSERT_TRUE(patternImage(40, 30, 3).save(inside));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("away.png"));
    ASSERT_TRUE(patternImage(20, 10, 4).save(outside));

    auto* poi = new PointOfInterest(QStringLiteral("poi-1"));
    // ASSERT_TRUE returns from the function it stands in, so the lambda has to return nothing, and
    // a failure ends the lambda rather than the test, though it is still reported.
    const auto given = [poi](const QString& id, const QString& file) {
        auto* picture = new Picture;
        ASSERT_TRUE(picture->setImageFile(file));
        poi->addSnapshot(new Snapshot(id, picture));
    };
    // The ids differ from the file names on purpose. A picture that keeps its file stays
    // given.png, while one that is written takes its snapshot's id and becomes out.png, so the
    // folder listing shows which of the two happened.
    given(QStringLiteral("in"), inside);
    given(QStringLiteral("out"), outside);
    fixture.flight->pois()->addPoi(poi);
    ASSERT_TRUE(FlightFile::saveFlight(fixture.flight.get()));

    EXPECT_EQ(QDir(fixture.folder.filePath(QStringLiteral("snapshots"))).entryList(QDir::Files).join(u' ').toStdString(),
              "given.png out.png")
        << "a picture whose file is in the flight's folder was written again";
    // The save copies a picture from elsewhere into the folder and does not move it: the original
    // has to remain.
    EXPECT_TRUE(QFileInfo::exists(outside));
    std::unique_ptr<Flight> loaded = fixture.makeFlight();
    ASSERT_TRUE(FlightFile::loadFlight(loaded.get()));
    const QList<ISnapshot*> snapshots = loaded->pois()->pois().first()->snapshots();
    ASSERT_EQ(snapshots.size(), 2);
    EXPECT_EQ(static_cast<Picture*>(snapshots.at(0)->picture())->imageFile().toStdString(), inside.toStdString());
    EXPECT_EQ(static_cast<Picture*>(snapshots.at(1)->picture())->imageFile().toStdString(),
              fixture.folder.filePath(QStringLiteral("snapshots/out.png")).toStdString());
    EXPECT_EQ(snapshots.at(1)->picture()->resultingImage().size(), QSize(20, 10));
}

// What a reading tells of the flight it read (on its own thread) is what
// the flight it is loaded into tells: the points and maps in id order
// whatever the file's order, a map whose id came before left out.
TEST(FlightFileTest, AReadingTellsWhatTheFlightItLoadsTells)
{
    FlightFixture fixture;
    fillFlight(*fixture.flight, fixture.folder);
    // This id sorts before those of fillFlight although the point is added last, so the order of
    // adding and the order of ids differ.
    fixture.flight->pois()->addPoi(new PointOfInterest(QStringLiteral("poi-0")));
    ASSERT_TRUE(FlightFile::saveFlight(fixture.flight.get()));
    QJsonObject root = QJsonDocument::fromJson(fixture.fileBytes()).object();
    QJsonObject part = root.value(QStringLiteral("flight")).toObject();
    QJsonArray pois;
    // Prepending each entry reverses the list, so the file now gives the three points in the
    // opposite order to the one the save wrote.
    for (const QJsonValue& poi : part.value(QStringLiteral("pois")).toArray())
        pois.prepend(poi);
    part.insert(QStringLiteral("pois"), pois);
    QJsonArray maps = part.value(QStringLiteral("maps")).toArray();
    QJsonObject again = maps.at(0).toObject();
    // The new name tells the two entries with the id map-1 apart. The first one has to win, so the
    // loaded map is expected to be called "Run 1".
    again.insert(QStringLiteral("name"), QStringLiteral("Run 1, again"));
    maps.append(again);
    // The list in the file is now map-2, map-1, map-1. A repeated map id is left out and the load
    // goes on, unlike a repeated point id, which fails the whole load (see DuplicatePoi below).
    maps.prepend(QJsonObject{{QStringLiteral("id"), QStringLiteral("map-2")}, {QStringLiteral("name"), QStringLiteral("B")}});
    part.insert(QStringLiteral("maps"), maps);
    root.insert(QStringLiteral("flight"), part);
    fixture.writeFile(QJsonDocument(root).toJson());

    // Done here on the test's own thread, as this test is about contents; the reading on a worker
    // has its own test further down.
    FlightFile::Reading reading = FlightFile::read(fixture.path, QThread::currentThread());
    ASSERT_TRUE(reading.flight) << reading.error.toStdString();
    std::unique_ptr<Flight> loaded = fixture.makeFlight();
    ASSERT_TRUE(FlightFile::loadFlight(loaded.get(), reading));
    EXPECT_EQ(loaded->maps()->maps().value(QStringLiteral("map-1"))->name(), QStringLiteral("Run 1"));
    // The reading's description is still there after the load has taken its flight. It was made
    // without the loaded flight, so the two sides are worked out separately and can be compared.
    EXPECT_EQ(reading.editable, FlightFile::editableContents(*loaded));
}

// A change of the program's taken into a description: what it changed is
// taken as it is now, the points it added are told and those it took out
// go, while the user's changes made before stay changes.
TEST(FlightFileTest, AProgramChangeIsTakenIntoADescriptionWithoutTheUsers)
{
    FlightFixture fixture;
    fillFlight(*fixture.flight, fixture.folder);
    Flight& flight = *fixture.flight;
    // Taken before the user's edits, so this description knows nothing of them. It is the state
    // that takeProgramChange has to bring up to date.
    QJsonObject contents = FlightFile::editableContents(flight);
    flight.pois()->pois().value(QStringLiteral("poi-1"))->setName(QStringLiteral("Crack, the user's"));
    // The user's edit and the program's change further down touch different members of the same
    // visual parameters. Taking that whole object over from the flight would carry the user's
    // bounds along, which the comparison at the end would catch.
    flight.visualParameters()->editRadiationDoseRateRange().setBounds(RadiationDoseRate(0.2, uSvh, true),
                                                                     RadiationDoseRate(4, uSvh, true));

    // The moment matters: after the user's edits and before the program's. What differs between
    // this outline and the flight later is then the program's doing alone. Taken earlier, it would
    // make the user's renaming look like a change of the program's.
    const QJsonObject outline = FlightFile::editableOutline(flight);
    auto* added = new PointOfInterest(QStringLiteral("poi-0"));
    added->setName(QStringLiteral("From the drone"));
    flight.pois()->addPoi(added);
    // With poi-0 and poi-9 the added points fall before and after the existing ids, and poi-2 goes
    // away between them, so points have to be put in by id order and not just appended.
    flight.pois()->addPoi(new PointOfInterest(QStringLiteral("poi-9")));
    flight.pois()->removePoi(QStringLiteral("poi-2"));
    flight.visualParameters()->setDataAssociatedWithTrajectory(AssociatedData::Uniform);
    flight.maps()->add(new MapData(QStringLiteral("map-live"), QStringLiteral("Live"), true, QMatrix4x4()));
    flight.setPoisImported(false);
    // Updates contents in place, from the flight as it is now and the outline from before the
    // change.
    FlightFile::takeProgramChange(contents, flight, outline);

    // The flight as it is, but what the user changed as it was.
    std::unique_ptr<Flight> expected = fixture.makeFlight();
    // The expected flight is filled anew and given the program's changes but neither of the user's
    // two edits.
    fillFlight(*expected, fixture.folder);
    // A copy is added because the original was handed to the first flight's points; one object
    // must not be put into two flights.
    expected->pois()->addPoi(added->copy(nullptr));
    expected->pois()->addPoi(new PointOfInterest(QStringLiteral("poi-9")));
    expected->pois()->removePoi(QStringLiteral("poi-2"));
    expected->visualParameters()->setDataAssociatedWithTrajectory(AssociatedData::Uniform);
    expected->maps()->add(new MapData(QStringLiteral("map-live"), QStringLiteral("Live"), true, QMatrix4x4()));
    expected->setPoisImported(false);
    EXPECT_EQ(contents, FlightFile::editableContents(*expected));
    // Shows that the comparison above has something to tell apart: the live flight still differs
    // by the user's renaming and bounds.
    EXPECT_NE(contents, FlightFile::editableContents(flight));
}

// Swaps the picture's file after the load. Whichever pattern shows up afterwards tells whether the
// image was decoded at the load (pattern 1) or at its first use (pattern 9).
TEST(FlightFileTest, PicturesAreDecodedOnlyWhenShown)
{
    FlightFixture fixture;
    fillFlight(*fixture.flight, fixture.folder);
    ASSERT_TRUE(FlightFile::saveFlight(fixture.flight.get()));
    std::unique_ptr<Flight> loaded = fixture.makeFlight();
    ASSERT_TRUE(FlightFile::loadFlight(loaded.get()));
    auto* picture = qobject_cast<Picture*>(loaded->pois()->pois().first()->snapshots().first()->picture());
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isLoaded());
    EXPECT_EQ(picture->properties()->imageSize(), QSize(32, 24)) << "the size is known before decoding";
    // Replacing the file behind the picture shows which image was decoded when.
    ASSERT_TRUE(patternImage(32, 24, 9).save(picture->imageFile()));
    // Had the load decoded the old image and the save written it out, the file would hold pattern
    // 1 again. It has to hold pattern 9 still.
    ASSERT_TRUE(FlightFile::saveFlight(loaded.get()));
    EXPECT_EQ(QImage(picture->imageFile()).convertToFormat(QImage::Format_RGB32), patternImage(32, 24, 9))
        << "saving leaves a picture that is in its file alone";
    // The first use of the image decodes it, and it finds the file as it is now, not as it was at
    // the load.
    EXPECT_EQ(picture->resultingImage().convertToFormat(QImage::Format_RGB32), patternImage(32, 24, 9));
    // Neither the load nor the late decoding counts as an edit, so the revision stays at its start
    // value.
    EXPECT_EQ(picture->revId(), 0);

    // The copy is made without a parent, so nothing else deletes it and the test has to. It must
    // be able to give the image as well.
    Picture* copy = picture->copy(nullptr);
    EXPECT_EQ(copy->resultingImage().size(), QSize(32, 24));
    delete copy;
}

// Finding the version is kept apart from reading the contents, so a file that cannot be loaded can
// still be told from a broken one by its number.
TEST(FlightFileTest, AnOlderVersionIsRecognisedButNotLoaded)
{
    FlightFixture fixture;
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(fixture.path, fixture.descriptor->flight(),
                                                 FlightFileEnvelope::OlderVersion));
    EXPECT_EQ(FlightFile::findVersion(fixture.path), 2);
    FlightDescriptorData data;
    EXPECT_FALSE(FlightFile::loadFlightDescriptor(data, fixture.path));
    // A refused read must leave the caller's data as it was constructed, with no uuid filled in
    // from the file.
    EXPECT_TRUE(data.uuid().isEmpty());
    EXPECT_FALSE(FlightFile::loadFlight(fixture.flight.get()));
}

// Uses the file that the fixture has put in place by itself, with no save before, to check that
// the envelope writer and FlightFile agree on the format.
TEST(FlightFileTest, AFileOfTheEnvelopeWriterOpensThroughFlightFile)
{
    FlightFixture fixture;
    EXPECT_EQ(FlightFile::findVersion(fixture.path), 3);
    FlightDescriptorData data;
    ASSERT_TRUE(FlightFile::loadFlightDescriptor(data, fixture.path));
    EXPECT_EQ(data, fixture.descriptor->flight());
    EXPECT_EQ(data.flightLogFilePath(), fixture.folder.filePath(QStringLiteral("flight.kvn")));
    ASSERT_TRUE(FlightFile::loadFlight(fixture.flight.get()));
    // No points is a valid content: the flight is empty and yet counts as loaded.
    EXPECT_TRUE(fixture.flight->pois()->pois().isEmpty());
    EXPECT_TRUE(fixture.flight->isLoaded());
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters, digits and underscores. The corrupting step is a plain function pointer, which
// a lambda converts to only if it captures nothing.
struct CorruptCase
{
    const char* name;
    /// Turns the bytes of a good file into the corrupt ones.
    QByteArray (*corrupt)(const QByteArray& good);
    // Looked for anywhere within the error text, so it need not be the whole message.
    const char* message;
};

// Replaces one member of the file's "flight" object and leaves the rest as saved, so a failure
// comes from that member. Qt hands out JSON objects as copies, so the changed one has to be put
// back into the root before writing.
QByteArray withFlight(const QByteArray& good, const char* member, const QJsonValue& value)
{
    QJsonObject root = QJsonDocument::fromJson(good).object();
    QJsonObject flight = root.value(QStringLiteral("flight")).toObject();
    flight.insert(QLatin1String(member), value);
    root.insert(QStringLiteral("flight"), flight);
    return QJsonDocument(root).toJson();
}

/// The good file's first point of interest, changed by `edit`.
template <typename Edit>
QByteArray withPoi(const QByteArray& good, Edit edit)
{
    const QJsonObject root = QJsonDocument::fromJson(good).object();
    QJsonArray pois = root.value(QStringLiteral("flight")).toObject().value(QStringLiteral("pois")).toArray();
    // This is a copy, so after the edit it goes back into the list and the list into the flight.
    // The file must hold at least one point, since replace needs an index that exists.
    QJsonObject poi = pois.at(0).toObject();
    edit(poi);
    pois.replace(0, poi);
    return withFlight(good, "pois", pois);
}

// Gives a copy: changes to it take effect only once setFirstSnapshot puts it back. A point without
// snapshots yields an empty object.
QJsonObject firstSnapshot(const QJsonObject& poi)
{
    return poi.value(QStringLiteral("snapshots")).toArray().at(0).toObject();
}

// The counterpart of firstSnapshot. The point must already have a snapshot, because the entry at
// index 0 is replaced and not added.
void setFirstSnapshot(QJsonObject& poi, const QJsonObject& snapshot)
{
    QJsonArray snapshots = poi.value(QStringLiteral("snapshots")).toArray();
    snapshots.replace(0, snapshot);
    poi.insert(QStringLiteral("snapshots"), snapshots);
}

/// The good file's first snapshot picture, changed by `edit`.
template <typename Edit>
QByteArray withFirstPicture(const QByteArray& good, Edit edit)
{
    // Unpacks from the point inwards to the picture and puts the copies back in reverse order;
    // leaving out one step would lose the edit. Capturing edit by reference is fine because
    // withPoi calls the lambda before it returns.
    return withPoi(good, [&edit](QJsonObject& poi) {
        QJsonObject snapshot = firstSnapshot(poi);
        QJsonObject picture = snapshot.value(QStringLiteral("picture")).toObject();
        edit(picture);
        snapshot.insert(QStringLiteral("picture"), picture);
        setFirstSnapshot(poi, snapshot);
    });
}

// Holds no state of its own and only carries the parameter; the test body makes a new
// FlightFixture, so no case sees the files of another.
class FlightFileCorruptTest : public ::testing::TestWithParam<CorruptCase>
{
};

// Corrupts a file that was good a moment before, so the one change made by the case is the reason
// for the failure.
TEST_P(FlightFileCorruptTest, FailsWithAMessageAndAppliesNothing)
{
    FlightFixture fixture;
    fillFlight(*fixture.flight, fixture.folder);
    ASSERT_TRUE(FlightFile::saveFlight(fixture.flight.get()));
    const QByteArray corrupt = GetParam().corrupt(fixture.fileBytes());
    fixture.writeFile(corrupt);

    std::unique_ptr<Flight> loaded = fixture.makeFlight();
    QString error;
    EXPECT_FALSE(FlightFile::loadFlight(loaded.get(), &error));
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().message))) << error.toStdString();
    // Some cases break only a late part of the file, with good points before it. Empty lists show
    // that nothing is applied until the whole file has been read.
    EXPECT_TRUE(loaded->pois()->pois().isEmpty());
    EXPECT_TRUE(loaded->maps()->maps().isEmpty());
    // The saved flight holds Radiation here, so Uniform means that the new flight's own value was
    // left in place.
    EXPECT_EQ(loaded->visualParameters()->dataAssociatedWithTrajectory(), AssociatedData::Uniform);
    EXPECT_FALSE(loaded->isLoaded());
    EXPECT_TRUE(loaded->loadFailed());

    // The flight in memory is empty after the failed load, so saving it would replace the file's
    // contents with nothing. The save has to refuse, and the file has to keep its bytes, corrupt
    // as they are.
    EXPECT_FALSE(FlightFile::saveFlight(loaded.get(), &error));
    EXPECT_EQ(fixture.fileBytes(), corrupt) << "a flight that failed to load is never saved over";
}

// The cases go from the file as a whole down to single members. Many messages give the path to the
// faulty member, with list indexes counted from 0, so that the place can be found in the file. The
// lambda at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, FlightFileCorruptTest,
    ::testing::Values(
        CorruptCase{"Truncated", [](const QByteArray& good) { return good.left(good.size() * 2 / 3); },
                    "not valid JSON"},
        CorruptCase{"Empty", [](const QByteArray&) { return QByteArray(); }, "not valid JSON"},
        CorruptCase{"NotJson", [](const QByteArray&) { return QByteArray("\x89PNG\r\n\x1a\n"); }, "not valid JSON"},
        CorruptCase{"UnknownVersion",
                    [](const QByteArray& good) {
                        // The version stands at the root beside "flight", where withFlight does
                        // not reach, so this case edits the root itself.
                        QJsonObject root = QJsonDocument::fromJson(good).object();
                        root.insert(QStringLiteral("version"), 9);
                        return QJsonDocument(root).toJson();
                    },
                    "unknown version 9"},
        CorruptCase{"PoisObject", [](const QByteArray& good) { return withFlight(good, "pois", QJsonObject()); },
                    "flight.pois: expected a list"},
        CorruptCase{"MapsHoldText",
                    [](const QByteArray& good) { return withFlight(good, "maps", QJsonArray{QStringLiteral("m")}); },
                    "flight.maps[0]: expected an object"},
        CorruptCase{"CriticalityText",
                    [](const QByteArray& good) {
                        return withPoi(good, [](QJsonObject& poi) {
                            poi.insert(QStringLiteral("criticality"), QStringLiteral("high"));
                        });
                    },
                    "flight.pois[0].criticality: expected an integer"},
        CorruptCase{"CriticalityOutOfRange",
                    [](const QByteArray& good) {
                        // The type is right this time and only the value is out of range, which
                        // needs a check of its own besides the one for text above.
                        return withPoi(good, [](QJsonObject& poi) { poi.insert(QStringLiteral("criticality"), 9); });
                    },
                    "flight.pois[0].criticality: expected an integer from 0 to 4"},
        CorruptCase{"SnapshotIdLeavesTheFolder",
                    [](const QByteArray& good) {
                        return withPoi(good, [](QJsonObject& poi) {
                            QJsonObject snapshot = firstSnapshot(poi);
                            // The id names the picture's file, so it must not hold path parts:
                            // snapshots/../../evil.png would lie one level above the flight's
                            // folder.
                            snapshot.insert(QStringLiteral("id"), QStringLiteral("../../evil"));
                            setFirstSnapshot(poi, snapshot);
                        });
                    },
                    "flight.pois[0].snapshots[0].id: not a valid snapshot id"},
        CorruptCase{"PictureLeavesTheFolder",
                    [](const QByteArray& good) {
                        return withPoi(good, [](QJsonObject& poi) {
                            QJsonObject snapshot = firstSnapshot(poi);
                            QJsonObject picture = snapshot.value(QStringLiteral("picture")).toObject();
                            // A snapshot's picture that leads out fails the load, while context
                            // pictures and camera images that do so are dropped and the load goes
                            // on; the tests for those are further down.
                            picture.insert(QStringLiteral("file"), QStringLiteral("../../etc/passwd"));
                            snapshot.insert(QStringLiteral("picture"), picture);
                            setFirstSnapshot(poi, snapshot);
                        });
                    },
                    "snapshots[0].picture.file: leads out of the flight's folder"},
        CorruptCase{"AnnotationLineShort",
                    [](const QByteArray& good) {
                        return withFirstPicture(good, [](QJsonObject& picture) {
                            QJsonArray annotations = picture.value(QStringLiteral("annotations")).toArray();
                            // Index 1 is the line among the annotations fillFlight makes. It is
                            // stored as four numbers, two for each end, and gets three here.
                            QJsonObject line = annotations.at(1).toObject();
                            line.insert(QStringLiteral("line"), QJsonArray{1, 2, 3});
                            annotations.replace(1, line);
                            picture.insert(QStringLiteral("annotations"), annotations);
                        });
                    },
                    "flight.pois[0].snapshots[0].picture.annotations[1].line: expected 4 numbers"},
        CorruptCase{"AnnotationNotAnObject",
                    [](const QByteArray& good) {
                        return withFirstPicture(good, [](QJsonObject& picture) {
                            QJsonArray annotations = picture.value(QStringLiteral("annotations")).toArray();
                            annotations.replace(0, 5);
                            picture.insert(QStringLiteral("annotations"), annotations);
                        });
                    },
                    "flight.pois[0].snapshots[0].picture.annotations[0]: expected an object"},
        CorruptCase{"PicturePropertyText",
                    [](const QByteArray& good) {
                        return withFirstPicture(good, [](QJsonObject& picture) {
                            QJsonObject properties = picture.value(QStringLiteral("properties")).toObject();
                            properties.insert(QStringLiteral("contrast"), QStringLiteral("high"));
                            picture.insert(QStringLiteral("properties"), properties);
                        });
                    },
                    "flight.pois[0].snapshots[0].picture.properties.contrast: expected a number"},
        CorruptCase{"PositionTooLarge",
                    [](const QByteArray& good) {
                        return withPoi(good, [](QJsonObject& poi) {
                            QJsonObject snapshot = firstSnapshot(poi);
                            // The number is a valid finite double, but the camera position is kept
                            // in floats, which end near 3.4e38, so it would turn infinite. The
                            // index in the message, 2, is that of the third number.
                            snapshot.insert(QStringLiteral("position"), QJsonArray{0, 0, 1e300, 1, 0, 0, 0});
                            setFirstSnapshot(poi, snapshot);
                        });
                    },
                    "flight.pois[0].snapshots[0].position[2]: expected a number of at most"},
        CorruptCase{"SecondPoiBroken",
                    [](const QByteArray& good) {
                        // Done by hand because withPoi edits the first point only. Here the first
                        // one stays good, so the case also shows that it is not applied when the
                        // second one fails.
                        const QJsonObject root = QJsonDocument::fromJson(good).object();
                        QJsonArray pois =
                            root.value(QStringLiteral("flight")).toObject().value(QStringLiteral("pois")).toArray();
                        QJsonObject poi = pois.at(1).toObject();
                        poi.insert(QStringLiteral("tags"), QJsonArray{1});
                        pois.replace(1, poi);
                        return withFlight(good, "pois", pois);
                    },
                    "flight.pois[1].tags: expected a list of texts"},
        CorruptCase{"DuplicatePoi",
                    [](const QByteArray& good) {
                        const QJsonObject root = QJsonDocument::fromJson(good).object();
                        QJsonArray pois =
                            root.value(QStringLiteral("flight")).toObject().value(QStringLiteral("pois")).toArray();
                        // Two points with the same id cannot both be kept under it, and the load
                        // fails instead of choosing one.
                        pois.append(pois.at(0));
                        return withFlight(good, "pois", pois);
                    },
                    "is given twice"},
        CorruptCase{"TransformShort",
                    [](const QByteArray& good) {
                        const QJsonObject root = QJsonDocument::fromJson(good).object();
                        QJsonArray maps =
                            root.value(QStringLiteral("flight")).toObject().value(QStringLiteral("maps")).toArray();
                        QJsonObject map = maps.at(0).toObject();
                        // A 4 by 4 matrix takes 16 numbers, and three are given. The missing ones
                        // are not filled in.
                        map.insert(QStringLiteral("transform"), QJsonArray{1, 0, 0});
                        maps.replace(0, map);
                        return withFlight(good, "maps", maps);
                    },
                    "flight.maps[0].transform: expected 16 numbers"},
        CorruptCase{"TrajectoryIsADevice",
                    [](const QByteArray& good) {
                        const QJsonObject root = QJsonDocument::fromJson(good).object();
                        QJsonArray maps =
                            root.value(QStringLiteral("flight")).toObject().value(QStringLiteral("maps")).toArray();
                        QJsonObject map = maps.at(0).toObject();
                        // An absolute path has to be judged by where it leads. Reading this device
                        // would never come to an end, so the refusal must come before the file is
                        // read.
                        map.insert(QStringLiteral("trajectories"),
                                   QJsonArray{QJsonObject{{QStringLiteral("file"), QStringLiteral("/dev/zero")}}});
                        maps.replace(0, map);
                        return withFlight(good, "maps", maps);
                    },
                    "flight.maps[0].trajectories[0].file: leads out of the flight's folder"},
        CorruptCase{"DoseRateBoundText",
                    [](const QByteArray& good) {
                        // Replaces the whole object with just the two members the case needs, so
                        // no other visual parameter can be the cause of the failure.
                        return withFlight(good, "visual_parameters",
                                          QJsonObject{{QStringLiteral("radiation_auto_bounds"), false},
                                                      {QStringLiteral("radiation_lower_usvh"), QStringLiteral("x")}});
                    },
                    "flight.visual_parameters.radiation_lower_usvh: expected a number"},
        CorruptCase{"VisualParametersList",
                    [](const QByteArray& good) { return withFlight(good, "visual_parameters", QJsonArray()); },
                    "flight.visual_parameters: expected an object"}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

// Cuts the good file at many lengths, from the empty file upwards, where the table above has a
// single cut at two thirds.
TEST(FlightFileTest, EveryTruncationFailsCleanly)
{
    FlightFixture fixture;
    fillFlight(*fixture.flight, fixture.folder);
    ASSERT_TRUE(FlightFile::saveFlight(fixture.flight.get()));
    const QByteArray good = fixture.fileBytes();
    // The step grows with the length: 1 up to length 63, then 2 from 64 on, and 101 at 6400, which
    // leads to 6501. Short files are tried byte by byte, while a long one needs far fewer rounds
    // than it has bytes.
    for (qsizetype length = 0; length < good.size(); length += 1 + length / 64) {
        // Adds the length to the message of a failure inside this round; without it one could not
        // tell which cut was at fault.
        SCOPED_TRACE(length);
        fixture.writeFile(good.left(length));
        std::unique_ptr<Flight> loaded = fixture.makeFlight();
        FlightDescriptorData data;
        // The descriptor is refused too, even when the cut lies far behind it, so it is not taken
        // from the part of the file that is still whole.
        EXPECT_FALSE(FlightFile::loadFlightDescriptor(data, fixture.path));
        EXPECT_FALSE(FlightFile::loadFlight(loaded.get()));
        EXPECT_TRUE(loaded->pois()->pois().isEmpty());
    }
}

TEST(FlightFileTest, AMissingPictureLoadsAsASnapshotWithoutImage)
{
    FlightFixture fixture;
    fillFlight(*fixture.flight, fixture.folder);
    ASSERT_TRUE(FlightFile::saveFlight(fixture.flight.get()));
    QFile::remove(fixture.folder.filePath(QStringLiteral("snapshots/snap-1.png")));
    std::unique_ptr<Flight> loaded = fixture.makeFlight();
    ASSERT_TRUE(FlightFile::loadFlight(loaded.get()));
    const ISnapshot* snapshot = loaded->pois()->pois().first()->snapshots().first();
    // The picture object is there without its image, so what the file says about it is not lost.
    ASSERT_NE(snapshot->picture(), nullptr);
    EXPECT_TRUE(snapshot->picture()->resultingImage().isNull());
    EXPECT_FALSE(snapshot->isLoaded());
    // The save has to succeed with no pixels to write. The file's JSON is then looked at directly,
    // to see that the name was written again.
    ASSERT_TRUE(FlightFile::saveFlight(loaded.get()));
    const QJsonObject saved = QJsonDocument::fromJson(fixture.fileBytes()).object();
    EXPECT_TRUE(saved.value(QStringLiteral("flight")).toObject().value(QStringLiteral("pois")).toArray().at(0).toObject()
                    .value(QStringLiteral("snapshots")).toArray().at(0).toObject().value(QStringLiteral("picture"))
                    .toObject().contains(QStringLiteral("file")))
        << "the picture keeps its file name for when the file comes back";
}

// A context picture that leads out of the flight's folder is dropped; the
// others, named relative to the folder or absolute inside it, stay.
TEST(FlightFileTest, ContextPicturesThatLeadOutAreDropped)
{
    FlightFixture fixture;
    const QDir outside(fixture.dir.path());
    // The link lies inside the folder by its name but leads outside it, so a check of the path's
    // text is not enough: the link has to be followed.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("elsewhere.png")),
                            fixture.folder.filePath(QStringLiteral("out-link.png"))));
    const QString inside = fixture.folder.filePath(QStringLiteral("context/c1.png"));
    const QJsonObject flight{
        {QStringLiteral("pois"),
         QJsonArray{QJsonObject{
             {QStringLiteral("id"), QStringLiteral("p1")},
             {QStringLiteral("snapshots"),
              QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("s1")},
                                     {QStringLiteral("context_pictures"),
                                      QJsonArray{inside, QStringLiteral("context/c2.png"),
                                                 QStringLiteral("../elsewhere.png"), QStringLiteral("/etc/passwd"),
                                                 QStringLiteral("out-link.png")}}}}}}}},
    };
    // Written through the envelope writer so that the file holds exactly these paths, with no
    // saveFlight in between that might change them.
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(fixture.path, fixture.descriptor->flight(),
                                                 FlightFileEnvelope::CurrentVersion, flight));
    std::unique_ptr<Flight> loaded = fixture.makeFlight();
    QString error;
    ASSERT_TRUE(FlightFile::loadFlight(loaded.get(), &error)) << error.toStdString();
    const ISnapshot* snapshot = loaded->pois()->pois().value(QStringLiteral("p1"))->snapshots().first();
    // The relative path comes back absolute, and the two that stay keep their order.
    EXPECT_EQ(snapshot->contextPictures(),
              QStringList({inside, fixture.folder.filePath(QStringLiteral("context/c2.png"))}));
}

// A camera image is a picture the flight file names as well: one that leads
// out of the flight's folder is dropped; one inside, named relative to the
// folder or absolute, stays (absolute).
TEST(FlightFileTest, CameraImagesThatLeadOutAreDropped)
{
    FlightFixture fixture;
    const QDir outside(fixture.dir.path());
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("elsewhere.png")),
                            fixture.folder.filePath(QStringLiteral("out-link.png"))));
    const QString inside = fixture.folder.filePath(QStringLiteral("camera/c1.jpg"));
    // Pairs the path written to the file with the one expected after the load; an empty one means
    // that the image was dropped.
    const struct
    {
        QString named;
        QString kept;
    } cases[] = {{inside, inside},
                 {QStringLiteral("camera/c2.jpg"), fixture.folder.filePath(QStringLiteral("camera/c2.jpg"))},
                 {QStringLiteral("../elsewhere.png"), QString()},
                 {QStringLiteral("/etc/passwd"), QString()},
                 {QStringLiteral("out-link.png"), QString()},
                 {QString(), QString()}};
    QJsonArray snapshots;
    for (const auto& c : cases) {
        // The size is taken before the append, so the ids run s0, s1 and so on without a repeat.
        // The order of the cases is the order in the file, which the comparison by index at the
        // end relies on.
        snapshots.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("s%1").arg(snapshots.size())},
                                     {QStringLiteral("log_time_s"), 1.0},
                                     {QStringLiteral("camera_image"), c.named}});
    }
    const QJsonObject flight{
        {QStringLiteral("pois"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")}, {QStringLiteral("snapshots"), snapshots}}}},
    };
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(fixture.path, fixture.descriptor->flight(),
                                                 FlightFileEnvelope::CurrentVersion, flight));
    std::unique_ptr<Flight> loaded = fixture.makeFlight();
    QString error;
    ASSERT_TRUE(FlightFile::loadFlight(loaded.get(), &error)) << error.toStdString();
    const QList<ISnapshot*> read = loaded->pois()->pois().value(QStringLiteral("p1"))->snapshots();
    // A dropped camera image must not take its snapshot along: all six snapshots are still there.
    // The check also keeps the loop below within the table.
    ASSERT_EQ(read.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i]->cameraImage(), cases[i].kept) << cases[i].named.toStdString();
}

// Read on a worker, a flight file's objects are handed to the flight's own
// thread, where they work as if made there.
TEST(FlightFileTest, ReadOnAWorkerHandsItsObjectsToTheFlightsThread)
{
    FlightFixture fixture;
    fillFlight(*fixture.flight, fixture.folder);
    ASSERT_TRUE(FlightFile::saveFlight(fixture.flight.get()));
    QThread* main = QThread::currentThread();
    FlightFile::Reading reading;
    // The thread meant to own the objects is passed in because Qt lets an object be moved only
    // from the thread it lives in. The move therefore has to happen inside read, while the worker
    // still runs.
    std::thread worker([&] { reading = FlightFile::read(fixture.path, main); });
    // The join has to come before anything touches the reading: it ends the worker's writing and
    // makes the result visible to this thread.
    worker.join();
    ASSERT_TRUE(reading.descriptorRead) << reading.error.toStdString();
    EXPECT_EQ(reading.version, FlightFileEnvelope::CurrentVersion);
    EXPECT_EQ(reading.descriptor.uuid(), fixture.descriptor->flight().uuid());

    std::unique_ptr<Flight> loaded = fixture.makeFlight();
    QString error;
    ASSERT_TRUE(FlightFile::loadFlight(loaded.get(), reading, &error)) << error.toStdString();
    ASSERT_FALSE(loaded->pois()->pois().isEmpty());
    for (const IPointOfInterest* poi : loaded->pois()->pois()) {
        // Points, snapshots and maps are each checked, as an object left behind would belong to a
        // thread that has ended and would no longer receive queued events.
        EXPECT_EQ(poi->thread(), main);
        for (const ISnapshot* snapshot : poi->snapshots())
            EXPECT_EQ(snapshot->thread(), main);
    }
    for (const MapData* map : loaded->maps()->maps())
        EXPECT_EQ(map->thread(), main);
    // A reading is handed over once.
    std::unique_ptr<Flight> twice = fixture.makeFlight();
    // The first load took the flight out of the reading, so a second one finds nothing to take. It
    // fails and marks its flight as failed, as a corrupt file does.
    EXPECT_FALSE(FlightFile::loadFlight(twice.get(), reading, &error));
    EXPECT_TRUE(twice->loadFailed());
}

// One row of the pixel table: how much text, how many large pictures, and whether the two together
// are expected to be refused.
struct PixelCase
{
    const char* name;
    /// The bytes of one point's comment, laid out for display when opened.
    qsizetype commentBytes;
    /// Pictures of 5600 × 5600 pixels, 120 MiB each once decoded.
    int pictures;
    // Compared with the reading's own flag, and it decides which half of the test runs.
    bool tooLarge;
};

class FlightFilePixelsTest : public ::testing::TestWithParam<PixelCase>
{
};

// Opening a flight counts each picture by its pixels, read from its header,
// not by its file's few bytes: a flight whose text alone fits is refused
// once its large pictures would take it beyond what is allowed, while the
// same pictures in a small flight open (they are decoded a few at a time).
TEST_P(FlightFilePixelsTest, PicturesAreCountedByTheirPixels)
{
    const PixelCase c = GetParam();
    FlightFixture fixture;
    QJsonArray snapshots;
    for (int i = 0; i < c.pictures; ++i) {
        const QString file = QStringLiteral("snapshots/s%1.png").arg(i);
        // Called in each round, which does no harm: mkpath also succeeds when the folder is
        // already there.
        ASSERT_TRUE(fixture.folder.mkpath(QStringLiteral("snapshots")));
        // The header is enough to tell the size, so the test needs no real image data. Decoded at
        // 4 bytes a pixel, one picture takes 5600 × 5600 × 4 = 125,440,000 bytes, just under 120
        // MiB.
        ASSERT_TRUE(missiontest::pngHeaderOnly(fixture.folder.filePath(file), QSize(5600, 5600)));
        snapshots.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("s%1").arg(i)},
                                     {QStringLiteral("picture"), QJsonObject{{QStringLiteral("file"), file}}}});
    }
    const QJsonObject flight{{QStringLiteral("pois"),
                              QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")},
                                                     {QStringLiteral("name"), QStringLiteral("Crack")},
                                                     {QStringLiteral("comment"), QString(c.commentBytes, QLatin1Char('x'))},
                                                     {QStringLiteral("snapshots"), snapshots}}}}};
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(fixture.path, fixture.descriptor->flight(),
                                                 FlightFileEnvelope::CurrentVersion, flight));

    // No thread is named for the objects here, and the load below on this same thread has to
    // accept the reading all the same.
    FlightFile::Reading reading = FlightFile::read(fixture.path, nullptr);
    EXPECT_EQ(reading.tooLarge, c.tooLarge) << reading.error.toStdString();
    if (c.tooLarge) {
        // A refusal hands over no flight, not even one without its pictures, and the message names
        // the file so that the user can tell which one it was.
        EXPECT_FALSE(reading.flight);
        EXPECT_TRUE(reading.error.contains(QStringLiteral("is too large to open"))) << reading.error.toStdString();
        EXPECT_TRUE(reading.error.contains(fixture.path)) << reading.error.toStdString();
    } else {
        const std::unique_ptr<Flight> opened = fixture.makeFlight();
        QString error;
        ASSERT_TRUE(FlightFile::loadFlight(opened.get(), reading, &error)) << error.toStdString();
        // Opening must not leave out pictures to stay within the limit: the number of snapshots
        // has to be the one written.
        EXPECT_EQ(opened->pois()->pois().first()->snapshots().size(), c.pictures);
    }
}

// The rows isolate the sum. Three pictures with 100 characters of text open, and 6 << 20 =
// 6,291,456 characters without a picture open, but the two together are refused. Neither part is
// too large by itself, so both have to be counted against one limit. If that limit changes, these
// numbers have to be chosen anew.
INSTANTIATE_TEST_SUITE_P(Flights, FlightFilePixelsTest,
                         ::testing::Values(PixelCase{"SmallWithLargePictures", 100, 3, false},
                                           PixelCase{"LargeTextAlone", 6 << 20, 0, false},
                                           PixelCase{"LargeTextAndLargePictures", 6 << 20, 3, true}),
                         [](const ::testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

} // namespace
