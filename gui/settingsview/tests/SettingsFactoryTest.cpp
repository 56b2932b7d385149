/*
 * Checks that a settings factory finds a page url and a creator function by a key made from a
 * group's runtime class, and that the models made by the creators hold the group they were given.
 * The two creators write to shared counters and a shared list, which the fixture resets before
 * each of its tests. Factory and owner are fresh for every fixture test, while the singleton test
 * works on the process-wide factory and deletes what it makes.
 */
#include <settingsview/SettingsFactory.h>
#include <settingsview/SettingsGroupModel.h>

#include <settings/SettingsGroup.h>

#include <veldratest/QtPrinters.h>

#include <QPointer>

#include <gtest/gtest.h>

using namespace korv;

namespace {

class CoreGroup : public SettingsGroup
{
public:
    CoreGroup() : SettingsGroup("core") {}
};

class GraphicsGroup : public SettingsGroup
{
public:
    GraphicsGroup() : SettingsGroup("graphics") {}
};

class PageModel : public SettingsGroupModel
{
public:
    PageModel(SettingsGroup* group, QObject* parent, QString name)
        : SettingsGroupModel(group, parent), m_name(std::move(name))
    {
    }
    QString name() const override { return m_name; }

private:
    QString m_name;
};

// The creators are plain functions without captured state, so they record their calls here.
int firstCalls = 0;
int secondCalls = 0;
QList<SettingsGroup*> groupsSeen;

SettingsGroupModel* firstCreator(SettingsGroup* group, QObject* parent)
{
    ++firstCalls;
    groupsSeen.append(group);
    return new PageModel(group, parent, "first");
}

SettingsGroupModel* secondCreator(SettingsGroup* group, QObject* parent)
{
    ++secondCalls;
    groupsSeen.append(group);
    return new PageModel(group, parent, "second");
}

class SettingsRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        firstCalls = secondCalls = 0;
        groupsSeen.clear();
    }
    SettingsFactory factory;
    // Destroyed before the factory, as the later member, and takes the models parented to it
    // along.
    QObject owner;
};

} // namespace

TEST_F(SettingsRegistry, UnknownKeysAndClassesGiveNothing)
{
    factory.registerSetting(SettingsFactory::typeKey<GraphicsGroup>(), "qrc:/qml/GraphicsSettings.qml", nullptr);
    EXPECT_EQ(factory.getSetting("no such key"), QString());
    EXPECT_EQ(factory.getSetting(""), QString());
    CoreGroup core;
    // CoreGroup was not registered, so it gets null just as a null group does.
    EXPECT_EQ(factory.create(&core, &owner), nullptr);
    EXPECT_EQ(factory.create(nullptr, &owner), nullptr);
    // A page registered without a creator has a url but makes no model.
    GraphicsGroup graphics;
    EXPECT_EQ(factory.getSetting(SettingsFactory::typeKey(&graphics)), "qrc:/qml/GraphicsSettings.qml");
    EXPECT_EQ(factory.create(&graphics, &owner), nullptr);
    // None of the three create calls may leave a child on the owner.
    EXPECT_TRUE(owner.children().isEmpty());
}

TEST_F(SettingsRegistry, TheKeyIsTheDynamicClassOfTheGroup)
{
    CoreGroup core;
    GraphicsGroup graphics;
    // Seen through a base pointer, the group must still give the CoreGroup key, not the
    // SettingsGroup one.
    const SettingsGroup* asBase = &core;
    EXPECT_EQ(SettingsFactory::typeKey(asBase), SettingsFactory::typeKey<CoreGroup>());
    EXPECT_FALSE(SettingsFactory::typeKey<CoreGroup>().isEmpty());
    EXPECT_NE(SettingsFactory::typeKey<CoreGroup>(), SettingsFactory::typeKey<GraphicsGroup>());
    EXPECT_NE(SettingsFactory::typeKey(&graphics), SettingsFactory::typeKey<SettingsGroup>());
    EXPECT_EQ(SettingsFactory::typeKey(nullptr), QString());
}

TEST_F(SettingsRegistry, TwoGroupsOfOneClassShareTheirCreator)
{
    factory.registerSetting(SettingsFactory::typeKey<CoreGroup>(), "qrc:/qml/CoreSettings.qml", &firstCreator);
    CoreGroup one;
    CoreGroup two;
    // The models belong to owner and outlive these stack groups, which works because destroying a
    // model does not touch its group pointer.
    SettingsGroupModel* first = factory.create(&one, &owner);
    SettingsGroupModel* second = factory.create(&two, &owner);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // One creator call for each create call: models are not cached by class.
    EXPECT_EQ(firstCalls, 2);
    EXPECT_EQ(groupsSeen, (QList<SettingsGroup*>{&one, &two}));
    EXPECT_EQ(first->settings(), &one);
    EXPECT_EQ(second->settings(), &two);
    EXPECT_EQ(first->parent(), &owner);
    EXPECT_EQ(first->name(), "first");

    GraphicsGroup graphics;
    EXPECT_EQ(factory.create(&graphics, &owner), nullptr);
    // Still 2, so an unregistered class does not borrow another class's creator.
    EXPECT_EQ(firstCalls, 2);
}

TEST_F(SettingsRegistry, ASecondRegistrationWins)
{
    const QString key = SettingsFactory::typeKey<CoreGroup>();
    factory.registerSetting(key, "qrc:/qml/Old.qml", &firstCreator);
    factory.registerSetting(key, "qrc:/qml/CoreSettings.qml", &secondCreator);
    EXPECT_EQ(factory.getSetting(key), "qrc:/qml/CoreSettings.qml");
    CoreGroup core;
    std::unique_ptr<SettingsGroupModel> model(factory.create(&core, nullptr));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->name(), "second");
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
}

TEST(SettingsFactorySingleton, MadeOnFirstUseWithoutParentAndAgainWhenDeleted)
{
    // The guarded pointer turns null when the factory is deleted below, so it does not dangle.
    QPointer<SettingsFactory> first = SettingsFactory::get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(SettingsFactory::get(), first.data());
    first->registerSetting("key", "qrc:/page.qml", nullptr);
    delete first.data();
    SettingsFactory* second = SettingsFactory::get();
    ASSERT_NE(second, nullptr);
    // The registration went with the deleted factory, so the new one starts without the key.
    EXPECT_EQ(second->getSetting("key"), QString());
    // Deleted so that later tests do not meet this instance.
    delete second;
}

TEST(SettingsGroupModel, HoldsItsGroupAndNameIsTheFirstVirtual)
{
    CoreGroup core;
    PageModel model(&core, nullptr, "Core settings");
    EXPECT_EQ(model.settings(), &core);
    const SettingsGroupModel& base = model;
    EXPECT_EQ(base.name(), "Core settings");
    PageModel empty(nullptr, nullptr, "none");
    EXPECT_EQ(empty.settings(), nullptr);
}
