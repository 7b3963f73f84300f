#pragma once
// The form's controls: their ids, the skin index that places each, and the pictures of the
// skinned buttons.

#include <array>
#include <string_view>

namespace orvix::control {

inline constexpr int kFirstChannel = 1;  // channel buttons 1..16 have ids 1..16
inline constexpr int kLastChannel = 16;
inline constexpr int kExit = 17;
inline constexpr int kSplit1 = 18;
inline constexpr int kSplit4 = 19;
inline constexpr int kConnect = 20;
inline constexpr int kDisconnect = 21;
inline constexpr int kFreeze = 22;
inline constexpr int kUnfreeze = 23;
inline constexpr int kSearch = 24;
inline constexpr int kLive = 25;
inline constexpr int kPlay = 26;
inline constexpr int kPause = 27;
inline constexpr int kTimeUp = 28;
inline constexpr int kTimeDown = 29;
inline constexpr int kSearchTime = 30;
inline constexpr int kSlider = 31;
inline constexpr int kAddressEdit = 1001;
inline constexpr int kPortEdit = 1002;
inline constexpr int kIdEdit = 1003;
inline constexpr int kPasswordEdit = 1004;
inline constexpr int kYearEdit = 1015;
inline constexpr int kMonthEdit = 1016;
inline constexpr int kDayEdit = 1017;
inline constexpr int kHourEdit = 1018;
inline constexpr int kMinuteEdit = 1019;
inline constexpr int kSecondEdit = 1020;
inline constexpr int kAudioCheck = 1021;
inline constexpr int kStatusText = 1022;
inline constexpr int kRecordedEndText = 1023;
inline constexpr int kRecordedStartText = 1024;

}  // namespace orvix::control

namespace orvix::skin {

// Skin indices of the form's areas.
inline constexpr int kSlider = 26;
inline constexpr int kDisplay = 34;
inline constexpr int kRecordedStartCaption = 48;
inline constexpr int kRecordedEndCaption = 50;
inline constexpr int kModeLabel = 52;
inline constexpr int kProgress = 54;
inline constexpr int kRightStateLabel = 55;
inline constexpr int kLeftStateLabel = 56;
inline constexpr int kVersion = 57;

// The ordinary controls with their skin index, in the order they are placed.
struct PlacedControl {
  int id;
  int skinIndex;
};
inline constexpr std::array<PlacedControl, 14> kPlacedControls = {{
    {control::kRecordedStartText, 49},
    {control::kRecordedEndText, 51},
    {control::kStatusText, 53},
    {control::kAddressEdit, 35},
    {control::kPortEdit, 36},
    {control::kIdEdit, 37},
    {control::kPasswordEdit, 38},
    {control::kYearEdit, 41},
    {control::kMonthEdit, 42},
    {control::kDayEdit, 43},
    {control::kHourEdit, 44},
    {control::kMinuteEdit, 45},
    {control::kSecondEdit, 46},
    {control::kAudioCheck, 40},
}};

// A skinned button other than the channel buttons: its id, skin index, the stem of its four
// picture names ("<stem>_nor.bmp", "_ovr", "_dwn", "_dis") and whether the down picture also
// serves as the disabled one.
struct SkinnedButton {
  int id;
  int skinIndex;
  std::string_view stem;
  bool downWhenDisabled;
};
inline constexpr std::array<SkinnedButton, 14> kButtons = {{
    {control::kExit, 21, "exit", false},
    {control::kSplit1, 19, "div1", false},
    {control::kSplit4, 20, "div4", false},
    {control::kConnect, 17, "connect", false},
    {control::kDisconnect, 18, "disconnect", false},
    {control::kFreeze, 22, "frz", false},
    {control::kUnfreeze, 32, "unfrz", false},
    {control::kSearch, 28, "search", true},
    {control::kLive, 29, "live", true},
    {control::kPlay, 24, "play", false},
    {control::kPause, 23, "pause", false},
    {control::kTimeUp, 31, "timeup", false},
    {control::kTimeDown, 30, "timedn", false},
    {control::kSearchTime, 47, "searchtime", false},
}};

}  // namespace orvix::skin
