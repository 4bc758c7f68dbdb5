/*
 * Checks channels that carry elements from a sender to a receiver, and how either side learns that
 * the other has ended. A channel ends when the sender finishes, or when the receiver cancels or is
 * dropped; after that, sending fails. Tests that need a second thread run it as a Task and join it
 * before reading the final results.
 */
#include "Platform/Base/Channel.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/Task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace vorbel {
namespace {

using namespace std::chrono_literals;

TEST(LatestChannel, KeepsOnlyTheNewestElement) {
  auto [tx, rx] = LatestChannel<int>::make();
  // True means the channel is still open, not that the element will be received: 1 and 2 are
  // accepted here and then replaced.
  EXPECT_TRUE(tx.send(1));
  EXPECT_TRUE(tx.send(2));
  EXPECT_TRUE(tx.send(3));
  EXPECT_EQ(rx.tryReceive(), 3);
  EXPECT_EQ(rx.tryReceive(), std::nullopt);
}

TEST(UnboundedChannel, KeepsEveryElementInOrder) {
  auto [tx, rx] = UnboundedChannel<std::string>::make();
  for (const char* s : {"a", "b", "c"}) tx.send(s);
  // Without this the loop below would wait for a fourth element, because receive comes back empty
  // only once the channel has ended and its buffer is used up.
  tx.finish();
  std::string seen;
  while (auto v = rx.receive()) seen += *v;
  EXPECT_EQ(seen, "abc");  // the buffer drains after the producer finished
  EXPECT_TRUE(rx.isFinished());
}

TEST(Channel, FinishingWakesAWaitingConsumer) {
  auto [tx, rx] = UnboundedChannel<int>::make();
  std::atomic<bool> ended{false};
  // The init capture makes a plain reference, since some compilers refuse to capture a structured
  // binding by name. The consumer may reach receive before or after the finish, and must end
  // either way.
  Task consumer([&rx = rx, &ended](std::stop_token stop) {
    while (rx.receive(stop)) {
    }
    ended = true;
  });
  tx.send(7);
  tx.finish();
  consumer.wait();
  EXPECT_TRUE(ended);
}

TEST(Channel, CancellingTheConsumerStopsTheProducer) {
  auto channel = LatestChannel<int>::make();
  FakeClock clock;
  std::atomic<int> sent{0};
  Task producer([&clock, &sent, tx = std::move(channel.sender)](std::stop_token stop) mutable {
    // Joins two reasons to stop into one token for the sleep: the consumer ending the channel and
    // the task itself being cancelled. A stop_callback runs at once if its token was stopped
    // already, so an early cancel is not lost.
    std::stop_source source;
    tx.onTermination([&] { source.request_stop(); });
    std::stop_callback forward(stop, [&] { source.request_stop(); });
    while (clock.sleepFor(1s, 0ms, source.get_token())) {
      if (!tx.send(++sent)) return;
    }
  });
  // Once the producer sleeps, its termination handler is registered. Fake time never advances
  // here, so only the cancel can end the sleep, and nothing is sent.
  ASSERT_TRUE(clock.waitForSleepers(1));
  channel.receiver.cancel();
  producer.wait();  // would hang if cancelling the consumer did not reach the producer
  EXPECT_EQ(sent, 0);
  EXPECT_FALSE(channel.receiver.receive().has_value());
}

TEST(Channel, EndsAreObservableAndSendFailsAfterTheEnd) {
  auto [tx, rx] = UnboundedChannel<int>::make();
  EXPECT_FALSE(tx.isFinished());
  rx.cancel();
  EXPECT_TRUE(tx.isFinished());
  EXPECT_TRUE(rx.isFinished());
  EXPECT_FALSE(tx.send(1));
}

TEST(Channel, TerminationHandlerRunsOnceEvenWhenRegisteredLate) {
  auto [tx, rx] = UnboundedChannel<int>::make();
  int calls = 0;
  tx.onTermination([&] { ++calls; });
  tx.finish();
  rx.cancel();
  EXPECT_EQ(calls, 1);
  tx.onTermination([&] { ++calls; });  // after the end: runs at once
  EXPECT_EQ(calls, 2);
}

TEST(Channel, DroppingTheReceiverCancelsTheChannel) {
  auto channel = UnboundedChannel<int>::make();
  bool terminated = false;
  channel.sender.onTermination([&] { terminated = true; });
  { auto dropped = std::move(channel.receiver); }
  EXPECT_TRUE(terminated);
  EXPECT_FALSE(channel.sender.send(1));
}

// A consumer without a thread of its own is told when to take: after each element, when the
// producer finishes, and at once for what came before it asked; not when it cancels itself.
TEST(Channel, TheReadinessHandlerRunsForEachElementAndTheProducersEnd) {
  {
    auto [tx, rx] = LatestChannel<int>::make();
    int told = 0;
    rx.onReadiness([&] { ++told; });
    EXPECT_EQ(told, 0) << "nothing waits yet";
    tx.send(1);
    // Replaces the unread 1 but still tells the consumer, so two calls lead to a single element. A
    // handler must cope with finding nothing to take.
    tx.send(2);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(rx.tryReceive(), 2);
    tx.finish();
    EXPECT_EQ(told, 3);
    EXPECT_FALSE(tx.send(3));
    EXPECT_EQ(told, 3) << "a send after the end tells nothing";
  }
  {
    auto [tx, rx] = LatestChannel<int>::make();
    tx.send(1);
    int told = 0;
    rx.onReadiness([&] { ++told; });
    EXPECT_EQ(told, 1) << "an element that was already there";
  }
  {
    auto [tx, rx] = LatestChannel<int>::make();
    tx.finish();
    int told = 0;
    rx.onReadiness([&] { ++told; });
    EXPECT_EQ(told, 1) << "an end that was already there";
  }
  {
    auto [tx, rx] = LatestChannel<int>::make();
    int told = 0;
    rx.onReadiness([&] { ++told; });
    rx.cancel();
    EXPECT_EQ(told, 0) << "the consumer's own cancel";
  }
}

TEST(Channel, ReceiveReturnsWhenTheConsumerIsStopped) {
  auto [tx, rx] = UnboundedChannel<int>::make();
  std::atomic<bool> gotNothing{false};
  // The sender is alive and has sent nothing, so only the stop can make receive return.
  Task consumer([&rx = rx, &gotNothing](std::stop_token stop) { gotNothing = !rx.receive(stop); });
  consumer.cancel();
  consumer.wait();
  EXPECT_TRUE(gotNothing);
}

}  // namespace
}  // namespace vorbel
