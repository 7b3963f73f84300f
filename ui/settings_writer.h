#pragma once
// Writes info.ini on a thread of its own. Writing the file flushes it to the disk, which takes
// as long as the disk likes; the window thread never waits for it. Start runs on the window
// thread, the write on the writer's thread, and `done` back on the window thread once the file
// is written (or could not be). One write at a time; the destructor waits for a write still
// under way, since the settings must reach the disk before the program ends.

#include <QString>

#include <functional>
#include <thread>

#include "link/window_work_queue.h"
#include "ui/settings_file.h"

namespace orvix {

class SettingsWriter {
 public:
  SettingsWriter() = default;
  ~SettingsWriter();
  SettingsWriter(const SettingsWriter&) = delete;
  SettingsWriter& operator=(const SettingsWriter&) = delete;

  // `done(written)` runs on the window thread after the write.
  void Start(const QString& path, const ConnectSettings& settings, std::function<void(bool written)> done);
  bool IsWriting() const { return writing_; }

 private:
  WindowWorkQueue windowWork_;  // lives on the window thread, which starts the writes
  std::thread thread_;
  bool writing_ = false;  // window thread only
};

}  // namespace orvix
