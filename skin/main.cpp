// Skin generator: draws every picture the program reads from img/, or a preview PNG of the
// finished skin.
//   orvix_skin_gen <folder>                      writes <folder>/img/*.bmp
//   orvix_skin_gen --ratio 2 <folder>            writes <folder>/img/*@2x.bmp for high-DPI screens
//   orvix_skin_gen --preview <file.png> <folder> composes the preview from <folder>/img

#include <cstdio>

#include <QGuiApplication>

#include "skin/preview.h"
#include "skin/skin_writer.h"

int main(int argc, char** argv) {
  // Drawing text needs a GUI application but never a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();

  if (args.size() == 4 && args[1] == "--preview") {
    const QImage preview = orvix::skin::ComposePreview(args[3]);
    if (preview.isNull() || !preview.save(args[2], "PNG")) {
      std::fprintf(stderr, "orvix_skin_gen: cannot compose the preview\n");
      return 1;
    }
    return 0;
  }
  int ratio = 1;
  QString folder;
  if (args.size() == 4 && args[1] == "--ratio") {
    bool number = false;
    ratio = args[2].toInt(&number);
    if (!number || ratio < 1 || ratio > 4) ratio = 0;
    folder = args[3];
  } else if (args.size() == 2) {
    folder = args[1];
  }
  if (folder.isEmpty() || ratio == 0) {
    std::fprintf(stderr, "usage: orvix_skin_gen [--ratio 1..4] <folder> | --preview <file.png> <folder>\n");
    return 2;
  }
  const QStringList written = orvix::skin::WriteSkin(folder + "/img", ratio);
  if (written.isEmpty()) {
    std::fprintf(stderr, "orvix_skin_gen: cannot write the skin pictures\n");
    return 1;
  }
  std::printf("orvix_skin_gen: %lld pictures\n", static_cast<long long>(written.size()));
  return 0;
}
