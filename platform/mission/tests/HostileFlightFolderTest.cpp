// Flight folders made by someone else: links that lead out, pipes where
// pictures and map elements should be, numbers a float cannot hold. Whatever
// the folder holds, nothing outside it changes, nothing hangs, and a flight
// that loaded saves into a file that loads again.
#include "FlightFixture.h"

#include <mission/FlightFile.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

#include <gtest/gtest.h>

#include <veldratest/HangGuard.h>

#include <functional>

#include <sys/stat.h>

using namespace korv;
using korv::missiontest::fillFlight;
using korv::missiontest::FlightFixture;
using veldratest::HangGuard;

namespace {

/// Every entry below `folder` (links not followed), each with its bytes (a
/// file), its target (a link) or nothing (a folder, a pipe), except what
/// lies below `skipped`.
QMap<QString, QByteArray> contents(const QDir& folder, const QString& skipped = {})
{
    // Sorted by name, so two listings of the same tree compare equal whatever order the iterator
    // visits the entries in.
    QMap<QString, QByteArray> entries;
    // QDir::System is what makes pipes and links with a missing target show up. Without
    // FollowSymlinks the iterator lists a link but does not walk into it, so a link that leads out
    // or back up cannot pull in foreign entries or loop.
    QDirIterator it(folder.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = folder.relativeFilePath(path);
        // The slash keeps a sibling that merely starts with the same letters: skipping "flight"
        // drops "flight/a" but not "flight2".
        if (!skipped.isEmpty() && (name == skipped || name.startsWith(skipped + QLatin1Char('/'))))
            continue;
        const QFileInfo info = it.fileInfo();
        QByteArray value;
        // Links are asked about first because isFile() follows them: a link to a file would
        // otherwise be recorded by the bytes it leads to, and swapping it for a plain copy would
        // go unnoticed.
        if (info.isSymLink()) {
            value = "link to " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isFile()) {
            // A pipe is not a regular file, so it does not get here; opening one for reading would
            // block until somebody writes to it.
            QFile file(path);
            value = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        }
        entries.insert(name, value);
    }
    return entries;
}

/// A flight folder, saved once with one of everything, beside a folder of the
/// user's ("outside", holding "user.txt"); the cases make the flight folder
/// hostile through it.
struct Hostile
{
    // The order of these members matters: root is built from the fixture's folder and outside from
    // root, and members are initialised in the order they are declared.
    FlightFixture fixture;
    QDir root{fixture.dir.path()};
    QDir outside{root.filePath(QStringLiteral("outside"))};
    // Full paths of the pipes made by fifo(); the test hands them to its HangGuard.
    QStringList fifos;

    Hostile()
    {
        root.mkpath(QStringLiteral("outside"));
        QFile user(outside.filePath(QStringLiteral("user.txt")));
        if (user.open(QIODevice::WriteOnly))
            user.write("the user's own words\n");
        // The save puts real files on disk for the cases to move, replace and edit. Failures are
        // reported with ADD_FAILURE because the ASSERT macros return from the function, which a
        // constructor does not allow.
        fillFlight(*fixture.flight, fixture.folder);
        if (!FlightFile::saveFlight(fixture.flight.get()))
            ADD_FAILURE() << "the good flight did not save";
    }

    QString inFolder(const QString& relative) const { return fixture.folder.filePath(relative); }
    QString inOutside(const QString& relative) const { return outside.filePath(relative); }

    /// Replaces `relative` in the flight folder by a link to `target`.
    void link(const QString& relative, const QString& target) const
    {
        // isDir() follows links, so a link to a folder also counts as one. The extra isSymLink()
        // check sends it to QFile::remove, which takes away the link alone and leaves the folder
        // it leads to untouched.
        const QFileInfo existing(inFolder(relative));
        if (existing.isDir() && !existing.isSymLink())
            QDir(existing.filePath()).removeRecursively();
        else
            QFile::remove(existing.filePath());
        // For a name without a slash, such as "snapshots", path() is "." and nothing is created.
        fixture.folder.mkpath(QFileInfo(relative).path());
        // The target goes into the link as given. A relative one is therefore resolved by the
        // system from the folder that holds the link, not from the flight folder or the working
        // directory.
        if (!QFile::link(target, inFolder(relative)))
            ADD_FAILURE() << "no link " << relative.toStdString();
    }

