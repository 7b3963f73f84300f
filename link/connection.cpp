/*
 * Drives one recorder connection from the window thread: Open saves the login and starts the
 * connect, OnConnectCompleted starts the receive and decode threads and sends the login, and
 * BeginReset, StopReceiving and EndReset take it down in that order. Work from other threads
 * reaches the window thread through Post, which stamps it with generation_ and drops it if Open or
 * BeginReset has bumped that since. Send can run on any thread and reports a failure on a
 * connected link once as LinkLost.
 */
#include "link/connection.h"

#include <cstring>

#include "link/link_log.h"
#include "wire/message_ids.h"
#include "wire/requests.h"

namespace orvix {

Connection::Connection(const Parts& parts, std::function<void(const LinkEvent&)> onEvent)
    : socket_(parts.socket),
      receiver_(parts.receiver),
      bytes_(parts.bytes),
      records_(parts.records),
      recordsReady_(parts.recordsReady),
      parameterSets_(parts.parameterSets),
      dispatcher_(parts.dispatcher),
      state_(parts.state),
      onEvent_(std::move(onEvent)),
      windowWork_(std::make_unique<WindowWorkQueue>()) {
  socket_.onConnectCompleted = [this](int error) { OnConnectCompleted(error); };
  // Runs on the receive thread. The cause text is copied into the posted work, which tells
  // LinkLost only if the socket is still open by then, so a loss after the close is not told.
  receiver_.onLinkLost = [this](const RecorderSocket::PumpResult& cause) {
    const std::string text = LinkLossText(cause);
    qCWarning(lcLink) << "link lost:" << text.c_str();
    Post([this, text] {
      if (socket_.IsOpen()) onEvent_(link_event::LinkLost{"link lost: " + text});
    });
  };
}

Connection::~Connection() {
  // The owner resets a connection in use before it goes; whatever is still open closes here,
  // threads first.
  if (IsInUse()) {
    BeginReset();
    StopReceiving();
    EndReset();
  }
}

void Connection::Post(std::function<void()> work) {
  // Read now and compared when the work runs: an Open or reset in between makes the two differ,
  // and the work is dropped.
  const uint64_t generation = generation_.load();
  windowWork_->Post([this, generation, work = std::move(work)] {
    if (generation == generation_.load()) work();
    else qCDebug(lcLink) << "a queued call of a connection already reset is dropped";
  });
}

void Connection::BeginConnection(uint32_t liveGroup) {
  parameterSets_.BeginConnection();
  dispatcher_.BeginConnection(liveGroup);
  bytes_.Open();
  state_.channelCount = 0;
  dispatcher_.ClearDeviceInfo();
}

void Connection::Open(const std::string& address, uint16_t port, const std::string& id,
                      const std::string& password) {
  sendFailureTold_ = false;
  loginId_ = id;
  loginPassword_ = password;
  ++generation_;
  socket_.ConnectTo(address, port);
}

void Connection::OnConnectCompleted(int error) {
  if (error != 0) {
    // The attempt was refused, timed out or found no address: say so at once rather than
    // leaving the operator waiting until they give up.
    loginPassword_.clear();
    onEvent_(link_event::LinkLost{std::string("the connection could not be made: ") + std::strerror(error)});
    return;
  }
  receiver_.Start();
  recordsReady_.Reset();
  if (decodeWorker_) decodeWorker_->Start();
  Send(BuildLoginRequest(loginId_, loginPassword_));
  loginPassword_.clear();
  onEvent_(link_event::Connected{});
}

bool Connection::BeginReset() {
  resetting_ = true;
  ++generation_;
  loginPassword_.clear();
  dispatcher_.StopActing();
  // Sent while resetting_ is already true, so a failure on a broken link is not told as LinkLost.
  Send(BuildEmptyRequest(state_.streamMode == kStreamSearch ? REQ_PLAY_STOP : REQ_LIVE_STOP));
  socket_.Shutdown();
  if (decodeWorker_ && decodeWorker_->IsRunning()) {
    decodeWorker_->Stop();
    return true;
  }
  return false;
}

void Connection::StopReceiving() {
  receiver_.Stop();
  socket_.Close();
  records_.Clear();
  bytes_.Close();
  parameterSets_.EndConnection();
  dispatcher_.EndConnection();
}

void Connection::EndReset() {
  resetting_ = false;
  trimmer_.TrimSoon();
}

bool Connection::Send(const Request& request) {
  if (socket_.Send(request.data(), request.size)) return true;
  // Every send after the first failure fails as well; the link is reported lost once.
  if (!resetting_.load() && socket_.IsConnected() && !sendFailureTold_.exchange(true)) {
    Post([this] {
      if (socket_.IsConnected()) onEvent_(link_event::LinkLost{"a request could not be sent"});
    });
  }
  return false;
}

}  // namespace orvix
