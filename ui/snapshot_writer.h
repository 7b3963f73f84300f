#pragma once
// Saves snapshots of the video as PNG files on a thread of its own: encoding a full picture
// takes longer than a frame, and the window thread never waits for it. Save runs on the window
// thread; the pictures are written one after the other, in the order given, and `done` runs
// back on the window thread with the file written or why none was. A file is never written
// over: a name already taken gets "-1", "-2", ... before its extension, and the name is taken
// by creating the file, so two saves in the same second never meet. The destructor waits for
// the pictures still queued: a snapshot the operator asked for is not lost at the end.

#include <QImage>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "link/window_work_queue.h"

namespace orvix {

struct SnapshotResult {
  bool saved = false;
  QString path;  // the file written, or the one that was tried
  QString why;   // why nothing was written ("" when saved)
};

class SnapshotWriter {
 public:
  SnapshotWriter() = default;
  ~SnapshotWriter();
  SnapshotWriter(const SnapshotWriter&) = delete;
  SnapshotWriter& operator=(const SnapshotWriter&) = delete;

  // Writes `picture` as <folder>/<stem>.png (made unique); the folder is made when missing.
  void Save(const QImage& picture, const QString& folder, const QString& stem,
            std::function<void(const SnapshotResult&)> done);
  // True while a picture is queued or being written (window thread).
  bool IsWriting() const { return pending_ > 0; }

  // The same on the calling thread.
  static SnapshotResult Write(const QImage& picture, const QString& folder, const QString& stem);

 private:
  struct Job {
    QImage picture;
    QString folder;
    QString stem;
    std::function<void(const SnapshotResult&)> done;
  };
  void Run();

  WindowWorkQueue windowWork_;  // lives on the window thread, which asks for the saves
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;  // under lock_
  bool stopping_ = false;  // under lock_
  std::thread thread_;     // started with the first save
  int pending_ = 0;        // window thread only
};

}  // namespace orvix