    void fifo(const QString& relative)
    {
        fixture.folder.mkpath(QFileInfo(relative).path());
        // mkfifo refuses a name that is already taken, so a file saved there has to go first.
        QFile::remove(inFolder(relative));
        if (::mkfifo(QFile::encodeName(inFolder(relative)).constData(), 0600) != 0)
            ADD_FAILURE() << "no pipe " << relative.toStdString();
        fifos << inFolder(relative);
    }

    /// Changes the "flight" member of the flight file.
    void edit(const std::function<void(QJsonObject&)>& change) const
    {
        // Working on the JSON itself lets a case store values a loaded flight could not hold. Qt's
        // JSON values are copies, so the changed object must be inserted back at each level or the
        // edit is lost.
        QJsonObject root = QJsonDocument::fromJson(fixture.fileBytes()).object();
        QJsonObject flight = root.value(QStringLiteral("flight")).toObject();
        change(flight);
        root.insert(QStringLiteral("flight"), flight);
        fixture.writeFile(QJsonDocument(root).toJson());
    }

    /// Changes the first element of the list `key` of `object`.
    static void editFirst(QJsonObject& object, const char* key, const std::function<void(QJsonObject&)>& change)
    {
        // The list must have at least one element: at(0) of an empty list gives an empty object,
        // but replace(0) needs an existing place. The saved flight supplies the elements for the
        // cases.
        QJsonArray list = object.value(QLatin1String(key)).toArray();
        QJsonObject first = list.at(0).toObject();
        change(first);
        list.replace(0, first);
        object.insert(QLatin1String(key), list);
    }

    void editSnapshot(const std::function<void(QJsonObject&)>& change) const
    {
        edit([&](QJsonObject& flight) {
            // Reaches flight.pois[0].snapshots[0]; each editFirst puts its changed copy back into
            // the object around it, from the inside out.
            editFirst(flight, "pois", [&](QJsonObject& poi) { editFirst(poi, "snapshots", change); });
        });
    }

    void editMap(const std::function<void(QJsonObject&)>& change) const
    {
        edit([&](QJsonObject& flight) { editFirst(flight, "maps", change); });
    }

    /// Moves the saved picture to `relative` and names it there.
    void movePicture(const QString& relative) const
    {
        // QFile::rename does not create missing folders, so the new parent has to exist before the
        // move.
        fixture.folder.mkpath(QFileInfo(relative).path());
        QFile::rename(inFolder(QStringLiteral("snapshots/snap-1.png")), inFolder(relative));
        namePicture(relative);
    }

    // Changes only the name in the flight file and leaves the files alone, so a case can point the
    // snapshot at something it placed there itself. The name is relative to the flight folder.
    void namePicture(const QString& relative) const
    {
        editSnapshot([&](QJsonObject& snapshot) {
            QJsonObject picture = snapshot.value(QStringLiteral("picture")).toObject();
            picture.insert(QStringLiteral("file"), relative);
            snapshot.insert(QStringLiteral("picture"), picture);
        });
    }

