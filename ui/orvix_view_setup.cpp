// OrvixView: construction, the one-time set-up of the form, painting, the window's own
// events and the orderly end.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QWindow>

#include "media/qt_audio_device.h"
#include "ui/form_controls.h"
#include "ui/operator_message.h"
#include "ui/orvix_view.h"
#include "ui/screen_skin.h"
#include "ui/settings_file.h"
#include "ui/skin_notify_event.h"
#include "ui/version_text.h"

namespace orvix {
namespace {

AudioDevice& ChooseAudioDevice(AudioDevice* given, std::unique_ptr<AudioDevice>& own) {
  if (given != nullptr) return *given;
  own = std::make_unique<QtAudioDevice>();
  return *own;
}

// The debug key is the key left of 1, with or without Shift. Qt names it by what it types:
// Key_QuoteLeft unshifted and Key_AsciiTilde shifted, alike on X11 (from the key's symbol) and
// for the events the offscreen platform and the tests make, which carry no scan code. With Alt
// held it is a system key combination, not the debug key.
bool IsDebugKey(const QKeyEvent& key) {
  return (key.key() == Qt::Key_QuoteLeft || key.key() == Qt::Key_AsciiTilde) &&
         !key.modifiers().testFlag(Qt::AltModifier);
}

QString FolderWithSeparator(const QString& folder) {
  return folder.endsWith('/') ? folder : folder + '/';
}

}  // namespace

OrvixView::OrvixView(const Options& options, QWidget* parent)
    : QWidget(parent),
      options_(options),
      presenter_(display_),
      tap_(presenter_),
      session_({&tap_, true, &ChooseAudioDevice(options.audioDevice, ownAudioDevice_), nullptr, options.pauses,
                {false, options.clock, {}, std::chrono::milliseconds(200)}}),
      control_(session_.control()),
      form_([this](const QRect& area) { update(area); }),
      dateEdits_([this](int id) { return qobject_cast<QLineEdit*>(Control(id)); }),
      stayUp_(session_, display_,
              {[this] { return statusText_ ? statusText_->text() : QString(); },
               [this](const QString& text) { SetStatusText(text); }},
              options.clock, options.watchdogTick) {
  session_.state().audioEnabled = true;
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFixedSize(FormPicture::kWidth, FormPicture::kHeight);
  setFocusPolicy(Qt::ClickFocus);
  // The form's ordinary controls use a small sans face, as the form was laid out for.
  QFont controlFont(QStringLiteral("Arial"));
  controlFont.setPixelSize(11);
  setFont(controlFont);
  control_.AddListener([this](const ControlOutcome& outcome) { OnOutcome(outcome); });
  control_.SetReconnectKeeper({[this] { KeepFormForReconnect(); }, [this] { RestoreFormAfterReconnect(); }});
  exports_ = std::make_unique<FormExport>(*this, session_, tap_);
  motion_ = std::make_unique<FormMotion>(*this, session_);
  // The debug key is caught before any control sees it.
  qApp->installEventFilter(this);
}

OrvixView::~OrvixView() {
  qApp->removeEventFilter(this);
  Shutdown();
}

void OrvixView::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  if (interaction_) interaction_->LeaveFullScreen();
  stayUp_.Stop();
  // No retry may start on a window that is going.
  control_.reconnector().Cancel("the window is going");
  // Threads first: the connection's reset, finished at once, stops the decode and receive
  // threads; then the display and the sound device may go. An export or recording under way is
  // dropped (its file is not whole); one being finished is let finish.
  exports_->Shutdown();
  motion_->Shutdown();
  control_.Disconnect();
  control_.Shutdown();
  session_.audio().Reset();
  display_.Release();
}

