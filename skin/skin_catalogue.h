#pragma once
// Every picture file the program reads from img/, with the skin index whose rectangle gives its
// size and what it shows.

#include <span>
#include <string>

#include <QRect>

namespace orvix::skin {

enum class Glyph {
  Channel, Connect, Disconnect, Split1, Split4, Freeze, Unfreeze, Search, Live,
  Play, Pause, TimeUp, TimeDown, SearchTime, Exit,
};

// The four pictures of a button: <stem>_nor, _ovr, _dwn and, where the program asks for it, _dis.
enum class Face { Normal, Over, Down, Disabled };

struct ButtonArt {
  const char* stem;
  int skinIndex;
  Glyph glyph;
  const char* label;  // caption of the wide buttons, the number of a channel button
  bool hasDisabledPicture;  // search and live show their down picture while disabled
};

std::span<const ButtonArt> Buttons();

// "<stem>_nor.bmp" and so on.
std::string FaceFileName(const ButtonArt& button, Face face);

inline constexpr const char* kBackgroundFile = "viewersearch_bg.bmp";
inline constexpr int kSliderSkinIndex = 26;
inline constexpr const char* kTrackNormalFile = "posdn.bmp";
inline constexpr const char* kTrackActiveFile = "posrec.bmp";
inline constexpr const char* kThumbNormalFile = "pos_ovr.bmp";  // shown while idle
inline constexpr const char* kThumbActiveFile = "pos_nor.bmp";  // shown while dragged or focused
inline constexpr int kThumbSize = 16;

// The rectangle of a skin index as the skin library gives it (empty when it has none).
QRect SkinRect(int skinIndex);

}  // namespace orvix::skin
