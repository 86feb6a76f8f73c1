/*
 * Simulates a recorder's days: a vehicle yields one status record per second, from which OBD
 * records are derived at a fixed interval, and alarms and people are added once a day's seconds
 * are done. The random draws come from one generator with a constant seed, passed by pointer to
 * the vehicle and the helpers. The sequence of calls therefore shapes the data: a draw added,
 * dropped or moved changes what follows it. The results can be cut into slices by time of day, and
 * the header uses the same input names as the status records.
 */
#include "bench/day_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace bbkconv_bench {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Length of a degree of latitude. A degree of longitude is shorter by the cosine of the latitude,
// which Step allows for.
constexpr double kMetresPerDegree = 111320.0;
constexpr int kFirstDay = 22;  // 2026-12-22
// The position is the input number that Sample relies on: 0 is the door, 1 the brake, 2 the lights
// and 8 the panic button.
constexpr const char* kInputNames[9] = {"DOOR", "BRAKE",   "LIGHT", "HORN", "AIRCON",
                                        "PTO",  "REVERSE", "SEAT",  "SOS"};

// A small deterministic generator, the same on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // The state advances by a constant, and shifts and multiplications mix a copy of it. Unsigned
  // arithmetic wraps, so overflow is well defined here.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Between(double low, double high) { return low + (high - low) * Unit(); }
  // Gives 0 to n - 1. n must be positive, as zero would divide by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

// Second 45,296 becomes 12:34:56. Seconds must lie in 0 to 86,399, and day in 0 to 9, since the
// month is not carried: 22 + 9 = 31.
SYSTEMTIME TimeOf(int day, int second_of_day) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = static_cast<uint16_t>(kFirstDay + day);
  // Sunday is 0 in SYSTEMTIME, and 22 December 2026 is a Tuesday, hence the 2.
  t.wDayOfWeek = static_cast<uint16_t>((2 + day) % 7);
  t.wHour = static_cast<uint16_t>(second_of_day / 3600);
  t.wMinute = static_cast<uint16_t>(second_of_day / 60 % 60);
  t.wSecond = static_cast<uint16_t>(second_of_day % 60);
  return t;
}

int SecondOfDay(const SYSTEMTIME& t) { return t.wHour * 3600 + t.wMinute * 60 + t.wSecond; }

// The vehicle: parked from 22:00 to 06:00, otherwise driving legs between
// stops, with a speed that follows a target and a heading that wanders.
class Vehicle {
 public:
  // The generator is borrowed, not owned, and must outlive the vehicle.
  explicit Vehicle(Random* random) : random_(random) {}

