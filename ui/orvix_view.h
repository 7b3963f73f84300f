#pragma once
// OrvixView: the program's only window with content. It owns, for the whole run, the display,
// the sound device and the session (the connection's whole pipeline), places the skinned
// controls at their skin rectangles and runs every command of the form. Workers reach it only
// through WidgetViewOperations, which carries their calls over to the window thread.
//
// The form is in live mode or search mode; which controls are enabled in each, and which
// requests each command sends, follow the recorder's expectations exactly. Window thread only.
//
// The window thread never waits: the pause after the live stream stops on entering search, the
// pause before the window closes on Exit and the connection's reset run as timed steps. A
// command given while one of them is under way waits for it and then runs, in order, as it
// would have after a form that was busy until then.

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QWidget>
#include <QTimer>
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "exporter/clip_exporter.h"
#include "exporter/export_tap.h"
#include "media/audio_device.h"
#include "media/display_presenter.h"
#include "render/display_manager.h"
#include "session/session.h"
#include "session/statistics_sample.h"
#include "ui/bitmap_slider.h"
#include "ui/display_interaction.h"
#include "ui/export_dialog.h"
#include "ui/form_picture.h"
#include "ui/search_date_check.h"
#include "ui/settings_writer.h"
#include "ui/skin_binding.h"
#include "ui/skin_button.h"
#include "ui/video_watchdog.h"
#include "ui/widget_view_operations.h"
#include "wire/date_time_record.h"

namespace orvix {

class OrvixView : public QWidget {
 public:
  struct Options {
    QString programFolder;   // where the skin library, img/ and info.ini are; "" = the program's
    QString settingsFile;    // "" = info.ini in the program's folder
    bool openAudio = true;   // tests run without a sound device either way
    AudioDevice* audioDevice = nullptr;  // null: the machine's sound output
    Connection::Pauses pauses{};
    std::chrono::milliseconds searchPause{800};  // after REQ_LIVE_STOP when entering search
    std::chrono::milliseconds exitPause{300};
    // Reconnect on whatever info.ini says (--reconnect).
    bool reconnect = false;
    // The clock the video watchdog and the reconnect's back-off read; none: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> clock;
    // How often the watchdog looks at the pictures shown.
    std::chrono::milliseconds watchdogTick{250};
    // Where snapshots go; "" = the "snapshots" key of the settings file, else the pictures
    // folder's Orvix.
    QString snapshotFolder;
  };

  explicit OrvixView(const Options& options, QWidget* parent = nullptr);
  ~OrvixView() override;

  // The set-up run once the window exists: skin, settings, controls, labels, audio. False when
  // the skin library or the skin pictures could not be loaded: the operator has been told on
  // standard error and in setupFailureBox(), and nothing has been placed.
  bool InitialUpdate();
  QMessageBox* setupFailureBox() const { return setupFailureBox_; }
  // True once the operator closed the window knowing that Exit could not save the settings.
  bool settingsLostOnExit() const { return settingsLost_; }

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
  Session& session() { return session_; }
  ViewState& State() { return session_.state(); }
  DisplayManager& display() { return display_; }
  WidgetViewOperations& operations() { return operations_; }
  QImage FormSnapshot() const { return form_.Snapshot(); }
  // The operator's work on the video itself (null until InitialUpdate placed the display).
  DisplayInteraction* interaction() const { return interaction_.get(); }
  // Stops the connection and its threads at once (the window is going away); safe to repeat.
  void Shutdown();
  // True while a timed step (entering search, Exit, the connection's reset) is under way.
  bool IsBusy() const;
  // The video watchdog: whether it shows "NO VIDEO" now, and one look at once (the tick's).
  bool NoVideoShown() const { return watchdog_.fired(); }
  // With reconnect on, a link that shows no picture for this long while pictures are due is
  // given up and tried again.
  static constexpr std::chrono::seconds kSilentLinkLimit{10};
  void LookAtVideo();
  // The stream statistics over the display (Ctrl+I), updated once a second: on or off.
  void ToggleStatistics();
  bool StatisticsShown() const { return statisticsTimer_.isActive(); }

  // Video export. In search mode, "Export..." (Ctrl+E) asks for the span, the cameras and the
  // file, then plays the span as fast as it decodes into the file while the display shows it,
  // with a progress dialog that can cancel; the form ends paused at the last moment exported.
  // The encoding runs on the decode thread and the file is finished on a thread of its own.
  void StartExport();
  // The same with the answers given: false (nothing started) outside search mode, without a
  // link, or while an export or a recording runs.
  bool StartExport(const ExportAnswers& answers);
  void CancelExport();
  bool ExportRunning() const { return exporting_ != ExportPhase::kIdle || finishing_; }
  // In live mode, Ctrl+R starts recording the live stream to a file (a red "REC" mark on the
  // display meanwhile) and stops it.
  void ToggleLiveRecording();
  bool LiveRecording() const { return recording_; }
  // The file written by the last export or recording, or why none was ("" before any).
  QString LastExportOutcome() const { return lastExportOutcome_; }
  QProgressDialog* ExportProgress() const { return exportProgress_; }
  QLabel* RecordingMark() const { return recMark_; }
  // The folder files go to unless the operator names another: Movies/Orvix.
  static QString DefaultExportFolder();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // False when the skin cannot be loaded (the operator has been told).
  bool LoadSkinAndSettings();
  bool SkinPicturesPresent();
  void CreateControls();
  void CreateButton(int id, int skinIndex, const QString& stem, bool downWhenDisabled);
  void HighlightGroup(int controlId, int imageIndex);
  QString ChooseSnapshotFolder() const;
  // A shortcut key meant for the form, run; false when the key is not one.
  bool RunShortcut(QObject* watched, const QKeyEvent& key);

