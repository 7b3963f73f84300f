#include "ui/settings_writer.h"

namespace orvix {

SettingsWriter::~SettingsWriter() {
  if (thread_.joinable()) thread_.join();
}

void SettingsWriter::Start(const QString& path, const ConnectSettings& settings,
                           std::function<void(bool written)> done) {
  if (thread_.joinable()) thread_.join();  // the last write has told its end already
  writing_ = true;
  thread_ = std::thread([this, path, settings, done = std::move(done)] {
    const bool written = WriteConnectSettings(path, settings);  // says why in the log if not
    windowWork_.Post([this, written, done] {
      writing_ = false;
      if (thread_.joinable()) thread_.join();  // it has just ended: this wait is over at once
      if (done) done(written);
    });
  });
}

}  // namespace orvix
