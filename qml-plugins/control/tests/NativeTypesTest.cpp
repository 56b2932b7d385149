// The native types of the Control module, without a QML engine.
#include <controlitems/Camembert.h>
#include <controlitems/GenericProxyModel.h>
#include <controlitems/HelpBackground.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIdentityProxyModel>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr QRgb kBlank = 0xff000000;
const QColor kInk(255, 255, 255);

QImage paintCamembert(double value)
{
    korv::Camembert camembert;
    camembert.setSize(QSizeF(100, 60));
    camembert.setColor(kInk);
    camembert.setValue(value);
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(kBlank);
    QPainter painter(&image);
    camembert.paint(&painter);
    return image;
}

bool inked(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) > 200;
}

} // namespace

// The square of a 100 x 60 gauge is at (22, 2) with side 56: centre (50, 30),
// radius 28. Points at radius 14 tell which quarters the slice fills.
struct SliceCase
{
    double value;
    bool upperRight, lowerRight, lowerLeft, upperLeft;
};

class CamembertSlices : public ::testing::TestWithParam<SliceCase>
{
};

TEST_P(CamembertSlices, FillsTheQuartersOfItsValue)
{
    const SliceCase c = GetParam();
    const QImage image = paintCamembert(c.value);
    EXPECT_EQ(inked(image, 60, 20), c.upperRight);
    EXPECT_EQ(inked(image, 60, 40), c.lowerRight);
    EXPECT_EQ(inked(image, 40, 40), c.lowerLeft);
    EXPECT_EQ(inked(image, 40, 20), c.upperLeft);
}

INSTANTIATE_TEST_SUITE_P(Values, CamembertSlices,
                         ::testing::Values(SliceCase{25, true, false, false, false},
                                           SliceCase{100, true, true, true, true},
                                           SliceCase{150, false, false, false, false},
                                           SliceCase{-25, false, false, false, true}),
                         [](const ::testing::TestParamInfo<SliceCase>& info) {
                             const int value = static_cast<int>(info.param.value);
                             return (value < 0 ? "minus" : "") + std::to_string(value < 0 ? -value : value);
                         });

TEST(Camembert, CircleSitsInTheCentredSquare)
{
    const QImage image = paintCamembert(150);
    // The 2-wide outline lies on the square's edges: x 22 and 78, y 2 and 58.
    EXPECT_TRUE(inked(image, 22, 30));
    EXPECT_TRUE(inked(image, 78, 30));
    EXPECT_TRUE(inked(image, 50, 2));
    EXPECT_TRUE(inked(image, 50, 58));
    // Nothing outside it.
    EXPECT_FALSE(inked(image, 19, 30));
    EXPECT_FALSE(inked(image, 81, 30));
    EXPECT_FALSE(inked(image, 50, 0));
    EXPECT_FALSE(inked(image, 50, 59));
    EXPECT_FALSE(inked(image, 50, 30));
}

TEST(Camembert, ChangesSignalOnce)
{
    korv::Camembert camembert;
    QSignalSpy value(&camembert, &korv::Camembert::valueModified);
    QSignalSpy colour(&camembert, &korv::Camembert::colorModified);
    camembert.setValue(10);
    camembert.setValue(10);
    camembert.setColor(Qt::red);
    camembert.setColor(Qt::red);
    EXPECT_EQ(value.count(), 1);
    EXPECT_EQ(colour.count(), 1);
}

TEST(HelpBackground, PaintsABubbleWithAPointer)
{
    korv::HelpBackground bubble;
    QSignalSpy changed(&bubble, &korv::HelpBackground::colorChanged);
    bubble.setSize(QSizeF(200, 120));
    bubble.setColor(kInk);
    EXPECT_EQ(changed.count(), 1);
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(kBlank);
    QPainter painter(&image);
    bubble.paint(&painter);
    painter.end();
    EXPECT_TRUE(inked(image, 100, 50));  // body
    EXPECT_FALSE(inked(image, 0, 0));    // rounded corner
    EXPECT_TRUE(inked(image, 100, 110)); // pointer, 20 high under the body
    EXPECT_FALSE(inked(image, 80, 110)); // beside the pointer
}

