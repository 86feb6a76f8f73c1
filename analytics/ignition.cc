#include "analytics/ignition.h"

namespace bbkconv {
namespace {

bool IgnitionBitSet(const bbk_status_t& sample) {
  return (sample.alarm_bits & (kAccAlarmBit | kIgnitionAlarmBit)) != 0;
}

}  // namespace

bool CarriesIgnition(const bbk_status_t* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (IgnitionBitSet(samples[i])) return true;
  }
  return false;
}

Ignition IgnitionOf(const bbk_status_t& sample, bool known) {
  if (!known) return Ignition::kUnknown;
  return IgnitionBitSet(sample) ? Ignition::kOn : Ignition::kOff;
}

}  // namespace bbkconv
