#pragma once
#include <string>

class Session;

// The state snapshot printed by the `query` command, as one JSON line.
std::string Snapshot(Session& session);
