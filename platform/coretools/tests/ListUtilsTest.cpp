/*
 * Checks looking up a value's position in a string list and the value at a position, with the
 * answers for no match.
 */
#include <coretools/ListUtils.h>

#include <gtest/gtest.h>

using korv::ListUtils;

TEST(ListUtils, IndexOfSelectedIsMinusOneForAnAbsentValue)
{
    const QStringList list{QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/a")};
    EXPECT_EQ(ListUtils::indexOfSelected(list, QStringLiteral("/b")), 1);
    // "/a" stands at 0 and 2: the first match wins.
    EXPECT_EQ(ListUtils::indexOfSelected(list, QStringLiteral("/a")), 0);
    EXPECT_EQ(ListUtils::indexOfSelected(list, QStringLiteral("/c")), -1);
    EXPECT_EQ(ListUtils::indexOfSelected(list, QString()), -1);
    EXPECT_EQ(ListUtils::indexOfSelected({}, QStringLiteral("/a")), -1);
}

TEST(ListUtils, ValueAtIndexIsEmptyOutsideTheList)
{
    const QStringList list{QStringLiteral("/a"), QStringLiteral("/b")};
    EXPECT_EQ(ListUtils::valueAtIndex(list, 1), QStringLiteral("/b"));
    // 2 equals the list's size, the first index past its end.
    for (int outside : {-1, 2, -100})
        EXPECT_TRUE(ListUtils::valueAtIndex(list, outside).isEmpty()) << outside;
}
