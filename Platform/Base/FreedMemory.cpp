#include "Platform/Base/FreedMemory.h"

#include <elf.h>
#include <link.h>
#include <malloc.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace vorbel {

namespace {

std::uintptr_t pageSize() { return static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)); }

// Each unmapping interrupts every processor the app's threads ran on, to forget the pages there;
// the many small libraries hold little (a tenth of the pages in a third of the calls).
constexpr std::uintptr_t kSmallestReleased = 64 * 1024;

// Lets go of the whole pages inside [start, end).
void release(std::uintptr_t start, std::uintptr_t end) {
  const std::uintptr_t page = pageSize();
  start = (start + page - 1) / page * page;
  end = end / page * page;
  if (end >= start + kSmallestReleased) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

// Code changed in place while loading (text relocations) is not what the file holds.
bool hasTextRelocations(const dl_phdr_info& info) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info.dlpi_phdr[i];
    if (segment.p_type != PT_DYNAMIC) continue;
    for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + segment.p_vaddr); d->d_tag != DT_NULL; ++d) {
      if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL))) return true;
    }
  }
  return false;
}

// The read-only loaded segments of one program or library; called under the loader's lock.
int releaseReadOnlySegments(dl_phdr_info* info, std::size_t, void*) {
  const auto vdso = static_cast<std::uintptr_t>(::getauxval(AT_SYSINFO_EHDR));
  const auto span = [info](const ElfW(Phdr)& segment) {
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    return std::pair{start, start + segment.p_memsz};
  };
  std::pair<std::uintptr_t, std::uintptr_t> relocatedReadOnly{0, 0};  // written while loading, then locked
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto [start, end] = span(info->dlpi_phdr[i]);
    if (vdso && start <= vdso && vdso < end) return 0;  // the kernel's, not a file
    if (info->dlpi_phdr[i].p_type == PT_GNU_RELRO) relocatedReadOnly = {start, end};
  }
  if (hasTextRelocations(*info)) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W)) continue;
    const auto [start, end] = span(segment);
    if (start < relocatedReadOnly.second && relocatedReadOnly.first < end) continue;
    release(start, start + segment.p_filesz);  // past the file's bytes there is nothing to read again
  }
  return 0;
}

bool endsWithCaseless(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

std::uintptr_t hexNumber(std::string_view text) {
  std::uintptr_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return value;
}

}  // namespace

void returnFreedMemory() { ::malloc_trim(0); }

bool isReadOnlyFontMapping(std::string_view line) {
  // "start-end perms offset device inode   path"
  const std::size_t perms = line.find(' ');
  if (perms == std::string_view::npos || line.size() < perms + 5 || line[perms + 2] != '-') return false;
  const std::size_t path = line.find('/');
  if (path == std::string_view::npos) return false;
  const std::string_view file = line.substr(path);
  return endsWithCaseless(file, ".ttf") || endsWithCaseless(file, ".otf") || endsWithCaseless(file, ".ttc");
}

bool isTracedStatus(std::string_view status) {
  constexpr std::string_view field = "TracerPid:";
  for (std::size_t at = 0; at < status.size();) {
    const std::size_t end = std::min(status.find('\n', at), status.size());
    std::string_view line = status.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(field)) continue;
    line.remove_prefix(field.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return !line.empty() && line != "0";
  }
  return false;
}

void releaseCleanFilePages() {
  std::ifstream statusFile("/proc/self/status");
  const std::string status((std::istreambuf_iterator<char>(statusFile)), std::istreambuf_iterator<char>());
  if (isTracedStatus(status)) return;
  ::dl_iterate_phdr(releaseReadOnlySegments, nullptr);
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (!isReadOnlyFontMapping(line)) continue;
    const std::size_t dash = line.find('-'), space = line.find(' ');
    release(hexNumber(std::string_view(line).substr(0, dash)),
            hexNumber(std::string_view(line).substr(dash + 1, space - dash - 1)));
  }
}

}  // namespace vorbel
