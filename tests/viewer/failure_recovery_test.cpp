// Every failure leaves the operator in control, on the real form against the recorder
// simulator: a search the recorder answers with an error gives the search controls back at
// once; an error that arrives after Live leaves the live form alone; a date that does not exist
// is refused before anything is sent; a refused login gives the link up and Connect back; a
// recorder's error box never holds the pictures up.

#include <QMessageBox>

#include "ui/status_texts.h"
#include "tests/viewer/request_log_fixture.h"
#include "ui/bitmap_slider.h"
#include "ui/search_date_check.h"
#include "wire/error_codes.h"
#include "wire/packed_date_time.h"

namespace orvix::test {
namespace {

using std::chrono::milliseconds;
using Ids = std::vector<int>;

const Ids kDateEdits = {control::kYearEdit, control::kMonthEdit, control::kDayEdit,
                        control::kHourEdit, control::kMinuteEdit, control::kSecondEdit};
const Ids kSearchInputs = {control::kTimeUp, control::kTimeDown, control::kSearchTime};
const char* const kNoData = "ERR CODEC NODATA";

class FailureRecoveryTest : public RequestLogTest {
 protected:
  BitmapSlider* Slider() { return static_cast<BitmapSlider*>(view().Control(control::kSlider)); }

  void ExpectEnabled(const Ids& ids, bool enabled) {
    for (int id : ids) EXPECT_EQ(Enabled(id), enabled) << "control " << id;
  }

  // The live form exactly: every channel of the 16-channel recorder, Freeze, Unfreeze and
  // Search on; Live, Play, Pause, the search inputs and the date edits off; the slider
  // inactive.
  void ExpectLiveForm() {
    for (int n = 1; n <= 16; ++n) EXPECT_TRUE(Enabled(n)) << "channel " << n;
    ExpectEnabled({control::kFreeze, control::kUnfreeze, control::kSearch}, true);
    ExpectEnabled({control::kLive, control::kPlay, control::kPause}, false);
    ExpectEnabled(kSearchInputs, false);
    ExpectEnabled(kDateEdits, false);
    EXPECT_FALSE(Slider()->IsActive());
  }

  // The form ready for the next search: date edits, Search Time, Time Up and Down and the
  // slider usable, Live the way out; nothing found, so nothing to play.
  void ExpectSearchForm() {
    ExpectEnabled(kDateEdits, true);
    ExpectEnabled(kSearchInputs, true);
    EXPECT_TRUE(Slider()->IsActive());
    EXPECT_TRUE(Enabled(control::kLive));
    ExpectEnabled({control::kPlay, control::kPause}, false);
  }

  // True when the status text stays `text` for the whole time (the progress dots' ticks,
  // every 100 ms, would write "PLEASE WAIT..." over it).
  bool StatusStays(const QString& text, milliseconds time) {
    bool kept = true;
    PumpUntil([&] { return !(kept = kept && Status() == text); }, time);
    return kept;
  }

  void TypeDate(const std::array<QString, 6>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) Type(kDateEdits[i], fields[i]);
  }

