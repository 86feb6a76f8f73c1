// The legacy vehicle-bus records as the C interface's bus structs.
#ifndef BBKCONV_CAPI_BUS_MAPPING_H_
#define BBKCONV_CAPI_BUS_MAPPING_H_

#include "bbkconv/bbk.h"
#include "bbkconv/bus_records.h"

namespace bbkconv {

// Each sets all of *out, reserved bytes to zero, from record.
void ToCTransitBus(const TransitBusRecord& record, bbk_transit_bus_t* out);
void ToCCarBus(const CarBusRecord& record, bbk_car_bus_t* out);
void ToCObd(const ObdRecord& record, bbk_obd_t* out);

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_BUS_MAPPING_H_
