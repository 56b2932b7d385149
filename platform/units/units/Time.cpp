#include <units/Time.h>

namespace korv {

namespace {
constexpr Unit<TimeDimension> secondUnit("s", 1.0);
constexpr Unit<TimeDimension> millisecondUnit("ms", 1e3);
constexpr Unit<TimeDimension> microsecondUnit("us", 1e6);
constexpr Unit<TimeDimension> nanosecondUnit("ns", 1e9);
} // namespace

// Constant-initialised: usable from other libraries' static initialisers.
const Unit<TimeDimension>* const sec = &secondUnit;
const Unit<TimeDimension>* const msec = &millisecondUnit;
const Unit<TimeDimension>* const usec = &microsecondUnit;
const Unit<TimeDimension>* const nsec = &nanosecondUnit;

template <>
const Unit<TimeDimension>* defaultUnit<TimeDimension>()
{
    return &secondUnit;
}

} // namespace korv
