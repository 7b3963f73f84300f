#include "exporter/mp4_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "exporter/file_name.h"
#include "media/media_log.h"

namespace orvix {
namespace {

constexpr AVRational kTimeBase{1, 90000};

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

Mp4Writer::~Mp4Writer() { Abandon(); }

bool Mp4Writer::Fail(const std::string& what, int code) {
  error_ = code != 0 ? what + ": " + AvError(code) : what;
  qCWarning(lcMedia) << "export:" << error_.c_str();
  return false;
}

bool Mp4Writer::CreateTemporary(const std::string& path) {
  const std::string name = TemporaryName(path);
  // Made new here: a file of that name, whoever left it, is neither written over nor removed.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int cause = errno;
    return Fail("cannot write " + name + ": " + std::strerror(cause));
  }
  ::close(fd);
  temporary_ = name;
  return true;
}

bool Mp4Writer::Open(const std::string& path, const Settings& settings) {
  Abandon();
  error_.clear();
  written_.clear();
  settings_ = settings;
  if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 || settings.height % 2) {
    return Fail("pictures of " + std::to_string(settings.width) + "x" + std::to_string(settings.height) +
                " cannot be written (even sizes only)");
  }
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) return Fail("libx264 encoder not available in libavcodec");
  int rc = avformat_alloc_output_context2(&format_, nullptr, "mp4", TemporaryName(path).c_str());
  if (rc < 0 || !format_) {
    format_ = nullptr;
    return Fail("no MP4 writer in libavformat", rc);
  }
  codec_ = avcodec_alloc_context3(codec);
  stream_ = avformat_new_stream(format_, nullptr);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!codec_ || !stream_ || !frame_ || !packet_) {
    Close();
    return Fail("out of memory setting up the encoder");
  }
  codec_->width = settings.width;
  codec_->height = settings.height;
  codec_->pix_fmt = AV_PIX_FMT_YUV420P;
  codec_->time_base = kTimeBase;
  codec_->framerate = AVRational{90000, static_cast<int>(settings.frameTicks ? settings.frameTicks : 3003)};
  codec_->gop_size = 60;
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(codec_->priv_data, "preset", kPreset, 0);
  av_opt_set(codec_->priv_data, "crf", std::to_string(kCrf).c_str(), 0);
  // Only the encoder's errors reach the log: its banner and closing statistics would land in
  // the middle of a command-line tool's output.
  codec_->log_level_offset = AV_LOG_INFO - AV_LOG_ERROR;
  if ((rc = avcodec_open2(codec_, codec, nullptr)) < 0) {
    Close();
    return Fail("libx264 refused the settings", rc);
  }
  if ((rc = avcodec_parameters_from_context(stream_->codecpar, codec_)) < 0) {
    Close();
    return Fail("encoder parameters", rc);
  }
  stream_->time_base = kTimeBase;
  if (!settings.title.empty()) av_dict_set(&format_->metadata, "title", settings.title.c_str(), 0);
  if (!settings.creationTime.empty()) {
    // Written as it was shown, marked as universal time so no machine's zone shifts it again.
    av_dict_set(&format_->metadata, "creation_time", (settings.creationTime + ".000000Z").c_str(), 0);
  }
  frame_->format = AV_PIX_FMT_YUV420P;
  frame_->width = settings.width;
  frame_->height = settings.height;
  if ((rc = av_frame_get_buffer(frame_, 0)) < 0) {
    Close();
    return Fail("picture buffer", rc);
  }
  scaler_ = sws_getContext(settings.width, settings.height, AV_PIX_FMT_BGR24, settings.width, settings.height,
                           AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) {
    Close();
    return Fail("no colour conversion to YUV 4:2:0");
  }
  if (!CreateTemporary(path)) {
    Close();
    return false;
  }
  if ((rc = avio_open(&format_->pb, temporary_.c_str(), AVIO_FLAG_WRITE)) < 0) {
    const std::string name = temporary_;
    Abandon();
    return Fail("cannot write " + name, rc);
  }
  if ((rc = avformat_write_header(format_, nullptr)) < 0) {
    Abandon();
    return Fail("cannot write the file's header to " + temporary_, rc);
  }
  headerWritten_ = true;
  return true;
}

bool Mp4Writer::Write(const uint8_t* bgr, int stride, int64_t place) {
  if (!IsOpen()) return false;
  int rc = av_frame_make_writable(frame_);
  if (rc < 0) {
    Fail("picture buffer", rc);
    Abandon();
    return false;
  }
  const uint8_t* source[1] = {bgr};
  const int strides[1] = {stride};
  sws_scale(scaler_, source, strides, 0, settings_.height, frame_->data, frame_->linesize);
  frame_->pts = place;
  const bool ok = (rc = avcodec_send_frame(codec_, frame_)) < 0 ? Fail("encoding a picture", rc) : Drain(false);
  // A file that could not take a picture is not whole and never will be: it goes at once.
  if (!ok) Abandon();
  return ok;
}

