#pragma once
// A network namespace of the test's own, joined to this one by a veth pair, with a token
// bucket (tc tbf) capping what leaves the namespace: a recorder started inside it (on a thread
// that has joined it, so its sockets are the namespace's) reaches the viewer through a real
// kernel link of limited rate instead of a relay. The namespace is named after this process
// and removed, with its veth pair, when the object goes.
//
// Needs root (or CAP_NET_ADMIN), `ip` and `tc` (iproute2) and a kernel that allows network
// namespaces; where one is missing the object is not ready and `why()` says which, so the
// test can skip with that message.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace orvix::test {

class NetworkNamespace {
 public:
  explicit NetworkNamespace(uint64_t capBitsPerSecond) {
    const unsigned pid = static_cast<unsigned>(::getpid());
    name_ = "orvix-test-" + std::to_string(pid);
    outside_ = "ovx" + std::to_string(pid % 100000) + "o";
    inside_ = "ovx" + std::to_string(pid % 100000) + "i";
    // A /30 of its own per process, so tests of several processes never share addresses.
    const std::string net = "10.213." + std::to_string((pid / 64) % 256) + ".";
    const unsigned base = (pid % 64) * 4;
    outsideAddress_ = net + std::to_string(base + 1);
    insideAddress_ = net + std::to_string(base + 2);
    if (::geteuid() != 0) {
      why_ = "network namespaces need root";
      return;
    }
    if (!Run("command -v ip && command -v tc")) {
      why_ = "ip or tc (iproute2) is not installed";
      return;
    }
    if (!Run("ip netns add " + name_)) {
      why_ = "network namespaces are not allowed here (ip netns add failed)";
      return;
    }
    created_ = true;
    const std::string in = "ip netns exec " + name_ + " ";
    if (!Run("ip link add " + outside_ + " type veth peer name " + inside_) ||
        !Run("ip link set " + inside_ + " netns " + name_) ||
        !Run("ip addr add " + outsideAddress_ + "/30 dev " + outside_) || !Run("ip link set " + outside_ + " up") ||
        !Run(in + "ip addr add " + insideAddress_ + "/30 dev " + inside_) || !Run(in + "ip link set " + inside_ + " up") ||
        !Run(in + "ip link set lo up")) {
      why_ = "the veth pair to the namespace could not be set up";
      return;
    }
    if (!Run(in + "tc qdisc add dev " + inside_ + " root tbf rate " + std::to_string(capBitsPerSecond) +
             "bit burst 32kbit latency 400ms")) {
      why_ = "tc could not put a tbf cap on the namespace's link";
      return;
    }
    ready_ = true;
  }

  ~NetworkNamespace() {
    // Removing the namespace removes its end of the veth pair, and with it the other end.
    if (created_ && !Run("ip netns del " + name_)) std::fprintf(stderr, "could not remove namespace %s\n", name_.c_str());
  }
  NetworkNamespace(const NetworkNamespace&) = delete;
  NetworkNamespace& operator=(const NetworkNamespace&) = delete;

  bool ready() const { return ready_; }
  const std::string& why() const { return why_; }
  const std::string& insideAddress() const { return insideAddress_; }

  // Runs `work` on a thread that has joined the namespace, and waits for it; threads it
  // starts and sockets it opens belong to the namespace. False when the thread could not join.
  bool RunInside(const std::function<void()>& work) const {
    bool joined = false;
    std::thread inside([&] {
      const int fd = ::open(("/var/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return;
      joined = ::setns(fd, CLONE_NEWNET) == 0;
      ::close(fd);
      if (joined) work();
    });
    inside.join();
    return joined;
  }

 private:
  static bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

  std::string name_, outside_, inside_, outsideAddress_, insideAddress_, why_;
  bool created_ = false;
  bool ready_ = false;
};

}  // namespace orvix::test
