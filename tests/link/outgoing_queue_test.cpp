/*
 * Checks OutgoingQueue against a scripted socket callable. Requests are appended with a timestamp,
 * and Drain hands the waiting bytes to the callable and keeps whatever it did not take. The cases
 * trace byte order across partial writes, the stall time counted from the last progress, the
 * kMaxWaiting bound on Append, and a negative socket return passed back by Drain.
 */
#include "link/outgoing_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orvix {
namespace {

using Clock = OutgoingQueue::Clock;

std::vector<uint8_t> Bytes(uint8_t first, size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

// A socket that takes at most `perCall` bytes a call and `room` bytes in all until it is given
// more; nothing at all when either is 0.
struct TrickleSocket {
  // With 3 bytes a call, even the 7-byte request needs three calls, so every request is cut up on
  // the wire.
  size_t perCall = 3;
  // SIZE_MAX leaves the total unlimited until a test lowers it; once room reaches 0, every call
  // returns 0.
  size_t room = SIZE_MAX;
  std::vector<uint8_t> wire;
  long operator()(const uint8_t* data, size_t n) {
    size_t taken = n < perCall ? n : perCall;
    if (taken > room) taken = room;
    room -= taken;
    wire.insert(wire.end(), data, data + taken);
    // Returning fewer than n bytes acts like a partial send, which the queue must resume from the
    // next unsent byte.
    return static_cast<long>(taken);
  }
};

TEST(OutgoingQueue, RequestsReachTheWireWholeAndInOrderHoweverTheSocketTakesThem) {
  OutgoingQueue queue;
  TrickleSocket socket;
  const auto t0 = Clock::now();
  const std::vector<uint8_t> a = Bytes(0, 20), b = Bytes(100, 7), c = Bytes(200, 33);
  ASSERT_TRUE(queue.Append(a.data(), a.size(), t0));
  ASSERT_TRUE(queue.Append(b.data(), b.size(), t0));
  socket.perCall = 0;  // the socket is full: nothing goes, nothing is lost
  // A socket that takes nothing gives 0, not an error, and both requests stay waiting.
  EXPECT_EQ(queue.Drain(socket, t0), 0);
  EXPECT_EQ(queue.Waiting(), a.size() + b.size());
  socket.perCall = 3;
  ASSERT_TRUE(queue.Append(c.data(), c.size(), t0));
  while (!queue.IsEmpty()) ASSERT_EQ(queue.Drain(socket, t0), 0);

  std::vector<uint8_t> expected = a;
  expected.insert(expected.end(), b.begin(), b.end());
  expected.insert(expected.end(), c.begin(), c.end());
  EXPECT_EQ(socket.wire, expected);
}

TEST(OutgoingQueue, CountsTheStallOnlyWhileTheSocketTakesNothing) {
  OutgoingQueue queue;
  TrickleSocket socket;
  const auto t0 = Clock::now();
  EXPECT_EQ(queue.StalledFor(t0 + std::chrono::seconds(5)), Clock::duration::zero()) << "empty: no stall";

  const std::vector<uint8_t> r = Bytes(1, 10);
  ASSERT_TRUE(queue.Append(r.data(), r.size(), t0));
  socket.perCall = 0;
  queue.Drain(socket, t0 + std::chrono::seconds(1));
  // The stall runs from the append at t0, not from the failed drain at t0+1, so at t0+2 it is 2
  // seconds.
  EXPECT_EQ(queue.StalledFor(t0 + std::chrono::seconds(2)), std::chrono::seconds(2));

  socket.perCall = 4;  // a few bytes taken: the wait starts again from there
  socket.room = 4;
  queue.Drain(socket, t0 + std::chrono::seconds(3));
  EXPECT_FALSE(queue.IsEmpty());
  // 4 of the 10 bytes went at t0+3, so at t0+4 the stall is 1 second and 6 bytes still wait.
  EXPECT_EQ(queue.StalledFor(t0 + std::chrono::seconds(4)), std::chrono::seconds(1));
}

TEST(OutgoingQueue, RefusesWhatWouldPassItsBoundAndPassesOnTheSocketsError) {
  OutgoingQueue queue;
  const auto t0 = Clock::now();
  // This leaves room for exactly 5 more bytes, so the 6-byte request below is one byte too many.
  const std::vector<uint8_t> big(OutgoingQueue::kMaxWaiting - 5, 0xAB);
  ASSERT_TRUE(queue.Append(big.data(), big.size(), t0));
  const std::vector<uint8_t> r = Bytes(0, 6);
  EXPECT_FALSE(queue.Append(r.data(), r.size(), t0));
  EXPECT_EQ(queue.Waiting(), big.size()) << "a refused request leaves nothing of itself";

  // The negative return comes back from Drain unchanged, and the queue still holds every byte.
  EXPECT_EQ(queue.Drain([](const uint8_t*, size_t) -> long { return -32; }, t0), -32);
  EXPECT_EQ(queue.Waiting(), big.size());
}

}  // namespace
}  // namespace orvix