namespace {

QStandardItemModel* flightTable(QObject* parent)
{
    auto* model = new QStandardItemModel(0, 3, parent);
    const QStringList rows[] = {
        {QStringLiteral("Morning Flight"), QStringLiteral("north"), QStringLiteral("ok")},
        {QStringLiteral("survey"), QStringLiteral("south"), QStringLiteral("ok")},
        {QStringLiteral("tank"), QStringLiteral("east"), QStringLiteral("second FLIGHT")},
        {QStringLiteral("bridge"), QStringLiteral("west"), QStringLiteral("ok")},
    };
    for (const QStringList& row : rows) {
        QList<QStandardItem*> items;
        for (const QString& text : row)
            items.append(new QStandardItem(text));
        model->appendRow(items);
    }
    return model;
}

} // namespace

TEST(GenericProxyModel, SearchesEveryColumnInAnyCase)
{
    QObject owner;
    QStandardItemModel* source = flightTable(&owner);
    korv::GenericProxyModel proxy(source, &owner);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(proxy.rowCount(), 0) << "an empty search shows nothing";

    QSignalSpy searched(&proxy, &korv::GenericProxyModel::searchChanged);
    proxy.setSearch(QStringLiteral("FLI"));
    EXPECT_EQ(searched.count(), 1);
    ASSERT_EQ(proxy.rowCount(), 2);
    // Rows come in the reverse of the source order.
    EXPECT_EQ(proxy.index(0, 0).data().toString(), QStringLiteral("tank"));
    EXPECT_EQ(proxy.index(1, 0).data().toString(), QStringLiteral("Morning Flight"));

    // The same search again neither signals nor refilters.
    QSignalSpy layout(&proxy, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);
    proxy.setSearch(QStringLiteral("FLI"));
    EXPECT_EQ(searched.count(), 1);
    EXPECT_EQ(layout.count() + reset.count() + removed.count(), 0);

    proxy.setSearch(QStringLiteral("south"));
    ASSERT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(proxy.index(0, 0).data().toString(), QStringLiteral("survey"));

    // Rows added to the source are filtered and ordered as well.
    source->appendRow({new QStandardItem(QStringLiteral("south ridge")), new QStandardItem(QString()),
                       new QStandardItem(QString())});
    ASSERT_EQ(proxy.rowCount(), 2);
    EXPECT_EQ(proxy.index(0, 0).data().toString(), QStringLiteral("south ridge"));

    proxy.setSearch(QString());
    EXPECT_EQ(proxy.rowCount(), 0);
}

// Rows of mixed values: accented text, numbers under other roles, a row
// whose only match would be an invalid value's (empty) text.
QStandardItemModel* mixedTable(QObject* parent)
{
    auto* model = new QStandardItemModel(0, 2, parent);
    const auto add = [model](const QString& name, const QString& place, const QVariant& tip, const QVariant& status) {
        auto* first = new QStandardItem(name);
        auto* second = new QStandardItem(place);
        if (tip.isValid())
            second->setData(tip, Qt::ToolTipRole);
        if (status.isValid())
            second->setData(status, Qt::StatusTipRole);
        model->appendRow({first, second});
    };
    add(QStringLiteral("Été"), QStringLiteral("Besançon"), 4711, QVariant());
    add(QStringLiteral("ÉCOLE"), QStringLiteral("Zürich"), QVariant(), 2.5);
    add(QStringLiteral("Straße"), QStringLiteral("ÅRHUS"), QStringLiteral("Tip 12"), QVariant());
    add(QStringLiteral("plain"), QString(), QVariant(), QVariant());
    return model;
}

TEST(GenericProxyModel, FindsTheSameRowsForEverySearch)
{
    struct Case
    {
        const char* search;
        QStringList rows; // first column of the rows shown, in the proxy's order
    };
    const Case cases[] = {
        {"", {}},
        {"été", {QStringLiteral("Été")}},
        {"ÉTÉ", {QStringLiteral("Été")}},
        {"ete", {}},
        {"é", {QStringLiteral("ÉCOLE"), QStringLiteral("Été")}},
        {"ÇON", {QStringLiteral("Été")}},
        {"zÜr", {QStringLiteral("ÉCOLE")}},
        {"åRh", {QStringLiteral("Straße")}},
        {"STRASSE", {}},
        {"straße", {QStringLiteral("Straße")}},
        {"471", {QStringLiteral("Été")}},
        {"2.5", {QStringLiteral("ÉCOLE")}},
        {"12", {QStringLiteral("Straße")}},
        {"tip", {QStringLiteral("Straße")}},
        {"PLAIN", {QStringLiteral("plain")}},
        {" ", {QStringLiteral("Straße")}},
        {"nothing", {}},
    };
    QObject owner;
    korv::GenericProxyModel proxy(mixedTable(&owner), &owner);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const Case& c : cases) {
        proxy.setSearch(QString::fromUtf8(c.search));
        QStringList shown;
        for (int row = 0; row < proxy.rowCount(); ++row)
            shown.append(proxy.index(row, 0).data().toString());
        EXPECT_EQ(shown, c.rows) << "search \"" << c.search << '"';
    }
}

