#include "link/connection.h"

#include <cstring>

#include "link/control_ids.h"
#include "link/link_log.h"
#include "link/status_texts.h"
#include "wire/message_ids.h"
#include "wire/requests.h"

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

Connection::Connection(const Parts& parts)
    : socket_(parts.socket),
      receiver_(parts.receiver),
      bytes_(parts.bytes),
      records_(parts.records),
      recordsReady_(parts.recordsReady),
      parameterSets_(parts.parameterSets),
      dispatcher_(parts.dispatcher),
      state_(parts.state),
      view_(parts.view),
      timers_(parts.timers),
      windowWork_(std::make_unique<WindowWorkQueue>()) {
  socket_.onConnectCompleted = [this](int error) { OnConnectCompleted(error); };
  receiver_.onLinkLost = [this](const RecorderSocket::PumpResult& cause) { OnLinkLost(cause); };
  stepTimer_.setSingleShot(true);
  QObject::connect(&stepTimer_, &QTimer::timeout, [this] {
    const Step step = pendingStep_;
    pendingStep_ = nullptr;
    if (step) (this->*step)();
  });
}

Connection::~Connection() { Shutdown(); }

void Connection::Shutdown() {
  idleWork_.clear();
  finishingNow_ = true;
  // Only a connection still in use is reset: an owner that already reset it may have lost the
  // widgets the reset would touch by now.
  if (!resetting_ && (socket_.IsOpen() || HasWorkers() || bytes_.IsOpen())) StartReset();
  while (pendingStep_ != nullptr) {
    stepTimer_.stop();
    const Step step = pendingStep_;
    pendingStep_ = nullptr;
    (this->*step)();
  }
  finishingNow_ = false;
  idleWork_.clear();
}

void Connection::PostForThisConnection(std::function<void()> work) {
  const uint64_t generation = generation_.load();
  windowWork_->Post([this, generation, work = std::move(work)] {
    if (generation == generation_.load()) work();
    else qCDebug(lcLink) << "a queued call of a connection already reset is dropped";
  });
}

void Connection::WhenIdle(std::function<void()> work) {
  if (!resetting_) {
    work();
    return;
  }
  idleWork_.push_back(std::move(work));
}

void Connection::RunIdleWork() {
  // Each piece may start another reset; what is left then waits for that one.
  while (!resetting_ && !idleWork_.empty()) {
    std::function<void()> work = std::move(idleWork_.front());
    idleWork_.pop_front();
    work();
  }
}

void Connection::Connect() {
  if (resetting_) {
    WhenIdle([this] { Connect(); });
    return;
  }
  // A second Connect while an attempt is pending starts over from a clean state, so the
  // pending socket and queue are released rather than lost.
  if (socket_.IsOpen() || HasWorkers()) {
    StartReset();
    WhenIdle([this] { Connect(); });
    return;
  }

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
    StartReset();
    WhenIdle([this, hint] {
      view_.SetStatusText(status::kConnectionFailure);
      view_.ShowMessageBox(hint);
    });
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
    FailConnection(std::string("the connection could not be made: ") + std::strerror(error));
    return;
  }
  view_.EnableControl(control::kConnect, false);
  receiver_.Start();
  recordsReady_.Reset();
  if (decodeWorker_) decodeWorker_->Start();
  Send(BuildLoginRequest(view_.ReadLoginId(), view_.ReadLoginPassword()));
}

void Connection::OnLinkLost(const RecorderSocket::PumpResult& cause) {
  const std::string text = LinkLossText(cause);
  qCWarning(lcLink) << "link lost:" << text.c_str();
  PostForThisConnection([this, text] {
    if (socket_.IsOpen()) FailConnection("link lost: " + text);
  });
}

void Connection::FailConnection(const std::string& cause) {
  StartReset();
  WhenIdle([this, cause] {
    view_.SetStatusText(status::kConnectionFailure);
    view_.EnableControl(control::kConnect, true);
    for (const LinkEvents& events : linkEvents_) {
      if (events.failed) events.failed(cause);
    }
  });
}

