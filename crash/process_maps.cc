/*
 * Turns the text of /proc/self/maps into a table of mappings and a list of the ELF modules among
 * them, then answers address lookups from these tables. Load reads the text and hands it to Parse,
 * which fills the mappings and then calls FindModules; that reads each module's headers from
 * memory to get its load bias and build id. The mappings must be complete first, since header
 * reads past the ELF header are checked against them. Paths point into the parsed copy of the
 * text, so they hold only until the next Parse. FindLogicalAddress works from the module's file on
 * disk instead.
 */
#include "crash/process_maps.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace bbkconv {
namespace {

// Reads lower-case digits, as the kernel writes them, and leaves the cursor on the first other
// character. With no digit the result is 0 and the cursor stays put.
uint64_t ParseHex(const char** cursor) {
  uint64_t value = 0;
  const char* p = *cursor;
  for (;; ++p) {
    if (*p >= '0' && *p <= '9') {
      value = value * 16 + static_cast<uint64_t>(*p - '0');
    } else if (*p >= 'a' && *p <= 'f') {
      value = value * 16 + static_cast<uint64_t>(*p - 'a' + 10);
    } else {
      break;
    }
  }
  *cursor = p;
  return value;
}

void SkipField(const char** cursor) {
  while (**cursor != ' ' && **cursor != '\0') ++*cursor;
  while (**cursor == ' ') ++*cursor;
}

bool SamePath(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The range must lie within one readable mapping; one that runs on into a neighbouring mapping is
// refused.
bool IsInside(const ProcessMaps& maps, uint64_t address, std::size_t size) {
  const Mapping* mapping = maps.FindMapping(address);
  return mapping != nullptr && mapping->readable && address + size <= mapping->end;
}

// Walks the notes of one segment until the GNU build id is found. If there is none, or a note runs
// past the segment, the module keeps an empty id.
void ReadBuildId(const ProcessMaps& maps, uint64_t notes, uint64_t size, Module* module) {
  uint64_t at = notes;
  while (at + sizeof(Elf64_Nhdr) <= notes + size && IsInside(maps, at, sizeof(Elf64_Nhdr))) {
    Elf64_Nhdr header;
    std::memcpy(&header, reinterpret_cast<const void*>(at), sizeof(header));
    const uint64_t name_at = at + sizeof(header);
    // Name and descriptor are each padded to 4 bytes. With a 4-byte name and a 20-byte id, the
    // name is at 12, the descriptor at 16 and the next note at 36.
    const uint64_t desc_at = name_at + ((header.n_namesz + 3) & ~3u);
    const uint64_t next = desc_at + ((header.n_descsz + 3) & ~3u);
    // Checked before the name and descriptor are touched, as their sizes come from the note
    // itself.
    if (next > notes + size || !IsInside(maps, at, next - at)) return;
    if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 &&
        std::memcmp(reinterpret_cast<const void*>(name_at), "GNU", 4) == 0 &&
        header.n_descsz <= sizeof(module->build_id)) {
      std::memcpy(module->build_id, reinterpret_cast<const void*>(desc_at), header.n_descsz);
      module->build_id_size = header.n_descsz;
      return;
    }
    at = next;
  }
}

}  // namespace

// Keeps two copies: raw_ stays as given, while lines_ is cut into strings in place. Text that does
// not fit is truncated.
void ProcessMaps::Parse(const char* text, std::size_t length) {
  if (length >= kMaxText) length = kMaxText - 1;
  std::memcpy(raw_, text, length);
  raw_[length] = '\0';
  raw_size_ = length;
  std::memcpy(lines_, text, length);
  lines_[length] = '\0';
  mapping_count_ = 0;
  char* line = lines_;
  while (*line != '\0' && mapping_count_ < kMaxMappings) {
    char* end = line;
    while (*end != '\0' && *end != '\n') ++end;
    // Must be noted before the newline is overwritten, or the end of the text would look like any
    // other line end and the loop would run past it.
    const bool last = *end == '\0';
    *end = '\0';
    // start-end perms offset dev inode path
    const char* p = line;
    Mapping mapping{};
    mapping.start = ParseHex(&p);
    if (*p == '-') {
      ++p;
      mapping.end = ParseHex(&p);
      while (*p == ' ') ++p;
      mapping.readable = *p == 'r';
      // Passes the permissions. After the offset, two more skips pass device and inode along with
      // the padding, leaving p at the path, or at an empty string for anonymous memory.
      SkipField(&p);
      mapping.offset = ParseHex(&p);
      while (*p == ' ') ++p;
      SkipField(&p);
      SkipField(&p);
      mapping.path = p;
      mappings_[mapping_count_++] = mapping;
    }
    if (last) break;
    line = end + 1;
  }
  FindModules();
}

bool ProcessMaps::Load() {
  static char buffer[kMaxText];
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t used = 0;
  ssize_t got;
  // The kernel hands this file out in pieces, so one read is not enough. An error part way keeps
  // what was read so far.
  while (used + 1 < sizeof(buffer) &&
         (got = read(fd, buffer + used, sizeof(buffer) - 1 - used)) > 0) {
    used += static_cast<std::size_t>(got);
  }
  close(fd);
  Parse(buffer, used);
  return used > 0;
}

