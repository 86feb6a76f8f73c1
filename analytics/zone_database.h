// Named zones from the system's zone database: the zone files under TZDIR
// when the environment sets it, else under /usr/share/zoneinfo.
#ifndef BBKCONV_ANALYTICS_ZONE_DATABASE_H_
#define BBKCONV_ANALYTICS_ZONE_DATABASE_H_

#include <cstddef>
#include <string_view>

#include "analytics/zone_rules.h"

namespace bbkconv {

// The longest zone name taken, and the largest zone file read.
constexpr size_t kMaxZoneNameLength = 255;
constexpr size_t kMaxZoneFileBytes = 1 << 20;

// True for a name that can only name a file inside the database: 1 to
// kMaxZoneNameLength bytes of [A-Za-z0-9_+-/], no leading, trailing or
// doubled '/', no ".." (so no way out of the directory).
bool IsValidZoneName(std::string_view name);

enum class ZoneLoad { kLoaded, kBadName, kNotFound, kMalformed };

// Loads the zone name into *out. kBadName before anything is opened when
// IsValidZoneName refuses the name; kNotFound when no regular file of that
// name can be read; kMalformed when the file is larger than
// kMaxZoneFileBytes or ReadTzif refuses it.
ZoneLoad LoadNamedZone(std::string_view name, ZoneRules* out);

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_ZONE_DATABASE_H_