bool OrvixView::InitialUpdate() {
  if (!LoadSkinAndSettings()) return false;
  CreateControls();
  const StayUpSettings stayUp = ReadStayUpSettings(settingsPath_);
  stayUp_.Apply(stayUp, options_.reconnect || stayUp.reconnect);
  interaction_ = std::make_unique<DisplayInteraction>(*this, ChooseSnapshotFolder());
  regionDrawing_ = std::make_unique<RegionDrawing>(*this);
  // After the interaction: its filter sees the pointer first, so the strip takes what is on it.
  timeline_ = std::make_unique<TimelineControl>(*this);
  ApplyLiveModeControls();
  const QString backgroundFile = QStringLiteral("viewersearch_bg.bmp");
  QImage background;
  // The background drawn for a high-DPI screen where there is one.
  if (const int ratio = SkinPictureRatio(); ratio > 1) {
    const QString sharper = SkinFileAtRatio(backgroundFile, ratio);
    if (QFileInfo::exists(moduleFolder_ + QStringLiteral("img/") + sharper)) background = skin_.LoadBitmap(sharper);
    if (!background.isNull()) background.setDevicePixelRatio(ratio);
  }
  if (background.isNull()) background = skin_.LoadBitmap(backgroundFile);
  form_.InitialPaint(background, versionText_, areas_[skin::kVersion]);
  // Without a sound device the output stays closed and sound is dropped; nothing else changes.
  if (options_.openAudio) session_.audio().Open();
  return true;
}

bool OrvixView::LoadSkinAndSettings() {
  moduleFolder_ = FolderWithSeparator(options_.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                        : options_.programFolder);
  if (!skin_.Load(moduleFolder_)) {
    setupFailureBox_ = TellOperator(
        this, {QStringLiteral("Failed Load OrvixSkinDll.dll"), SkinBinding::LibraryPath(moduleFolder_)},
        skin_.loadError());
    return false;
  }
  if (!SkinPicturesPresent()) return false;
  const QRect displayRect = skin_.ControlRect(skin::kDisplay);
  display_.Create(this, {displayRect.left(), displayRect.top(), displayRect.right() + 1, displayRect.bottom() + 1});
  const uint8_t fourPanes[4] = {0, 1, 2, 3};
  display_.SetLayout(2, fourPanes);
  display_.Draw(0xFFFF);
  display_.SetBorderColour(0xFFFFFF);
  display_.Draw(0xFFFF);
  if (QWidget* window = display_.Window()) window->show();
  display_.SetShowTitle(true);
  display_.Draw(0xFFFF);

  settingsPath_ = options_.settingsFile.isEmpty() ? moduleFolder_ + QStringLiteral("info.ini") : options_.settingsFile;
  if (const QString why = SettingsWriteProblem(settingsPath_); !why.isEmpty()) {
    // Told now as well as at Exit, for an operator who watches the terminal.
    WriteToStandardError({QStringLiteral("the settings file cannot be written, Exit will not keep the address, "
                                         "port and ID:"),
                          settingsPath_},
                         why);
  }
  skin_.SetModulePath(moduleFolder_);
  versionText_ = ProgramVersionText();
  return true;
}

bool OrvixView::SkinPicturesPresent() {
  // Without its pictures the form is black and every control invisible: nothing to work with.
  const QDir img(moduleFolder_ + QStringLiteral("img"));
  QString missing;
  if (!img.exists()) {
    missing = QStringLiteral("the folder is missing");
  } else if (img.entryList({QStringLiteral("*.bmp")}, QDir::Files).isEmpty()) {
    missing = QStringLiteral("the folder holds no pictures");
  }
  if (missing.isEmpty()) return true;
  setupFailureBox_ = TellOperator(
      this, {QStringLiteral("Failed Load skin pictures"), img.absolutePath() + QLatin1Char('/'), missing}, QString());
  return false;
}