namespace {

/// A source that counts the cells read from it.
class CountingModel : public QIdentityProxyModel
{
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        ++reads;
        return QIdentityProxyModel::data(index, role);
    }
    mutable int reads = 0;
};

QStringList shownRows(const QAbstractItemModel& proxy)
{
    QStringList shown;
    for (int row = 0; row < proxy.rowCount(); ++row)
        shown.append(proxy.index(row, 0).data().toString());
    return shown;
}

} // namespace

// A new search text reads no cell that an earlier search read, until the
// source changes it.
TEST(GenericProxyModel, ReadsEachCellOnceUntilItChanges)
{
    QObject owner;
    QStandardItemModel* table = flightTable(&owner);
    CountingModel source;
    source.setSourceModel(table);
    // (No model tester here: it reads cells of its own.)
    korv::GenericProxyModel proxy(&source, &owner);

    proxy.setSearch(QStringLiteral("fli"));
    EXPECT_EQ(proxy.rowCount(), 2);
    source.reads = 0;
    proxy.setSearch(QStringLiteral("o"));
    EXPECT_EQ(proxy.rowCount(), 4);
    proxy.setSearch(QStringLiteral("west"));
    EXPECT_EQ(source.reads, 0) << "the cells' texts are kept between searches";
    EXPECT_EQ(shownRows(proxy), QStringList({QStringLiteral("bridge")}));

    // An edited cell is read again and its new text is found, its old not.
    table->item(3, 1)->setText(QStringLiteral("north-east"));
    EXPECT_EQ(proxy.rowCount(), 0);
    proxy.setSearch(QStringLiteral("NORTH-"));
    EXPECT_EQ(shownRows(proxy), QStringList({QStringLiteral("bridge")}));
}

// The kept texts follow the source's rows through every kind of change.
TEST(GenericProxyModel, FollowsTheSourceThroughStructuralChanges)
{
    struct Case
    {
        const char* name;
        std::function<void(QStandardItemModel*)> change;
        const char* search;
        QStringList rows;
    };
    const auto row = [](const QString& name, const QString& place) {
        return QList<QStandardItem*>{new QStandardItem(name), new QStandardItem(place),
                                     new QStandardItem(QStringLiteral("ok"))};
    };
    const Case cases[] = {
        {"row inserted first", [&](QStandardItemModel* m) { m->insertRow(0, row(QStringLiteral("dam"), QStringLiteral("lake"))); },
         "a", {QStringLiteral("tank"), QStringLiteral("dam")}},
        {"row inserted in the middle", [&](QStandardItemModel* m) { m->insertRow(2, row(QStringLiteral("mast"), QStringLiteral("hill"))); },
         "st", {QStringLiteral("bridge"), QStringLiteral("tank"), QStringLiteral("mast")}},
        {"row removed", [](QStandardItemModel* m) { m->removeRow(1); },
         "south", {}},
        {"rows removed before a match", [](QStandardItemModel* m) { m->removeRows(0, 2); },
         "west", {QStringLiteral("bridge")}},
        {"sorted", [](QStandardItemModel* m) { m->sort(0); },
         "east", {QStringLiteral("tank")}},
        {"cleared and filled again", [&](QStandardItemModel* m) {
             m->clear();
             m->appendRow(row(QStringLiteral("pier"), QStringLiteral("west")));
         },
         "west", {QStringLiteral("pier")}},
        {"column inserted", [](QStandardItemModel* m) {
             m->insertColumn(0, {new QStandardItem(QStringLiteral("a")), new QStandardItem(QStringLiteral("b")),
                                 new QStandardItem(QStringLiteral("c")), new QStandardItem(QStringLiteral("west wind"))});
         },
         "wind", {QStringLiteral("west wind")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QObject owner;
        QStandardItemModel* source = flightTable(&owner);
        korv::GenericProxyModel proxy(source, &owner);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Every row's texts are kept before the change.
        proxy.setSearch(QStringLiteral("zzz"));
        c.change(source);
        proxy.setSearch(QString::fromUtf8(c.search));
        EXPECT_EQ(shownRows(proxy), c.rows);
    }
}

// A value is searched in its text form, lowered, whatever its type; dates
// included, in every kind of time zone and at the edges of the four-digit years.
TEST(GenericProxyModel, SearchesTheLoweredTextFormOfEveryValue)
{
    const QTime noon(12, 34, 56, 789);
    const QVariant values[] = {
        QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42), Qt::UTC),
        QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42), Qt::LocalTime),
        QDateTime(QDate(2024, 7, 1), QTime(0, 0), Qt::LocalTime),
        QDateTime(QDate(1, 1, 1), noon, Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(10000, 1, 1), noon, Qt::UTC),
        QDateTime(QDate(-44, 3, 15), noon, Qt::UTC),
        QDateTime(QDate(2024, 3, 5), noon, Qt::OffsetFromUTC, 7200),
        QDateTime(QDate(2024, 3, 5), noon, Qt::OffsetFromUTC, -34200),
        QDateTime(QDate(2024, 3, 5), noon, QTimeZone("Europe/Helsinki")),
        QDateTime(),
        QDateTime(QDate(2024, 3, 5), QTime(), Qt::UTC),
        QDate(2024, 3, 5),
        noon,
        QStringLiteral("Straße ÉCOLE"),
        4711,
        2.5,
        true,
        QVariant(),
    };
    for (const QVariant& value : values) {
        EXPECT_EQ(korv::GenericProxyModel::searchedText(value), value.toString().toLower())
            << value.typeName() << ' ' << qPrintable(value.toString());
    }
}