  void ConnectAndSearch() {
    StartWithLog();
    ConnectWith("1234");
    ASSERT_EQ(Status(), status::kConnectionSuccess);
    ASSERT_TRUE(PumpUntil([&] { return Enabled(16); }));
    Click(control::kSearch);
    ASSERT_TRUE(Enabled(control::kSearchTime));
  }
};

// The recorder has nothing at the time asked for and answers with an error: the error stops
// the dots and stays in the status field, the search controls come back while the error's box
// still waits for the operator, the next search goes out, and Live gives the live form back.
TEST_F(FailureRecoveryTest, SearchAnsweredWithAnErrorGivesTheSearchBack) {
  ConnectAndSearch();
  const QString recordedYear = Text(control::kYearEdit);
  Type(control::kYearEdit, "2000");  // a real date, years before the recording
  Click(control::kSearchTime);
  ASSERT_TRUE(PumpUntil([&] { return Status() == kNoData; }, milliseconds(10000))) << Status().toStdString();
  ASSERT_TRUE(PumpUntil([&] { return view().OpenMessageBoxes().size() == 1; }));
  EXPECT_EQ(view().OpenMessageBoxes()[0], kNoData);
  ExpectSearchForm();
  EXPECT_TRUE(StatusStays(kNoData, milliseconds(600)));

  CloseMessageBoxes();
  EXPECT_EQ(Status(), kNoData);
  // The next search goes out at once and finds the recording.
  Type(control::kYearEdit, recordedYear);
  const auto sent = RequestsOf([&] { Click(control::kSearchTime); });
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], "REQ_PLAY_STOP");
  EXPECT_EQ(sent[1].rfind("REQ_SEARCH_TIME at=", 0), 0u) << sent[1];
  ASSERT_TRUE(PumpUntil([&] { return Status() == status::kSuccess; }, milliseconds(10000)));
  EXPECT_TRUE(Enabled(control::kPlay));

  // One more refused search, then Live: the live form exactly, and it stays so.
  Type(control::kYearEdit, "2000");
  Click(control::kSearchTime);
  ASSERT_TRUE(PumpUntil([&] { return Status() == kNoData; }, milliseconds(10000)));
  CloseMessageBoxes();
  Click(control::kLive);
  ExpectLiveForm();
  PumpFor(milliseconds(500));
  ExpectLiveForm();
  EXPECT_TRUE(WaitForPictures(3));
}

// Live pressed while a search still waits for its answer (the search began in search mode
// before anything was played, so the form's mode is still live): the dots stop with Live, and
// the error that answers the abandoned search later is shown like any other error without
// giving search controls to the live form.
TEST_F(FailureRecoveryTest, ErrorAfterLiveLeavesTheLiveFormAlone) {
  ConnectAndSearch();
  Type(control::kYearEdit, "2000");
  // Both in one turn of the event loop: the answer cannot be taken in between.
  view().OnCommand(control::kSearchTime);
  view().OnCommand(control::kLive);
  ASSERT_TRUE(PumpUntil([&] { return Status() == kNoData; }, milliseconds(10000))) << Status().toStdString();
  ASSERT_TRUE(PumpUntil([&] { return view().OpenMessageBoxes().size() == 1; }));
  ExpectLiveForm();
  EXPECT_TRUE(StatusStays(kNoData, milliseconds(500)));
  ExpectLiveForm();
}

// A recorder error nobody asked for, during live video: its box opens with its text, and while
// it stays open the link goes on reading: for the next 10 s the pictures keep coming at the
// recorder's pace and the recorder never has to wait for the viewer to take what it sends.
TEST_F(FailureRecoveryTest, AnUnaskedErrorDuringLiveVideoLeavesThePicturesRunning) {
  recorder::RecorderOptions o = Recorder16();
  o.faults.errorAfterRecords = 30;
  o.faults.errorCode = kErrInvalidChannel;
  StartWithLog(o);
  ConnectWith("1234");
  ASSERT_TRUE(PumpUntil([&] { return view().OpenMessageBoxes().size() == 1; }, milliseconds(10000)));
  EXPECT_EQ(view().OpenMessageBoxes()[0], "ERR NVALID CHANNEL.");
  EXPECT_EQ(Status(), "ERR NVALID CHANNEL.");
  ExpectLiveForm();

  // Second by second, about 30 pictures each (29.97 a second); the box stays open throughout.
  for (int second = 0; second < 10; ++second) {
    const uint64_t from = view().session().decoder().Totals().pictures;
    PumpFor(milliseconds(1000));
    const uint64_t shown = view().session().decoder().Totals().pictures - from;
    EXPECT_GE(shown, 20u) << "second " << second;
    ASSERT_EQ(view().OpenMessageBoxes().size(), 1u);
  }
  EXPECT_FALSE(view().stayUp().NoVideoShown());
  EXPECT_EQ(CountLines(Log(), "send_waited"), 0) << "the recorder had to wait for the viewer";
  CloseMessageBoxes();
  EXPECT_TRUE(WaitForPictures(3));
}

