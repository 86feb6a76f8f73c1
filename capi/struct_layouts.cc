// The fixed layouts of bbk.h's structs on the one platform the library
// builds for (LP64 Linux): a host compiled against the header exchanges them
// by address, so each size and field offset is frozen.
#include <cstddef>

#include "bbkconv/bbk.h"

// These checks cost nothing at run time: a change that moves a field stops the build here. The
// fields before message take 16 bytes, which leaves it 272 - 16 = 256.
static_assert(sizeof(bbk_error_t) == 272, "bbk_error_t is a 272-byte layout");
static_assert(offsetof(bbk_error_t, code) == 0);
static_assert(offsetof(bbk_error_t, stream_index) == 4);
static_assert(offsetof(bbk_error_t, file_offset) == 8);
static_assert(offsetof(bbk_error_t, message) == 16);

// The size is also 160 + 32: the last 32 bytes belong to reserved_ptr.
static_assert(sizeof(bbk_header_t) == 192, "bbk_header_t is a 192-byte layout");
static_assert(offsetof(bbk_header_t, format_version) == 0);
static_assert(offsetof(bbk_header_t, date) == 8);
static_assert(offsetof(bbk_header_t, terminal_id) == 16);
static_assert(offsetof(bbk_header_t, device_cmp) == 24);
static_assert(offsetof(bbk_header_t, device_lce) == 32);
static_assert(offsetof(bbk_header_t, device_dbv) == 40);
static_assert(offsetof(bbk_header_t, device_dmcu) == 48);
// Runs to start_time_key at 128, so it has 72 bytes, the room of nine 8-byte pointers.
static_assert(offsetof(bbk_header_t, input_names) == 56);
static_assert(offsetof(bbk_header_t, start_time_key) == 128);
static_assert(offsetof(bbk_header_t, end_time_key) == 132);
static_assert(offsetof(bbk_header_t, stream_count) == 136);
// Spans 20 bytes, up to reserved_ptr at 160. A field carved out of a reserved range leaves the
// size and the other offsets as they are, whereas one inserted between existing fields shifts
// those behind it.
static_assert(offsetof(bbk_header_t, reserved_int) == 140);
static_assert(offsetof(bbk_header_t, reserved_ptr) == 160);

// The named fields end at 40, and reserved fills the remaining 32 bytes.
static_assert(sizeof(bbk_stream_info_t) == 72, "bbk_stream_info_t is a 72-byte layout");
static_assert(offsetof(bbk_stream_info_t, kind) == 0);
static_assert(offsetof(bbk_stream_info_t, storage_type) == 4);
static_assert(offsetof(bbk_stream_info_t, camera_id) == 8);
static_assert(offsetof(bbk_stream_info_t, file_offset) == 16);
static_assert(offsetof(bbk_stream_info_t, stored_size) == 24);
static_assert(offsetof(bbk_stream_info_t, decoded_size) == 32);
static_assert(offsetof(bbk_stream_info_t, reserved) == 40);

// Seven fields at two-byte steps end at 14, and reserved rounds the struct up to 16. bbk_status_t
// begins with a bbk_time_t, so a change of this size would also move the fields that follow it
// there.
static_assert(sizeof(bbk_time_t) == 16, "bbk_time_t is a 16-byte layout");
static_assert(offsetof(bbk_time_t, year) == 0);
static_assert(offsetof(bbk_time_t, month) == 2);
static_assert(offsetof(bbk_time_t, day) == 4);
static_assert(offsetof(bbk_time_t, hour) == 6);
static_assert(offsetof(bbk_time_t, minute) == 8);
static_assert(offsetof(bbk_time_t, second) == 10);
static_assert(offsetof(bbk_time_t, millisecond) == 12);
static_assert(offsetof(bbk_time_t, reserved) == 14);

// Hosts pass these as a counted array in bbk_read_options_t, so the size is also the distance from
// one range to the next.
static_assert(sizeof(bbk_time_range_t) == 8, "bbk_time_range_t is an 8-byte layout");
static_assert(offsetof(bbk_time_range_t, start_time_key) == 0);
static_assert(offsetof(bbk_time_range_t, end_time_key) == 4);

// Offsets advance in steps of 8 up to reserved at 48, which takes the last 32 bytes.
static_assert(sizeof(bbk_read_options_t) == 80, "bbk_read_options_t is an 80-byte layout");
static_assert(offsetof(bbk_read_options_t, struct_size) == 0);
static_assert(offsetof(bbk_read_options_t, time_ranges) == 8);
static_assert(offsetof(bbk_read_options_t, time_range_count) == 16);
static_assert(offsetof(bbk_read_options_t, stop_flag) == 24);
static_assert(offsetof(bbk_read_options_t, progress) == 32);
static_assert(offsetof(bbk_read_options_t, progress_user) == 40);
static_assert(offsetof(bbk_read_options_t, reserved) == 48);

