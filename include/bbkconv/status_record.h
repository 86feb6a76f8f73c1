// The two status-sample layouts: StatusRecord (436 bytes, 4-byte packing),
// the full sample, and CompactStatusRecord (76 bytes, byte-packed), the sample
// of the body-worn camera path. Both layouts are frozen host interface.
//
// Flags are bytes where 0 means no and any other value yes, unless a field
// comment says otherwise. Reserved ranges hold host data the library never
// interprets.

#ifndef BBKCONV_STATUS_RECORD_H_
#define BBKCONV_STATUS_RECORD_H_

#include <cstddef>
#include <cstdint>

#include "bbkconv/system_time.h"

#pragma pack(push, 4)
struct StatusRecord {
  SYSTEMTIME time;  // sample time; a record whose wYear is 0 is not written
  uint8_t gpsValid;
  double gps1;  // second element of the "gps" pair
  double gps0;  // first element of the "gps" pair
  uint16_t direction;
  uint16_t speed;
  uint8_t speedUnit;  // 1: speed is in miles; writers convert it (x 1.6093)
  uint8_t voltageValid;
  float voltage;
  uint8_t tempUnit;  // 1: both temperatures are Fahrenheit, written as Celsius
  uint8_t tempInValid;
  float tempIn;  // in-terminal temperature
  uint8_t tempOutValid;
  float tempOut;  // outside temperature
  uint8_t gsensorValid;
  float gx;
  float gy;
  float gz;
  char inputNames[9][16];  // inputs 1 to 9, each NUL-terminated inside its slot
  uint8_t inputLevel[9];
  uint8_t inputAlarmLevel[9];  // input i is in alarm when its level equals this
  uint8_t inputsValid;
  uint32_t alarmBits;  // bit j (0 to 12): alarm j active; bits 13 to 31 ignored
  uint8_t canValid;    // vehicle-bus block present
  uint8_t reserved249[3];
  uint8_t canUnitSpeed;
  uint16_t canSpeed;
  uint16_t canOdometerShort;
  uint8_t canTachoLink;
  uint32_t canOdometer;  // bits 0 to 30: whole odometer; bit 31: it is valid
  uint8_t reserved264[13];
  uint8_t canBrake;
  uint8_t reserved278[8];
  uint8_t canHeadlight;
  uint8_t canSignalLeft;
  uint8_t canSignalRight;
  uint8_t reserved289[2];
  uint8_t canKey;  // bits 0 to 6: key position; bit 7: key switch valid
  uint8_t reserved292[140];
  uint16_t cspeed;
  uint8_t cspeedType;   // 1: cspeed is in miles; the camera writer converts it
  uint8_t cspeedValid;  // cspeed is written only when this is exactly 1
};
#pragma pack(pop)
static_assert(sizeof(StatusRecord) == 436, "StatusRecord is a 436-byte host layout");
static_assert(offsetof(StatusRecord, time) == 0);
static_assert(offsetof(StatusRecord, gpsValid) == 16);
static_assert(offsetof(StatusRecord, gps1) == 20);
static_assert(offsetof(StatusRecord, gps0) == 28);
static_assert(offsetof(StatusRecord, direction) == 36);
static_assert(offsetof(StatusRecord, speed) == 38);
static_assert(offsetof(StatusRecord, speedUnit) == 40);
static_assert(offsetof(StatusRecord, voltageValid) == 41);
static_assert(offsetof(StatusRecord, voltage) == 44);
static_assert(offsetof(StatusRecord, tempUnit) == 48);
static_assert(offsetof(StatusRecord, tempInValid) == 49);
static_assert(offsetof(StatusRecord, tempIn) == 52);
static_assert(offsetof(StatusRecord, tempOutValid) == 56);
static_assert(offsetof(StatusRecord, tempOut) == 60);
static_assert(offsetof(StatusRecord, gsensorValid) == 64);
static_assert(offsetof(StatusRecord, gx) == 68);
static_assert(offsetof(StatusRecord, gy) == 72);
static_assert(offsetof(StatusRecord, gz) == 76);
static_assert(offsetof(StatusRecord, inputNames) == 80);
static_assert(offsetof(StatusRecord, inputLevel) == 224);
static_assert(offsetof(StatusRecord, inputAlarmLevel) == 233);
static_assert(offsetof(StatusRecord, inputsValid) == 242);
static_assert(offsetof(StatusRecord, alarmBits) == 244);
static_assert(offsetof(StatusRecord, canValid) == 248);
static_assert(offsetof(StatusRecord, reserved249) == 249);
static_assert(offsetof(StatusRecord, canUnitSpeed) == 252);
static_assert(offsetof(StatusRecord, canSpeed) == 254);
static_assert(offsetof(StatusRecord, canOdometerShort) == 256);
static_assert(offsetof(StatusRecord, canTachoLink) == 258);
static_assert(offsetof(StatusRecord, canOdometer) == 260);
static_assert(offsetof(StatusRecord, reserved264) == 264);
static_assert(offsetof(StatusRecord, canBrake) == 277);
static_assert(offsetof(StatusRecord, reserved278) == 278);
static_assert(offsetof(StatusRecord, canHeadlight) == 286);
static_assert(offsetof(StatusRecord, canSignalLeft) == 287);
static_assert(offsetof(StatusRecord, canSignalRight) == 288);
static_assert(offsetof(StatusRecord, reserved289) == 289);
static_assert(offsetof(StatusRecord, canKey) == 291);
static_assert(offsetof(StatusRecord, reserved292) == 292);
static_assert(offsetof(StatusRecord, cspeed) == 432);
static_assert(offsetof(StatusRecord, cspeedType) == 434);
static_assert(offsetof(StatusRecord, cspeedValid) == 435);

