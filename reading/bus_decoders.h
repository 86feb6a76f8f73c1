// Decoders of the vehicle-bus arrays "can", "hkcan" and "obd": one item
// document to one host record. The Decode*Item functions have the shape of
// an enumeration callback; their user value is the address of the host's
// vector to append to.
#ifndef BBKCONV_READING_BUS_DECODERS_H_
#define BBKCONV_READING_BUS_DECODERS_H_

#include <cstdint>
#include <vector>

#include "bbkconv/bus_records.h"
#include "bbkconv/cbson.h"

namespace bbkconv {

TransitBusRecord DecodeTransitBusRecord(CBson& item);
CarBusRecord DecodeCarBusRecord(CBson& item);
ObdRecord DecodeObdRecord(CBson& item);

// user: std::vector<TransitBusRecord>*, or 0 to decode nothing.
void DecodeTransitBusItem(CBson* item, uintptr_t user);
// user: std::vector<CarBusRecord>*, or 0 to decode nothing.
void DecodeCarBusItem(CBson* item, uintptr_t user);
// user: std::vector<ObdRecord>*; REQUIRES: not 0.
void DecodeObdItem(CBson* item, uintptr_t user);

}  // namespace bbkconv

#endif  // BBKCONV_READING_BUS_DECODERS_H_
