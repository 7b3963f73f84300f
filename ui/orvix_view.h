#pragma once
// COrvixView: the program's only window with content. It owns, for the whole run, every
// long-lived object (the connection with its queues and clock, the decode thread, the display,
// the audio output), places the skinned controls at their skin rectangles and runs every
// command of the form. Workers reach it only through WidgetViewOperations, which carries
// their calls over to the window thread.
//
// The form is in live mode or search mode; which controls are enabled in each, and which
// requests each command sends, follow the recorder's expectations exactly. Window thread only.

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <array>
#include <chrono>
#include <map>
#include <memory>

#include "link/connection.h"
#include "link/date_time_record.h"
#include "link/link_state.h"
#include "link/qt_timer_service.h"
#include "media/audio_device.h"
#include "media/audio_player.h"
#include "media/decode_thread.h"
#include "media/display_presenter.h"
#include "render/display_manager.h"
#include "ui/bitmap_slider.h"
#include "ui/ctrl_btn_bmp.h"
#include "ui/form_picture.h"
#include "ui/skin_binding.h"
#include "ui/widget_view_operations.h"

namespace orvix {

class COrvixView : public QWidget {
 public:
  struct Options {
    QString programFolder;   // where the skin library, img/ and info.ini are; "" = the program's
    QString settingsFile;    // "" = info.ini in the program's folder
    bool openAudio = true;   // tests run without a sound device either way
    AudioDevice* audioDevice = nullptr;  // null: the machine's sound output
    Connection::Pauses pauses{};
    std::chrono::milliseconds searchPause{800};  // after REQ_LIVE_STOP when entering search
    std::chrono::milliseconds exitPause{300};
  };

  explicit COrvixView(const Options& options, QWidget* parent = nullptr);
  ~COrvixView() override;

  // The set-up run once the window exists: skin, settings, controls, labels, audio. False when
  // the skin library could not be loaded (the operator has been told).
  bool InitialUpdate();

  // Commands, by control id (what a click on the control runs).
  void OnCommand(int id);
  void OnSliderReleased(int position);
  void OnDebugKey();

  // Operations the link and the decode thread ask for (window thread).
  void EnableChannelButtons(uint32_t count);
  void LockChannelGroup(uint32_t group);
  void ApplyLiveModeControls();
  void ApplySearchModeControls();
  void FillDateEdits(uint32_t packedDate, uint32_t packedTime);
  void SetSliderActive(bool active);
  void ShowModeLabel(const QString& text);
  void ShowLeftStateLabel(const QString& text, bool active);
  void ShowRightStateLabel(const QString& text, bool active);
  void ClearStateLabels();
  void DisableDateEntry();
  void ShowRecordedTimeLabels();
  void DrawProgress(const QString& dots);
  void EraseProgress();

  // For the shell, the tools and the tests.
  QWidget* Control(int id) const;
  LinkState& State() { return state_; }
  Connection& connection() { return connection_; }
  DecodeThread& decodeThread() { return decode_; }
  DisplayManager& display() { return display_; }
  AudioPlayer& audio() { return audio_; }
  WidgetViewOperations& operations() { return operations_; }
  QImage FormSnapshot() const { return form_.Snapshot(); }
  // Stops the connection and its threads (the window is going away); safe to repeat.
  void Shutdown();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadSkinAndSettings();
  void CreateControls();
  void CreateButton(int id, int skinIndex, const QString& stem, bool downWhenDisabled);
  void HighlightGroup(int controlId, int imageIndex);

  // Live mode commands.
  void SelectChannel(int id);
  void SplitOne();
  void SplitFour();
  void Freeze();
  void Unfreeze();
  void ReturnToLive();
  void Exit();
  void ToggleAudio();
  // Search and playback.
  void Search();
  void SearchTime();
  void StepTime(bool up);
  void Play();
  void Pause();
  void DateEditChanged();
  DateTimeRecord ReadDateEdits();
  void WriteDateEdits(const DateTimeRecord& value);
  void DisableSearchInputs();
  void Send(const Request& request) { connection_.Send(request); }
  void Enable(int id, bool enabled);
  CCtrlBtnBmp* ChannelButton(int n) const { return channelButtons_[static_cast<size_t>(n - 1)]; }

  Options options_;
  LinkState state_;
  DisplayManager display_;
  QtTimerService timers_;
  WidgetViewOperations operations_;
  Connection connection_;
  DecodeThread decode_;
  DisplayPresenter presenter_;
  std::unique_ptr<AudioDevice> ownAudioDevice_;
  AudioPlayer audio_;
  FormPicture form_;
  SkinBinding skin_;

  QString moduleFolder_;
  QString settingsPath_;
  QString versionText_;
  std::map<int, QWidget*> controls_;
  std::array<CCtrlBtnBmp*, 16> channelButtons_{};
  CBitmapSlider* slider_ = nullptr;
  QLabel* statusText_ = nullptr;
  std::map<int, QRect> areas_;  // text areas by skin index
  QString progressDots_;

  int focusedDateEdit_ = 0;
  DateTimeRecord dateEditValue_{};
  bool shutDown_ = false;
};

}  // namespace orvix
