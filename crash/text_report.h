// Writes the text report of a crash with async-signal-safe calls only.
//   report := title exe_line rule system exception call_stack
// Lines end in CR LF; hexadecimal is upper case; addresses have 16 digits.
#ifndef BBKCONV_CRASH_TEXT_REPORT_H_
#define BBKCONV_CRASH_TEXT_REPORT_H_

#include <cstddef>
#include <cstdint>

#include "crash/process_maps.h"
#include "crash/report_text.h"
#include "crash/safe_text.h"
#include "crash/stack_walk.h"
#include "crash/system_text.h"

namespace bbkconv {

struct ReportInputs {
  CivilTime time;
  const char* exe_path;
  const char* os_text;  // ends in "\r\n"
  const char* processor_text;
  MemoryFigures memory;
  ExceptionCodeName exception;
  uint64_t fault_address;
  const ProcessMaps* maps;
  const StackFrame* frames;
  std::size_t frame_count;
};

// Appends the whole report text to out.
void FormatTextReport(const ReportInputs& inputs, SafeText* out);

// Appends one call-stack line (with its CR LF) for frame.
void FormatStackLine(const StackFrame& frame, const ProcessMaps& maps, SafeText* out);

// Writes all of text to fd; false when a write fails.
bool WriteAll(int fd, const char* text, std::size_t size);

}  // namespace bbkconv

#endif  // BBKCONV_CRASH_TEXT_REPORT_H_
