/*
 * Lays out a crash report as text in a SafeText and, as a separate step, sends bytes to a file
 * descriptor. FormatTextReport appends its sections in a fixed order and ends with one
 * FormatStackLine call per frame. Both look addresses up in the process maps, and an address
 * without a module still gets its line, with an empty path.
 */
#include "crash/text_report.h"

#include <errno.h>
#include <unistd.h>

namespace bbkconv {
namespace {

constexpr int kAddressDigits = 16;

// The result points into path, so it lives only as long as path does. "/usr/lib/libc.so" gives
// "libc.so"; a path without a slash comes back whole.
const char* FileName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/') name = p + 1;
  }
  return name;
}

// module may be null: both callers pass FindModule's result on unchecked.
void AppendLogicalAddress(const Module* module, uint64_t address, SafeText* out) {
  const LogicalAddress logical = FindLogicalAddress(module, address);
  out->AppendHex(logical.section, 4);
  out->AppendChar(':');
  out->AppendHex(logical.offset, 8);
}

}  // namespace

void FormatStackLine(const StackFrame& frame, const ProcessMaps& maps, SafeText* out) {
  out->AppendHex(frame.pc, kAddressDigits);
  out->Append("    ");
  out->AppendHex(frame.frame_pointer, kAddressDigits);
  out->Append("    ");
  const Module* module = maps.FindModule(frame.pc);
  const char* path = module != nullptr ? module->path : "";
  // A named frame shows just the module's file name, as in "libc.so!abort+1A" for displacement
  // 0x1A; an unnamed one shows section, offset and the full path.
  if (frame.has_symbol) {
    out->Append(FileName(path));
    out->AppendChar('!');
    out->Append(frame.symbol);
    out->AppendChar('+');
    out->AppendHex(frame.displacement, 0);
  } else {
    AppendLogicalAddress(module, frame.pc, out);
    out->AppendChar('!');
    out->Append(path);
  }
  if (frame.has_line) {
    out->Append("    ");
    out->Append(FileName(frame.source_file));
    out->AppendChar('(');
    out->AppendDecimal(frame.line);
    out->AppendChar(')');
  }
  out->Append("\r\n");
}

void FormatTextReport(const ReportInputs& in, SafeText* out) {
  out->Append("Exception report created by \r\n");
  out->Append("Created time ");
  out->Append("Created time  ");
  AppendClockText(in.time, out);
  out->Append("\r\n");
  out->Append(in.exe_path);
  out->Append("\r\n===================================================\r\n\r\n");
  out->Append("System details:\r\n");
  out->Append("---------------\r\n\r\nOperating System:      ");
  // os_text ends its own line; processor_text does not, so the literal after it starts with the
  // break.
  out->Append(in.os_text);
  out->Append("Processor Information: ");
  out->Append(in.processor_text);
  out->Append("\r\nMemory Information:    ");
  AppendMemoryText(in.memory, out);
  out->Append("\r\nException Details:\r\n------------------\r\n\r\nException code: ");
  out->AppendHex(in.exception.code, 8);
  out->AppendChar(' ');
  out->Append(in.exception.name);
  out->Append("\r\nFault address:  ");
  out->AppendHex(in.fault_address, kAddressDigits);
  out->AppendChar(' ');
  const Module* module = in.maps->FindModule(in.fault_address);
  AppendLogicalAddress(module, in.fault_address, out);
  out->AppendChar(' ');
  out->Append(module != nullptr ? module->path : "");
  out->Append("\r\n");
  out->Append("\r\nCall stack:\r\n-----------\r\n\r\n");
  out->Append("Address    Frame    Moulde    SourceFile\r\n");
  for (std::size_t i = 0; i < in.frame_count; ++i) FormatStackLine(in.frames[i], *in.maps, out);
}

bool WriteAll(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    // write may take fewer bytes than asked, so text and size advance by what it took.
    const ssize_t wrote = write(fd, text, size);
    if (wrote < 0 && errno == EINTR) continue;
    // A return of 0 counts as failure, since retrying without progress could loop forever.
    if (wrote <= 0) return false;
    text += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace bbkconv
