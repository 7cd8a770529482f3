/*
 * Checks a channel with copyable senders and one receiver: values arrive in order, receive() ends
 * with nullopt once the last sender is gone, and send() returns false once the receiver is gone.
 * In the threaded tests the sender is moved into the thread, because one left alive in the test
 * would keep receive() waiting for ever.
 */
#include "common/channel.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace brelin::test {
namespace {

TEST(Channel, DeliversInOrderAndEndsWhenTheLastSenderIsGone) {
  auto [sender, receiver] = make_channel<int>();
  std::thread producer([first = std::move(sender)] {
    // The copy feeds the same channel. Even values go through one sender and odd ones through the
    // other, and their order must still hold.
    const ChannelSender<int> second = first;
    for (int value = 0; value < 1000; ++value) EXPECT_TRUE((value % 2 == 0 ? first : second).send(value));
  });
  std::vector<int> received;
  while (auto value = receiver.receive()) received.push_back(*value);
  producer.join();
  ASSERT_EQ(received.size(), 1000u);
  for (int value = 0; value < 1000; ++value) EXPECT_EQ(received[value], value);
  EXPECT_EQ(receiver.try_receive(), std::nullopt);
}

TEST(Channel, TryReceiveNeverWaits) {
  auto [sender, receiver] = make_channel<std::string>();
  EXPECT_EQ(receiver.try_receive(), std::nullopt);
  EXPECT_TRUE(sender.send("a"));
  EXPECT_EQ(receiver.try_receive(), "a");
  EXPECT_EQ(receiver.try_receive(), std::nullopt);
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
  auto channel = make_channel<int>();
  // A copy, so two senders are alive when the receiver goes.
  ChannelSender<int> sender = channel.first;
  EXPECT_TRUE(sender.send(1));
  { auto receiver = std::move(channel.second); }
  EXPECT_FALSE(sender.send(2));
}

TEST(Channel, ReceiveWakesWhenTheLastSenderLeavesWithoutSending) {
  auto [sender, receiver] = make_channel<int>();
  // The pause makes it likely that receive() is already waiting when the sender is destroyed with
  // the closure.
  std::thread leaver(
      [held = std::move(sender)] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
  EXPECT_EQ(receiver.receive(), std::nullopt);
  leaver.join();
}

}  // namespace
}  // namespace brelin::test