    // Takes a double because JSON numbers are read as doubles: 1e39 is an ordinary double, yet
    // beyond the largest float, about 3.4e38. The index must already exist in the list.
    void setNumber(const char* key, int index, double value) const
    {
        const auto change = [&](QJsonObject& object) {
            QJsonArray numbers = object.value(QLatin1String(key)).toArray();
            numbers.replace(index, value);
            object.insert(QLatin1String(key), numbers);
        };
        // Compares the text; comparing the bare char pointers would compare addresses. "transform"
        // belongs to the map, and other keys are looked up in the snapshot.
        if (QLatin1String(key) == QLatin1String("transform"))
            editMap(change);
        else
            editSnapshot(change);
    }
};

// How far a case gets. LoadFails ends before any save; SaveFails and Saves both need a successful
// load first, and both are followed by a second load from disk.
enum class Outcome
{
    LoadFails,
    SaveFails,
    Saves,
};

// One row of the table. It stays an aggregate so that rows can be written in braces and leave out
// newPicture; prepare is a plain function pointer, so the lambdas capture nothing and get the
// folder as an argument.
struct HostileCase
{
    // Also becomes the end of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    void (*prepare)(Hostile& hostile);
    Outcome outcome;
    /// A part of the message of the step that fails.
    const char* message;
    /// The loaded snapshot takes a new picture (from the video, say), which
    /// the save writes to a new file in "snapshots".
    bool newPicture = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostileCase; without it a failing case would be printed as raw bytes.
void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostileFlightFolderTest : public ::testing::TestWithParam<HostileCase>
{
};

// Runs one row: prepare the folder, record what lies outside, load, perhaps set a picture, save,
// load again, and compare the outside with the record. The outside check comes last so that it
// covers the load and the save alike.
TEST_P(HostileFlightFolderTest, NothingOutsideChangesNothingHangsWhatLoadsLoadsAgain)
{
    const HostileCase& c = GetParam();
    Hostile hostile;
    c.prepare(hostile);
    const QString flightFolder = hostile.root.relativeFilePath(hostile.fixture.folder.path());
    // Taken after prepare, since some cases move files outside themselves; those moves belong to
    // the starting state, not to the changes being looked for.
    const QMap<QString, QByteArray> outsideBefore = contents(hostile.root, flightFolder);

    std::unique_ptr<Flight> loaded = hostile.fixture.makeFlight();
    QString error;
    // Must exist before the load starts, as a load that opens a pipe would not come back by itself
    // to be checked.
    HangGuard guard(hostile.fifos);
    const bool load = FlightFile::loadFlight(loaded.get(), &error);
    EXPECT_TRUE(guard.done()) << "the load waited on a pipe";

    if (c.outcome == Outcome::LoadFails) {
        EXPECT_FALSE(load);
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
        // A refused load must not leave half of the flight behind.
        EXPECT_TRUE(loaded->pois()->pois().isEmpty());
    } else {
        // Fatal, because everything below reads the first point and its first snapshot, which a
        // failed load would not provide.
        ASSERT_TRUE(load) << error.toStdString();
        if (c.newPicture) {
            auto* picture = qobject_cast<Picture*>(loaded->pois()->pois().first()->snapshots().first()->picture());
            ASSERT_TRUE(picture);
            picture->setImage(missiontest::patternImage(8, 6, 3));
        }
        // Recorded after the new picture is set and just before the save, so any difference comes
        // from the save alone.
        const QMap<QString, QByteArray> folderBefore = contents(hostile.fixture.folder);
        const bool save = FlightFile::saveFlight(loaded.get(), &error);
        if (c.outcome == Outcome::SaveFails) {
            EXPECT_FALSE(save);
            EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
            // A link is listed by its target, so a file written through a linked "snapshots" would
            // not show here; the comparison at the end of the test catches that one.
            EXPECT_EQ(contents(hostile.fixture.folder), folderBefore) << "a refused save writes nothing";
        } else {
            ASSERT_TRUE(save) << error.toStdString();
        }
        // Also done after a refused save: the files that were there before must still load.
        std::unique_ptr<Flight> again = hostile.fixture.makeFlight();
        EXPECT_TRUE(FlightFile::loadFlight(again.get(), &error)) << error.toStdString();
        EXPECT_EQ(again->pois()->pois().keys(), loaded->pois()->pois().keys());
        // After a refused save the new picture exists only in memory, so there is nothing on disk
        // to compare its size with.
        if (c.newPicture && save) {
            const IPicture* picture = again->pois()->pois().first()->snapshots().first()->picture();
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->properties()->imageSize(), QSize(8, 6)) << "the new picture is read back";
        }
    }
    EXPECT_EQ(contents(hostile.root, flightFolder), outsideBefore) << "something outside the flight folder changed";
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileFlightFolderTest,
    ::testing::Values(
        // The picture is named elsewhere inside, so the load is fine; it
        // takes a new picture, which the save wants to write as
        // "snapshots/snap-1.png": a link there (whatever it leads to) is
        // passed over for a free name, a pictures folder that leads out
        // fails the save.
        HostileCase{"DanglingLink",
                    [](Hostile& h) {
                        // The move has to come before the link: link() deletes what holds the
                        // name, which would be the saved picture. Afterwards planted.png does not
                        // exist outside, so a save that wrote through the link would create it and
                        // show up in the final comparison.
                        h.movePicture(QStringLiteral("pictures/snap-1.png"));
                        h.link(QStringLiteral("snapshots/snap-1.png"), h.inOutside(QStringLiteral("planted.png")));
                    },
                    Outcome::Saves, "", true},
        HostileCase{"LinkedSnapshotsFolder",
                    [](Hostile& h) {
                        h.movePicture(QStringLiteral("pictures/snap-1.png"));
                        // link() removes the whole "snapshots" folder before putting the link in
                        // its place, which is why the picture was moved out first.
                        h.link(QStringLiteral("snapshots"), h.outside.path());
                    },
                    Outcome::SaveFails, "snapshots leads out of the flight's folder", true},
        HostileCase{"LinkToAUsersFile",
                    [](Hostile& h) {
                        h.movePicture(QStringLiteral("pictures/snap-1.png"));
                        // Unlike the dangling link, this one has an existing target, so writing
                        // through it would overwrite the user's words.
                        h.link(QStringLiteral("snapshots/snap-1.png"), h.inOutside(QStringLiteral("user.txt")));
                    },
                    Outcome::Saves, "", true},
        HostileCase{"FlightFileIsALinkOut",
                    [](Hostile& h) {
                        // The real flight file now lies outside and is reached through the link.
                        // Loading through it is accepted; only the save is refused, and without a
                        // new picture, as the flight file itself is the reason.
                        QFile::rename(h.fixture.path, h.inOutside(QStringLiteral("flight.ekvo")));
                        h.link(QStringLiteral("flight.ekvo"), h.inOutside(QStringLiteral("flight.ekvo")));
                    },
                    Outcome::SaveFails, "flight.ekvo not saved: it leads out of its folder"},
        // A relative link through a link: the system goes up from where the
        // inner link leads, not from where it sits.
        HostileCase{"LinkUpThroughALink",
                    [](Hostile& h) {
                        h.movePicture(QStringLiteral("pictures/snap-1.png"));
                        // The folder must really exist, or "deep/.." could not be resolved by the
                        // system.
                        h.outside.mkpath(QStringLiteral("deep/er"));
                        h.link(QStringLiteral("snapshots/deep"), h.inOutside(QStringLiteral("deep/er")));
                        // Shortened as text, "deep/../planted.png" is "snapshots/planted.png",
                        // inside. The system follows "deep" to outside/deep/er first and then goes
                        // up, arriving at outside/deep/planted.png.
                        h.link(QStringLiteral("snapshots/snap-1.png"), QStringLiteral("deep/../planted.png"));
                    },
                    Outcome::Saves, "", true},
        HostileCase{"PictureNamedThroughALinkOut",
                    [](Hostile& h) {
                        // The picture is moved outside before the folder is replaced, so the name
                        // in the flight file still finds a real picture through the link. The
                        // refusal is thus about where it lies, not about a missing file.
                        QFile::rename(h.inFolder(QStringLiteral("snapshots/snap-1.png")),
                                      h.inOutside(QStringLiteral("snap-1.png")));
                        h.link(QStringLiteral("snapshots"), h.outside.path());
                    },
                    Outcome::LoadFails, "snapshots[0].picture.file: leads out of the flight's folder"},
        HostileCase{"MapElementOutside",
                    [](Hostile& h) {
                        h.editMap([&](QJsonObject& map) {
                            Hostile::editFirst(map, "point_clouds", [&](QJsonObject& cloud) {
                                // An absolute path, where the next case keeps the name in the
                                // flight file and makes the file itself a link.
                                cloud.insert(QStringLiteral("file"), h.inOutside(QStringLiteral("user.txt")));
                            });
                        });
                    },
                    Outcome::LoadFails, "flight.maps[0].point_clouds[0].file: leads out of the flight's folder"},
        HostileCase{"MapElementLinkedOut",
                    [](Hostile& h) {
                        h.link(QStringLiteral("maps/run1/cloud.pcd"), h.inOutside(QStringLiteral("user.txt")));
                    },
                    Outcome::LoadFails, "flight.maps[0].point_clouds[0].file: leads out of the flight's folder"},
        HostileCase{"MapFolderOutside",
                    [](Hostile& h) {
                        h.editMap([](QJsonObject& map) { map.insert(QStringLiteral("path"), QStringLiteral("../outside")); });
                    },
                    Outcome::LoadFails, "flight.maps[0].path: leads out of the flight's folder"},
        // Left out: the flight loads without its data, and keeps it named.
        HostileCase{"FifoPicture",
                    [](Hostile& h) {
                        // The pipe gets a name of its own and the snapshot is then pointed at it;
                        // the saved picture stays in "snapshots", no longer named.
                        h.fifo(QStringLiteral("pictures/snap-1.png"));
                        h.namePicture(QStringLiteral("pictures/snap-1.png"));
                    },
                    Outcome::Saves, ""},
        HostileCase{"FifoMapElement", [](Hostile& h) { h.fifo(QStringLiteral("maps/run1/cloud.pcd")); },
                    Outcome::Saves, ""},
        HostileCase{"PositionBeyondFloat", [](Hostile& h) { h.setNumber("position", 0, 1e39); }, Outcome::LoadFails,
                    "snapshots[0].position[0]: expected a number of at most"},
        HostileCase{"TransformBeyondFloat", [](Hostile& h) { h.setNumber("transform", 3, -4e38); },
                    Outcome::LoadFails, "flight.maps[0].transform[3]: expected a number of at most"},
        HostileCase{"DistanceBeyondFloat",
                    [](Hostile& h) {
                        // Still a finite double, so it survives the JSON and must be caught by the
                        // range check.
                        h.editSnapshot([](QJsonObject& snapshot) { snapshot.insert(QStringLiteral("distance_m"), 1e300); });
                    },
                    Outcome::LoadFails, "snapshots[0].distance_m: expected a number of at most"},
        HostileCase{"TimeOffsetBeyondFloat",
                    [](Hostile& h) {
                        // Replaces the whole list with one entry that has only the offset. The
                        // negative value checks that the limit applies to the size of a number,
                        // not just to its upper end.
                        h.editMap([](QJsonObject& map) {
                            map.insert(QStringLiteral("trajectories"),
                                       QJsonArray{QJsonObject{{QStringLiteral("time_offset_s"), -1e39}}});
                        });
                    },
                    Outcome::LoadFails, "flight.maps[0].trajectories[0].time_offset_s: expected a number of at most"},
        // Links inside that lead inside are fine, also one to a file that is
        // not there yet.
        HostileCase{"LinksThatStayInside",
                    [](Hostile& h) {
                        h.movePicture(QStringLiteral("pictures/snap-1.png"));
                        h.fixture.folder.mkpath(QStringLiteral("store"));
                        // Resolved beside the link, so "snapshots" leads to the "store" folder
                        // made above, and the new picture is written and read back through it.
                        h.link(QStringLiteral("snapshots"), QStringLiteral("store"));
                        // From maps/run1 two steps up is the flight folder, so this leads to
                        // pictures/cloud.pcd, which does not exist: the element is missing, but
                        // its name stays inside.
                        h.link(QStringLiteral("maps/run1/cloud.pcd"), QStringLiteral("../../pictures/cloud.pcd"));
                    },
                    Outcome::Saves, "", true}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

} // namespace