  // Each call moves the vehicle on by one second, so it must be called once per second and in
  // order.
  StatusRecord Sample(int day, int s) {
    StatusRecord r;
    // Clears padding and the fields not set below, so no stray memory gets into the records.
    std::memset(&r, 0, sizeof(r));
    r.time = TimeOf(day, s);
    const bool in_service = s >= 6 * 3600 && s < 22 * 3600;
    // Must run before the fields are filled, since they report the state it leaves.
    Step(in_service);
    const double previous_speed = speed_;

    r.gpsValid = 1;
    r.gps0 = longitude_;
    r.gps1 = latitude_;
    r.direction = static_cast<uint16_t>(std::fmod(heading_ + 360.0, 360.0));
    r.speed = static_cast<uint16_t>(speed_ + 0.5);
    r.voltageValid = 1;
    r.voltage = static_cast<float>((ignition_ ? 13.8 : 12.4) + random_->Between(-0.15, 0.15));
    // Zero at 06:00, 1 at noon and -1 at midnight, so the inside temperature swings around 24
    // degrees and the outside one around 8.
    const double daylight = std::sin(2 * kPi * (s - 6 * 3600) / kSecondsPerDay);
    r.tempInValid = 1;
    r.tempIn = static_cast<float>(24.0 + 2.0 * daylight + random_->Between(-0.2, 0.2));
    r.tempOutValid = 1;
    r.tempOut = static_cast<float>(8.0 + 7.0 * daylight + random_->Between(-0.3, 0.3));
    r.gsensorValid = 1;
    // Acceleration is in metres per second squared; dividing by 9.81 gives multiples of g.
    r.gx = static_cast<float>(acceleration_ / 9.81 + random_->Between(-0.02, 0.02));
    r.gy = static_cast<float>(turn_ * 0.01 + random_->Between(-0.02, 0.02));
    r.gz = static_cast<float>(1.0 + random_->Between(-0.03, 0.03));

    r.inputsValid = 1;
    for (int i = 0; i < 9; ++i) {
      std::snprintf(r.inputNames[i], sizeof(r.inputNames[i]), "%s", kInputNames[i]);
      r.inputAlarmLevel[i] = 1;
    }
    // The counter rises once per standing second, so the door opens at the sixth.
    r.inputLevel[0] = in_service && speed_ < 0.5 && stopped_for_ > 5 ? 1 : 0;  // door open at stops
    r.inputLevel[1] = acceleration_ < -1.0 ? 1 : 0;                            // braking
    r.inputLevel[2] = in_service && (s < 8 * 3600 || s >= 17 * 3600) ? 1 : 0;  // lights
    // At one chance in 20,000 per second, about four presses a day.
    r.inputLevel[8] = random_->Below(20000) == 0 ? 1 : 0;                      // panic button

    if (ignition_ && stopped_for_ > 600) r.alarmBits |= 1u << 1;  // "acc": idling long
    if (speed_ > 75.0) r.alarmBits |= 1u << 2;                    // "speedhigh"
    // The inside temperature reaches at most about 26.2, so this bit shows up only around noon.
    if (r.tempIn > 25.8f) r.alarmBits |= 1u << 4;                 // "temphigh"
    if (random_->Below(50000) == 0) r.alarmBits |= 1u << 12;

    r.canValid = 1;
    r.canUnitSpeed = 0;
    // Tenths of a km/h, rounded: 60 km/h is stored as 600.
    r.canSpeed = static_cast<uint16_t>(speed_ * 10.0 + 0.5);
    // Units of 100 m: 12,345 m gives 123. The narrowing to 16 bits keeps the low part, so the
    // count starts over after 65,535.
    r.canOdometerShort = static_cast<uint16_t>(static_cast<uint32_t>(trip_metres_ / 100.0));
    r.canTachoLink = 1;
    // Also in units of 100 m, in the low 31 bits; the top bit is set on each record, and MakeObd
    // masks it off.
    r.canOdometer = (static_cast<uint32_t>(odometer_metres_ / 100.0) & 0x7FFFFFFFu) | 0x80000000u;
    r.canBrake = r.inputLevel[1];
    r.canHeadlight = r.inputLevel[2];
    r.canSignalLeft = turn_ < -3.0 ? 1 : 0;
    r.canSignalRight = turn_ > 3.0 ? 1 : 0;
    // 0x82 with the ignition on and 0x80 with it off. MakeObd looks at the low seven bits to tell
    // whether the engine runs.
    r.canKey = static_cast<uint8_t>((ignition_ ? 2 : 0) | 0x80);
    r.cspeedValid = 1;
    r.cspeed = static_cast<uint16_t>(previous_speed + 0.5);
    return r;
  }

 private:
  void Step(bool in_service) {
    ignition_ = in_service;
    // leg_left_ starts at 0, so the first call picks a target. A leg lasts 30 to 269 seconds, and
    // the end of service changes the target only when the current leg is over.
    if (--leg_left_ <= 0) {
      const double targets[] = {0.0, 30.0, 45.0, 60.0, 80.0};
      target_ = in_service ? targets[random_->Below(5)] : 0.0;
      leg_left_ = 30 + random_->Below(240);
    }
    const double wanted = target_ - speed_;
    // A fifth of the gap to the target, limited to -2.5 and 1.5, plus noise. From standstill
    // towards 60 km/h, 12 is cut to 1.5, which adds 5.4 km/h in one second.
    acceleration_ = std::fmax(-2.5, std::fmin(1.5, wanted * 0.2)) + random_->Between(-0.1, 0.1);
    speed_ = std::fmax(0.0, speed_ + acceleration_ * 3.6);
    // Noise alone adds at most 0.36 km/h per second, so with a target of 0 a standing vehicle
    // stays at exactly 0 and the counter keeps rising.
    if (speed_ < 0.5) {
      speed_ = 0.0;
      ++stopped_for_;
    } else {
      stopped_for_ = 0;
    }
    // No turn while standing, so the heading is kept; no random number is drawn either.
    turn_ = speed_ > 0.0 ? random_->Between(-4.0, 4.0) : 0.0;
    heading_ += turn_;
    // The distance of one second: 72 km/h gives 20 m.
    const double metres = speed_ / 3.6;
    trip_metres_ += metres;
    odometer_metres_ += metres;
    // Heading 0 is north and 90 east, so the cosine moves the latitude and the sine the longitude.
    latitude_ += metres * std::cos(heading_ * kPi / 180.0) / kMetresPerDegree;
    longitude_ += metres * std::sin(heading_ * kPi / 180.0) /
                  (kMetresPerDegree * std::cos(latitude_ * kPi / 180.0));
  }

