#include "MachineSensors/Sampling/ThisMac.h"

#include "MachineSensors/Sampling/Linux/CPUTopology.h"
#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel::ThisMac {
namespace {

namespace fs = std::filesystem;

// The word for a machine whose firmware names no model. The placeholder machine's own word
// would call every such PC a Mac.
constexpr std::string_view kUnnamedModel = "Computer";

// The value of the first "key : value" line of /proc/cpuinfo with this key.
std::string cpuinfoValue(const fs::path& root, std::string_view wanted) {
  const auto text = readKernelText(root / "proc/cpuinfo");
  if (!text) return {};
  std::string_view rest = *text;
  while (!rest.empty()) {
    const std::string_view line = KernelText::nextLine(rest);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (KernelText::trimmed(line.substr(0, colon)) == wanted) {
      return std::string(KernelText::trimmed(line.substr(colon + 1)));
    }
  }
  return {};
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
  const std::string name = chipName(cpuinfoValue(root, "model name"));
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
