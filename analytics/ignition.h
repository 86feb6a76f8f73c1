// The ignition as the status samples' alarm bits carry it.
#ifndef BBKCONV_ANALYTICS_IGNITION_H_
#define BBKCONV_ANALYTICS_IGNITION_H_

#include <cstddef>
#include <cstdint>

#include "bbkconv/bbk.h"

namespace bbkconv {

// Alarm bit 1 ("acc") and bit 12 ("Ign") of bbk_status_t.alarm_bits.
constexpr uint32_t kAccAlarmBit = 1u << 1;
constexpr uint32_t kIgnitionAlarmBit = 1u << 12;

// The ignition of one sample: on, off, or unknown for every sample of a day
// whose samples never carry either bit.
enum class Ignition : int8_t { kUnknown = -1, kOff = 0, kOn = 1 };

// True when some of the count samples sets either ignition bit: only then
// does a clear bit mean that the ignition is off.
bool CarriesIgnition(const bbk_status_t* samples, size_t count);

// The ignition of sample, given whether the day carries it.
Ignition IgnitionOf(const bbk_status_t& sample, bool known);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_IGNITION_H_
