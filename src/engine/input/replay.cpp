/*
 * Turns sampled input into a line-based text recording and reads it back. RecordingInputSource
 * wraps another source: once Open has written the header, each Sample passes through the wrapped
 * source and appends one "f" line, and Close adds an "end" line with the frame count.
 * ReplayInputSource parses a whole recording before playback, then its Sample hands out the stored
 * frames in order. FormatReplayFrame and ParseFrame share one field order, so a change to either
 * needs the same change in the other. Recording failures stick in _status and stop further records
 * without disturbing the input itself.
 */
#include "input/replay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "core/log.h"
#include "core/screen.h"

namespace eng {

namespace {

constexpr std::string_view kMagic = "MENAGERIE-REPLAY";

// Splits a line into space-separated words.
std::vector<std::string_view> Words(std::string_view line) {
    // The words are views into `line`, so they must not outlive its text. A run of spaces gives no
    // empty words; a tab counts as part of a word.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool ParseInt(std::string_view w, int& out) {
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    // Requiring the parse to stop at the word's end refuses "12x", which from_chars alone would
    // accept as 12. An overflowing number fails through ec.
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

bool ParseFloat(std::string_view w, float& out) {
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    // from_chars also accepts "inf" and "nan", hence the finite check.
    return r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(out);
}

bool ParseDouble(std::string_view w, double& out) {
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    return r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(out);
}

bool ParseWhole(std::string_view w, uint64_t& out) {
    // For an unsigned type from_chars takes no minus sign, so "-1" is refused rather than wrapped.
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

bool ParseHex(std::string_view w, uint64_t& out) {
    // Takes bare digits as {:x} writes them; "0x1f" would stop at the x and fail.
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out, 16);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

// `f` must arrive freshly constructed, because cancelled ids are added to those it already holds.
// A false return can leave it half filled, so the caller has to drop it.
bool ParseFrame(const std::vector<std::string_view>& w, int version, InputFrame& f) {
    // f dt down x y held jx jy keys0 keys1 touches [id x y]* [c pointerCanceled [id]*]
    if (w.size() < 11) return false;
    int down = 0, held = 0, touches = 0;
    if (!ParseFloat(w[1], f.deltaTime) || f.deltaTime < 0.0f) return false;
    if (!ParseInt(w[2], down) || (down != 0 && down != 1)) return false;
    if (!ParseFloat(w[3], f.pointerPosition.x) || !ParseFloat(w[4], f.pointerPosition.y)) return false;
    if (!ParseInt(w[5], held) || (held != 0 && held != 1)) return false;
    if (!ParseFloat(w[6], f.joystickAxes.x) || !ParseFloat(w[7], f.joystickAxes.y)) return false;
    if (!ParseHex(w[8], f.keys.bits[0]) || !ParseHex(w[9], f.keys.bits[1])) return false;
    // This range keeps the size computed next small and the loop below inside the fixed touches
    // array.
    if (!ParseInt(w[10], touches) || touches < 0 || touches > kMaxTouches) return false;
    // With two touches this is 11 + 3 * 2 = 17, so a cancel part would have "c" at w[17], the
    // pointer flag at w[18] and ids from w[19].
    const size_t touchesEnd = 11 + 3 * static_cast<size_t>(touches);
    if (w.size() < touchesEnd) return false;
    if (w.size() > touchesEnd) {
        // Cancels: version 2 on; at least the pointer's flag, at most one id per finger.
        const size_t cancelIds = w.size() - touchesEnd - 2;
        // With a single word after the touches, cancelIds has wrapped to a huge unsigned value.
        // The size test rejects that line before cancelIds is compared.
        if (version < 2 || w.size() < touchesEnd + 2 || w[touchesEnd] != "c" ||
            cancelIds > static_cast<size_t>(kMaxTouches))
            return false;
        int pointer = 0;
        if (!ParseInt(w[touchesEnd + 1], pointer) || (pointer != 0 && pointer != 1)) return false;
        f.pointerCanceled = pointer == 1;
        for (size_t i = 0; i < cancelIds; ++i) {
            int id = 0;
            // MarkCanceled silently skips an id it already has, so a repeated one is refused here
            // instead of vanishing.
            if (!ParseInt(w[touchesEnd + 2 + i], id) || f.FingerCanceled(id)) return false;
            f.MarkCanceled(id);
        }
    }
    f.pointerDown = down == 1;
    f.joystickHeld = held == 1;
    f.touchCount = touches;
    for (int i = 0; i < touches; ++i) {
        TouchPoint& t = f.touches[static_cast<size_t>(i)];
        const size_t at = 11 + 3 * static_cast<size_t>(i);
        if (!ParseInt(w[at], t.fingerId) || !ParseFloat(w[at + 1], t.position.x) ||
            !ParseFloat(w[at + 2], t.position.y))
            return false;
    }
    return true;
}

// Meta keys and values stay on one line and keys stay one word.
std::string OneLine(std::string_view s, bool word) {
    std::string out(s);
    // A line break inside a value would start a new record when read back. "a b\nc" becomes
    // "a_b_c" as a word and "a b c" as a value.
    for (char& c : out)
        if (c == '\n' || c == '\r' || (word && c == ' ')) c = word ? '_' : ' ';
    return out;
}

}  // namespace

std::string ReplayHeader::Meta(std::string_view key) const {
    // The first entry wins when a key occurs twice. A missing key and an empty value both give an
    // empty string.
    for (const auto& [k, v] : meta)
        if (k == key) return v;
    return {};
}

// Returns the record without its newline; the caller adds it. Flags go out as 1 or 0 because fmt
// would print a bool as a word, which ParseFrame refuses.
std::string FormatReplayFrame(const InputFrame& f) {
    // fmt writes the shortest text that reads back to the same float.
    std::string line = fmt::format("f {} {} {} {} {} {} {} {:x} {:x} {}", f.deltaTime, f.pointerDown ? 1 : 0,
                                   f.pointerPosition.x, f.pointerPosition.y, f.joystickHeld ? 1 : 0, f.joystickAxes.x,
                                   f.joystickAxes.y, f.keys.bits[0], f.keys.bits[1], f.touchCount);
    for (int i = 0; i < f.touchCount; ++i) {
        const TouchPoint& t = f.touches[static_cast<size_t>(i)];
        line += fmt::format(" {} {} {}", t.fingerId, t.position.x, t.position.y);
    }
    // The cancel part appears only when there is something to tell: a cancelled pointer with
    // finger 3 adds " c 1 3".
    if (f.pointerCanceled || f.canceledCount > 0) {
        line += fmt::format(" c {}", f.pointerCanceled ? 1 : 0);
        for (int i = 0; i < f.canceledCount; ++i) line += fmt::format(" {}", f.canceledFingers[static_cast<size_t>(i)]);
    }
    return line;
}

RecordingInputSource::RecordingInputSource(std::shared_ptr<InputSource> inner) : _inner(std::move(inner)) {}

// Makes sure the end record is written even when the owner never calls Close, though its status is
// then lost.
RecordingInputSource::~RecordingInputSource() { Close(); }

ReplayStatus RecordingInputSource::Open(const std::string& path, const ReplayHeader& header) {
    // A recording still open gets its end record before the members are reused for the new one.
    Close();
    _path = path;
    _frames = 0;
    _status = {};
    // Binary mode keeps '\n' as a single byte on every platform. An existing file is overwritten.
    _file = std::fopen(path.c_str(), "wb");
    if (!_file) {
        _status = {ReplayError::CannotOpen, fmt::format("Replay {}: cannot create the file", path)};
        return _status;
    }
    // Sample compares the live screen with this size, so a header that differs from it leads to a
    // screen record before the first frame.
    _screenWidth = header.screenWidth;
    _screenHeight = header.screenHeight;
    std::string text =
        fmt::format("{} {}\nscreen {} {}\n", kMagic, kReplayFormatVersion, header.screenWidth, header.screenHeight);
    // Seed, clock and meta have to precede the frames, since Parse accepts them only while it has
    // read none. An empty clock is left out because its record needs exactly two words.
    if (header.seed) text += fmt::format("seed {}\n", *header.seed);
    if (!header.clock.empty()) text += fmt::format("clock {}\n", OneLine(header.clock, true));
    for (const auto& [k, v] : header.meta) text += fmt::format("meta {} {}\n", OneLine(k, true), OneLine(v, false));
    if (std::fputs(text.c_str(), _file) < 0)
        _status = {ReplayError::WriteFailed, fmt::format("Replay {}: cannot write", path)};
    return _status;
}

ReplayStatus RecordingInputSource::Close() {
    // Repeated calls are harmless: without an open file the last status comes back.
    if (!_file) return _status;
    if (std::fprintf(_file, "end %d\n", _frames) < 0 && _status.ok())
        _status = {ReplayError::WriteFailed, fmt::format("Replay {}: cannot write", _path)};
    // fclose flushes what stdio still buffers, so a full disk may show up only here. An earlier
    // error is kept in favour of this one.
    if (std::fclose(_file) != 0 && _status.ok())
        _status = {ReplayError::WriteFailed, fmt::format("Replay {}: cannot write", _path)};
    _file = nullptr;
    return _status;
}

// `line` must bring its own newline. The frame number in the error is one past the frames fully
// written, as _frames grows only after a success.
void RecordingInputSource::Write(const std::string& line) {
    if (!_file || !_status.ok()) return;
    if (std::fputs(line.c_str(), _file) < 0) {
        // Once: the run goes on, the replay is lost.
        _status = {ReplayError::WriteFailed, fmt::format("Replay {}: cannot write frame {}", _path, _frames + 1)};
        Log::Error(_status.message);
    }
}

void RecordingInputSource::Sample(float unscaledDt, InputFrame& frame) {
    if (_inner) _inner->Sample(unscaledDt, frame);
    // Set after the inner source has run, so the recording holds the real frame time whatever that
    // source left there.
    frame.deltaTime = unscaledDt;
    if (!_file || !_status.ok()) return;
    // A size change is written ahead of the frame sampled with it, so the reader meets it before
    // that frame.
    if (Screen::width != _screenWidth || Screen::height != _screenHeight) {
        _screenWidth = Screen::width;
        _screenHeight = Screen::height;
        Write(fmt::format("screen {} {}\n", _screenWidth, _screenHeight));
    }
    Write(FormatReplayFrame(frame) + '\n');
    // Only frames written without error count, because Parse compares this number with the frames
    // it finds.
    if (_status.ok()) ++_frames;
}

// Parse refuses a negative pause, so one is recorded as 0.
void RecordingInputSource::RecordPause(double seconds) { Write(fmt::format("pause {}\n", std::max(seconds, 0.0))); }

ReplayStatus ReplayInputSource::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {ReplayError::CannotOpen, fmt::format("Replay {}: cannot open the file", path)};
    std::ostringstream text;
    // An empty file inserts nothing here, and Parse then reports the empty text as not a replay.
    text << in.rdbuf();
    return Parse(text.str(), path);
}

ReplayStatus ReplayInputSource::Parse(std::string_view text, std::string_view name) {
    _header = {};
    _frames.clear();
    _events.clear();
    _next = 0;
    // Drops the frames and events read so far, so a failed parse leaves nothing to play. The
    // header keeps what was already read.
    auto fail = [&](ReplayError e, std::string message) {
        _frames.clear();
        _events.clear();
        return ReplayStatus{e, fmt::format("Replay {}: {}", name, message)};
    };

    size_t lineNo = 0;
    bool ended = false;
    bool sawScreen = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        const bool lastLineComplete = eol != std::string_view::npos;
        if (!lastLineComplete) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        // Without a final newline this lands past the text's end and stops the loop; a final
        // newline adds no extra empty line.
        pos = eol + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto w = Words(line);
        if (lineNo == 1) {
            if (w.size() != 2 || w[0] != kMagic) return fail(ReplayError::NotAReplay, "not a replay file");
            int version = 0;
            if (!ParseInt(w[1], version)) return fail(ReplayError::NotAReplay, "not a replay file");
            if (version < kOldestReplayFormatVersion || version > kReplayFormatVersion)
                return fail(ReplayError::WrongVersion,
                            fmt::format("format version {}, this build reads versions {} to {}", version,
                                        kOldestReplayFormatVersion, kReplayFormatVersion));
            // Later branches test this version, so a "pause" in a version 2 file ends up as an
            // unknown record.
            _header.version = version;
            continue;
        }
        if (ended) {
            if (w.empty()) continue;
            return fail(ReplayError::Malformed, fmt::format("line {}: text after the end record", lineNo));
        }
        if (w.empty()) continue;
        // The writer ends every line; a last line without its end was cut mid-write.
        if (!lastLineComplete && w[0] != "end")
            return fail(ReplayError::Truncated, fmt::format("cut short after frame {}", _frames.size()));
        if (w[0] == "f") {
            InputFrame f;
            if (!ParseFrame(w, _header.version, f))
                return fail(ReplayError::Malformed, fmt::format("line {}: bad frame record", lineNo));
            _frames.push_back(f);
        } else if (w[0] == "screen" && !sawScreen && _frames.empty()) {
            // Only the first screen record ahead of all frames sets the header's size. From
            // version 3 on, further ones become events.
            if (w.size() != 3 || !ParseInt(w[1], _header.screenWidth) || !ParseInt(w[2], _header.screenHeight) ||
                _header.screenWidth <= 0 || _header.screenHeight <= 0)
                return fail(ReplayError::Malformed, fmt::format("line {}: bad screen record", lineNo));
            sawScreen = true;
        } else if (w[0] == "screen" && _header.version >= 3) {
            // The event carries the index of the frame that follows it: after two frames it gets
            // 2, and _frames[2] is the third.
            ReplayEvent e{ReplayEvent::Kind::Screen, static_cast<int>(_frames.size())};
            if (w.size() != 3 || !ParseInt(w[1], e.width) || !ParseInt(w[2], e.height) || e.width <= 0 || e.height <= 0)
                return fail(ReplayError::Malformed, fmt::format("line {}: bad screen record", lineNo));
            _events.push_back(e);
        } else if (w[0] == "pause" && _header.version >= 3) {
            ReplayEvent e{ReplayEvent::Kind::Pause, static_cast<int>(_frames.size())};
            if (w.size() != 2 || !ParseDouble(w[1], e.seconds) || e.seconds < 0.0)
                return fail(ReplayError::Malformed, fmt::format("line {}: bad pause record", lineNo));
            _events.push_back(e);
        } else if (w[0] == "seed" && _header.version >= 3 && _frames.empty() && !_header.seed) {
            uint64_t seed = 0;
            if (w.size() != 2 || !ParseWhole(w[1], seed))
                return fail(ReplayError::Malformed, fmt::format("line {}: bad seed record", lineNo));
            // A second seed record no longer matches this branch and is reported as unknown; the
            // same goes for clock.
            _header.seed = seed;
        } else if (w[0] == "clock" && _header.version >= 3 && _frames.empty() && _header.clock.empty()) {
            if (w.size() != 2) return fail(ReplayError::Malformed, fmt::format("line {}: bad clock record", lineNo));
            _header.clock = std::string(w[1]);
        } else if (w[0] == "meta" && _frames.empty()) {
            if (w.size() < 2) return fail(ReplayError::Malformed, fmt::format("line {}: bad meta record", lineNo));
            // w[1] points into `line`, so the pointer difference is its offset. In "meta level
            // two" the key ends at 10 and the value starts at 11, keeping the second space.
            const size_t valueAt = static_cast<size_t>(w[1].data() - line.data()) + w[1].size();
            // "meta level" has length 10 and would start its value at 11, where substr throws; the
            // clamp gives an empty value.
            std::string_view value = line.substr(std::min(valueAt + 1, line.size()));
            _header.meta.emplace_back(std::string(w[1]), std::string(value));
        } else if (w[0] == "end") {
            int count = -1;
            if (w.size() != 2 || !ParseInt(w[1], count))
                return fail(ReplayError::Malformed, fmt::format("line {}: bad end record", lineNo));
            // Also catches an end record cut within its digits: "end 12" left from "end 120" does
            // not match 120 frames.
            if (count != static_cast<int>(_frames.size()))
                return fail(ReplayError::Truncated,
                            fmt::format("the end record counts {} frames, the file holds {}", count, _frames.size()));
            ended = true;
        } else {
            return fail(ReplayError::Malformed, fmt::format("line {}: unknown record \"{}\"", lineNo, w[0]));
        }
    }
    if (lineNo == 0) return fail(ReplayError::NotAReplay, "empty file, not a replay");
    if (!ended)
        return fail(ReplayError::Truncated, fmt::format("cut short after frame {} (no end record)", _frames.size()));
    return {};
}

void ReplayInputSource::Sample(float unscaledDt, InputFrame& frame) {
    if (finished()) {
        // The recording stopped, not the player: whatever was held is let go as a cancel.
        frame.ClearCanceled();
        // The pointer and touches are read for their cancels before being cleared below. On the
        // next call nothing is held any more, so the cancels last a single frame.
        frame.pointerCanceled = frame.pointerDown;
        for (int i = 0; i < frame.touchCount; ++i) frame.MarkCanceled(frame.touches[static_cast<size_t>(i)].fingerId);
        frame.pointerDown = false;
        frame.touchCount = 0;
        frame.keys.Clear();
        frame.joystickHeld = false;
        frame.deltaTime = unscaledDt;
        return;
    }
    // Replaces the whole frame, recorded deltaTime included, so `unscaledDt` plays no part until
    // the recording runs out.
    frame = _frames[_next++];
}

}  // namespace eng
