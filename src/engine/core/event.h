// Event<Args...>: an ordered list of listeners. Connect returns a ScopedConnection that
// disconnects when it goes away, so a subscriber's subscriptions end with it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

namespace detail {
struct EventCore {
    virtual ~EventCore() = default;
    virtual void Disconnect(uint64_t id) = 0;
};
}  // namespace detail

class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(std::weak_ptr<detail::EventCore> core, uint64_t id) : _core(std::move(core)), _id(id) {}
    ScopedConnection(ScopedConnection&& o) noexcept : _core(std::move(o._core)), _id(std::exchange(o._id, 0)) {}
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            Disconnect();
            _core = std::move(o._core);
            _id = std::exchange(o._id, 0);
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { Disconnect(); }

    void Disconnect() {
        if (_id != 0) {
            if (auto c = _core.lock()) c->Disconnect(_id);
            _id = 0;
        }
        _core.reset();
    }
    // Keeps the listener for the event's whole life.
    void Release() {
        _core.reset();
        _id = 0;
    }
    bool Connected() const { return _id != 0 && !_core.expired(); }

private:
    std::weak_ptr<detail::EventCore> _core;
    uint64_t _id = 0;
};

// Owns several connections; disconnects them all together.
class ConnectionBag {
public:
    void Add(ScopedConnection c) { _connections.push_back(std::move(c)); }
    ConnectionBag& operator+=(ScopedConnection c) {
        Add(std::move(c));
        return *this;
    }
    void Clear() { _connections.clear(); }
    size_t Size() const { return _connections.size(); }

private:
    std::vector<ScopedConnection> _connections;
};

template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() : _core(std::make_shared<Core>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    [[nodiscard]] ScopedConnection Connect(Listener fn) {
        const uint64_t id = ++_core->nextId;
        _core->slots.push_back(std::make_unique<Slot>(Slot{id, std::move(fn)}));
        return ScopedConnection(_core, id);
    }
    // For listeners that live as long as the event itself (scene wiring, tests).
    void ConnectForever(Listener fn) { Connect(std::move(fn)).Release(); }

    // Listeners run in the order they connected. One connected during the call waits for the
    // next call; one disconnected during the call is skipped. Listeners are called where they
    // are, not copied: each slot is an object of its own that the slot list may move around, and
    // a disconnected slot is only freed once no call is running.
    void Invoke(Args... args) const {
        auto core = _core;  // stays alive even if a listener destroys the event's owner
        ++core->depth;
        const size_t n = core->slots.size();
        for (size_t i = 0; i < n && i < core->slots.size(); ++i) {
            const Slot& slot = *core->slots[i];
            if (slot.id != 0) slot.fn(args...);
        }
        if (--core->depth == 0 && core->dirty) core->Compact();
    }
    void operator()(Args... args) const { Invoke(args...); }

    bool HasListeners() const {
        for (const auto& s : _core->slots)
            if (s->id != 0) return true;
        return false;
    }
    size_t ListenerCount() const {
        size_t n = 0;
        for (const auto& s : _core->slots) n += s->id != 0;
        return n;
    }
    void Clear() {
        for (auto& s : _core->slots) s->id = 0;
        _core->dirty = true;
        if (_core->depth == 0) _core->Compact();
    }

private:
    struct Slot {
        uint64_t id;
        Listener fn;
    };
    struct Core final : detail::EventCore {
        std::vector<std::unique_ptr<Slot>> slots;
        uint64_t nextId = 0;
        int depth = 0;
        bool dirty = false;
        void Disconnect(uint64_t id) override {
            for (auto& s : slots)
                if (s->id == id) {
                    s->id = 0;
                    dirty = true;
                }
            if (depth == 0) Compact();
        }
        void Compact() {
            std::erase_if(slots, [](const std::unique_ptr<Slot>& s) { return s->id == 0; });
            dirty = false;
        }
    };
    std::shared_ptr<Core> _core;
};

}  // namespace eng
