// The opened-flight list over real flights (descriptors of the mission
// library), proven by QAbstractItemModelTester on the item model and its
// sorted proxy while flights come and go.

#include <lumerismodel/FlightItemModel.h>
#include <lumerismodel/FlightListModel.h>
#include <lumerismodel/FlightProxyItemModel.h>

#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>

#include <veldratest/LogCapture.h>

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

/// Opened flights without managers: enough for the lists, which read only
/// the descriptor.
class OpenedFlights
{
public:
    Flight* make(const QString& uuid, qint64 date)
    {
        FlightDescriptorData data(uuid);
        data.setMission(QStringLiteral("Tank ") + uuid, uuid, 1, QDateTime::fromSecsSinceEpoch(date, Qt::UTC));
        data.setDateTime(QDateTime::fromSecsSinceEpoch(date, Qt::UTC));
        auto* descriptor = new FlightDescriptor(data, &m_owner);
        return new Flight(descriptor, nullptr, nullptr, &m_owner);
    }

private:
    QObject m_owner;
};

QStringList uuidsOf(const QAbstractItemModel& model)
{
    QStringList uuids;
    for (int row = 0; row < model.rowCount(); ++row)
        uuids << model.data(model.index(row, 3)).toString();
    return uuids;
}

class FlightListModelTest : public ::testing::Test
{
protected:
    OpenedFlights m_made;
    FlightListModel m_list;
    QAbstractItemModelTester m_modelTester{m_list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester m_proxyTester{m_list.proxy(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

// Tabs keep the opening order; the proxy shows the newest flight date first.
TEST_F(FlightListModelTest, ModelKeepsOpeningOrderProxySortsByFlightDate)
{
    Flight* middle = m_made.make("b-middle", 1700000000);
    Flight* oldest = m_made.make("c-oldest", 1600000000);
    Flight* newest = m_made.make("a-newest", 1800000000);
    m_list.addFlight(middle);
    m_list.addFlight(oldest);
    m_list.addFlight(newest);
    EXPECT_EQ(uuidsOf(*m_list.model()), QStringList({"b-middle", "c-oldest", "a-newest"}));
    EXPECT_EQ(uuidsOf(*m_list.proxy()), QStringList({"a-newest", "b-middle", "c-oldest"}));
    EXPECT_EQ(m_list.flightModel()->flights(), QList<Flight*>({middle, oldest, newest}));

    m_list.removeFlight(middle);
    EXPECT_EQ(uuidsOf(*m_list.model()), QStringList({"c-oldest", "a-newest"}));
    EXPECT_EQ(uuidsOf(*m_list.proxy()), QStringList({"a-newest", "c-oldest"}));
    m_list.flightModel()->clear();
    EXPECT_EQ(m_list.model()->rowCount(), 0);
    EXPECT_EQ(m_list.proxy()->rowCount(), 0);
}

// The same flight (or another object of the same uuid) twice adds one row;
// removing a flight not listed, or null, emits no row signal.
TEST_F(FlightListModelTest, DuplicatesAndUnlistedFlightsChangeNothing)
{
    Flight* flight = m_made.make("same", 1700000000);
    Flight* sameUuid = m_made.make("same", 1700000000);
    Flight* other = m_made.make("other", 1700000000);
    QSignalSpy inserted(m_list.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_list.model(), &QAbstractItemModel::rowsRemoved);
    m_list.addFlight(flight);
    m_list.addFlight(flight);
    m_list.addFlight(sameUuid);
    m_list.addFlight(nullptr);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(m_list.model()->rowCount(), 1);

    m_list.removeFlight(other);
    m_list.removeFlight(nullptr);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(m_list.model()->rowCount(), 1);
}

// Every column and role of a row, as the table of the model says; an index
// outside the list gives nothing.
TEST_F(FlightListModelTest, ColumnsAndRoles)
{
    Flight* flight = m_made.make("row-uuid", 1700000000);
    m_list.addFlight(flight);
    const QAbstractItemModel& model = *m_list.model();
    EXPECT_EQ(model.columnCount(), 5);
    const QHash<int, QByteArray> roles = model.roleNames();
    EXPECT_EQ(roles.value(257), "inspectionName");
    EXPECT_EQ(roles.value(258), "uuid");
    EXPECT_EQ(roles.value(259), "flightDisplay");
    const QModelIndex first = model.index(0, 0);
    const FlightDescriptorData& data = flight->descriptor()->flight();
    EXPECT_EQ(model.data(first, 257), data.inspectionName());
    EXPECT_EQ(model.data(first, 258), "row-uuid");
    EXPECT_EQ(model.data(first, 259), data.flightDisplay());
    EXPECT_FALSE(model.data(first, Qt::DisplayRole).isValid());
    for (int role : {int(Qt::DisplayRole), 257, int(Qt::EditRole)}) {
        EXPECT_EQ(model.data(model.index(0, 1), role), data.dateTime());
        EXPECT_EQ(model.data(model.index(0, 2), role), false);
        EXPECT_EQ(model.data(model.index(0, 3), role), "row-uuid");
        EXPECT_FALSE(model.data(model.index(0, 4), role).isValid());
    }
    EXPECT_FALSE(model.index(1, 0).isValid());
    EXPECT_FALSE(model.index(0, 5).isValid());
    EXPECT_FALSE(model.data(model.index(1, 0), 258).isValid());
    EXPECT_EQ(model.rowCount(first), 0) << "a flat list";
    EXPECT_FALSE(model.parent(first).isValid());

    // QML's forms of the calls.
    int rows = -1;
    ASSERT_TRUE(QMetaObject::invokeMethod(m_list.model(), "rowCount", Q_RETURN_ARG(int, rows)));
    EXPECT_EQ(rows, 1);
    QModelIndex index;
    ASSERT_TRUE(QMetaObject::invokeMethod(m_list.model(), "index", Q_RETURN_ARG(QModelIndex, index), Q_ARG(int, 0),
                                          Q_ARG(int, 3)));
    QVariant uuid;
    ASSERT_TRUE(QMetaObject::invokeMethod(m_list.model(), "data", Q_RETURN_ARG(QVariant, uuid),
                                          Q_ARG(QModelIndex, index)));
    EXPECT_EQ(uuid, "row-uuid");
}

// A flight whose descriptor went first gives nothing and is still removed.
TEST_F(FlightListModelTest, FlightWithoutItsDescriptor)
{
    Flight* flight = m_made.make("orphan", 1700000000);
    m_list.addFlight(flight);
    delete flight->descriptor();
    EXPECT_FALSE(m_list.model()->data(m_list.model()->index(0, 3)).isValid());
    m_list.removeFlight(flight);
    EXPECT_EQ(m_list.model()->rowCount(), 0);
}

TEST(FlightItemModel, OnlyTheImportSlotEmitsAndItWrapsTheUuid)
{
    struct Probe : FlightItemModel
    {
        using FlightItemModel::onFlightToImport;
    } model;
    QSignalSpy imports(&model, &FlightItemModel::importFlights);
    model.onFlightToImport(QStringLiteral("u-1"));
    ASSERT_EQ(imports.count(), 1);
    EXPECT_EQ(imports.at(0).at(0).toStringList(), QStringList({"u-1"}));
}