  Random* random_;
  double longitude_ = 114.0579;
  double latitude_ = 22.5431;
  double heading_ = 90.0;
  double speed_ = 0.0;
  double target_ = 0.0;
  double acceleration_ = 0.0;
  double turn_ = 0.0;
  double trip_metres_ = 0.0;
  double odometer_metres_ = 48213700.0;
  int leg_left_ = 0;
  int stopped_for_ = 0;
  bool ignition_ = false;
};

AlarmRecord MakeAlarm(int day, int from, int duration, uint16_t type, const char* text) {
  AlarmRecord a;
  std::memset(&a, 0, sizeof(a));
  a.from = TimeOf(day, from);
  // The end is held at 23:59:59, as TimeOf cannot express a second of the next day.
  a.to = TimeOf(day, std::min(from + duration, kSecondsPerDay - 1));
  a.type = type;
  a.ch = static_cast<uint8_t>(type % 4);
  a.step = 1;
  std::snprintf(a.ainfo, sizeof(a.ainfo), "%s", text);
  return a;
}

// About 300 alarms over the service hours of one day.
void AddAlarms(int day, Random* random, std::vector<AlarmRecord>* out) {
  const uint16_t types[] = {1000, 17, 15, 14, 5, 6, 7, 13, 26};
  // The gap is 120 to 269 seconds, drawn anew after each alarm.
  for (int s = 6 * 3600; s < 22 * 3600; s += 120 + random->Below(150)) {
    const uint16_t type = types[random->Below(9)];
    char text[96];
    std::snprintf(text, sizeof(text), "alarm %u at speed %d km/h, limit 80, zone %d", type,
                  40 + random->Below(50), random->Below(400));
    out->push_back(MakeAlarm(day, s, 3 + random->Below(90), type, text));
  }
}

// Expects the status record of the same second, so that speed, distances and brake agree between
// the two.
ObdRecord MakeObd(int day, int s, const StatusRecord& status, Random* random) {
  ObdRecord o;
  std::memset(&o, 0, sizeof(o));
  o.time = TimeOf(day, s);
  const bool running = (status.canKey & 0x7F) != 0;
  // 750 at idle plus 30 per km/h: at 60 km/h the result lies between 2,550 and 2,609. With the
  // engine off it is 0.
  o.Engline_rpm = running ? 750 + status.speed * 30u + static_cast<uint32_t>(random->Below(60)) : 0;
  o.Speed = status.speed;
  o.Vehicles_travel = status.canOdometerShort;
  o.Gross_vehicle_range = status.canOdometer & 0x7FFFFFFFu;
  o.Fuel_charge = 60 + static_cast<uint32_t>(random->Below(5));
  o.Fuel_consumption = running ? 80 + static_cast<uint32_t>(random->Below(120)) : 0;
  o.Average_Fuel_consumption = 112;
  o.Total_burnoff = 912000 + static_cast<uint32_t>(s / 10);
  o.Intake_pressure = running ? 100 + static_cast<uint32_t>(random->Below(80)) : 0;
  o.Oil_pressure = running ? 300 + static_cast<uint32_t>(random->Below(150)) : 0;
  o.Actual_comm_rail_pressure = running ? 800 + static_cast<uint32_t>(random->Below(600)) : 0;
  o.Comm_rail_pressure_target_v = running ? 1000 : 0;
  o.Main_spray_duration = running ? 600 + static_cast<uint32_t>(random->Below(300)) : 0;
  o.Spray_duration_1 = running ? 120 + static_cast<uint32_t>(random->Below(40)) : 0;
  o.Intake_temperature = 30.0 + random->Between(0.0, 10.0);
  o.Coolant_temperature = running ? 88.0 + random->Between(-2.0, 4.0) : 20.0;
  o.Hand_break_stat = status.speed == 0 ? 1 : 0;
  o.Normal_break_stat = status.canBrake;
  o.Normal_accelerator = static_cast<uint8_t>(std::min(100, status.speed + 5));
  return o;
}

PinfoRecord MakePerson(int day, int s, int8_t kind, const char* pid) {
  PinfoRecord p;
  std::memset(&p, 0, sizeof(p));
  std::snprintf(p.pid, sizeof(p.pid), "%s", pid);
  p.kind = kind;
  // Defaults for entries that are not cases; AddPeople overwrites these three fields for a case.
  p.at = -1;
  p.cat = 255;
  p.ra = 255;
  p.time = TimeOf(day, s);
  return p;
}

