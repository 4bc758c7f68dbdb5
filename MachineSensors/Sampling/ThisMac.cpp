#include "MachineSensors/Sampling/ThisMac.h"

#include <algorithm>

#include "MachineSensors/Sampling/Linux/CPUTopology.h"
#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel::ThisMac {
namespace {

namespace fs = std::filesystem;

// The word for a machine whose firmware names no model. The placeholder machine's own word
// would call every such PC a Mac.
constexpr std::string_view kUnnamedModel = "Computer";

// The word for a processor nothing on the machine names. The unknown profile's own name is
// another maker's chip.
constexpr std::string_view kUnnamedProcessor = "Processor";

// The value of the first field with this key; empty when there is none.
std::string_view fieldValue(const std::vector<KernelText::ColonField>& fields, std::string_view key) {
  for (const auto& field : fields) {
    if (field.key == key) return field.value;
  }
  return {};
}

// The name of an Arm Ltd core by its part number, as /proc/cpuinfo gives it; empty for a part
// not listed here.
std::string_view armCoreName(std::string_view part) {
  static constexpr std::pair<std::string_view, std::string_view> cores[] = {
      {"0xd03", "Cortex-A53"},  {"0xd04", "Cortex-A35"},   {"0xd05", "Cortex-A55"},
      {"0xd07", "Cortex-A57"},  {"0xd08", "Cortex-A72"},   {"0xd09", "Cortex-A73"},
      {"0xd0a", "Cortex-A75"},  {"0xd0b", "Cortex-A76"},   {"0xd0c", "Neoverse-N1"},
      {"0xd0d", "Cortex-A77"},  {"0xd40", "Neoverse-V1"},  {"0xd41", "Cortex-A78"},
      {"0xd44", "Cortex-X1"},   {"0xd46", "Cortex-A510"},  {"0xd47", "Cortex-A710"},
      {"0xd48", "Cortex-X2"},   {"0xd49", "Neoverse-N2"},  {"0xd4d", "Cortex-A715"},
      {"0xd4e", "Cortex-X3"},   {"0xd4f", "Neoverse-V2"},  {"0xd80", "Cortex-A520"},
      {"0xd81", "Cortex-A720"}, {"0xd82", "Cortex-X4"},
  };
  for (const auto& [number, name] : cores) {
    if (number == part) return name;
  }
  return {};
}

// The Arm cores the processors report, each kind once in the order met, joined with " + ";
// empty unless every processor's core is a known Arm Ltd one.
std::string armCoreNames(const std::vector<KernelText::ColonField>& fields) {
  std::vector<std::string_view> names;
  std::string_view implementer;
  for (const auto& [key, value] : fields) {
    if (key == "CPU implementer") implementer = value;
    if (key != "CPU part") continue;
    const std::string_view name = implementer == "0x41" ? armCoreName(value) : std::string_view{};
    if (name.empty()) return {};
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  std::string joined;
  for (const std::string_view name : names) {
    if (!joined.empty()) joined += " + ";
    joined += name;
  }
  return joined;
}

// What /proc/cpuinfo names the processor: its "model name", else the system-on-chip 32-bit ARM
// kernels give as "Hardware", else the Arm cores the CPUs report.
std::string processorName(const fs::path& root) {
  const auto text = readKernelText(root / "proc/cpuinfo");
  if (!text) return std::string(kUnnamedProcessor);
  const auto fields = KernelText::colonFields(*text);
  for (const char* key : {"model name", "Hardware"}) {
    if (std::string name = chipName(fieldValue(fields, key)); !name.empty()) return name;
  }
  std::string cores = armCoreNames(fields);
  return cores.empty() ? std::string(kUnnamedProcessor) : cores;
}

// The text before the first NUL byte, trimmed.
std::string firstString(std::string_view text) {
  return std::string(KernelText::trimmed(text.substr(0, text.find('\0'))));
}

// PRETTY_HOSTNAME from /etc/machine-info, without the shell quotes it may carry.
std::string prettyHostName(const fs::path& root) {
  const auto text = readKernelText(root / "etc/machine-info");
  if (!text) return {};
  std::string_view rest = *text;
  while (!rest.empty()) {
    std::string_view line = KernelText::trimmed(KernelText::nextLine(rest));
    if (!line.starts_with("PRETTY_HOSTNAME=")) continue;
    line.remove_prefix(16);
    if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') &&
        line.back() == line.front()) {
      line = line.substr(1, line.size() - 2);
    }
    std::string value;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    return value;
  }
  return {};
}

}  // namespace

std::string chipName(std::string_view brand) {
  std::string_view name = KernelText::trimmed(brand);
  if (name.starts_with("Apple ")) name.remove_prefix(6);
  return std::string(name);
}

ChipProfile chipProfile(const fs::path& root) {
  const std::string name = processorName(root);
  const auto classes = readCoreClasses(root);
  return ChipProfile::matching(name, classes ? perfLevels(*classes) : std::vector<ChipProfile::PerfLevel>{},
                               readPhysicalCoreCount(root));
}

std::optional<std::int64_t> gpuCoreCount() { return std::nullopt; }

std::string computerName(const fs::path& root) {
  std::string name(KernelText::trimmed(prettyHostName(root)));
  if (name.empty()) {
    const auto text = readKernelText(root / "etc/hostname");
    if (text) name = firstString(*text);
  }
  return name.empty() ? MachineInfo::placeholder().name : name;
}

std::optional<std::string> modelName(const fs::path& root) {
  for (const char* source : {"sys/class/dmi/id/product_name", "sys/firmware/devicetree/base/model"}) {
    if (const auto text = readKernelText(root / source)) {
      std::string model = firstString(*text);
      if (!model.empty()) return model;
    }
  }
  return std::nullopt;
}

std::string detail(const std::optional<std::string>& model, std::string_view chipName) {
  std::string shortModel(kUnnamedModel);
  if (model) {
    const std::string head(KernelText::trimmed(std::string_view(*model).substr(0, model->find(" ("))));
    if (!head.empty()) shortModel = head;
  }
  return shortModel + " \u00B7 " + std::string(chipName);
}

MachineInfo machineInfo(const fs::path& root) {
  ChipProfile chip = chipProfile(root);
  std::string text = detail(modelName(root), chip.name);
  return MachineInfo{MachineID::thisMac(), computerName(root), std::move(text), std::move(chip)};
}

}  // namespace vorbel::ThisMac