void ProcessMaps::FindModules() {
  module_count_ = 0;
  for (std::size_t i = 0; i < mapping_count_ && module_count_ < kMaxModules; ++i) {
    const Mapping& first = mappings_[i];
    // A module begins where the start of a file is mapped readable, because the ELF header is
    // there.
    if (first.path[0] != '/' || first.offset != 0 || !first.readable) continue;
    // Device memory is not read: a device mapping may fault or change state.
    if (std::strncmp(first.path, "/dev/", 5) == 0) continue;
    // The size test comes first, so neither the magic number nor the header copied in
    // ReadModuleImage is read past the mapping.
    if (first.end - first.start < sizeof(Elf64_Ehdr) ||
        std::memcmp(reinterpret_cast<const void*>(first.start), ELFMAG, SELFMAG) != 0) {
      continue;
    }
    Module module{};
    module.base = first.start;
    module.end = first.end;
    module.path = first.path;
    for (std::size_t j = i + 1; j < mapping_count_; ++j) {
      // Extends the module over directly following mappings of the same file. Any other path ends
      // it, including the empty one of anonymous memory.
      if (!SamePath(mappings_[j].path, first.path)) break;
      module.end = mappings_[j].end;
    }
    modules_[module_count_++] = module;
    ReadModuleImage(*this, &modules_[module_count_ - 1]);
  }
}

const Mapping* ProcessMaps::FindMapping(uint64_t address) const {
  for (std::size_t i = 0; i < mapping_count_; ++i) {
    if (mappings_[i].start <= address && address < mappings_[i].end) return &mappings_[i];
  }
  return nullptr;
}

const Module* ProcessMaps::FindModule(uint64_t address) const {
  for (std::size_t i = 0; i < module_count_; ++i) {
    if (modules_[i].base <= address && address < modules_[i].end) return &modules_[i];
  }
  return nullptr;
}

// Two passes over the program headers: note addresses can only be turned into memory addresses
// once the bias is known.
void ReadModuleImage(const ProcessMaps& maps, Module* module) {
  Elf64_Ehdr header;
  std::memcpy(&header, reinterpret_cast<const void*>(module->base), sizeof(header));
  const uint64_t phdrs = module->base + header.e_phoff;
  const uint64_t phdrs_size = static_cast<uint64_t>(header.e_phnum) * sizeof(Elf64_Phdr);
  if (header.e_phentsize != sizeof(Elf64_Phdr) || !IsInside(maps, phdrs, phdrs_size)) return;
  bool have_load = false;
  for (uint16_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, reinterpret_cast<const void*>(phdrs + i * sizeof(Elf64_Phdr)),
                sizeof(segment));
    if (segment.p_type == PT_LOAD && !have_load) {
      have_load = true;
      // Position-independent images are linked at low addresses and moved when loaded. With base
      // 0x555555400000 and first address 0x400123, the bias is 0x555555000000. Other images run at
      // their linked addresses.
      if (header.e_type == ET_DYN)
        module->bias = module->base - (segment.p_vaddr & ~uint64_t{0xFFF});
    }
  }
  for (uint16_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, reinterpret_cast<const void*>(phdrs + i * sizeof(Elf64_Phdr)),
                sizeof(segment));
    if (segment.p_type == PT_NOTE && module->build_id_size == 0) {
      ReadBuildId(maps, module->bias + segment.p_vaddr, segment.p_memsz, module);
    }
  }
}

// Gives section number and offset within it. Section 0 in the result means not found: no module,
// an unreadable file or no matching section.
LogicalAddress FindLogicalAddress(const Module* module, uint64_t address) {
  LogicalAddress result{0, 0};
  if (module == nullptr) return result;
  const int fd = open(module->path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return result;
  Elf64_Ehdr header;
  if (pread(fd, &header, sizeof(header), 0) == static_cast<ssize_t>(sizeof(header)) &&
      header.e_shentsize == sizeof(Elf64_Shdr)) {
    const uint64_t rva = address - module->bias;
    // Index 0 is the reserved null section in ELF.
    for (uint16_t i = 1; i < header.e_shnum; ++i) {
      Elf64_Shdr section;
      const off_t at = static_cast<off_t>(header.e_shoff + uint64_t{i} * sizeof(Elf64_Shdr));
      if (pread(fd, &section, sizeof(section), at) != static_cast<ssize_t>(sizeof(section))) break;
      // Sections that are not loaded, such as debug data, usually have address 0 and could wrongly
      // match a small rva.
      if ((section.sh_flags & SHF_ALLOC) == 0) continue;
      if (section.sh_addr <= rva && rva <= section.sh_addr + section.sh_size) {
        result.section = i;
        result.offset = rva - section.sh_addr;
        break;
      }
    }
  }
  close(fd);
  return result;
}

}  // namespace bbkconv