void Connection::GiveUpSilentLink(const std::string& cause) {
  if (resetting_ || !socket_.IsConnected()) return;
  qCWarning(lcLink) << "link given up:" << cause.c_str();
  FailConnection(cause);
}

void Connection::Disconnect() {
  state_.debugMode = false;
  view_.SetSliderActive(false);
  StopProgress();
  view_.SetStatusText(status::kDisconnected);
  view_.DisableDateEntry();
  StartReset();
}

void Connection::StartReset() {
  if (resetting_) return;  // the reset under way already ends everything
  resetting_ = true;
  ++generation_;
  if (keepAliveMark_) {
    keepAliveMark_ = false;
    timers_.StopTimer(timer::TIMER_KEEPALIVE);
  }
  dispatcher_.StopActing();
  Send(BuildEmptyRequest(state_.streamMode == kStreamSearch ? REQ_PLAY_STOP : REQ_LIVE_STOP));
  socket_.Shutdown();
  if (decodeWorker_ && decodeWorker_->IsRunning()) {
    decodeWorker_->Stop();
    After(pauses_.afterDecodeStop, &Connection::ResetStopReceiving);
    return;
  }
  ResetStopReceiving();
}

void Connection::ResetStopReceiving() {
  // The receive thread may be waiting for the operator in a message box: release it first.
  view_.CancelMessageBoxes();
  receiver_.Stop();
  socket_.Close();
  records_.Clear();
  bytes_.Close();
  parameterSets_.EndConnection();
  dispatcher_.EndConnection();
  view_.EnableControl(control::kConnect, true);
  After(pauses_.beforeDisplayReset, &Connection::ResetFinish);
}

void Connection::ResetFinish() {
  view_.ResetDisplay();
  resetting_ = false;
  trimmer_.TrimSoon();
  RunIdleWork();
}

void Connection::After(std::chrono::milliseconds pause, Step step) {
  if (pause.count() <= 0 || finishingNow_) {
    (this->*step)();
    return;
  }
  pendingStep_ = step;
  stepTimer_.start(pause);
}

bool Connection::Send(const Request& request) {
  if (socket_.Send(request.data(), request.size)) return true;
  if (!resetting_.load() && socket_.IsConnected()) {
    PostForThisConnection([this] {
      if (socket_.IsConnected()) FailConnection("a request could not be sent");
    });
  }
  return false;
}

void Connection::StartKeepAlive() {
  PostForThisConnection([this] {
    if (keepAliveMark_) timers_.StopTimer(timer::TIMER_KEEPALIVE);
    timers_.StartTimer(timer::TIMER_KEEPALIVE, timer::kKeepAlivePeriodMs);
    keepAliveMark_ = true;
  });
}

void Connection::FramingLost() {
  PostForThisConnection([this] { FailConnection("the stream could not be framed"); });
}

void Connection::LoginRefused(const std::string& messageBoxText) {
  // The refusal's text is already in the status field and stays there; the box opens from
  // the window thread once the reset is over, so it neither holds a worker nor is closed by
  // the reset.
  PostForThisConnection([this, messageBoxText] {
    qCInfo(lcLink) << "the recorder refused the login; the link is reset";
    for (const LinkEvents& events : linkEvents_) {
      if (events.loginRefused) events.loginRefused();
    }
    StartReset();
    WhenIdle([this, messageBoxText] {
      if (!messageBoxText.empty()) view_.ShowMessageBox(messageBoxText);
    });
  });
}

void Connection::RecorderError() {
  PostForThisConnection([this] {
    // An error that arrives after Live or after the tick limit answers nothing under way.
    if (progressMark_) EndRefusedSearch();
  });
}

void Connection::LoginChainDone() {
  PostForThisConnection([this] {
    for (const LinkEvents& events : linkEvents_) {
      if (events.ready) events.ready();
    }
  });
}

void Connection::EndRefusedSearch() {
  StopProgress();
  view_.SetSliderActive(true);
  for (int id : {control::kTimeUp, control::kTimeDown, control::kSearchTime}) view_.EnableControl(id, true);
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
  windowWork_->Post([this] { StopProgress(); });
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
