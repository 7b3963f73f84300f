#pragma once
// OrvixView: the program's only window with content. It owns, for the whole run, the display,
// the sound device and the session (the connection's whole pipeline and its recorder control),
// places the skinned controls at their skin rectangles and maps between them and the control:
// a click or a key becomes a command on the control, and each outcome the control tells becomes
// the form's exact texts, enabled states, labels and boxes.
//
// The form is in live mode or search mode; which controls are enabled in each follows the
// recorder's expectations exactly; which requests each command sends is the control's business.
// Window thread only. A command given while one of the control's timed steps is under way (the
// reset, entering search, Exit) waits for it and then runs, in order.

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "exporter/export_tap.h"
#include "media/audio_device.h"
#include "media/display_presenter.h"
#include "render/display_manager.h"
#include "session/session.h"
#include "ui/bitmap_slider.h"
#include "ui/date_edits.h"
#include "ui/display_interaction.h"
#include "ui/form_export.h"
#include "ui/form_motion.h"
#include "ui/region_drawing.h"
#include "ui/form_picture.h"
#include "ui/form_stay_up.h"
#include "ui/settings_writer.h"
#include "ui/skin_binding.h"
#include "ui/skin_button.h"
#include "ui/timeline_control.h"
#include "wire/date_time_record.h"

namespace orvix {

class OrvixView : public QWidget {
 public:
  struct Options {
    QString programFolder;   // where the skin library, img/ and info.ini are; "" = the program's
    QString settingsFile;    // "" = info.ini in the program's folder
    bool openAudio = true;   // tests run without a sound device either way
    AudioDevice* audioDevice = nullptr;  // null: the machine's sound output
    // The control's timed steps: the reset's two pauses, entering search, Exit.
    RecorderControl::Pauses pauses{};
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
  // Playback moves `seconds` back (negative) or forward from the moment shown (the arrow keys).
  void JumpBy(int seconds);
  // Playback shows `shown` (shown time): the timeline's click, Home and End.
  void GoToMoment(const DateTimeRecord& shown);
  void OnDebugKey();

  // For the shell, the tools and the tests.
  QWidget* Control(int id) const;
  Session& session() { return session_; }
  RecorderControl& control() { return control_; }
  StreamState& State() { return session_.state(); }
  DisplayManager& display() { return display_; }
  FormExport& exports() { return *exports_; }
  FormMotion& motion() { return *motion_; }
  // The watchdog, the silent link and the statistics overlay.
  FormStayUp& stayUp() { return stayUp_; }
  QImage FormSnapshot() const { return form_.Snapshot(); }
  // The texts of the message boxes open now.
  std::vector<QString> OpenMessageBoxes() const;
  // The operator's work on the video itself (null until InitialUpdate placed the display).
  DisplayInteraction* interaction() const { return interaction_.get(); }
  // The recording's timeline over the video (null until InitialUpdate placed the display).
  TimelineControl* timeline() const { return timeline_.get(); }
  // Stops the connection and its threads at once (the window is going away); safe to repeat.
  void Shutdown();
  // True while a timed step (entering search, Exit, the connection's reset) is under way.
  bool IsBusy() const { return control_.IsBusy(); }
  // True from the moment search mode's controls are shown until live mode's are.
  bool SearchModeShown() const { return searchModeShown_; }
  // The moment the video shows, else the one typed in the date edits (shown time).
  DateTimeRecord ShownMoment();

  // The form's parts that an export changes as a command would: the status text, the search
  // inputs (slider, Time Up, Time Down, Search Time) and one control's enabled state.
  void SetStatusText(const QString& text);
  void DisableSearchInputs();
  void Enable(int id, bool enabled);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Set-up. False when the skin cannot be loaded (the operator has been told).
  bool LoadSkinAndSettings();
  bool SkinPicturesPresent();
  void CreateControls();
  void CreateButton(int id, int skinIndex, const QString& stem, bool downWhenDisabled);
  void HighlightGroup(int controlId, int imageIndex);
  QString ChooseSnapshotFolder() const;
  // A shortcut key meant for the form, run; false when the key is not one.
  bool RunShortcut(QObject* watched, const QKeyEvent& key);