void OrvixView::CreateControls() {
  const ConnectSettings settings = ReadConnectSettings(settingsPath_);
  const QString colours = QStringLiteral("color: white; background-color: black;");
  auto place = [this](QWidget* w, int id, int skinIndex) {
    w->setGeometry(skin_.ControlRect(skinIndex));
    w->show();
    controls_[id] = w;
  };
  for (const skin::PlacedControl& c : skin::kPlacedControls) {
    QWidget* w = nullptr;
    if (c.id == control::kRecordedStartText || c.id == control::kRecordedEndText || c.id == control::kStatusText) {
      auto* label = new QLabel(this);
      label->setStyleSheet(colours);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // the recorded times end in a line break
      w = label;
      if (c.id == control::kStatusText) statusText_ = label;
    } else if (c.id == control::kAudioCheck) {
      auto* box = new QCheckBox(this);
      box->setChecked(session_.state().audioEnabled.load());
      connect(box, &QCheckBox::clicked, this, [this] { OnCommand(control::kAudioCheck); });
      w = box;
    } else {
      auto* edit = new QLineEdit(this);
      edit->setStyleSheet(colours);
      edit->setFrame(false);
      edit->setMaxLength(kSettingsValueLimit);
      if (c.id == control::kAddressEdit) edit->setText(settings.ip);
      if (c.id == control::kPortEdit) {
        edit->setText(settings.port);
        edit->setToolTip(QStringLiteral("DVR Port+2 "));
      }
      if (c.id == control::kIdEdit) edit->setText(settings.id);
      if (c.id == control::kAddressEdit || c.id == control::kPortEdit || c.id == control::kIdEdit) {
        // Another recorder or user is meant: a retry of the old one stops at once.
        connect(edit, &QLineEdit::textEdited, this,
                [this] { control_.reconnector().Cancel("the address was edited"); });
      }
      if (c.id == control::kPasswordEdit) edit->setEchoMode(QLineEdit::Password);
      if (c.id >= control::kYearEdit && c.id <= control::kSecondEdit) {
        edit->setFrame(true);
        edit->setAlignment(Qt::AlignCenter);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        edit->installEventFilter(this);  // the focus decides which field Time Up and Down step
        connect(edit, &QLineEdit::textChanged, this, [this] { DateEditChanged(); });
      }
      w = edit;
    }
    w->setObjectName(QString::number(c.id));
    place(w, c.id, c.skinIndex);
  }
  for (int area : {skin::kRecordedStartCaption, skin::kRecordedEndCaption, skin::kModeLabel, skin::kProgress,
                   skin::kRightStateLabel, skin::kLeftStateLabel, skin::kVersion}) {
    areas_[area] = skin_.ControlRect(area);
  }

  for (int n = control::kFirstChannel; n <= control::kLastChannel; ++n) {
    CreateButton(n, n, QStringLiteral("ch%1").arg(n), false);
  }
  for (const skin::SkinnedButton& b : skin::kButtons) {
    CreateButton(b.id, b.skinIndex, QString::fromLatin1(b.stem.data(), static_cast<qsizetype>(b.stem.size())),
                 b.downWhenDisabled);
  }

  slider_ = new BitmapSlider(control::kSlider, this);
  const QString img = moduleFolder_ + QStringLiteral("img/");
  slider_->SetTrackImages(img + QStringLiteral("posrec.bmp"), img + QStringLiteral("posdn.bmp"));
  slider_->SetThumbImages(img + QStringLiteral("pos_nor.bmp"), img + QStringLiteral("pos_ovr.bmp"));
  slider_->move(skin_.ControlRect(skin::kSlider).topLeft());
  slider_->SetRange(0, 100);
  slider_->SetPosition(0);
  slider_->setObjectName(QString::number(control::kSlider));
  slider_->show();
  controls_[control::kSlider] = slider_;
}

void OrvixView::CreateButton(int id, int skinIndex, const QString& stem, bool downWhenDisabled) {
  const QString img = moduleFolder_ + QStringLiteral("img/") + stem;
  auto* button = new SkinButton(id, this);
  button->setGeometry(skin_.ControlRect(skinIndex));
  button->SetBitmaps(img + (downWhenDisabled ? QStringLiteral("_dwn.bmp") : QStringLiteral("_dis.bmp")),
                     img + QStringLiteral("_dwn.bmp"), img + QStringLiteral("_nor.bmp"),
                     img + QStringLiteral("_ovr.bmp"));
  button->setObjectName(QString::number(id));
  button->show();
  connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
  controls_[id] = button;
  if (id >= control::kFirstChannel && id <= control::kLastChannel) channelButtons_[static_cast<size_t>(id - 1)] = button;
}

