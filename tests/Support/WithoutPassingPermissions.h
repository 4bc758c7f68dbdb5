#pragma once
// withoutPassingPermissions: runs work on a thread of its own that cannot pass over file
// permissions, so that a test run as root meets them as any user does.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace vorbel::testing {

// Capabilities belong to each thread; they are dropped from the permitted set too, since
// access() gives root its permitted ones.
inline void withoutPassingPermissions(const std::function<void()>& work) {
  std::jthread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
    for (const unsigned capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
      data[capability / 32].effective &= ~(1u << (capability % 32));
      data[capability / 32].permitted &= ~(1u << (capability % 32));
    }
    ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);
    work();
  });
}

}  // namespace vorbel::testing
