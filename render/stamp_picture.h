#pragma once
// StampPicture: the time stamp's outlined picture, made again every second without allocating.
//
// The stamp "YYYY/MM/DD hh:mm:ss" keeps every character at the same place whatever its digits
// are (the font's digits share one advance and nothing kerns), and a column of the picture is
// touched only by the glyphs drawn over it. So the picture is put together column by column
// from pictures drawn once per font: a column under one digit place takes that place's digit
// from the ten pictures of "0000/00/00 00:00:00" to "9999/99/99 99:99:99"; a column where two
// neighbouring digit places meet (outlines and soft edges overlap there) takes it from the
// hundred pictures in which those two places hold every pair of digits. Each of those is what
// MakeOutlinedPicture makes of the whole text, so the picture put together is the one that
// drawing the stamp's text would give, pixel for pixel; the last Step checks that once and
// refuses a font for which it does not hold, and the caller then draws the text itself.
//
// Not locked itself: the display's overlay owns one and calls it with the display's mutex held.

#include <QColor>
#include <QFont>
#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

#include "wire/date_time_record.h"

namespace orvix {

class StampPicture {
 public:
  static constexpr int kLength = 19;  // "YYYY/MM/DD hh:mm:ss"

  // Starts making the pictures the stamp is put together from, for font; false, and nothing
  // kept, when the font does not allow it (digits of different advances, kerning, a column
  // under three digits). Cheap: the pictures themselves are drawn by Step.
  bool Begin(const QFont& font, const QColor& outline, const QColor& color);
  // Draws up to `pictures` more of the hundred pictures, then checks the whole once; true once
  // the stamp can be put together. Spread over frames, so no frame (and no redraw on the window
  // thread) pays for all hundred at once. False and Forgotten when the check fails.
  bool Step(int pictures);
  // Begin and every Step at once.
  bool Prepare(const QFont& font, const QColor& outline, const QColor& color);
  void Forget();
  bool Started() const { return started_; }
  bool Ready() const { return ready_; }

  // Whether the time's stamp can be put together (each field within its digits).
  static bool Fits(const DateTimeRecord& time);
  // Puts the time's stamp together in the one picture kept (Ready and Fits); allocates nothing.
  const QImage& Make(const DateTimeRecord& time);
  // The stamp last put together.
  const QImage& Picture() const { return picture_; }
  // The stamp text's advance, as MakeOutlinedPicture gives it.
  int Advance() const { return advance_; }

 private:
  using Digits = std::array<uint8_t, kLength>;  // a digit per digit place, 0 elsewhere
  static void DigitsOf(const DateTimeRecord& time, Digits& digits);
  void PutTogether(const Digits& digits);

  // How a column of the picture is found: from no digit place (the same in every picture),
  // one (ten pictures) or two neighbouring ones (a hundred).
  struct Column {
    uint8_t first = 0;   // the digit place, an index into the stamp's text
    uint8_t second = 0;  // the other one, for a column under two
    uint8_t places = 0;  // 0, 1 or 2
    uint32_t offset = 0; // into columns_: height_ pixels per variant
  };

  bool started_ = false;
  bool ready_ = false;
  int made_ = 0;  // pictures drawn so far, of 100
  QFont font_;
  QColor outline_, color_;
  int advance_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<Column> layout_;
  std::vector<uint32_t> columns_;  // each column's variants, one after the other
  std::vector<uint8_t> placeIndex_;  // per column: its first digit place's index in the pattern's digits
  QImage picture_;                 // never shared out, so writing into it never copies it
};

}  // namespace orvix
