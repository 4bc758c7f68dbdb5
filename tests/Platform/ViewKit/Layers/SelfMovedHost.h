#pragma once
#include <memory>

#include "Platform/ViewKit/Layers/LayerHost.h"

namespace vorbel {

// A host of `V` that its updates leave alone: its test moves its layers itself.
template <class V>
View selfMovedHost() {
  return LayerHost<V>([] { return std::make_unique<V>(); }, [](V&, const EnvironmentValues&) {});
}

}  // namespace vorbel
