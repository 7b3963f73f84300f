/*
 * Holds the fixed list of buttons the skin draws and derives their file names and form rectangles.
 * Each entry ties a file stem to a skin index, a symbol, a caption and whether a disabled picture
 * exists. The list order is the order in which pictures are written and previewed. Rectangles come
 * from the skin library's GetCtrlRect export.
 */
#include "skin/skin_catalogue.h"

#include <array>

#include "skinlib/skin_exports.h"

namespace orvix::skin {
namespace {

// Thirty buttons: the sixteen channel keys, then the rest, whose skin indices follow the library's
// layout table rather than counting up.
constexpr std::array<ButtonArt, 30> kButtons = {{
    {"ch1", 1, Glyph::Channel, "1", true},       {"ch2", 2, Glyph::Channel, "2", true},
    {"ch3", 3, Glyph::Channel, "3", true},       {"ch4", 4, Glyph::Channel, "4", true},
    {"ch5", 5, Glyph::Channel, "5", true},       {"ch6", 6, Glyph::Channel, "6", true},
    {"ch7", 7, Glyph::Channel, "7", true},       {"ch8", 8, Glyph::Channel, "8", true},
    {"ch9", 9, Glyph::Channel, "9", true},       {"ch10", 10, Glyph::Channel, "10", true},
    {"ch11", 11, Glyph::Channel, "11", true},    {"ch12", 12, Glyph::Channel, "12", true},
    {"ch13", 13, Glyph::Channel, "13", true},    {"ch14", 14, Glyph::Channel, "14", true},
    {"ch15", 15, Glyph::Channel, "15", true},    {"ch16", 16, Glyph::Channel, "16", true},
    {"exit", 21, Glyph::Exit, "", true},
    {"div1", 19, Glyph::Split1, "", true},
    {"div4", 20, Glyph::Split4, "", true},
    {"connect", 17, Glyph::Connect, "CONNECT", true},
    {"disconnect", 18, Glyph::Disconnect, "DISCONNECT", true},
    {"frz", 22, Glyph::Freeze, "FREEZE", true},
    {"unfrz", 32, Glyph::Unfreeze, "UNFREEZE", true},
    {"search", 28, Glyph::Search, "SEARCH", false},
    {"live", 29, Glyph::Live, "LIVE", false},
    {"play", 24, Glyph::Play, "", true},
    {"pause", 23, Glyph::Pause, "", true},
    {"timeup", 31, Glyph::TimeUp, "", true},
    {"timedn", 30, Glyph::TimeDown, "", true},
    {"searchtime", 47, Glyph::SearchTime, "", true},
}};

}  // namespace

std::span<const ButtonArt> Buttons() { return kButtons; }

std::string FaceFileName(const ButtonArt& button, Face face) {
  static constexpr const char* kSuffix[] = {"_nor.bmp", "_ovr.bmp", "_dwn.bmp", "_dis.bmp"};
  // The suffixes are indexed by the order of the Face enumerators, so the two must stay aligned:
  // "ch1" with Face::Down gives "ch1_dwn.bmp".
  return std::string(button.stem) + kSuffix[static_cast<int>(face)];
}

QRect SkinRect(int skinIndex) {
  OrvixSkinRect r{0, 0, 0, 0};
  SKinDll_GetCtrlRect(skinIndex, &r);
  // The library's right and bottom are exclusive while QRect's second corner is inclusive, hence
  // the minus one: (681, 512, 721, 540) becomes 40 x 28. An unknown index leaves r at zeros, which
  // gives an empty QRect.
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

}  // namespace orvix::skin
