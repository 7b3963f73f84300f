#include "link/connection.h"

#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "link/control_ids.h"
#include "link/message_ids.h"
#include "link/status_texts.h"

namespace orvix {
namespace {

// Port text as the form reads it: an unsigned number, 0 when the text is not one.
long long ParsePort(const std::string& text) {
  if (text.empty() || text.size() > 10) return 0;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

Connection::Connection(ViewOperations& view, TimerService& timers, LinkState& state)
    : view_(view),
      timers_(timers),
      state_(state),
      dispatcher_({bytes_, records_, decodeEvent_, parameterSets_, clock_, state_, view_, *this, *this}),
      windowContext_(std::make_unique<WindowWorkQueue>()) {
  socket_.onConnectCompleted = [this](int error) { OnConnectCompleted(error); };
  socket_.onDataReady = [this] { OnDataReady(); };
  socket_.onClosed = [this] { OnClosed(); };
}

Connection::~Connection() {
  // Only a connection still in use is reset here. An owner that already reset it (the view
  // does, on its way out) may have lost the widgets the reset would touch by now.
  if (!socket_.IsOpen() && !HasWorkers() && !bytes_.IsOpen()) return;
  pauses_ = {std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
  Reset();
}

void Connection::PostToWindowThread(std::function<void()> work) {
  windowContext_->Post(std::move(work));
}

void Connection::Connect() {
  // A second Connect while an attempt is pending starts over from a clean state, so the
  // pending socket and queue are released rather than lost.
  if (socket_.IsOpen() || HasWorkers()) Reset();

  state_.streamMode = kStreamLive;
  view_.ShowRecordedTimeLabels();
  view_.SetStatusText(status::kPleaseWait);
  parameterSets_.BeginConnection();
  dispatcher_.BeginConnection();
  bytes_.Open();
  state_.channelCount = 0;
  dispatcher_.ClearDeviceInfo();

  const ConnectFields fields = view_.ReadConnectFields();
  const long long port = ParsePort(fields.portText);
  const char* hint = nullptr;
  if (fields.address.empty()) hint = status::kInsertAddress;
  else if (fields.id.empty()) hint = status::kInsertId;
  else if (port <= 0 || port > 65535) hint = status::kInsertPort;  // a port must fit 16 bits
  if (hint) {
    Reset();
    view_.SetStatusText(status::kConnectionFailure);
    view_.ShowMessageBox(hint);
    return;
  }
  if (beforeConnect_) beforeConnect_();
  ++generation_;
  socket_.ConnectTo(fields.address, static_cast<uint16_t>(port));
  view_.ApplyLiveModeControls();
}

void Connection::OnConnectCompleted(int error) {
  if (error != 0) {
    // The attempt was refused, timed out or found no address: say so at once rather than
    // leaving "PLEASE WAIT..." until the operator gives up.
    FailConnection();
    return;
  }
  view_.EnableControl(control::kConnect, false);
  receiveThread_.Start(dispatcher_);
  decodeEvent_.Reset();
  if (decodeWorker_) decodeWorker_->Start();
  Send(BuildLoginRequest(view_.ReadLoginId(), view_.ReadLoginPassword()));
}

void Connection::OnDataReady() {
  const long n = socket_.Receive(receiveBuffer_, sizeof receiveBuffer_);
  if (n > 0) bytes_.Append(receiveBuffer_, n);
}

void Connection::OnClosed() { FailConnection(); }

void Connection::FailConnection() {
  Reset();
  view_.SetStatusText(status::kConnectionFailure);
  view_.EnableControl(control::kConnect, true);
}

void Connection::Disconnect() {
  state_.debugMode = 0;
  view_.SetSliderActive(false);
  StopProgress();
  view_.SetStatusText(status::kDisconnected);
  view_.DisableDateEntry();
  Reset();
}

void Connection::Reset() {
  resetting_ = true;
  ++generation_;
  if (keepAliveMark_) {
    keepAliveMark_ = false;
    timers_.StopTimer(timer::TIMER_KEEPALIVE);
  }
  Send(BuildEmptyRequest(state_.streamMode == kStreamSearch ? REQ_PLAY_STOP : REQ_LIVE_STOP));
  socket_.Close();

  if (decodeWorker_ && decodeWorker_->IsRunning()) {
    decodeWorker_->Stop();
    std::this_thread::sleep_for(pauses_.afterDecodeStop);
  }
  // The receive thread may be waiting for the operator in a message box: release it first.
  view_.CancelMessageBoxes();
  receiveThread_.Stop();
  records_.Clear();
  bytes_.Close();
  parameterSets_.EndConnection();
  state_.pendingBody = 0;
  view_.EnableControl(control::kConnect, true);
  std::this_thread::sleep_for(pauses_.beforeDisplayReset);
  view_.ResetDisplay();
  resetting_ = false;
#if defined(__GLIBC__)
  // The connection's threads and queues have just given back megabytes; hand them to the
  // system rather than keep them in the allocator, so a viewer left connecting and
  // disconnecting for days does not creep up in resident memory.
  malloc_trim(0);
#endif
}

bool Connection::Send(const Request& request) {
  if (socket_.Send(request.data(), request.size)) return true;
  if (!resetting_.load() && socket_.IsConnected()) {
    const uint64_t generation = generation_.load();
    PostToWindowThread([this, generation] {
      if (generation == generation_.load() && socket_.IsConnected()) FailConnection();
    });
  }
  return false;
}

void Connection::StartKeepAlive() {
  const uint64_t generation = generation_.load();
  PostToWindowThread([this, generation] {
    if (generation != generation_.load()) return;
    if (keepAliveMark_) timers_.StopTimer(timer::TIMER_KEEPALIVE);
    timers_.StartTimer(timer::TIMER_KEEPALIVE, timer::kKeepAlivePeriodMs);
    keepAliveMark_ = true;
  });
}

void Connection::FramingLost() {
  const uint64_t generation = generation_.load();
  PostToWindowThread([this, generation] {
    if (generation == generation_.load()) FailConnection();
  });
}

void Connection::StartProgress() {
  progressText_.clear();
  progressTicks_ = 0;
  timers_.StartTimer(timer::TIMER_PROGRESS, timer::kProgressPeriodMs);
  progressMark_ = true;
}

void Connection::StopProgress() {
  if (progressMark_) {
    progressMark_ = false;
    timers_.StopTimer(timer::TIMER_PROGRESS);
  }
  view_.EraseProgress();
}

void Connection::StopProgressIndicator() {
  PostToWindowThread([this] { StopProgress(); });
}

void Connection::OnTimer(int id) {
  if (id == timer::TIMER_KEEPALIVE) {
    if (keepAliveMark_) Send(BuildEmptyRequest(REQ_KEEP_ALIVE));
    return;
  }
  if (id != timer::TIMER_PROGRESS || !progressMark_) return;
  view_.EnableChannelButtons(0);
  view_.SetStatusText(status::kPleaseWait);
  if (progressText_.size() > 36) {
    view_.EraseProgress();
    progressText_.clear();
  }
  progressText_ += u" . ";
  ++progressTicks_;
  view_.DrawProgress(progressText_);
  if (progressTicks_ == timer::kProgressTickLimit) StopProgress();
}

}  // namespace orvix
