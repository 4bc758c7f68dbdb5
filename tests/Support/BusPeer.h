#pragma once
// One sd-bus connection to a (private) bus, served from a thread of its own: the fake services
// of a test live on it. sd-bus is not thread-safe, so everything touching the connection runs
// on that thread through run() or post().
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace vorbel::testing {

class BusPeer {
 public:
  explicit BusPeer(const std::string& address) {
    EXPECT_GE(sd_bus_new(&bus_), 0);
    EXPECT_GE(sd_bus_set_address(bus_, address.c_str()), 0);
    EXPECT_GE(sd_bus_set_bus_client(bus_, 1), 0);
    EXPECT_GE(sd_bus_negotiate_fds(bus_, 1), 0);
    EXPECT_GE(sd_bus_start(bus_), 0);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { serve(); });
  }
  ~BusPeer() {
    post([this](sd_bus*) { stopping_ = true; });
    thread_.join();
    ::close(wake_);
    sd_bus_flush_close_unref(bus_);
  }
  BusPeer(const BusPeer&) = delete;
  BusPeer& operator=(const BusPeer&) = delete;

  // Runs `work` on the bus thread; the returned future is ready once it has run.
  std::future<void> post(std::function<void(sd_bus*)> work) {
    auto task = std::make_shared<std::packaged_task<void()>>([this, work = std::move(work)] { work(bus_); });
    std::future<void> done = task->get_future();
    {
      std::lock_guard lock(mutex_);
      queue_.push_back([task] { (*task)(); });
    }
    const std::uint64_t one = 1;
    EXPECT_EQ(::write(wake_, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    return done;
  }
  // Runs `work` on the bus thread and waits for it. Only for work that needs no answer from the
  // calling thread.
  void run(std::function<void(sd_bus*)> work) { post(std::move(work)).get(); }

  // Serves `vtable` at `path` and then owns the well-known `name`, as a fake daemon does.
  void serve(const char* path, const char* interface, const sd_bus_vtable* vtable, void* userdata,
             const char* name) {
    run([=](sd_bus* bus) {
      EXPECT_GE(sd_bus_add_object_vtable(bus, nullptr, path, interface, vtable, userdata), 0);
      EXPECT_GE(sd_bus_request_name(bus, name, 0), 0);
    });
  }

  // The connection's unique name (":1.5").
  std::string uniqueName() {
    std::string name;
    run([&](sd_bus* bus) {
      const char* unique = nullptr;
      if (sd_bus_get_unique_name(bus, &unique) >= 0) name = unique;
    });
    return name;
  }

 private:
  void serve() {
    while (!stopping_) {
      int result = 0;
      while ((result = sd_bus_process(bus_, nullptr)) > 0) {
      }
      if (result < 0) return;  // the bus went away
      pollfd fds[] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (!fds[1].revents) continue;
      std::uint64_t count = 0;
      if (::read(wake_, &count, sizeof count) < 0) continue;
      std::deque<std::function<void()>> work;
      {
        std::lock_guard lock(mutex_);
        work.swap(queue_);
      }
      for (auto& item : work) item();
      sd_bus_flush(bus_);
    }
  }

  sd_bus* bus_ = nullptr;
  int wake_ = -1;
  bool stopping_ = false;  // only touched on the bus thread
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  std::thread thread_;
};

// Answers the method `call` with a reply whose body `fill(reply)` appends, for bodies one
// format string cannot give (arrays built in a loop, values of a type chosen when asked).
template <class Fill>
int replyWith(sd_bus_message* call, Fill&& fill) {
  sd_bus_message* reply = nullptr;
  int result = sd_bus_message_new_method_return(call, &reply);
  if (result >= 0) result = fill(reply);
  if (result >= 0) result = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return result;
}

// Emits a signal with a body of the given signature from the peer.
template <class... Args>
void emitSignal(BusPeer& peer, const char* path, const char* interface, const char* member,
                const char* signature, Args... args) {
  peer.run([=](sd_bus* bus) { EXPECT_GE(sd_bus_emit_signal(bus, path, interface, member, signature, args...), 0); });
}

}  // namespace vorbel::testing
