// Identity and lifetime of engine objects, and the checked reference that goes null when its object dies.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace platform {

// Every scene object and component has a life token. A copy is a new object with its own token.
class Object {
public:
    Object() : life_(std::make_shared<char>(0)) {}
    Object(const Object&) : life_(std::make_shared<char>(0)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    const std::shared_ptr<char>& Life() const { return life_; }
    bool Alive() const { return life_ != nullptr; }

protected:
    // References go null at once; the memory itself is freed later by the scene.
    void EndLife() { life_.reset(); }

private:
    std::shared_ptr<char> life_;
};

// Thrown when code reaches through a reference whose object was destroyed or never set.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) life_ = target->Life();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return ptr_ && !life_.expired() ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    T* Checked() const {
        T* target = get();
        if (!target) throw MissingReference("reference to a missing object");
        return target;
    }

    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

} // namespace platform
