// Replays: every frame's input written to a file while a run plays, and played back frame by
// frame so the run happens again exactly (same frame times, same input).
//
// The file is text, one record a line:
//   MENAGERIE-REPLAY <version>
//   screen <width> <height>
//   seed <n>                      the run's random seed (version 3 on; optional)
//   clock <ISO 8601>              the local clock when the run started (version 3 on; optional)
//   meta <key> <value>            any number; the app keeps its scene and so on here
//   f <dt> <down> <x> <y> <joystickHeld> <jx> <jy> <keys0> <keys1> <touches> [<id> <x> <y>]...
//     [c <pointerCanceled> [<finger id>]...]   only on a frame the system let something go
//   pause <seconds>               between frames: the app went to the background and came back
//                                 after that much time (version 3 on)
//   screen <width> <height>       between frames: the screen changed size (version 3 on)
//   end <frame count>
// A file without its end record was cut short and is refused. Version 1 files (written before
// cancels were recorded) still play: nothing in them is cancelled; version 2 files have no seed,
// clock, pauses or size changes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/input_source.h"

namespace eng {

inline constexpr int kReplayFormatVersion = 3;
inline constexpr int kOldestReplayFormatVersion = 1;

enum class ReplayError : uint8_t { None, CannotOpen, NotAReplay, WrongVersion, Truncated, Malformed, WriteFailed };

struct ReplayStatus {
    ReplayError error = ReplayError::None;
    std::string message;  // one line naming the file and what is wrong
    bool ok() const { return error == ReplayError::None; }
};

struct ReplayHeader {
    int version = kReplayFormatVersion;
    int screenWidth = 540;
    int screenHeight = 960;
    std::optional<uint64_t> seed;
    std::string clock;  // ISO 8601; empty when not recorded
    std::vector<std::pair<std::string, std::string>> meta;
    // The value of a meta key, or empty.
    std::string Meta(std::string_view key) const;
};

// What happened between two frames: the app went to the background for `seconds`, or the screen
// took a new size.
struct ReplayEvent {
    enum class Kind : uint8_t { Pause, Screen };
    Kind kind = Kind::Pause;
    int beforeFrame = 0;  // index of the frame it comes before (the frame count after the last)
    double seconds = 0.0;
    int width = 0, height = 0;
};

// Samples `inner` and writes each frame to the file; a change of the logical screen size
// (`Screen`) is written before the first frame that sees it.
class RecordingInputSource : public InputSource {
public:
    explicit RecordingInputSource(std::shared_ptr<InputSource> inner);
    ~RecordingInputSource() override;
    RecordingInputSource(const RecordingInputSource&) = delete;
    RecordingInputSource& operator=(const RecordingInputSource&) = delete;

    // Creates the file and writes the header.
    ReplayStatus Open(const std::string& path, const ReplayHeader& header);
    // Writes the end record; a file is complete only after this (the destructor does it too).
    ReplayStatus Close();

    void Sample(float unscaledDt, InputFrame& frame) override;
    // The app was in the background for `seconds` since the last frame.
    void RecordPause(double seconds);
    int framesWritten() const { return _frames; }
    const ReplayStatus& status() const { return _status; }

private:
    std::shared_ptr<InputSource> _inner;
    std::FILE* _file = nullptr;
    std::string _path;
    int _frames = 0;
    int _screenWidth = 0, _screenHeight = 0;
    ReplayStatus _status;
    void Write(const std::string& line);
};

// Plays a recorded file back. The whole file is read and checked before the first frame.
class ReplayInputSource : public InputSource {
public:
    ReplayStatus Load(const std::string& path);
    // The same from text in memory; `name` stands for the file in messages.
    ReplayStatus Parse(std::string_view text, std::string_view name);

    const ReplayHeader& header() const { return _header; }
    // Pauses and size changes, in order.
    const std::vector<ReplayEvent>& events() const { return _events; }
    int frameCount() const { return static_cast<int>(_frames.size()); }
    int position() const { return static_cast<int>(_next); }
    bool finished() const { return _next >= _frames.size(); }
    // The recorded real time of the frame the next Sample plays: the app runs that frame with
    // it. Zero once finished.
    float NextDeltaTime() const { return finished() ? 0.0f : _frames[_next].deltaTime; }

    // Plays the next recorded frame; after the last one, everything is released.
    void Sample(float unscaledDt, InputFrame& frame) override;

private:
    ReplayHeader _header;
    std::vector<InputFrame> _frames;
    std::vector<ReplayEvent> _events;
    size_t _next = 0;
};

// One frame as the file writes it (no line break).
std::string FormatReplayFrame(const InputFrame& frame);

}  // namespace eng
