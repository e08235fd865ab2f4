// Opening a web page in the user's browser. Only http and https addresses are opened, and the
// address goes to the launcher as one argument (never through a shell), so no text in it can run
// a command.
#pragma once
#include <string>
#include <string_view>

namespace eng {

// True for an http:// or https:// address with a host, no spaces or control characters, and a
// sane length.
bool IsOpenableUrl(std::string_view url);

// Starts `launcher url` detached and returns at once; false (with a warning) when the address is
// refused or the launcher cannot be started. `launcher` is looked up in PATH unless it has a '/'.
bool OpenURL(std::string_view url, const std::string& launcher = "xdg-open");

}  // namespace eng
