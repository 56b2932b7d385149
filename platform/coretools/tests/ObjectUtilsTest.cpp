/*
 * Checks that an object is deleted only through the owner that is its parent; QPointers, which
 * turn null on deletion, show the outcome.
 */
#include <coretools/ObjectUtils.h>

#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

TEST(ObjectUtils, DeletesOnlyWhatTheOwnerOwns)
{
    QObject owner;
    QObject other;
    QPointer<QObject> owned = new QObject(&owner);
    QPointer<QObject> foreign = new QObject(&other);
    QObject orphan;

    EXPECT_FALSE(korv::ObjectUtils::deleteIfOwned(foreign, &owner));
    EXPECT_FALSE(foreign.isNull());
    // The orphan is on the stack, so a delete here would be undefined behaviour.
    EXPECT_FALSE(korv::ObjectUtils::deleteIfOwned(&orphan, &owner));
    EXPECT_FALSE(korv::ObjectUtils::deleteIfOwned(nullptr, &owner));
    EXPECT_FALSE(korv::ObjectUtils::deleteIfOwned(owned, nullptr));
    EXPECT_TRUE(korv::ObjectUtils::deleteIfOwned(owned, &owner));
    EXPECT_TRUE(owned.isNull());
    EXPECT_TRUE(owner.children().isEmpty());
}
