#include "session/session.h"

#include "link/qt_timer_service.h"
#include "media/no_sound_device.h"

namespace orvix {
namespace {

AudioDevice& ChooseAudioDevice(AudioDevice* given, std::unique_ptr<AudioDevice>& own) {
  if (given != nullptr) return *given;
  own = std::make_unique<NoSoundDevice>();
  return *own;
}

}  // namespace

Session::Session(ViewOperations& view, const Options& options)
    : view_(view),
      ownTimers_(options.timers ? nullptr
                                : std::make_unique<QtTimerService>([this](int id) { connection_.OnTimer(id); })),
      timers_(options.timers ? *options.timers : *ownTimers_),
      audio_(ChooseAudioDevice(options.audioDevice, ownAudioDevice_)),
      dispatcher_({bytes_, records_, recordsReady_, parameterSets_, clock_, state_, view_, *this, *this}),
      receiver_(socket_, bytes_, dispatcher_),
      decoder_({records_, recordsReady_, state_, parameterSets_, clock_, *this, options.decodePictures}),
      connection_({socket_, receiver_, bytes_, records_, recordsReady_, parameterSets_, dispatcher_, state_, view_,
                   timers_}),
      reconnector_(connection_, view_, options.reconnect) {
  state_.Initialise();
  connection_.SetPauses(options.pauses);
  connection_.SetDecodeWorker(&decoder_);
  connection_.SetBeforeConnect([this] { audio_.Reset(); });
  decoder_.SetPresenter(options.presenter);
  dispatcher_.SetStatistics(&statistics_);
  decoder_.SetStatistics(&statistics_);
  decoder_.SetAudioHandler([this](const uint8_t* payload, uint32_t length) { audio_.HandleRecord(payload, length); });
  decoder_.SetProblemReporter([this](const std::string& problem) { view_.SetStatusText(problem); });
}

Session::~Session() { connection_.Shutdown(); }

bool Session::Send(const Request& request) { return connection_.Send(request); }

}  // namespace orvix
