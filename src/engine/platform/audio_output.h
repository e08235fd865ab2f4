// The audio device the mixer plays through. Only opened and closed here; the audio module plays.
// Without a device the game runs silent.
#pragma once

namespace eng {

class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput() { Close(); }
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // False, with one warning, when there is no usable device.
    bool Open(int frequency = 48000, int channels = 2, int chunkSize = 1024);
    void Close();
    bool isOpen() const { return _open; }

private:
    bool _open = false;
    bool _subsystem = false;
};

}  // namespace eng
