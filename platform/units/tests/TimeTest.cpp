/*
 * Checks Time as a value with a unit and a validity flag: conversion, comparison and arithmetic.
 * Conversions keep the flag, comparisons take it into account before the numbers, and sums and
 * differences are valid only if both operands are.
 */
#include <units/Time.h>

#include <gtest/gtest.h>

using korv::Time;

TEST(Time, DefaultIsInvalidAndNeverEqualToAValidZero)
{
    const Time none;
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.value(korv::sec), 0.0);
    EXPECT_EQ(none.unit(), korv::sec);
    // Same number and unit as the default Time, so only the validity flag can make the two differ.
    const Time zero(0.0, korv::sec, true);
    EXPECT_FALSE(none == zero);
    EXPECT_TRUE(none != zero);
    EXPECT_TRUE(none == Time());
    // Invalid times order before valid ones, whatever their values.
    EXPECT_TRUE(none < Time(-5.0, korv::sec, true));
    EXPECT_TRUE(Time(5.0, korv::sec, false) < Time(-5.0, korv::sec, true));
}

TEST(Time, ConvertsBetweenUnitsExactly)
{
    const Time t(1.5, korv::sec, true);
    EXPECT_EQ(t.value(korv::msec), 1500.0);
    EXPECT_EQ(t.value(korv::usec), 1500000.0);
    EXPECT_EQ(t.value(korv::nsec), 1500000000.0);
    // EXPECT_EQ allows no rounding error here. Dividing by 1000000 gives the double nearest to
    // 1.234567, while multiplying by an inexact 0.000001 could miss it in the last bit.
    EXPECT_EQ(Time(1234567.0, korv::usec, true).value(korv::sec), 1.234567);
    EXPECT_EQ(Time(2500.0, korv::usec, true).value(korv::msec), 2.5);

    const Time inUs = t.toUnit(korv::usec);
    EXPECT_EQ(inUs.unit(), korv::usec);
    EXPECT_EQ(inUs.value(), 1500000.0);
    EXPECT_TRUE(inUs.isValid());
    EXPECT_EQ(inUs.toDefaultUnit().unit(), korv::sec);
    EXPECT_EQ(inUs.toDefaultUnit().value(), 1.5);
    EXPECT_FALSE(Time().toUnit(korv::usec).isValid());
}

TEST(Time, ComparesAcrossUnits)
{
    const Time oneSecond(1.0, korv::sec, true);
    const Time million(1000000.0, korv::usec, true);
    const Time later(1000001.0, korv::usec, true);
    EXPECT_TRUE(oneSecond == million);
    EXPECT_TRUE(oneSecond <= million);
    EXPECT_TRUE(oneSecond >= million);
    EXPECT_FALSE(oneSecond < million);
    EXPECT_TRUE(oneSecond < later);
    EXPECT_TRUE(later > oneSecond);
    EXPECT_TRUE(later >= oneSecond);
    EXPECT_TRUE(oneSecond != later);
    // 0.1 has no exact binary form, yet the two must compare equal after conversion.
    EXPECT_TRUE(Time(0.1, korv::sec, true) == Time(100.0, korv::msec, true));
}

TEST(Time, DifferenceIsInTheLeftUnitAndValidOnlyWhenBothAre)
{
    const Time a(2.0, korv::sec, true);
    const Time b(500.0, korv::msec, true);
    // The right side is converted to the left unit first: 2 s - 0.5 s = 1.5 s. The other way round
    // it is 500 ms - 2000 ms = -1500 ms.
    const Time d = a - b;
    EXPECT_EQ(d.unit(), korv::sec);
    EXPECT_EQ(d.value(), 1.5);
    EXPECT_TRUE(d.isValid());
    const Time e = b - a;
    EXPECT_EQ(e.unit(), korv::msec);
    EXPECT_EQ(e.value(), -1500.0);
    EXPECT_FALSE((a - Time()).isValid());
    EXPECT_FALSE((Time() - a).isValid());
    const Time s = a + b;
    EXPECT_EQ(s.value(korv::msec), 2500.0);
    EXPECT_FALSE((a + Time(1.0, korv::sec, false)).isValid());
}