// Three shifts, each a login, a few marks and cases, and a logout.
void AddPeople(int day, Random* random, std::vector<PinfoRecord>* out) {
  const char* drivers[3] = {"D0001742", "D0002918", "D0000356"};
  for (int shift = 0; shift < 3; ++shift) {
    // Shifts start at 06:01, 11:01 and 16:01. The last entry comes 3 h 40 min later and the logout
    // after 4 h 58 min, so each shift ends two minutes before the next login.
    const int start = 6 * 3600 + shift * 5 * 3600 + 60;
    out->push_back(MakePerson(day, start, 1, drivers[shift]));
    for (int entry = 0; entry < 8; ++entry) {
      PinfoRecord p = MakePerson(day, start + 600 + entry * 1800, 0, drivers[shift]);
      // Even entries are marks and odd ones cases, four of each per shift.
      if (entry % 2 == 0) {
        p.mk = static_cast<int8_t>(1 + random->Below(5));
      } else {
        std::snprintf(p.cid, sizeof(p.cid), "C%07d", 100000 + random->Below(900000));
        p.pt = static_cast<int8_t>(1 + random->Below(3));
        p.at = 1;
        p.cat = static_cast<uint8_t>(random->Below(4));
        p.ra = static_cast<uint8_t>(random->Below(3));
        p.esec = static_cast<uint16_t>(30 + random->Below(600));
      }
      out->push_back(p);
    }
    out->push_back(MakePerson(day, start + 5 * 3600 - 120, 2, drivers[shift]));
  }
}

}  // namespace

RecorderDays GenerateDays(int day_count) {
  Random random(0x6262'6b63'6f6e'7631ull);
  // One vehicle serves all the days, so position and odometer run on over midnight.
  Vehicle vehicle(&random);
  RecorderDays days;
  days.status.reserve(static_cast<size_t>(day_count) * kSecondsPerDay);
  for (int day = 0; day < day_count; ++day) {
    for (int s = 0; s < kSecondsPerDay; ++s) {
      days.status.push_back(vehicle.Sample(day, s));
      if (s % kObdIntervalSeconds == 0) {
        // back() is the record just added for this second.
        days.obd.push_back(MakeObd(day, s, days.status.back(), &random));
      }
    }
    AddAlarms(day, &random, &days.alarms);
    AddPeople(day, &random, &days.people);
  }
  return days;
}

// Takes the half-open range from first_second up to but not including end_second. days.status must
// not be empty, since its first record defines the day.
RecorderDays SliceOfFirstDay(const RecorderDays& days, int first_second, int end_second) {
  const SYSTEMTIME first = days.status.front().time;
  auto inside = [&](const SYSTEMTIME& t) {
    const int s = SecondOfDay(t);
    return t.wDay == first.wDay && s >= first_second && s < end_second;
  };
  RecorderDays slice;
  for (const StatusRecord& r : days.status) {
    if (inside(r.time)) slice.status.push_back(r);
  }
  for (const AlarmRecord& a : days.alarms) {
    // An alarm belongs to the slice in which it starts, even if it ends later. One that starts in
    // an overlap goes into both slices.
    if (inside(a.from)) slice.alarms.push_back(a);
  }
  for (const ObdRecord& o : days.obd) {
    if (inside(o.time)) slice.obd.push_back(o);
  }
  for (const PinfoRecord& p : days.people) {
    if (inside(p.time)) slice.people.push_back(p);
  }
  return slice;
}

HeaderInfo BenchHeader() {
  HeaderInfo info;
  // Zeroed first, so fields not named here are empty.
  std::memset(&info, 0, sizeof(info));
  std::snprintf(info.terminalId, sizeof(info.terminalId), "BENCH0001");
  std::snprintf(info.cmp, sizeof(info.cmp), "bench-fleet");
  std::snprintf(info.lce, sizeof(info.lce), "LCE-77");
  std::snprintf(info.dbv, sizeof(info.dbv), "dbv 3.2.1");
  std::snprintf(info.dmcu, sizeof(info.dmcu), "mcu 1.9.0");
  for (int i = 0; i < 9; ++i) {
    std::snprintf(info.inputNames[i], sizeof(info.inputNames[i]), "%s", kInputNames[i]);
  }
  return info;
}

}  // namespace bbkconv_bench