namespace {

/// A table of `count` rows of two cells (a name and a number), counting the
/// cells read from it.
QStandardItemModel* numberedTable(int count, QObject* parent)
{
    auto* model = new QStandardItemModel(0, 2, parent);
    for (int i = 0; i < count; ++i) {
        model->appendRow({new QStandardItem(QStringLiteral("Row %1").arg(i)),
                          new QStandardItem(QString::number(i * 7))});
    }
    return model;
}

} // namespace

// Reading ahead keeps every row's texts, over several turns of the event
// loop when there are many, shows nothing by itself, and leaves the next
// search nothing to read; changes to the source meanwhile are followed.
TEST(GenericProxyModel, ReadsAheadWithoutChangingWhatItShows)
{
    QObject owner;
    constexpr int kRows = 20000;
    QStandardItemModel* table = numberedTable(kRows, &owner);
    CountingModel source;
    source.setSourceModel(table);
    korv::GenericProxyModel proxy(&source, &owner);
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);

    proxy.readAhead();
    EXPECT_TRUE(proxy.readingAhead()) << "the rows are read on later turns of the event loop";
    EXPECT_EQ(source.reads, 0);
    // Changes while the read runs: a row edited, one inserted, one removed.
    QCoreApplication::processEvents();
    table->item(0, 0)->setText(QStringLiteral("First edited"));
    table->insertRow(1, {new QStandardItem(QStringLiteral("Inserted")), new QStandardItem(QStringLiteral("x"))});
    table->removeRow(kRows);
    QElapsedTimer waited;
    waited.start();
    while (proxy.readingAhead() && !waited.hasExpired(60000))
        QCoreApplication::processEvents();
    ASSERT_FALSE(proxy.readingAhead());
    EXPECT_EQ(proxy.rowCount(), 0) << "an empty search still shows nothing";
    EXPECT_EQ(inserted.count() + reset.count(), 0);

    const struct
    {
        const char* search;
        int shown;
        const char* first; // the first row shown
    } searches[] = {
        {"EDITED", 1, "First edited"},
        {"inserted", 1, "Inserted"},
        {"row 19999", 0, ""}, // the removed last row
        {"row 1999", 10, "Row 19998"}, // 1999 and 19990 to 19998
    };
    for (const auto& search : searches) {
        source.reads = 0;
        proxy.setSearch(QString::fromUtf8(search.search));
        EXPECT_EQ(source.reads, 0) << search.search << ": every row was read ahead";
        const QStringList shown = shownRows(proxy);
        EXPECT_EQ(shown.size(), search.shown) << search.search;
        EXPECT_EQ(shown.value(0), QString::fromUtf8(search.first)) << search.search;
    }

    // Nothing to read: the read-ahead ends at once; without a source it
    // does not start.
    source.reads = 0;
    proxy.readAhead();
    while (proxy.readingAhead() && !waited.hasExpired(60000))
        QCoreApplication::processEvents();
    EXPECT_EQ(source.reads, 0);
    proxy.setSourceModel(nullptr);
    proxy.readAhead();
    EXPECT_FALSE(proxy.readingAhead());
}

