// Loading skin pictures by file name from <module path>/img, through the library as the
// program binds it.

#include <string>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "skin_library.h"
#include "skinlib/skin_bitmap_handle.h"

namespace orvix::test {
namespace {

std::u16string U16(const QString& s) { return s.toStdU16String(); }

class SkinPictures : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    ASSERT_TRUE(QDir(folder_.path()).mkdir("img"));
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    picture.setPixel(4, 2, qRgb(255, 0, 255));
    picture.setPixel(0, 0, qRgb(254, 0, 255));  // near magenta stays opaque
    ASSERT_TRUE(picture.save(Img("good.bmp"), "BMP"));
    ASSERT_TRUE(picture.save(Img("really_png.bmp"), "PNG"));
    WriteFile("corrupt.bmp", QByteArray("BM\x10\x00\x00\x00garbage-not-a-bitmap", 26));
    WriteFile("empty.bmp", QByteArray());
    // The program passes its folder with a trailing separator.
    ASSERT_EQ(Skin().setModulePath(U16(folder_.path() + "/").c_str()), 1);
  }

  QString Img(const QString& name) const { return folder_.path() + "/img/" + name; }

  void WriteFile(const QString& name, const QByteArray& bytes) const {
    QFile f(Img(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // Returns the result and the handle; a poisoned handle shows whether out was written.
  std::pair<int, SkinBitmapPtr> Load(const std::u16string& name) const {
    auto* poison = reinterpret_cast<OrvixSkinBitmap*>(uintptr_t{0x1});
    OrvixSkinBitmap* out = poison;
    const int result = Skin().getBitmapHandlePath(name.c_str(), &out);
    EXPECT_NE(out, poison) << "out left untouched";
    if (out == poison) out = nullptr;
    return {result, SkinBitmapPtr(out)};
  }

  QTemporaryDir folder_;
};

TEST_F(SkinPictures, LoadsByFileNameWithMagentaTransparent) {
  auto [result, handle] = Load(u"good.bmp");
  ASSERT_EQ(result, 1);
  ASSERT_NE(handle, nullptr);
  const QImage& image = SkinBitmapImage(handle.get());
  EXPECT_EQ(image.size(), QSize(5, 3));
  EXPECT_EQ(image.pixel(1, 1), qRgba(10, 20, 30, 255));
  EXPECT_EQ(qAlpha(image.pixel(4, 2)), 0);
  EXPECT_EQ(image.pixel(0, 0), qRgba(254, 0, 255, 255));
}

TEST_F(SkinPictures, MissingOrUnreadableFilesGiveNullAndZero) {
  for (const char16_t* name : {u"absent.bmp", u"corrupt.bmp", u"empty.bmp", u"really_png.bmp"}) {
    auto [result, handle] = Load(name);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(handle, nullptr);
  }
}

TEST_F(SkinPictures, NullFileNameLeavesOutAlone) {
  auto* poison = reinterpret_cast<OrvixSkinBitmap*>(uintptr_t{0x1});
  OrvixSkinBitmap* out = poison;
  EXPECT_EQ(Skin().getBitmapHandlePath(nullptr, &out), 0);
  EXPECT_EQ(out, poison);
}

TEST_F(SkinPictures, NamesThatLeaveTheSkinFolderAreRefused) {
  // A real picture one level up, reachable only by escaping img/.
  ASSERT_TRUE(QFile::copy(Img("good.bmp"), folder_.path() + "/outside.bmp"));
  const std::u16string absolute = U16(folder_.path() + "/outside.bmp");
  for (const std::u16string& name :
       {std::u16string(u"../outside.bmp"), std::u16string(u"..\\outside.bmp"),
        std::u16string(u"sub/../../outside.bmp"), std::u16string(u".."), absolute,
        std::u16string(u"\\img\\good.bmp"), std::u16string(u"C:\\good.bmp"), std::u16string()}) {
    auto [result, handle] = Load(name);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(handle, nullptr);
  }
  ASSERT_TRUE(QDir(folder_.path()).mkpath("img/sub"));
  ASSERT_TRUE(QFile::copy(Img("good.bmp"), Img("sub/inner.bmp")));
  EXPECT_EQ(Load(u"sub/inner.bmp").first, 1) << "a subfolder of img stays inside";
}

TEST_F(SkinPictures, PathsLongerThanTheBufferAreRefusedNotCut) {
  // 259 units fit the 260-unit buffer with its terminator; 260 do not.
  EXPECT_EQ(Skin().setModulePath(std::u16string(259, u'a').c_str()), 1);
  const std::u16string tooLong(260, u'a');
  EXPECT_EQ(Skin().setModulePath(tooLong.c_str()), 0);
  // After a refused folder no picture is read, not even one from a stale folder.
  EXPECT_EQ(Load(u"good.bmp").first, 0);

  ASSERT_EQ(Skin().setModulePath(U16(folder_.path() + "/").c_str()), 1);
  EXPECT_EQ(Load(u"good.bmp").first, 1);
  const size_t room = 259 - (folder_.path().size() + 1 + 5);  // "<folder>/" + "/img/"
  EXPECT_EQ(Load(std::u16string(room + 1, u'b')).first, 0);
}

TEST(SkinLibraryExports, EmptyModulePathIsAcceptedAndIdLoadsGiveNothing) {
  EXPECT_EQ(Skin().setModulePath(u""), 1);
  EXPECT_EQ(Skin().setModulePath(nullptr), 1);
  OrvixSkinBitmap* out = reinterpret_cast<OrvixSkinBitmap*>(uintptr_t{0x1});
  EXPECT_EQ(Skin().getBitmapHandleId(101, &out), 0);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace orvix::test