#pragma pack(push, 1)
struct CompactStatusRecord {
  SYSTEMTIME time;
  uint8_t gpsValid;
  double gps1;  // second element of the "gps" pair
  double gps0;  // first element of the "gps" pair
  uint16_t direction;
  uint16_t speed;
  uint8_t speedUnit;  // as in StatusRecord
  uint8_t voltageValid;
  float voltage;
  uint8_t tempUnit;  // as in StatusRecord
  uint8_t tempInValid;
  float tempIn;
  uint8_t tempOutValid;
  float tempOut;
  uint8_t gsensorValid;
  float gx;
  float gy;
  float gz;
  uint16_t cspeed;
  uint8_t reserved69[1];
  uint8_t cspeedValid;  // cspeed is written only when this is exactly 1
  uint8_t reserved71[5];
};
#pragma pack(pop)
static_assert(sizeof(CompactStatusRecord) == 76, "CompactStatusRecord is a 76-byte host layout");
static_assert(offsetof(CompactStatusRecord, time) == 0);
static_assert(offsetof(CompactStatusRecord, gpsValid) == 16);
static_assert(offsetof(CompactStatusRecord, gps1) == 17);
static_assert(offsetof(CompactStatusRecord, gps0) == 25);
static_assert(offsetof(CompactStatusRecord, direction) == 33);
static_assert(offsetof(CompactStatusRecord, speed) == 35);
static_assert(offsetof(CompactStatusRecord, speedUnit) == 37);
static_assert(offsetof(CompactStatusRecord, voltageValid) == 38);
static_assert(offsetof(CompactStatusRecord, voltage) == 39);
static_assert(offsetof(CompactStatusRecord, tempUnit) == 43);
static_assert(offsetof(CompactStatusRecord, tempInValid) == 44);
static_assert(offsetof(CompactStatusRecord, tempIn) == 45);
static_assert(offsetof(CompactStatusRecord, tempOutValid) == 49);
static_assert(offsetof(CompactStatusRecord, tempOut) == 50);
static_assert(offsetof(CompactStatusRecord, gsensorValid) == 54);
static_assert(offsetof(CompactStatusRecord, gx) == 55);
static_assert(offsetof(CompactStatusRecord, gy) == 59);
static_assert(offsetof(CompactStatusRecord, gz) == 63);
static_assert(offsetof(CompactStatusRecord, cspeed) == 67);
static_assert(offsetof(CompactStatusRecord, reserved69) == 69);
static_assert(offsetof(CompactStatusRecord, cspeedValid) == 70);
static_assert(offsetof(CompactStatusRecord, reserved71) == 71);

#endif  // BBKCONV_STATUS_RECORD_H_
