/*
 * Records input to replay files, plays them back and compares the frames, header and events, and
 * feeds damaged texts to the parser to check its errors. A RecordingInputSource wraps a scripted
 * or device source and writes what Input samples from it; a ReplayInputSource then takes its place
 * and supplies both the frame times and the input. The recorder must be opened before the first
 * sample and closed before the file is read. Input and Screen are shared by the whole process, so
 * the tests that install a source call Input::Reset around their work.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/screen.h"
#include "input/input.h"
#include "input/replay.h"
#include "support/temp_folder.h"

using namespace eng;

namespace {

// Binary mode keeps the bytes as written, so no line-end translation can hide what is really in
// the file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The folder is made on first use and shared by the tests of this process, so each test needs a
// file name of its own.
std::string TempPath(const char* name) {
    static const TempFolder folder("replay");
    return folder.File(name);
}

// Records a short session of scripted input with uneven frame times; returns every frame seen.
std::vector<InputFrame> RecordSession(const std::string& path) {
    // Drops whatever source and state an earlier test left, which would otherwise leak into the
    // first recorded frame.
    Input::Reset();
    auto script = std::make_shared<ScriptInputSource>();
    auto recorder = std::make_shared<RecordingInputSource>(script);
    ReplayHeader header;
    // The spaces check that a meta value is read to the end of its line and not just to the first
    // gap.
    header.meta = {{"seed", "42"}, {"scene", "Game with spaces"}};
    EXPECT_TRUE(recorder->Open(path, header).ok());
    Input::SetSource(recorder);

    std::vector<InputFrame> seen;
    // 1/60 and 1/30 have no short decimal form, so a writer that rounded them would fail the exact
    // comparison on playback.
    const float dts[] = {1.0f / 60.0f, 0.0213f, 1.0f / 30.0f, 0.1f / 3.0f};
    script->Tap({12.5f, 99.25f});
    script->Drag({100, 100}, {300.3f, 700.7f}, 0.2f);
    script->Joystick(0.3f, -0.7f);
    script->KeyDown(KeyCode::W);
    // Twenty frames go through the four times five times over, about 0.52 s in all, which is
    // longer than the 0.2 s drag.
    for (int i = 0; i < 20; ++i) {
        Input::Sample(dts[i % 4]);
        seen.push_back(Input::currentFrame());
    }
    // Closing comes before any reading: a file without its end record is refused as cut short.
    EXPECT_TRUE(recorder->Close().ok());
    EXPECT_EQ(recorder->framesWritten(), 20);
    Input::Reset();
    return seen;
}

}  // namespace

TEST(Replay, PlayingBackReproducesEveryFrame) {
    const std::string path = TempPath("roundtrip.replay");
    const std::vector<InputFrame> recorded = RecordSession(path);

    auto replay = std::make_shared<ReplayInputSource>();
    const ReplayStatus st = replay->Load(path);
    ASSERT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(replay->header().Meta("seed"), "42");
    EXPECT_EQ(replay->header().Meta("scene"), "Game with spaces");
    EXPECT_EQ(replay->header().screenWidth, 540);
    ASSERT_EQ(replay->frameCount(), 20);

    Input::SetSource(replay);
    for (size_t i = 0; i < recorded.size(); ++i) {
        // The time is asked for before sampling because it belongs to the frame about to be
        // played. Both it and the frame are compared exactly, with no tolerance, since a replay
        // that drifts by one bit can take a different course.
        const float dt = replay->NextDeltaTime();
        EXPECT_EQ(dt, recorded[i].deltaTime) << "frame " << i;
        Input::Sample(dt);
        EXPECT_TRUE(Input::currentFrame() == recorded[i])
            << "frame " << i << ": " << FormatReplayFrame(Input::currentFrame()) << " vs "
            << FormatReplayFrame(recorded[i]);
    }
    EXPECT_TRUE(replay->finished());
    // One sample more than was recorded. The script pressed W and never released it, so only the
    // end of the replay can let the key go.
    Input::Sample(0.016f);
    EXPECT_FALSE(Input::GetMouseButton()) << "after the last frame everything is let go";
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    Input::Reset();
    std::remove(path.c_str());
}

TEST(Replay, DamagedOrForeignFilesAreRefusedWithAClearMessage) {
    const std::string path = TempPath("damaged.replay");
    RecordSession(path);
    const std::string good = ReadAll(path);
    std::remove(path.c_str());
    // Index of the end record's first letter, just after the newline of frame 20. Cutting here
    // keeps all twenty frames and loses only the end record.
    const size_t lastFrameEnd = good.rfind("\nend ") + 1;

    // `message` is a fragment to be found somewhere in the error, not its full text.
    struct Case {
        const char* what;
        std::string text;
        ReplayError error;
        const char* message;
    };
    // Only the first line is replaced; the rest stays a good recording, so the version alone must
    // cause the refusal.
    const std::string version4 = "MENAGERIE-REPLAY 4" + good.substr(good.find('\n'));
    // The first cases cut a good recording. Taking 7 more characters off removes the last newline
    // and part of frame 20, leaving 19 whole frames. The count case keeps everything before the
    // second frame record, then claims 20 frames where there is 1. The others are written by hand,
    // each with one fault. In a frame record the time comes first, then the pointer's flag (0 or
    // 1) and position; later comes the touch count, followed by an id and position per touch. So a
    // count of 2 with the single touch "1 5 5" is malformed.
    const std::vector<Case> cases = {
        {"no end record", good.substr(0, lastFrameEnd), ReplayError::Truncated, "cut short after frame 20"},
        {"cut inside a frame", good.substr(0, lastFrameEnd - 7), ReplayError::Truncated, "cut short after frame 19"},
        {"end count disagrees", good.substr(0, good.find("\nf ", good.find("\nf ") + 1) + 1) + "end 20\n",
         ReplayError::Truncated, "counts 20 frames, the file holds 1"},
        {"another version", version4, ReplayError::WrongVersion, "format version 4, this build reads versions 1 to 3"},
        {"a pause in a file from before pauses", "MENAGERIE-REPLAY 2\npause 3\nend 0\n", ReplayError::Malformed,
         "unknown record \"pause\""},
        {"a negative pause", "MENAGERIE-REPLAY 3\npause -1\nend 0\n", ReplayError::Malformed,
         "line 2: bad pause record"},
        {"a seed after the first frame", "MENAGERIE-REPLAY 3\nf 0.1 0 0 0 0 0 0 0 0 0\nseed 4\nend 1\n",
         ReplayError::Malformed, "unknown record \"seed\""},
        {"a seed that is no number", "MENAGERIE-REPLAY 3\nseed -4\nend 0\n", ReplayError::Malformed,
         "line 2: bad seed record"},
        {"a screen of no size", "MENAGERIE-REPLAY 3\nscreen 540 960\nf 0.1 0 0 0 0 0 0 0 0 0\nscreen 0 5\nend 1\n",
         ReplayError::Malformed, "line 4: bad screen record"},
        {"a cancel in a file from before cancels", "MENAGERIE-REPLAY 1\nf 0.1 0 0 0 0 0 0 0 0 0 c 1\nend 1\n",
         ReplayError::Malformed, "line 2: bad frame record"},
        {"a cancel without its flag", "MENAGERIE-REPLAY 2\nf 0.1 0 0 0 0 0 0 0 0 0 c\nend 1\n", ReplayError::Malformed,
         "line 2: bad frame record"},
        {"a cancel with a bad flag", "MENAGERIE-REPLAY 2\nf 0.1 0 0 0 0 0 0 0 0 0 c 2\nend 1\n", ReplayError::Malformed,
         "line 2: bad frame record"},
        {"a finger cancelled twice", "MENAGERIE-REPLAY 2\nf 0.1 0 0 0 0 0 0 0 0 0 c 0 4 4\nend 1\n",
         ReplayError::Malformed, "line 2: bad frame record"},
        {"not a replay", "{\"cmd\":\"tap\"}\n", ReplayError::NotAReplay, "not a replay file"},
        {"empty", "", ReplayError::NotAReplay, "empty file"},
        {"bad frame", "MENAGERIE-REPLAY 1\nf 0.1 2 0 0 0 0 0 0 0 0\nend 1\n", ReplayError::Malformed,
         "line 2: bad frame record"},
        {"non-finite", "MENAGERIE-REPLAY 1\nf 0.1 1 nan 0 0 0 0 0 0 0\nend 1\n", ReplayError::Malformed,
         "line 2: bad frame record"},
        {"touch count lies", "MENAGERIE-REPLAY 1\nf 0.1 1 0 0 0 0 0 0 0 2 1 5 5\nend 1\n", ReplayError::Malformed,
         "line 2: bad frame record"},
        {"unknown record", "MENAGERIE-REPLAY 1\nzap\nend 0\n", ReplayError::Malformed, "unknown record \"zap\""},
    };
    for (const Case& c : cases) {
        // A new source for each case, so a frame count of 0 cannot be owed to an earlier parse.
        ReplayInputSource replay;
        const ReplayStatus st = replay.Parse(c.text, "run.replay");
        EXPECT_EQ(st.error, c.error) << c.what;
        // The name given to Parse must appear in every error, so that a user with several replays
        // knows which one failed.
        EXPECT_NE(st.message.find("Replay run.replay: "), std::string::npos) << c.what << ": " << st.message;
        EXPECT_NE(st.message.find(c.message), std::string::npos) << c.what << ": " << st.message;
        EXPECT_EQ(replay.frameCount(), 0) << c.what << ": a refused file plays nothing";
    }

    ReplayInputSource missing;
    EXPECT_EQ(missing.Load(TempPath("no-such.replay")).error, ReplayError::CannotOpen);
    // A null source will do here, as the recorder is only opened and never sampled.
    RecordingInputSource nowhere(nullptr);
    EXPECT_EQ(nowhere.Open("/nonexistent-dir/x.replay", {}).error, ReplayError::CannotOpen);
}

TEST(Replay, CancelsRoundTripAndOldFilesStillPlay) {
    // A finger held, then taken by the system: the replay must not turn it into a tap.
    auto device = std::make_shared<DeviceInputSource>();
    const std::string path = TempPath("cancel.replay");
    std::vector<InputFrame> recorded;
    {
        Input::Reset();
        auto recorder = std::make_shared<RecordingInputSource>(device);
        ASSERT_TRUE(recorder->Open(path, {}).ok());
        Input::SetSource(recorder);
        device->OnTouch(5, DeviceInputSource::TouchAction::Down, {10, 20});
        device->OnTouch(6, DeviceInputSource::TouchAction::Down, {30, 40});
        // The sample between the touches and ReleaseAll gives the fingers a frame in which they
        // are down; without it, press and cancel would fall into the same frame.
        Input::Sample(0.016f);
        recorded.push_back(Input::currentFrame());
        device->ReleaseAll();
        Input::Sample(0.016f);
        recorded.push_back(Input::currentFrame());
        ASSERT_TRUE(recorder->Close().ok());
        Input::Reset();
    }
    // Checked on the recorded frames first: if the cancel were missing from the recording, the
    // comparison below could still pass, with both sides equally wrong.
    EXPECT_TRUE(recorded[1].pointerCanceled);
    EXPECT_EQ(recorded[1].canceledCount, 2);
    auto replay = std::make_shared<ReplayInputSource>();
    ASSERT_TRUE(replay->Load(path).ok());
    std::remove(path.c_str());
    Input::SetSource(replay);
    for (const InputFrame& f : recorded) {
        Input::Sample(replay->NextDeltaTime());
        EXPECT_TRUE(Input::currentFrame() == f) << FormatReplayFrame(Input::currentFrame());
    }
    // Input still holds the last frame played, so the cancel is also checked through the calls
    // that game code uses. Both fingers, 5 and 6, are still listed in that frame, as cancelled.
    EXPECT_TRUE(Input::pointerCanceled());
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    Input::Reset();

    // A file of the first format: a press and a player's release.
    ReplayInputSource old;
    ASSERT_TRUE(old.Parse("MENAGERIE-REPLAY 1\nscreen 540 960\nf 0.016 1 5 6 0 0 0 0 0 1 0 5 6\n"
                          "f 0.016 0 5 6 0 0 0 0 0 0\nend 2\n",
                          "old")
                    .ok());
    ASSERT_EQ(old.frameCount(), 2);
    InputFrame f;
    // The source is sampled directly, without Input. The same `f` is passed each time, so Sample
    // must overwrite the flags of the frame before. The second record has the pointer up and no
    // cancel field, which reads as an ordinary release.
    old.Sample(0.016f, f);
    EXPECT_TRUE(f.pointerDown);
    old.Sample(0.016f, f);
    EXPECT_FALSE(f.pointerDown);
    EXPECT_FALSE(f.pointerCanceled);

    // A replay that stops while the finger is down lets it go as a cancel, not a tap.
    ReplayInputSource cut;
    ASSERT_TRUE(cut.Parse("MENAGERIE-REPLAY 2\nf 0.016 1 5 6 0 0 0 0 0 1 0 5 6\nend 1\n", "cut").ok());
    cut.Sample(0.016f, f);
    // The file holds one frame, so this second sample is already past its end.
    cut.Sample(0.016f, f);
    EXPECT_FALSE(f.pointerDown);
    EXPECT_TRUE(f.pointerCanceled);
}

TEST(Replay, SeedClockPausesAndScreenChangesRoundTrip) {
    const std::string path = TempPath("events.replay");
    Input::Reset();
    // The screen size is shared with other tests, so it is kept here and put back after recording.
    const int width = Screen::width, height = Screen::height;
    Screen::width = 540;
    Screen::height = 960;
    auto recorder = std::make_shared<RecordingInputSource>(std::make_shared<ScriptInputSource>());
    ReplayHeader header;
    // The largest 64-bit unsigned value, 2^64 - 1. Reading it as a signed integer or passing it
    // through a double would change it.
    header.seed = 18446744073709551615ull;
    header.clock = "2027-01-03T10:00:00+01:00";
    ASSERT_TRUE(recorder->Open(path, header).ok());
    Input::SetSource(recorder);
    Input::Sample(0.016f);
    // Recorded after one sample, so it belongs before frame index 1. Had it been tied to the frame
    // just sampled, it would come back as 0.
    recorder->RecordPause(12.345678901234567);
    Input::Sample(0.017f);
    Screen::width = 1080;  // the window was resized between frames 2 and 3
    Screen::height = 2400;
    // The recorder is not told of the resize; it has to notice the new size when it samples this
    // frame.
    Input::Sample(0.018f);
    Input::Sample(0.019f);
    recorder->RecordPause(3.0);  // paused when the run ended
    ASSERT_TRUE(recorder->Close().ok());
    Input::Reset();
    Screen::width = width;
    Screen::height = height;

    ReplayInputSource replay;
    const ReplayStatus st = replay.Load(path);
    ASSERT_TRUE(st.ok()) << st.message;
    // Pauses need version 3; the same record in a version 2 file is refused as unknown.
    EXPECT_EQ(replay.header().version, 3);
    EXPECT_EQ(replay.header().seed, 18446744073709551615ull);
    EXPECT_EQ(replay.header().clock, "2027-01-03T10:00:00+01:00");
    ASSERT_EQ(replay.frameCount(), 4);
    using K = ReplayEvent::Kind;
    // Pauses and screen changes share one list in the order they happened. The fourth frame has
    // the same size as the third and adds no event, so a size is written on change and not per
    // frame.
    ASSERT_EQ(replay.events().size(), 3u);
    EXPECT_EQ(replay.events()[0].kind, K::Pause);
    EXPECT_EQ(replay.events()[0].beforeFrame, 1);
    // Compared for equality, so the file must carry up to 17 significant digits, as a double needs
    // to survive a trip through text.
    EXPECT_EQ(replay.events()[0].seconds, 12.345678901234567) << "pauses keep every digit";
    EXPECT_EQ(replay.events()[1].kind, K::Screen);
    EXPECT_EQ(replay.events()[1].beforeFrame, 2);
    EXPECT_EQ(replay.events()[1].width, 1080);
    EXPECT_EQ(replay.events()[1].height, 2400);
    EXPECT_EQ(replay.events()[2].kind, K::Pause);
    // Four frames have indexes 0 to 3, so 4 means after the last. Whoever applies events only
    // ahead of a frame would miss this one.
    EXPECT_EQ(replay.events()[2].beforeFrame, 4) << "a pause after the last frame still counts";
    std::remove(path.c_str());
}

TEST(Replay, AnEmptyRunIsAValidReplay) {
    ReplayInputSource replay;
    // The end record has no newline after it and is still accepted. With no frames the replay is
    // finished at once, and asking for the next time gives 0 instead of reading past the end.
    ASSERT_TRUE(replay.Parse("MENAGERIE-REPLAY 1\nscreen 1080 1920\nend 0", "e").ok());
    EXPECT_EQ(replay.header().screenHeight, 1920);
    EXPECT_TRUE(replay.finished());
    EXPECT_EQ(replay.NextDeltaTime(), 0.0f);
}
