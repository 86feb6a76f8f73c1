// The vehicle-bus documents: one document per TransitBusRecord ("can"),
// CarBusRecord ("hkcan") or ObdRecord ("obd") sample, its keys and stored
// types given by the family's table in records/bus_fields.h. The values pass
// through unscaled; the padding of ObdRecord and the day of week and
// milliseconds of the time are never read.
#ifndef BBKCONV_RECORDS_BUS_ENCODERS_H_
#define BBKCONV_RECORDS_BUS_ENCODERS_H_

#include <bson/bson.h>

#include <vector>

#include "bbkconv/bus_records.h"
#include "document/document_buffer.h"

namespace bbkconv {

// Each appends one document per record, in vector order, to array, with the
// element names that follow the array's present elements: the array open
// innermost in a buffer, up to the first document the buffer refuses, or an
// array libbson grows that the caller has begun (those return true).
void EncodeTransitBusRecords(const std::vector<TransitBusRecord>& records, DocumentBuffer* array);
void EncodeCarBusRecords(const std::vector<CarBusRecord>& records, DocumentBuffer* array);
void EncodeObdRecords(const std::vector<ObdRecord>& records, DocumentBuffer* array);
bool EncodeTransitBusRecords(const std::vector<TransitBusRecord>& records, bson_t* array);
bool EncodeCarBusRecords(const std::vector<CarBusRecord>& records, bson_t* array);
bool EncodeObdRecords(const std::vector<ObdRecord>& records, bson_t* array);

}  // namespace bbkconv

#endif  // BBKCONV_RECORDS_BUS_ENCODERS_H_