  // What the control tells, mapped to the form (window thread).
  void OnOutcome(const ControlOutcome& outcome);
  void ShowMessageBox(const QString& text);
  // The boxes of a link that has ended are closed with it.
  void CloseMessageBoxes();

  // The controls of each mode, and the operations the outcomes and commands share.
  void EnableChannelButtons(uint32_t count);
  void LockChannelGroup(uint32_t group);
  void ApplyLiveModeControls();
  void ApplySearchModeControls();
  void SetSliderActive(bool active);
  void ShowModeLabel(const QString& text);
  void ShowLeftStateLabel(const QString& text, bool active);
  void ShowRightStateLabel(const QString& text, bool active);
  void ClearStateLabels();
  void DisableDateEntry();
  void ShowRecordedTimeLabels();
  void ShowRecordRange(const RecordRange& range);
  void DrawProgress(int tick);
  void EraseProgress();

  // Live mode commands.
  void ConnectWithFields();
  void DisconnectLink();
  void SelectChannel(int id);
  void SplitOne();
  void SplitFour();
  void Freeze();
  void Unfreeze();
  void Exit();
  // Closes the window once Exit's pause is over and the settings are on the disk; asks the
  // operator first when they could not be written.
  void CloseWhenExitDone();
  void AskAboutUnsavedSettings();
  void ToggleAudio();
  // Search and playback.
  void SearchTime();
  void DateEditChanged();
  // Writes a recorder date and time, converted to the shown time, into the date edits.
  void FillDateEdits(uint32_t packedDate, uint32_t packedTime);

  // What the reconnect saves when the link fails, and gives back once a retry has logged in.
  void KeepFormForReconnect();
  void RestoreFormAfterReconnect();
  SkinButton* ChannelButton(int n) const { return channelButtons_[static_cast<size_t>(n - 1)]; }

  Options options_;
  DisplayManager display_;
  DisplayPresenter presenter_;
  ExportTap tap_;  // the session's presenter: the display, and the exporter while one runs
  std::unique_ptr<AudioDevice> ownAudioDevice_;
  Session session_;
  RecorderControl& control_;
  FormPicture form_;
  SkinBinding skin_;
  std::unique_ptr<FormExport> exports_;
  std::unique_ptr<FormMotion> motion_;

  QString moduleFolder_;
  QString settingsPath_;
  QString versionText_;
  std::map<int, QWidget*> controls_;
  std::array<SkinButton*, 16> channelButtons_{};
  BitmapSlider* slider_ = nullptr;
  QLabel* statusText_ = nullptr;
  std::map<int, QRect> areas_;  // text areas by skin index
  QString progressDots_;
  std::vector<QPointer<QMessageBox>> linkBoxes_;  // boxes of the recorder's errors
  DateEdits dateEdits_;
  FormStayUp stayUp_;

  bool shutDown_ = false;
  bool exiting_ = false;
  bool exitPauseOver_ = false;
  bool exitSettingsWritten_ = false;
  bool settingsLost_ = false;
  QPointer<QMessageBox> setupFailureBox_;
  QPointer<QMessageBox> unsavedSettingsBox_;
  SettingsWriter settingsWriter_;
  // What a reconnect gives back beside the group, which the control brings back itself: live
  // with its split, or search mode at the last moment shown.
  struct KeptForm {
    bool search = false;
    int layout = 2;
    uint8_t pane = 0;
    std::optional<DateTimeRecord> moment;
  };
  KeptForm kept_;
  bool searchModeShown_ = false;
  uint8_t onePane_ = 0;  // the channel shown in one pane
  std::unique_ptr<DisplayInteraction> interaction_;
  std::unique_ptr<RegionDrawing> regionDrawing_;  // after interaction_: its Ctrl drags come first
  std::unique_ptr<TimelineControl> timeline_;
};

}  // namespace orvix