// A date or time that does not exist, or lies outside the years the recorder counts, is
// refused with a hint naming the field: nothing is sent, the form stays as it was. A real
// date at the edge (29 February of a leap year) goes out exactly as typed.
TEST_F(FailureRecoveryTest, ImpossibleDatesAreRefusedBeforeAnythingIsSent) {
  ConnectAndSearch();
  struct Case {
    std::array<QString, 6> typed;  // year, month, day, hour, minute, second
    const char* hint;
  } cases[] = {
      {{"2009", "13", "1", "0", "0", "0"}, "Insert valid month"},
      {{"2009", "0", "1", "0", "0", "0"}, "Insert valid month"},
      {{"2009", "2", "31", "0", "0", "0"}, "Insert valid day"},
      {{"2009", "2", "29", "0", "0", "0"}, "Insert valid day"},
      {{"2009", "4", "31", "0", "0", "0"}, "Insert valid day"},
      {{"2009", "5", "", "0", "0", "0"}, "Insert valid day"},
      {{"2009", "5", "1", "24", "0", "0"}, "Insert valid hour"},
      {{"2009", "5", "1", "0", "60", "0"}, "Insert valid minute"},
      {{"2009", "5", "1", "0", "0", "60"}, "Insert valid second"},
      {{"1969", "12", "31", "23", "59", "59"}, "Insert valid year"},
      {{"2106", "2", "7", "6", "28", "16"}, "Insert valid year"},
      {{"67545", "5", "1", "0", "0", "0"}, "Insert valid year"},  // 2009 once cut to 16 bits
      {{"", "5", "1", "0", "0", "0"}, "Insert valid year"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint + std::string(" for ") + c.typed[0].toStdString() + "-" + c.typed[1].toStdString() + "-" +
                 c.typed[2].toStdString() + " " + c.typed[3].toStdString() + ":" + c.typed[4].toStdString() + ":" +
                 c.typed[5].toStdString());
    TypeDate(c.typed);
    const QString statusBefore = Status();
    EXPECT_EQ(RequestsOf([&] { Click(control::kSearchTime); }), std::vector<std::string>{});
    EXPECT_EQ(view().OpenMessageBoxes(), std::vector<QString>{c.hint});
    EXPECT_EQ(Status(), statusBefore);
    ExpectEnabled(kSearchInputs, true);
    EXPECT_TRUE(Slider()->IsActive());
    CloseMessageBoxes();
  }

  TypeDate({"2008", "2", "29", "12", "0", "0"});
  EXPECT_EQ(RequestsOf([&] { Click(control::kSearchTime); }),
            (std::vector<std::string>{"REQ_PLAY_STOP", "REQ_SEARCH_TIME at=2008-02-29 12:00:00"}));
  ASSERT_TRUE(PumpUntil([&] { return Status() == kNoData; }, milliseconds(10000)));  // before the recording
  CloseMessageBoxes();
}

// A refused login gives the link up by itself: the refusal's text stays, its box opens, Connect
// is back, and the right password works at once.
TEST_F(FailureRecoveryTest, RefusedLoginGivesConnectBack) {
  StartWithLog();
  ConnectWith("4321");
  EXPECT_EQ(Status(), "ERR WRONG PASSWORD.");
  ASSERT_TRUE(PumpUntil([&] {
    return Enabled(control::kConnect) && !view().session().connection().IsEstablished() &&
           !view().session().connection().HasWorkers();
  }));
  ASSERT_TRUE(PumpUntil([&] { return view().OpenMessageBoxes().size() == 1; }));
  EXPECT_EQ(view().OpenMessageBoxes()[0], "ERR WRONG PASSWORD.");
  EXPECT_TRUE(PumpUntil([&] { return CountLines(Log(), "client_closed") == 1; }))
      << "the recorder sees the refused client go";
  EXPECT_EQ(Status(), "ERR WRONG PASSWORD.");

  CloseMessageBoxes();
  ConnectWith("1234");
  EXPECT_EQ(Status(), status::kConnectionSuccess);
  EXPECT_TRUE(WaitForPictures(3));
}

}  // namespace
}  // namespace orvix::test
