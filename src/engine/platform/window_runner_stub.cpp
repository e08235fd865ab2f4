// The headless build: there is no window to run.
#include <cstdio>

#include "platform/window_runner.h"

namespace eng {

// Lets callers of the window API link without SDL or GL: each entry point fails at once, and the
// callbacks passed in are never called.
WindowRunResult RunWindow(const WindowRunOptions&,
                          const std::function<std::unique_ptr<WindowContent>(std::string& error)>&) {
    std::fputs("menagerie play: this build has no window (built with MENAGERIE_WINDOW=OFF or without SDL2/epoxy)\n",
               stderr);
    WindowRunResult r;
    r.exitCode = 1;
    return r;
}

// Null is the only sign of failure here, with no reason given, so test the result before using it.
std::unique_ptr<WindowContent> MakeShowcaseContent(std::function<bool(WindowControls&)>) { return nullptr; }

std::unique_ptr<ShowcaseFrames> OpenShowcaseFrames(int, int, int, std::string& error) {
    error = "this build has no window";
    return nullptr;
}

}  // namespace eng
