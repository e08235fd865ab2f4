// Base of everything the scene owns, and Ref<T>: a weak handle that reads empty once its
// target has been torn down at the end of the frame it was destroyed in.
#pragma once
#include <memory>
#include <type_traits>

namespace eng {

struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : _life(std::make_shared<LifeToken>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { _life->alive = false; }

    const std::shared_ptr<LifeToken>& lifeToken() const { return _life; }
    // True once Destroy was called, even before the teardown at the end of the frame.
    bool IsDestroyed() const { return _destroyPending || !_life->alive; }

protected:
    bool _destroyPending = false;
    friend class Scene;

private:
    std::shared_ptr<LifeToken> _life;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : _ptr(other._ptr), _life(other._life) {}

    void Reset(T* target = nullptr) {
        _ptr = target;
        _life = target ? static_cast<const Object*>(target)->lifeToken() : nullptr;
    }

    T* get() const { return (_life && _life->alive) ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    template <typename U>
    friend class Ref;
    T* _ptr = nullptr;
    std::shared_ptr<LifeToken> _life;
};

}  // namespace eng