  // Live mode commands.
  void SelectChannel(int id);
  void SplitOne();
  void SplitFour();
  void Freeze();
  void Unfreeze();
  void ReturnToLive();
  void Exit();
  // Closes the window once Exit's pause is over and the settings are on the disk; asks the
  // operator first when they could not be written.
  void CloseWhenExitDone();
  void AskAboutUnsavedSettings();
  void ToggleAudio();
  // Search and playback.
  void Search();
  void SearchTime();
  void StepTime(bool up);
  void Play();
  void Pause();
  void DateEditChanged();
  // The date edits as typed (TypedDate), and cut to their 16-bit fields.
  TypedDate ReadTypedDate() const;
  DateTimeRecord ReadDateEdits();
  void WriteDateEdits(const DateTimeRecord& value);
  void DisableSearchInputs();
  void Send(const Request& request) { session_.Send(request); }
  // Runs `step` after `pause` (at once for a pause of zero); commands wait meanwhile.
  void AfterPause(std::chrono::milliseconds pause, std::function<void()> step);
  // Keeps a command given while busy; it runs once nothing is under way.
  void Defer(std::function<void()> command);
  void RunDeferred();
  void Enable(int id, bool enabled);
  // Pictures are due (live after the login chain, Unfreeze, Live, Play) or not (Freeze,
  // Pause, a search, Connect, Disconnect, a failed link).
  void WatchVideo(bool due);
  void ReadStayUpSettings();
  // The reconnect's part of the form: what it saves when the link fails, and gives back once
  // a retry has logged in.
  void UpdateStatistics();
  void KeepFormForReconnect();
  void RestoreFormAfterReconnect();
  SkinButton* ChannelButton(int n) const { return channelButtons_[static_cast<size_t>(n - 1)]; }
  // Export and recording.
  enum class ExportPhase { kIdle, kSearching, kPlaying, kDraining };
  void LookAtExport();
  void EndExport(bool cancelled, const QString& failure = {});
  // Finishes (or, with an empty path, abandons) the exporter on the finishing thread and tells
  // the outcome on the window thread.
  void FinishExporter(std::shared_ptr<ClipExporter> exporter, const std::string& path);
  std::shared_ptr<ClipExporter> MakeExporter(const std::string& path, int camera);
  void StopLiveRecording();

  Options options_;
  DisplayManager display_;
  WidgetViewOperations operations_;
  DisplayPresenter presenter_;
  ExportTap tap_;  // the session's presenter: the display, and the exporter while one runs
  std::unique_ptr<AudioDevice> ownAudioDevice_;
  Session session_;
  // The session's view state and connection, named as the commands use them.
  ViewState& state_;
  Connection& connection_;
  FormPicture form_;
  SkinBinding skin_;

  QString moduleFolder_;
  QString settingsPath_;
  QString versionText_;
  std::map<int, QWidget*> controls_;
  std::array<SkinButton*, 16> channelButtons_{};
  BitmapSlider* slider_ = nullptr;
  QLabel* statusText_ = nullptr;
  std::map<int, QRect> areas_;  // text areas by skin index
  QString progressDots_;

  int focusedDateEdit_ = 0;
  DateTimeRecord dateEditValue_{};
  bool shutDown_ = false;
  bool exiting_ = false;
  bool exitPauseOver_ = false;
  bool exitSettingsWritten_ = false;
  bool settingsLost_ = false;
  QPointer<QMessageBox> setupFailureBox_;
  QPointer<QMessageBox> unsavedSettingsBox_;
  SettingsWriter settingsWriter_;
  // What a reconnect gives back: live with its group and split, or search mode at the last
  // moment shown.
  struct KeptForm {
    bool search = false;
    uint32_t group = 0;
    int layout = 2;
    uint8_t pane = 0;
    std::optional<DateTimeRecord> moment;
  };
  KeptForm kept_;
  bool searchModeShown_ = false;
  uint8_t onePane_ = 0;  // the channel shown in one pane
  VideoWatchdog watchdog_;
  QTimer watchdogTimer_;
  QString statusBeforeNoVideo_;
  QTimer statisticsTimer_;
  StatisticsSample statisticsBefore_;  // the status "NO VIDEO" replaced, given back when it clears
  std::unique_ptr<DisplayInteraction> interaction_;
  QTimer viewStep_;  // the pause before a timed step of the form's own
  std::function<void()> pendingViewStep_;
  std::deque<std::function<void()>> deferred_;
  std::shared_ptr<ClipExporter> exporter_;
  ExportPhase exporting_ = ExportPhase::kIdle;
  ExportAnswers exportAnswers_;
  std::chrono::steady_clock::time_point exportPhaseStarted_{};
  uint64_t exportDrainRecords_ = 0;
  uint64_t exportPictures_ = 0;  // written at the last look
  QTimer exportTimer_;
  QPointer<QProgressDialog> exportProgress_;
  bool recording_ = false;
  QLabel* recMark_ = nullptr;
  QString lastExportOutcome_;
  // Finishes one file at a time; joined before the next one and when the window goes.
  std::thread finisher_;
  bool finishing_ = false;
};

}  // namespace orvix
