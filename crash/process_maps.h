// The memory map of the crashing process, read from /proc/self/maps, and the
// loaded ELF modules found in it. Everything here is async-signal-safe: the
// tables live in storage owned by the caller, and files are read with plain
// system calls.
#ifndef BBKCONV_CRASH_PROCESS_MAPS_H_
#define BBKCONV_CRASH_PROCESS_MAPS_H_

#include <cstddef>
#include <cstdint>

namespace bbkconv {

struct Mapping {
  uint64_t start;
  uint64_t end;
  uint64_t offset;
  bool readable;
  const char* path;  // "" for anonymous memory
};

struct Module {
  uint64_t base;  // start of the mapping at file offset 0
  uint64_t end;   // end of the last mapping of the same file
  uint64_t bias;  // what is added to the file's virtual addresses
  const char* path;
  uint8_t build_id[40];
  uint32_t build_id_size;
};

// Where an address lies inside its module: the index of the ELF section that
// holds it (counted from 1, as section 0 is the null section) and the offset
// from that section's start; both 0 when no section holds it.
struct LogicalAddress {
  uint32_t section;
  uint64_t offset;
};

class ProcessMaps {
 public:
  static constexpr std::size_t kMaxMappings = 2048;
  static constexpr std::size_t kMaxModules = 512;
  static constexpr std::size_t kMaxText = 256 * 1024;

  // Parses maps text (the contents of /proc/self/maps), keeping a copy for
  // the caller. Lines past the table sizes are left out.
  void Parse(const char* text, std::size_t length);
  // Reads /proc/self/maps and parses it; false when it cannot be read.
  bool Load();

  const char* text() const { return raw_; }
  std::size_t text_size() const { return raw_size_; }
  const Mapping* FindMapping(uint64_t address) const;
  const Module* FindModule(uint64_t address) const;
  const Module* modules() const { return modules_; }
  std::size_t module_count() const { return module_count_; }

 private:
  void FindModules();

  char raw_[kMaxText];
  std::size_t raw_size_ = 0;
  char lines_[kMaxText];
  Mapping mappings_[kMaxMappings];
  std::size_t mapping_count_ = 0;
  Module modules_[kMaxModules];
  std::size_t module_count_ = 0;
};

// Reads the ELF header, load bias and build id of a module from its mapped
// image. REQUIRES: the module's first mapping is readable.
void ReadModuleImage(const ProcessMaps& maps, Module* module);

// Looks the address up in the section headers of the module's file.
LogicalAddress FindLogicalAddress(const Module* module, uint64_t address);

}  // namespace bbkconv

#endif  // BBKCONV_CRASH_PROCESS_MAPS_H_
