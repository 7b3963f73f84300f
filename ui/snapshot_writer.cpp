/*
 * Runs a worker thread, started by the first save, that takes jobs from a locked queue in order.
 * It writes each job through the static Write and posts the result back to the window thread,
 * where the pending count drops and the caller's callback runs. Save pushes under the lock and
 * wakes the worker. The destructor sets the stop flag and joins, and the worker returns only once
 * the queue is empty.
 */
#include "ui/snapshot_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ui/ui_log.h"

namespace orvix {
namespace {

// Enough for a burst of saves within one second; beyond it something is wrong with the folder.
constexpr int kMaxSuffix = 999;

}  // namespace

SnapshotWriter::~SnapshotWriter() {
  {
    std::lock_guard guard(lock_);
    // Set under the lock, so the worker cannot miss it between testing its predicate and starting
    // to wait.
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();  // the queued pictures are written first
}

void SnapshotWriter::Save(const QImage& picture, const QString& folder, const QString& stem,
                          std::function<void(const SnapshotResult&)> done) {
  // Counted before the job is queued, so IsWriting is true at once; the work posted back from Run
  // takes it off again.
  ++pending_;
  {
    std::lock_guard guard(lock_);
    jobs_.push_back({picture, folder, stem, std::move(done)});
  }
  wake_.notify_one();
  // Only the first save starts the thread; later saves just wake it.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void SnapshotWriter::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock guard(lock_);
      wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and everything written
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    SnapshotResult result = Write(job.picture, job.folder, job.stem);
    // The count and the callback change on the window thread, where pending_ is read; the result
    // and callback are moved into the posted work.
    windowWork_.Post([this, result = std::move(result), done = std::move(job.done)] {
      --pending_;
      if (done) done(result);
    });
  }
}

SnapshotResult SnapshotWriter::Write(const QImage& picture, const QString& folder, const QString& stem) {
  SnapshotResult result;
  const QDir dir(folder);
  // Set before any check, so a save that fails at once still reports the plain name it would have
  // used.
  result.path = dir.filePath(stem + QStringLiteral(".png"));
  if (picture.isNull()) {
    result.why = QStringLiteral("there is no picture to save");
    return result;
  }
  if (!QDir().mkpath(folder)) {
    result.why = QStringLiteral("the folder %1 cannot be made").arg(folder);
    return result;
  }
  // Example: with shot.png and shot-1.png taken, the loop tries shot and then shot-1, and creates
  // shot-2.png.
  for (int suffix = 0; suffix <= kMaxSuffix; ++suffix) {
    const QString name = suffix == 0 ? stem : QStringLiteral("%1-%2").arg(stem).arg(suffix);
    result.path = dir.filePath(name + QStringLiteral(".png"));
    QFile file(result.path);
    // Created here or not at all: a file of the same name is never written over.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // Refused because the name exists: move on to the next suffix. Any other open failure ends
      // the save with the file's own error text.
      if (QFileInfo::exists(result.path)) continue;
      result.why = file.errorString();
      return result;
    }
    if (!picture.save(&file, "PNG") || !file.flush()) {
      result.why = file.error() != QFileDevice::NoError ? file.errorString()
                                                        : QStringLiteral("the picture could not be encoded");
      file.close();
      file.remove();  // no half-written picture is left behind
      return result;
    }
    file.close();
    // close() writes out what is still buffered, so an error here also leaves the file incomplete.
    if (file.error() != QFileDevice::NoError) {
      result.why = file.errorString();
      file.remove();
      return result;
    }
    result.saved = true;
    return result;
  }
  result.why = QStringLiteral("every name up to -%1 is taken").arg(kMaxSuffix);
  return result;
}

}  // namespace orvix
