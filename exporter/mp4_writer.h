#pragma once
// Mp4Writer: pictures into an H.264 MP4 file through libavcodec (libx264) and libavformat.
//
// Quality: libx264 at CRF 20 with the "veryfast" preset. CRF 20 keeps the faces, plates and
// small print of a recorder's picture with no visible loss against what the operator saw,
// at about a tenth of the recorder's own bit rate for still scenes; "veryfast" keeps the
// encoder well ahead of a decoder on two cores, so an export runs several times faster than
// real time.
//
// The file is written under a temporary name beside the final one (".part" added) and renamed
// only when it is whole, so a full disk, an unwritable folder or a stop half way never leaves a
// half file under the name asked for: Finish renames, Abandon removes. The temporary file is
// made new by the writer, never one found there; a file found under the final name is replaced
// only when the caller says so, and then only by the whole new file in one step.
//
// Chapters are known only once the pictures are placed, so they are handed to Finish and go in
// with the index: the file gets a QuickTime chapter track and a "chpl" list, which libavformat
// and players read back. A file without chapters is written exactly as before they existed.
//
// One thread at a time; not locked itself.

#include <cstdint>
#include <string>
#include <vector>

#include "exporter/export_chapter.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace orvix {

class Mp4Writer {
 public:
  static constexpr int kCrf = 20;
  static constexpr const char* kPreset = "veryfast";

  struct Settings {
    int width = 0;   // even
    int height = 0;  // even
    // 90 kHz ticks of one picture: the last picture's length in the file.
    uint32_t frameTicks = 3003;
    std::string title;
    // "YYYY-MM-DDTHH:MM:SS": the file's creation_time.
    std::string creationTime;
  };

  // What Finish does with a file already under the final name.
  enum class Existing {
    kReplace,  // the new file takes its place
    kKeep,     // it stays: the new file takes the first free name of NAME-1.EXT .. NAME-99.EXT
  };
  static constexpr int kMaxSuffix = 99;

  Mp4Writer() = default;
  ~Mp4Writer();  // abandons a file not finished
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  // Opens the temporary file for `path` and the encoder. False, with Error() saying why, when
  // either fails (a file already under the temporary name among the causes); nothing is left
  // behind then.
  bool Open(const std::string& path, const Settings& settings);
  // One picture of 24-bit blue-green-red rows, top row first, `stride` bytes apart, the size
  // Open was given; at `place` 90 kHz ticks after the file's start (later than the one before).
  // False when the picture could not be written (Error says why): the file is dropped then.
  bool Write(const uint8_t* bgr, int stride, int64_t place);
  // Drains the encoder, writes the index with `chapters` (on the pictures' clock, the first
  // starting at 0, each ending after it starts and where the next one starts) and renames the
  // file to `finalPath` (the path Open was given, or another name such as one that says the
  // file is partial), or beside it as `existing` says. False, with the temporary file removed,
  // when any of it fails.
  bool Finish(const std::string& finalPath, Existing existing, const std::vector<FileChapter>& chapters = {});
  // Drops the file: nothing remains under either name.
  void Abandon();

  bool IsOpen() const { return format_ != nullptr; }
  const std::string& Error() const { return error_; }
  // Where the last Finish put the file ("" when it failed).
  const std::string& Written() const { return written_; }
  static std::string TemporaryName(const std::string& path) { return path + ".part"; }

 private:
  bool Fail(const std::string& what, int code = 0);
  bool Drain(bool flushing);
  bool CreateTemporary(const std::string& path);
  bool Rename(const std::string& finalPath, Existing existing);
  bool AddChapters(const std::vector<FileChapter>& chapters);
  void Close();

  Settings settings_;
  std::string temporary_;  // made by Open; "" when there is none of ours
  std::string written_;
  std::string error_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  bool headerWritten_ = false;
};

}  // namespace orvix
