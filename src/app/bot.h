// The built-in player of `menagerie sim --bot`: it plays the Game scene as a person would and
// only through a person's input (the joystick, taps and drags of the sim's finger). It reads the
// scene to decide, as a player reads the screen.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

class Session;

namespace menagerie {

struct BotOptions {
    bool report = false;        // one JSON line per milestone on standard output
    double maxGameSeconds = 0;  // stop after this much game time; 0: until nothing is left to do
    std::FILE* out = stdout;
};

class Bot {
public:
    Bot(Session& session, BotOptions options);
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // Decides the input of the next frame (call before each frame).
    void Step();
    // Nothing more to do, or out of time.
    bool finished() const;

private:
    struct State;
    std::unique_ptr<State> _s;
};

}  // namespace menagerie
