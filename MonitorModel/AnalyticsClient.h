#pragma once
// The product analytics client the usage service sends its events through. The real client
// (HTTPS JSON events to the configured host with the build's token) belongs to the
// application's services; tests use a recording fake.
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vorbel {

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  // Prepares sending; called once, when usage sharing first comes on. A client set up sends.
  virtual void setUp() = 0;
  // The user's sharing switch. Opting out drops every event not yet delivered and sends nothing
  // until opting in again, which sends only events taken after it.
  virtual void optIn() = 0;
  virtual void optOut() = 0;
  // Takes one event with its properties (an object, possibly empty) for delivery. False when
  // the client did not take it (not set up, or its queue refused it).
  virtual bool send(std::string_view event, const nlohmann::json& properties) = 0;
};

}  // namespace vorbel
