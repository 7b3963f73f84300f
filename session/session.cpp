/*
 * Builds one connection's pipeline and routes every report to the recorder control on the window
 * thread. The receive thread's link events and the decode thread's step-back and problem reports
 * are posted through the connection, not called directly.
 */
#include "session/session.h"

#include "media/no_sound_device.h"
#include "session/qt_timer_service.h"

namespace orvix {
namespace {

// A device handed in is used as it is; otherwise a silent device is made and kept in `own`, which
// the session declares before its audio player, so it exists first.
AudioDevice& ChooseAudioDevice(AudioDevice* given, std::unique_ptr<AudioDevice>& own) {
  if (given != nullptr) return *given;
  own = std::make_unique<NoSoundDevice>();
  return *own;
}

}  // namespace

Session::Session(const Options& options)
    : presenter_(options.presenter),
      ownTimers_(options.timers ? nullptr
                                : std::make_unique<QtTimerService>([this](int id) { control_.OnTimer(id); })),
      timers_(options.timers ? *options.timers : *ownTimers_),
      audio_(ChooseAudioDevice(options.audioDevice, ownAudioDevice_)),
      dispatcher_({bytes_, records_, recordsReady_, parameterSets_, clock_, state_, *this, *this}),
      receiver_(socket_, bytes_, dispatcher_),
      decoder_({records_, recordsReady_, state_, parameterSets_, clock_, *this, options.decodePictures}),
      connection_({socket_, receiver_, bytes_, records_, recordsReady_, parameterSets_, dispatcher_, state_},
                  [this](const LinkEvent& event) { control_.OnLinkEvent(event); }),
      control_({connection_, dispatcher_, state_, records_, decoder_, audio_, timers_}, options.pauses, options.reconnect) {
  connection_.SetDecodeWorker(&decoder_);
  decoder_.SetPresenter(options.presenter);
  dispatcher_.SetStatistics(&statistics_);
  decoder_.SetStatistics(&statistics_);
  decoder_.SetAudioHandler([this](const uint8_t* payload, uint32_t length) { audio_.HandleRecord(payload, length); });
  // Posted, not called: the decode thread reports from its own thread, and the control runs on the
  // window thread only.
  decoder_.SetStepBackReporter([this](StepBackNeed need, const DateTimeRecord& groupStart) {
    connection_.Post([this, need, groupStart] { control_.OnStepBack(need, groupStart); });
  });
  decoder_.SetProblemReporter(
      [this](DecodeProblem problem) { connection_.Post([this, problem] { control_.OnDecodeProblem(problem); }); });
}

Session::~Session() { control_.Shutdown(); }

bool Session::Send(const Request& request) { return connection_.Send(request); }

void Session::Report(const LinkEvent& event) {
  // The titles reach the presenter here, on the receive thread, before the control hears of the
  // event.
  if (const auto* titles = std::get_if<link_event::TitlesKnown>(&event); titles && presenter_) {
    presenter_->SetTitles(titles->titles);
  }
  connection_.Post([this, event] { control_.OnLinkEvent(event); });
}

}  // namespace orvix
