// Frames handed to the display in two parts, as the decode thread hands over its two field
// images: the parts are joined in order wherever they split, parts that do not hold exactly
// the picture's bytes are refused without touching the frame shown, and a refusal is told to
// the render log once until its reason changes.

#include <gtest/gtest.h>

#include <QImage>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "render/composed_frame.h"
#include "render/display_manager.h"
#include "render/render_log.h"
#include "tests/render/display_test_support.h"
#include "tests/render/marked_frame.h"

namespace orvix {
namespace {

using test::kTime;

// All four quadrants on screen.
class FrameSubmissionTest : public test::FourPaneDisplayTest {
 protected:
  QImage Shown(const ComposedFrame& frame) {
    EXPECT_EQ(display.SubmitFrame(frame, kTime), 15u) << display.LastRefusal();
    display.Draw(15);
    return display.Snapshot();
  }
};

TEST_F(FrameSubmissionTest, PartsShowTheSamePictureAsOneBlockWhereverTheySplit) {
  const test::MarkedFrame marked = test::BuildMarkedFrame(704, 480);
  const test::MarkedFrame flat = test::BuildFlatFrame(704, 480, 10, 20, 30);
  const QImage whole = Shown(ContiguousFrame(marked.header, marked.pixels.data()));
  const size_t bytes = marked.pixels.size();
  // Between the fields, a byte or a pixel into the picture, one byte before its end, and the
  // whole picture in one part or the other.
  for (size_t split : {bytes / 2, size_t{1}, size_t{3}, bytes - 1, size_t{0}, bytes}) {
    SCOPED_TRACE(testing::Message() << "split at byte " << split);
    Shown(ContiguousFrame(flat.header, flat.pixels.data()));  // something else in between
    // Each part in a block of its own: nothing may assume the second follows the first.
    const std::vector<uint8_t> lower(marked.pixels.begin(), marked.pixels.begin() + static_cast<ptrdiff_t>(split));
    const std::vector<uint8_t> upper(marked.pixels.begin() + static_cast<ptrdiff_t>(split), marked.pixels.end());
    const ComposedFrame parts{marked.header, lower.empty() ? marked.pixels.data() : lower.data(),
                              lower.size(), upper.empty() ? nullptr : upper.data(), upper.size()};
    EXPECT_EQ(Shown(parts), whole);
  }
}

// The decode thread builds its frame in the display's block: shown as the same frame copied in,
// taken over rather than copied (the next block is the other buffer), and kept on screen
// through redraws while the next frame is being built.
TEST_F(FrameSubmissionTest, AFrameBuiltInTheBlockIsTakenOverAndStaysWhileTheNextIsBuilt) {
  const test::MarkedFrame marked = test::BuildMarkedFrame(704, 480);
  const test::MarkedFrame flat = test::BuildFlatFrame(704, 480, 10, 20, 30);
  const size_t bytes = marked.pixels.size();
  const QImage whole = Shown(ContiguousFrame(marked.header, marked.pixels.data()));
  Shown(ContiguousFrame(flat.header, flat.pixels.data()));

  uint8_t* block = display.FrameBlock(bytes);
  ASSERT_NE(block, nullptr);
  std::memcpy(block, marked.pixels.data(), bytes);
  EXPECT_EQ(Shown({marked.header, block, bytes / 2, block + bytes / 2, bytes - bytes / 2}), whole);

  uint8_t* next = display.FrameBlock(bytes);
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, block);
  std::memset(next, 0, bytes);  // the next frame half built
  display.Draw(15);
  EXPECT_EQ(display.Snapshot(), whole);

  // A frame only partly in the block is copied, and the block stays the same.
  std::vector<uint8_t> mixed(flat.pixels);
  std::memset(mixed.data(), 0, bytes / 2);
  const QImage expected = Shown(ContiguousFrame(flat.header, mixed.data()));
  Shown(ContiguousFrame(marked.header, marked.pixels.data()));
  EXPECT_EQ(Shown({flat.header, next, bytes / 2, flat.pixels.data() + bytes / 2, bytes - bytes / 2}), expected);
  EXPECT_EQ(display.FrameBlock(bytes), next);

