// The viewer program as app/main.cpp builds it (frame, form, skin from its own folder, event
// loop), logged in to a recorder and showing live video in four panes for a set time; then
// its own CPU time (all threads, start-up included) and peak resident memory. The recorder
// is another process, so none of its work is counted here.
//
//   orvix_program_run --port PORT [--address A] [--seconds S]
//
// Prints "FIGURE name value unit peer-name peer-value" lines for scripts/bench.sh.

#include <sys/resource.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/form_controls.h"
#include "ui/main_frame.h"

namespace {

double CpuSeconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// A "Vm...:" line of /proc/self/status, in kB.
long StatusKilobytes(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray key = QByteArray(field) + ':';
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  QString address = QStringLiteral("127.0.0.1");
  int port = 0;
  double seconds = 60;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--port") == 0) port = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--address") == 0) address = QString::fromLocal8Bit(argv[i + 1]);
    else if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
  }
  if (port <= 0) {
    std::fprintf(stderr, "usage: %s --port PORT [--address A] [--seconds S]\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);

  // The settings go to a folder of their own so the run leaves the program's info.ini alone.
  QTemporaryDir settingsDir;
  orvix::OrvixView::Options options;
  options.settingsFile = settingsDir.filePath(QStringLiteral("info.ini"));
  options.openAudio = false;  // the peer player runs without sound as well
  orvix::MainFrame frame(options);
  frame.CentreOnScreen();
  orvix::OrvixView& view = frame.view();
  if (!view.InitialUpdate()) return 1;
  frame.show();
  auto set = [&](int id, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(view.Control(id))) edit->setText(text);
  };
  set(orvix::control::kAddressEdit, address);
  set(orvix::control::kPortEdit, QString::number(port));
  set(orvix::control::kIdEdit, QStringLiteral("admin"));
  set(orvix::control::kPasswordEdit, QStringLiteral("1234"));

  const auto connected = std::chrono::steady_clock::now();
  QTimer::singleShot(0, &view, [&] { view.OnCommand(orvix::control::kConnect); });
  // A loop of its own rather than the application's: quitting the application would close the
  // frame, and the figures are of the program still showing live video.
  QEventLoop live;
  QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &live, &QEventLoop::quit);
  live.exec();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - connected).count();

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const long peakKb = StatusKilobytes("VmHWM");
  const uint64_t pictures = view.session().decoder().Totals().pictures;
  const QString status = qobject_cast<QLabel*>(view.Control(orvix::control::kStatusText))->text();
  view.Shutdown();

  std::printf("orvix (in process): %.1f s live, status \"%s\", %llu pictures (%.2f per second), "
              "CPU %.2f s, peak resident %.1f MB\n",
              wall, qPrintable(status), static_cast<unsigned long long>(pictures), pictures / wall,
              CpuSeconds(usage), peakKb / 1024.0);
  std::printf("VIEWER cpu_seconds %.3f peak_kb %ld pictures %llu wall_seconds %.2f\n", CpuSeconds(usage), peakKb,
              static_cast<unsigned long long>(pictures), wall);
  return pictures > 0 ? 0 : 1;
}
