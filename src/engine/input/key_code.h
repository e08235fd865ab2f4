// Keyboard keys the desktop build knows, and a compact set of them.
#pragma once
#include <cstdint>
#include <string_view>

namespace eng {

enum class KeyCode : uint8_t {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    Delete,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// "A", "Alpha1", "UpArrow"...; "None" for anything else.
std::string_view KeyCodeName(KeyCode key);
// The inverse of KeyCodeName; None when unknown.
KeyCode KeyCodeFromName(std::string_view name);

// Which keys are held: one bit per key code.
struct KeySet {
    uint64_t bits[2] = {0, 0};
    bool Has(KeyCode k) const {
        const unsigned i = static_cast<unsigned>(k);
        return (bits[i >> 6] >> (i & 63)) & 1u;
    }
    void Set(KeyCode k, bool down) {
        const unsigned i = static_cast<unsigned>(k);
        const uint64_t mask = uint64_t{1} << (i & 63);
        if (down)
            bits[i >> 6] |= mask;
        else
            bits[i >> 6] &= ~mask;
    }
    void Clear() { bits[0] = bits[1] = 0; }
    friend bool operator==(const KeySet&, const KeySet&) = default;
};
static_assert(static_cast<unsigned>(KeyCode::Count) <= 128);

}  // namespace eng
