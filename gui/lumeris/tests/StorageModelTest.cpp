// The storage model: sizes in GB with one decimal, accessibility relayed from
// the storage, and the two clearing actions reaching the storage.

#include <lumerismodel/StorageModel.h>

#include <robot/Storage.h>

#include <QSignalSpy>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

using namespace korv;

TEST(StorageModelTest, WithoutStorage)
{
    StorageModel model;
    // The measurement objects exist before a storage is set, so they can be watched at once. Until
    // then they are invalid, yet still give "0.0" and "GB", so a reader must ask isValid() to tell
    // an unknown size from an empty one.
    QSignalSpy total(model.total(), &MeasurementModelBase::valueChanged);
    EXPECT_FALSE(model.isAccessible());
    EXPECT_EQ(model.storage(), nullptr);
    model.clear();
    model.clearDebug();
    model.setStorage(nullptr);
    EXPECT_EQ(total.size(), 0);
    EXPECT_FALSE(model.total()->isValid());
    EXPECT_FALSE(model.available()->isValid());
    EXPECT_EQ(model.total()->unit(), "GB");
    EXPECT_EQ(model.total()->text(), "0.0");
}

TEST(StorageModelTest, SizesInGigabytesWithOneDecimal)
{
    Storage storage;
    // 64 × 1024 × 1024 KB is 64 GB, and 12345 MB / 1024 is 12.06, shown as 12.1. Units step by
    // 1024: steps of 1000 would show 12.3.
    storage.setCapacity(DataSize(64.0 * 1024 * 1024, KB, true));
    storage.setFreeSpace(DataSize(12345, MB, true));
    StorageModel model;
    model.setStorage(&storage);
    EXPECT_EQ(model.total()->text(), "64.0");
    EXPECT_EQ(model.available()->text(), "12.1");
    EXPECT_EQ(model.available()->unit(), "GB");
    EXPECT_TRUE(model.total()->isValid());

    QSignalSpy total(model.total(), &MeasurementModelBase::valueChanged);
    QSignalSpy available(model.available(), &MeasurementModelBase::valueChanged);
    storage.setFreeSpace(DataSize(2, GB, true));
    EXPECT_EQ(available.size(), 1);
    EXPECT_EQ(total.size(), 0) << "the capacity did not change";
    EXPECT_EQ(model.available()->text(), "2.0");
    // The capacity reported again in another unit: the same size, no signal.
    emit storage.capacityChanged();
    EXPECT_EQ(total.size(), 0);
}

TEST(StorageModelTest, AccessibilityIsRelayed)
{
    Storage first;
    Storage second;
    StorageModel model;
    QSignalSpy accessibility(&model, &StorageModel::accessibilityChanged);
    model.setStorage(&first);
    EXPECT_EQ(accessibility.size(), 0) << "setting a storage emits nothing by itself";
    first.setAccessible(true);
    EXPECT_EQ(accessibility.size(), 1);
    EXPECT_TRUE(model.isAccessible());

    // The switch takes isAccessible() from true to false, yet the signal count checked below is
    // still 1, so whoever calls setStorage has to read the state again.
    model.setStorage(&second);
    EXPECT_FALSE(model.isAccessible());
    first.setAccessible(false);
    // This size goes to the first storage; total() is invalid below because the second was never
    // given a capacity.
    first.setCapacity(DataSize(1, GB, true));
    EXPECT_EQ(accessibility.size(), 1) << "the previous storage is no longer followed";
    EXPECT_FALSE(model.total()->isValid());
    second.setAccessible(true);
    EXPECT_EQ(accessibility.size(), 2);
}

TEST(StorageModelTest, ClearActionsReachTheStorage)
{
    Storage storage;
    StorageModel model;
    model.setStorage(&storage);
    // The spy relies on Storage::clear being a signal: what is checked is the request and its bool
    // argument, not that anything is erased.
    QSignalSpy clear(&storage, &Storage::clear);
    model.clear();
    model.clearDebug();
    ASSERT_EQ(clear.size(), 2);
    EXPECT_EQ(clear.at(0).at(0).toBool(), false) << "clear empties the whole storage";
    EXPECT_EQ(clear.at(1).at(0).toBool(), true) << "clearDebug only its debug data";
}