bool Mp4Writer::Drain(bool flushing) {
  for (;;) {
    const int rc = avcodec_receive_packet(codec_, packet_);
    if (rc == AVERROR(EAGAIN) || (flushing && rc == AVERROR_EOF)) return true;
    if (rc < 0) return Fail("encoding a picture", rc);
    if (packet_->duration == 0) packet_->duration = settings_.frameTicks;
    av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    const int written = av_interleaved_write_frame(format_, packet_);  // takes the packet
    if (written < 0) return Fail("writing " + temporary_, written);
    // A full disk shows on the file, not always on the call that filled it.
    if (format_->pb && format_->pb->error < 0) return Fail("writing " + temporary_, format_->pb->error);
  }
}

bool Mp4Writer::AddChapters(const std::vector<FileChapter>& chapters) {
  // The MP4 muxer writes chapters it finds at the trailer that were not there at the header.
  // Its chapter track starts the first chapter at 0 whatever its start, and a chapter's
  // length there is the distance to the next one's start: chapters that do not follow one
  // another from 0 would be read back at other places than asked for.
  int64_t next = 0;
  for (const FileChapter& c : chapters) {
    if (c.start != next || c.end <= c.start) return Fail("chapters that do not follow one another from the start");
    next = c.end;
    auto* grown = static_cast<AVChapter**>(
        av_realloc_array(format_->chapters, format_->nb_chapters + 1, sizeof *format_->chapters));
    if (!grown) return Fail("out of memory adding the chapters");
    format_->chapters = grown;
    auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (!chapter) return Fail("out of memory adding the chapters");
    chapter->id = format_->nb_chapters;
    chapter->time_base = kTimeBase;
    chapter->start = c.start;
    chapter->end = c.end;
    format_->chapters[format_->nb_chapters++] = chapter;
    if (av_dict_set(&chapter->metadata, "title", c.title.c_str(), 0) < 0) {
      return Fail("out of memory adding the chapters");
    }
  }
  return true;
}


bool Mp4Writer::Finish(const std::string& finalPath, Existing existing, const std::vector<FileChapter>& chapters) {
  if (!IsOpen()) return Fail("no file open");
  bool ok = error_.empty();
  int rc = 0;
  if (ok && (rc = avcodec_send_frame(codec_, nullptr)) < 0) ok = Fail("ending the encoder", rc);
  if (ok) ok = Drain(true);
  if (ok) ok = AddChapters(chapters);
  if (ok && (rc = av_write_trailer(format_)) < 0) ok = Fail("writing the index of " + temporary_, rc);
  if (ok && format_->pb && format_->pb->error < 0) ok = Fail("writing " + temporary_, format_->pb->error);
  if (format_->pb && (rc = avio_closep(&format_->pb)) < 0 && ok) ok = Fail("closing " + temporary_, rc);
  if (!ok) {
    Abandon();
    return false;
  }
  Close();
  if (!Rename(finalPath, existing)) {
    std::error_code e;
    std::filesystem::remove(temporary_, e);
    temporary_.clear();
    return false;
  }
  temporary_.clear();
  return true;
}

bool Mp4Writer::Rename(const std::string& finalPath, Existing existing) {
  if (existing == Existing::kReplace) {
    std::error_code e;
    std::filesystem::rename(temporary_, finalPath, e);
    if (e) return Fail("cannot rename " + temporary_ + " to " + finalPath + ": " + e.message());
    written_ = finalPath;
    return true;
  }
  for (int suffix = 0; suffix <= kMaxSuffix; ++suffix) {
    const std::string name = suffix == 0 ? finalPath : NameWithSuffix(finalPath, std::to_string(suffix));
    // Never over a file already there, even one that came after the name was chosen.
    int rc = ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system that cannot rename without replacing: a second link, then the first goes.
      rc = ::link(temporary_.c_str(), name.c_str());
      if (rc == 0) ::unlink(temporary_.c_str());
    }
    if (rc == 0) {
      written_ = name;
      return true;
    }
    const int cause = errno;
    if (cause != EEXIST) return Fail("cannot rename " + temporary_ + " to " + name + ": " + std::strerror(cause));
  }
  return Fail("every name beside " + finalPath + " up to -" + std::to_string(kMaxSuffix) + " is taken");
}

void Mp4Writer::Abandon() {
  if (format_ && format_->pb) avio_closep(&format_->pb);
  Close();
  if (!temporary_.empty()) {
    std::error_code e;
    std::filesystem::remove(temporary_, e);
    temporary_.clear();
  }
}

void Mp4Writer::Close() {
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&codec_);
  if (format_) {
    if (format_->pb) avio_closep(&format_->pb);
    avformat_free_context(format_);
    format_ = nullptr;
  }
  stream_ = nullptr;
  headerWritten_ = false;
}

}  // namespace orvix