  EXPECT_EQ(display.FrameBlock(DisplayManager::kFrameBufferBytes + 1), nullptr);
  display.Release();
  EXPECT_EQ(display.FrameBlock(bytes), nullptr);
}

struct PartsCase {
  const char* what;
  size_t firstBytes;
  size_t secondBytes;
  bool secondMissing;
};

TEST_F(FrameSubmissionTest, PartsThatDoNotHoldThePictureAreRefusedAndTheFrameStays) {
  const test::MarkedFrame shown = test::BuildMarkedFrame(704, 480);
  const QImage before = Shown(ContiguousFrame(shown.header, shown.pixels.data()));
  const test::MarkedFrame other = test::BuildFlatFrame(720, 576, 0, 0, 200);
  const size_t half = other.pixels.size() / 2;
  // Blocks larger than the parts claim (but in the wrap-around case), so that copying parts
  // which do not fit shows as a changed picture rather than a fault.
  const std::vector<uint8_t> first(2 * other.pixels.size(), 200);
  const std::vector<uint8_t> second(other.pixels.size(), 200);
  constexpr size_t kHuge = std::numeric_limits<size_t>::max();
  for (const PartsCase& c : {
           PartsCase{"one byte short", half, half - 1, false},
           PartsCase{"one byte over", half, half + 1, false},
           PartsCase{"first part larger than the picture", 2 * half + 3, 0, false},
           PartsCase{"sizes whose sum wraps around to the picture's", kHuge, 2 * half + 1, false},
           PartsCase{"no parts at all", 0, 0, false},
           PartsCase{"second part without its bytes", half, half, true},
       }) {
    SCOPED_TRACE(c.what);
    const ComposedFrame frame{other.header, first.data(), c.firstBytes,
                              c.secondMissing ? nullptr : second.data(), c.secondBytes};
    EXPECT_EQ(display.SubmitFrame(frame, kTime), 0u);
    EXPECT_FALSE(display.LastRefusal().empty());
    EXPECT_EQ(display.FrameHeader().header.width, 704);
    display.Draw(15);
    EXPECT_EQ(display.Snapshot(), before);
  }
}

// Collects what the render log is told while the test runs, with warnings turned on.
class RenderLogCapture {
 public:
  RenderLogCapture() {
    QLoggingCategory::setFilterRules(QStringLiteral("orvix.render.warning=true"));
    previous_ = qInstallMessageHandler(&RenderLogCapture::Handle);
  }
  ~RenderLogCapture() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
    std::lock_guard guard(lock_);
    lines_.clear();
  }
  static QStringList Lines() {
    std::lock_guard guard(lock_);
    return lines_;
  }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category == nullptr || qstrcmp(context.category, "orvix.render") != 0) {
      if (previous_ != nullptr) previous_(type, context, text);
      return;
    }
    std::lock_guard guard(lock_);
    lines_ << text;
  }
  static inline std::mutex lock_;
  static inline QStringList lines_;
  static inline QtMessageHandler previous_ = nullptr;
};

TEST_F(FrameSubmissionTest, ARefusalIsLoggedOnceUntilItsReasonChanges) {
  const test::MarkedFrame good = test::BuildFlatFrame(704, 480, 0, 0, 200);
  const test::MarkedFrame tooBig = test::BuildFlatFrame(1928, 1080, 0, 0, 0);
  BitmapInfo wrongDepth = MakeBgr24Header(8, 8);
  wrongDepth.header.bitCount = 32;
  const QString bigReason = QStringLiteral("frame of 1928 x 1080 is larger than 1920 x 1080");
  const QString depthReason = QStringLiteral("only 24-bit frames are shown (got 32 bits)");

  RenderLogCapture log;
  const auto submit = [&](const BitmapInfo& header, const uint8_t* pixels) {
    display.SubmitFrame(header, pixels, kTime);
  };
  for (int i = 0; i < 3; ++i) submit(tooBig.header, tooBig.pixels.data());
  submit(good.header, good.pixels.data());  // an accepted frame in between changes nothing
  submit(tooBig.header, tooBig.pixels.data());
  ASSERT_EQ(log.Lines().size(), 1);
  EXPECT_TRUE(log.Lines()[0].contains(bigReason)) << log.Lines()[0].toStdString();

  submit(wrongDepth, tooBig.pixels.data());
  submit(wrongDepth, tooBig.pixels.data());
  submit(tooBig.header, tooBig.pixels.data());
  ASSERT_EQ(log.Lines().size(), 3);
  EXPECT_TRUE(log.Lines()[1].contains(depthReason)) << log.Lines()[1].toStdString();
  EXPECT_TRUE(log.Lines()[2].contains(bigReason));

  // After a full reset (a new connection, a new search) the same refusal is told again.
  display.Reset(true);
  submit(tooBig.header, tooBig.pixels.data());
  EXPECT_EQ(log.Lines().size(), 4);
}

}  // namespace
}  // namespace orvix
