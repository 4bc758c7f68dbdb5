#include "Platform/ViewKit/Layers/ContentsColumns.h"

#include <algorithm>
#include <typeinfo>

namespace vorbel {

namespace {
// A picture that tells its columns: a copy of the image sharing its pixels, which it keeps alive.
struct ToldPicture final : QImage {
  ToldPicture(LayerImage image, std::shared_ptr<const ContentsColumns> columns)
      : QImage(*image), source(std::move(image)), columns(std::move(columns)) {}
  LayerImage source;
  std::shared_ptr<const ContentsColumns> columns;
};
}  // namespace

LayerImage withColumns(LayerImage image, std::shared_ptr<const ContentsColumns> columns, const LayerImage& shown) {
  if (!image || !columns) return image;
  const ContentsColumns* told = toldColumns(shown);
  if (told && static_cast<const ToldPicture&>(*shown).source == image && *told == *columns) return shown;
  return std::make_shared<const ToldPicture>(std::move(image), std::move(columns));
}

const ContentsColumns* toldColumns(const LayerImage& contents) {
  // The exact type, looked up at once: a frame asks of every picture that changed.
  if (!contents) return nullptr;
  const auto& picture = *contents;
  if (typeid(picture) != typeid(ToldPicture)) return nullptr;
  return static_cast<const ToldPicture&>(*contents).columns.get();
}

void differingColumns(const ContentsColumns& before, ColumnPlacement was, const ContentsColumns& now,
                      ColumnPlacement is, double from, double to, double pixel,
                      std::vector<std::pair<double, double>>& differing) {
  const auto placed = [pixel](const ContentsColumns::Stretch& s, ColumnPlacement p) {
    const double a = s.from * p.scale + p.offset, b = s.to * p.scale + p.offset;
    return std::pair{std::min(a, b) + pixel, std::max(a, b) - pixel};
  };
  // Where both show one key, each stretch narrowed by a pixel at both ends.
  thread_local std::vector<std::pair<double, double>> alike;
  alike.clear();
  differing.clear();
  for (const auto& b : before.stretches) {
    const auto [bFrom, bTo] = placed(b, was);
    for (const auto& n : now.stretches) {
      if (n.key != b.key) continue;
      const auto [nFrom, nTo] = placed(n, is);
      const double left = std::max({bFrom, nFrom, from}), right = std::min({bTo, nTo, to});
      if (left < right) alike.emplace_back(left, right);
    }
  }
  std::sort(alike.begin(), alike.end());
  double x = from;
  for (const auto& [left, right] : alike) {
    if (left > x) differing.emplace_back(x, left);
    x = std::max(x, right);
  }
  if (x < to) differing.emplace_back(x, to);
}

}  // namespace vorbel