// Once a read-ahead was asked for, rows that arrive after it has ended (a
// library still being listed when the box takes the focus) and rows edited
// later are read ahead as well, so the first search still reads nothing.
TEST(GenericProxyModel, ReadsAheadRowsThatArriveLater)
{
    QObject owner;
    QStandardItemModel* table = numberedTable(100, &owner);
    CountingModel source;
    source.setSourceModel(table);
    korv::GenericProxyModel proxy(&source, &owner);
    const auto readAll = [&proxy] {
        QElapsedTimer waited;
        waited.start();
        while (proxy.readingAhead() && !waited.hasExpired(60000))
            QCoreApplication::processEvents();
        return !proxy.readingAhead();
    };

    proxy.readAhead();
    ASSERT_TRUE(readAll());
    for (int i = 0; i < 3000; ++i)
        table->appendRow({new QStandardItem(QStringLiteral("Late %1").arg(i)), new QStandardItem(QStringLiteral("y"))});
    table->item(5, 0)->setText(QStringLiteral("Edited later"));
    EXPECT_TRUE(proxy.readingAhead()) << "the new and edited rows are read on later turns";
    ASSERT_TRUE(readAll());

    const struct
    {
        const char* search;
        const char* shown;
    } searches[] = {{"late 2999", "Late 2999"}, {"edited later", "Edited later"}};
    for (const auto& search : searches) {
        source.reads = 0;
        proxy.setSearch(QString::fromUtf8(search.search));
        EXPECT_EQ(source.reads, 0) << search.search << ": every row was read ahead";
        EXPECT_EQ(shownRows(proxy), QStringList({QString::fromUtf8(search.shown)})) << search.search;
    }

    // A proxy never asked to read ahead reads rows only when it searches.
    korv::GenericProxyModel idle(&source, &owner);
    table->appendRow({new QStandardItem(QStringLiteral("Later still")), new QStandardItem(QStringLiteral("z"))});
    EXPECT_FALSE(idle.readingAhead());
}

// A search text holding any character is found within one cell only, never
// across two.
TEST(GenericProxyModel, FindsNoTextAcrossTwoCells)
{
    QObject owner;
    auto* table = new QStandardItemModel(0, 2, &owner);
    const QString mark(QChar(0xFFFF));
    table->appendRow({new QStandardItem(QStringLiteral("ab")), new QStandardItem(QStringLiteral("cd"))});
    table->appendRow({new QStandardItem(QStringLiteral("x") + mark + QStringLiteral("y")),
                      new QStandardItem(QStringLiteral("z"))});
    korv::GenericProxyModel proxy(table, &owner);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const struct
    {
        QString search;
        QStringList rows;
    } cases[] = {
        {QStringLiteral("bc"), {}},
        {QStringLiteral("b") + mark + QStringLiteral("c"), {}},
        {QStringLiteral("b") + mark, {}},
        {mark, {QStringLiteral("x") + mark + QStringLiteral("y")}},
        {QStringLiteral("X") + mark + QStringLiteral("Y"), {QStringLiteral("x") + mark + QStringLiteral("y")}},
        {QStringLiteral("y") + mark, {}},
        {QStringLiteral("cd"), {QStringLiteral("ab")}},
    };
    for (const auto& c : cases) {
        proxy.setSearch(c.search);
        EXPECT_EQ(shownRows(proxy), c.rows) << qPrintable(c.search);
    }
}

TEST(GenericProxyModelFactory, CreatesOwnedProxiesAndIsRecreatedAfterDeletion)
{
    QObject owner;
    QStandardItemModel* source = flightTable(&owner);
    korv::GenericProxyModelFactory* factory = korv::GenericProxyModelFactory::get();
    EXPECT_EQ(korv::GenericProxyModelFactory::provider(nullptr, nullptr), factory);
    korv::GenericProxyModel* proxy = factory->create(source, &owner);
    EXPECT_EQ(proxy->parent(), &owner);
    EXPECT_EQ(proxy->sourceModel(), source);
    korv::GenericProxyModel* orphan = factory->create(source);
    EXPECT_EQ(orphan->parent(), nullptr);
    delete orphan;

    delete factory;
    korv::GenericProxyModelFactory* again = korv::GenericProxyModelFactory::get();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(korv::GenericProxyModelFactory::get(), again);
}