QWidget* OrvixView::Control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void OrvixView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  form_.Paint(painter, event->rect());
  if (!progressDots_.isEmpty()) {
    // The dots are drawn over the form, not into it; erasing them repaints the form's area.
    DrawLabelText(painter, progressDots_, 1, areas_[skin::kProgress].topLeft(), QColor(kActiveStateColour),
                  QColor(kActiveStateColour));
  }
}

void OrvixView::mousePressEvent(QMouseEvent* event) {
  // The window has no caption: dragging the form's background moves it.
  if (event->button() == Qt::LeftButton && window()->windowHandle() != nullptr) {
    window()->windowHandle()->startSystemMove();
  }
  QWidget::mousePressEvent(event);
}

bool OrvixView::event(QEvent* event) {
  if (event->type() == SkinNotifyEvent::Type()) {
    const auto* notify = static_cast<SkinNotifyEvent*>(event);
    switch (notify->message()) {
      case WM_SKINBTN_HOVER: HighlightGroup(notify->controlId(), SkinButton::kOver); return true;
      case WM_SKINBTN_PRESSED: HighlightGroup(notify->controlId(), SkinButton::kDown); return true;
      case WM_SKINSLIDER_DROP:
        if (notify->controlId() == control::kSlider) OnSliderReleased(notify->value());
        return true;
      default: return true;
    }
  }
  return QWidget::event(event);
}

bool OrvixView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && IsDebugKey(*static_cast<QKeyEvent*>(event))) {
    // Only keys meant for this form: a message box of its own passes the key on.
    auto* target = qobject_cast<QWidget*>(watched);
    if (target != nullptr && (target == this || isAncestorOf(target))) {
      // A held key repeats: the first press switches, the repeats are only kept from the edits.
      if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) OnDebugKey();
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress && RunShortcut(watched, *static_cast<QKeyEvent*>(event))) return true;
  if (event->type() == QEvent::FocusIn) {
    dateEdits_.Focused(watched->objectName().toInt());
  }
  return QWidget::eventFilter(watched, event);
}

bool OrvixView::RunShortcut(QObject* watched, const QKeyEvent& key) {
  if (interaction_ == nullptr || shutDown_) return false;
  auto* target = qobject_cast<QWidget*>(watched);
  // Keys for this form only (the form, its frame, or the video alone on the screen), and none
  // from an edit: typing there keeps every key.
  if (target == nullptr || qobject_cast<QLineEdit*>(target) != nullptr) return false;
  if (target != this && target != window() && target != display_.Window() && !isAncestorOf(target)) return false;
  const Shortcut* shortcut = FindShortcut(key);
  if (shortcut == nullptr) return false;
  // A held key repeats: a command runs once per press.
  if (!key.isAutoRepeat()) interaction_->Run(*shortcut);
  return true;
}

QString OrvixView::ChooseSnapshotFolder() const {
  if (!options_.snapshotFolder.isEmpty()) return options_.snapshotFolder;
  if (QString folder = ReadSnapshotFolder(settingsPath_); !folder.isEmpty()) return folder;
  return QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).filePath(QStringLiteral("Orvix"));
}

void OrvixView::HighlightGroup(int controlId, int imageIndex) {
  if (display_.Layout() != 2) return;
  const int count = control_.channelCount();
  if (count == 0) return;
  const int group = controlId >= control::kFirstChannel && controlId <= control::kLastChannel ? (controlId - 1) / 4 : -1;
  const int last = group == 3 ? 16 : std::min(count, 16);
  for (int n = 1; n <= 16; ++n) {
    if (group >= 0 && (n - 1) / 4 == group) ChannelButton(n)->ShowStateImage(imageIndex);
    else if (n <= last) ChannelButton(n)->ShowStateImage(SkinButton::kNormal);
  }
}

}  // namespace orvix
