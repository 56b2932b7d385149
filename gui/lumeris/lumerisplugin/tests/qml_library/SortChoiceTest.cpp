// The flight lists' sort choice as the program keeps it: written to the
// settings store when chosen and read back by the next QML engine, in one
// category per owning view.

#include <lumerismodel/FlightDescriptorListModel.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Ordering values of FlightDescriptorListModel.
constexpr int LastOpenedDate = 1;
constexpr int FlightDate = 2;
constexpr int FlightName = 3;

class SortChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("VeldraTest"));
        QCoreApplication::setApplicationName(QStringLiteral("SortChoiceTest"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }

    // One engine's run: the Inspections list and a grid standing for the home
    // page's recent flights, each over its own (empty) flight list; `choose` runs
    // once the whole document is complete. Returns the orderings and combo entries seen after.
    struct Seen
    {
        int inspections = 0;
        int recent = 0;
        int inspectionsEntry = -1;
        int recentEntry = -1;
    };

    static Seen run(const QByteArray& choose)
    {
        korv::FlightDescriptorListModel first(nullptr);
        korv::FlightDescriptorListModel second(nullptr);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral(VELDRA_PLUGINS_DIR));
        engine.rootContext()->setContextProperty(QStringLiteral("firstList"), &first);
        engine.rootContext()->setContextProperty(QStringLiteral("secondList"), &second);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Lumeris 1.0\n"
                          "Item {\n"
                          "  width: 1300; height: 800\n"
                          "  FlightListView { id: inspections; anchors.fill: parent; identifier: 'inspection_view';\n"
                          "                   model: firstList }\n"
                          "  FlightGridView { id: recent; anchors.fill: parent; identifier: 'recent_flights';\n"
                          "                   model: secondList }\n"
                          "  property int inspectionsOrdering: firstList.ordering\n"
                          "  property int recentOrdering: secondList.ordering\n"
                          "  property int inspectionsEntry: inspections.sortItem.combo.currentIndex\n"
                          "  property int recentEntry: recent.sortItem.combo.currentIndex\n"
                          "  function choose() {\n" +
                              choose +
                              "  }\n"
                              "}\n",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        EXPECT_TRUE(root) << component.errorString().toStdString();
        if (!root)
            return {};
        QMetaObject::invokeMethod(root.get(), "choose");
        return {root->property("inspectionsOrdering").toInt(), root->property("recentOrdering").toInt(),
                root->property("inspectionsEntry").toInt(), root->property("recentEntry").toInt()};
    }

    QTemporaryDir m_settings;
};

TEST_F(SortChoiceTest, EachViewKeepsItsOwnChoiceAcrossEngines)
{
    const Seen chosen = run("inspections.sortItem.setOrdering(FlightDescriptorListModel.OrderFlightName)\n"
                            "recent.sortItem.setOrdering(FlightDescriptorListModel.OrderLastOpenedDate)\n");
    EXPECT_EQ(chosen.inspections, FlightName);
    EXPECT_EQ(chosen.recent, LastOpenedDate);

    // What the store holds: the index of the chosen entry, per view.
    QSettings store;
    EXPECT_EQ(store.value(QStringLiteral("inspection_view_order/sortingOrder")).toInt(), 2);
    EXPECT_EQ(store.value(QStringLiteral("recent_flights_order/sortingOrder")).toInt(), 0);

    const Seen restarted = run("");
    EXPECT_EQ(restarted.inspections, FlightName);
    EXPECT_EQ(restarted.recent, LastOpenedDate);
    EXPECT_EQ(restarted.inspectionsEntry, 2);
    EXPECT_EQ(restarted.recentEntry, 0);

    // A later choice in one view leaves the other view's choice alone.
    run("recent.sortItem.setOrdering(FlightDescriptorListModel.OrderFlightDate)\n");
    const Seen again = run("");
    EXPECT_EQ(again.inspections, FlightName);
    EXPECT_EQ(again.recent, FlightDate);
    EXPECT_EQ(again.recentEntry, 1);
}

TEST_F(SortChoiceTest, WithoutAStoredChoiceTheModelKeepsItsOrdering)
{
    const Seen fresh = run("");
    // The list model's own ordering after construction (newest flight first).
    EXPECT_EQ(fresh.inspections, FlightDate);
    EXPECT_EQ(fresh.recent, FlightDate);
    EXPECT_EQ(fresh.inspectionsEntry, 1);
    EXPECT_EQ(fresh.recentEntry, 1);
}

} // namespace