// The largest layout here, built so that no gap is left to implicit padding: reserved_flags and
// reserved_bus name the bytes that would otherwise be filler.
static_assert(sizeof(bbk_status_t) == 376, "bbk_status_t is a 376-byte layout");
static_assert(offsetof(bbk_status_t, time) == 0);
// Eight one-byte flags, 16 to 23, fill one 8-byte slot exactly, so the measurements can start at
// 24 with the alignment a double needs.
static_assert(offsetof(bbk_status_t, position_valid) == 16);
static_assert(offsetof(bbk_status_t, voltage_valid) == 17);
static_assert(offsetof(bbk_status_t, temperature_inside_valid) == 18);
static_assert(offsetof(bbk_status_t, temperature_outside_valid) == 19);
static_assert(offsetof(bbk_status_t, gsensor_valid) == 20);
static_assert(offsetof(bbk_status_t, inputs_valid) == 21);
static_assert(offsetof(bbk_status_t, cspeed_valid) == 22);
static_assert(offsetof(bbk_status_t, cspeed_from_bus) == 23);
// From here to input_names at 112 lie eleven 8-byte values: (112 - 24) / 8 = 11.
static_assert(offsetof(bbk_status_t, latitude_deg) == 24);
static_assert(offsetof(bbk_status_t, longitude_deg) == 32);
static_assert(offsetof(bbk_status_t, speed_kmh) == 40);
static_assert(offsetof(bbk_status_t, course_deg) == 48);
static_assert(offsetof(bbk_status_t, voltage_v) == 56);
static_assert(offsetof(bbk_status_t, temperature_inside_c) == 64);
static_assert(offsetof(bbk_status_t, temperature_outside_c) == 72);
static_assert(offsetof(bbk_status_t, gsensor_x_g) == 80);
static_assert(offsetof(bbk_status_t, gsensor_y_g) == 88);
static_assert(offsetof(bbk_status_t, gsensor_z_g) == 96);
static_assert(offsetof(bbk_status_t, cspeed_kmh) == 104);
// Takes 144 bytes, up to 256. The two level arrays behind it take 9 bytes each, so the names have
// 16 bytes for each of the nine inputs.
static_assert(offsetof(bbk_status_t, input_names) == 112);
static_assert(offsetof(bbk_status_t, input_level) == 256);
static_assert(offsetof(bbk_status_t, input_alarm_level) == 265);
// Six bytes that carry the offset from 274 to alarm_bits at 280.
static_assert(offsetof(bbk_status_t, reserved_flags) == 274);
static_assert(offsetof(bbk_status_t, alarm_bits) == 280);
// Ten one-byte fields start here and end at 294. The six bytes of reserved_bus then bring the
// offset to 300 for the wider bus values.
static_assert(offsetof(bbk_status_t, bus_valid) == 284);
static_assert(offsetof(bbk_status_t, bus_unit_speed) == 285);
static_assert(offsetof(bbk_status_t, bus_tacho_link) == 286);
static_assert(offsetof(bbk_status_t, bus_brake) == 287);
static_assert(offsetof(bbk_status_t, bus_headlight) == 288);
static_assert(offsetof(bbk_status_t, bus_signal_left) == 289);
static_assert(offsetof(bbk_status_t, bus_signal_right) == 290);
static_assert(offsetof(bbk_status_t, bus_key_position) == 291);
static_assert(offsetof(bbk_status_t, bus_key_valid) == 292);
static_assert(offsetof(bbk_status_t, bus_odometer_valid) == 293);
static_assert(offsetof(bbk_status_t, reserved_bus) == 294);
static_assert(offsetof(bbk_status_t, bus_speed) == 300);
static_assert(offsetof(bbk_status_t, bus_odometer_short) == 302);
static_assert(offsetof(bbk_status_t, bus_odometer) == 304);
// The tail is 376 - 308 = 68 bytes.
static_assert(offsetof(bbk_status_t, reserved) == 308);

// Four 4-byte fields come first, so the two 8-byte offsets start aligned at 16. Unlike in
// bbk_error_t, message has only 8 bytes here, room for a pointer and not for the text.
static_assert(sizeof(bbk_problem_t) == 72, "bbk_problem_t is a 72-byte layout");
static_assert(offsetof(bbk_problem_t, area) == 0);
static_assert(offsetof(bbk_problem_t, code) == 4);
static_assert(offsetof(bbk_problem_t, stream_index) == 8);
static_assert(offsetof(bbk_problem_t, record_index) == 12);
static_assert(offsetof(bbk_problem_t, file_offset) == 16);
static_assert(offsetof(bbk_problem_t, decoded_offset) == 24);
static_assert(offsetof(bbk_problem_t, message) == 32);
static_assert(offsetof(bbk_problem_t, reserved) == 40);

// TakeOptions in capi/validate.cc refuses a struct_size below this size. If the struct grew, hosts
// compiled against the smaller one would get BBK_EINVAL, so new options have to come out of
// reserved.
static_assert(sizeof(bbk_validate_options_t) == 72, "bbk_validate_options_t is a 72-byte layout");
static_assert(offsetof(bbk_validate_options_t, struct_size) == 0);
static_assert(offsetof(bbk_validate_options_t, max_problems) == 8);
static_assert(offsetof(bbk_validate_options_t, stop_flag) == 16);
static_assert(offsetof(bbk_validate_options_t, progress) == 24);
static_assert(offsetof(bbk_validate_options_t, progress_user) == 32);
static_assert(offsetof(bbk_validate_options_t, reserved) == 40);
