/*
 * Sends each message down one path: Write records it in the active capture, drops it if it is
 * below the minimum level, then hands it to the custom sink or to standard error. The minimum
 * level, the sink and the current capture are process-wide state. Captures nest through their
 * saved pointers, so they must be destroyed in reverse order of construction.
 */
#include "core/log.h"

#include <cstdio>

namespace eng {

namespace {
Log::Sink& CustomSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel g_minimum = LogLevel::Debug;
LogCapture* g_capture = nullptr;

void DefaultSink(LogLevel level, std::string_view text) {
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    // Recording comes before the level test, so a capture sees a Debug line even when the minimum
    // is Error.
    if (g_capture) g_capture->_lines.push_back({level, std::string(text)});
    if (level < g_minimum) return;
    // A custom sink still runs during a capture; only standard error goes quiet.
    if (CustomSink())
        CustomSink()(level, text);
    else if (!g_capture)
        DefaultSink(level, text);
}

void Log::SetMinimumLevel(LogLevel level) { g_minimum = level; }
LogLevel Log::MinimumLevel() { return g_minimum; }
void Log::SetSink(Sink sink) { CustomSink() = std::move(sink); }
void Log::WriteToDefaultSink(LogLevel level, std::string_view text) {
    if (!g_capture) DefaultSink(level, text);
}

LogCapture::LogCapture() : _previous(g_capture), _previousLevel(g_minimum) { g_capture = this; }
LogCapture::~LogCapture() {
    g_capture = _previous;
    g_minimum = _previousLevel;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& l : _lines)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& l : _lines)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace eng
