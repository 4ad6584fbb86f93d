#pragma once
// Owning holder of a Firebird interface object: gives it back (release() or
// dispose()) when it goes out of scope, so that no failure path leaks one.
// The header needs only the forward declarations; the giving back is in
// IBDatabase.cpp, where the interfaces are complete.
#include <utility>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
class IMetadataBuilder;
class IBlob;
class IXpbBuilder;
class IStatus;
class IProvider;
} // namespace Firebird

namespace curavel {

void RestituisciFirebird(Firebird::IAttachment *p) noexcept;
void RestituisciFirebird(Firebird::ITransaction *p) noexcept;
void RestituisciFirebird(Firebird::IStatement *p) noexcept;
void RestituisciFirebird(Firebird::IResultSet *p) noexcept;
void RestituisciFirebird(Firebird::IMessageMetadata *p) noexcept;
void RestituisciFirebird(Firebird::IMetadataBuilder *p) noexcept;
void RestituisciFirebird(Firebird::IBlob *p) noexcept;
void RestituisciFirebird(Firebird::IXpbBuilder *p) noexcept;
void RestituisciFirebird(Firebird::IStatus *p) noexcept;
void RestituisciFirebird(Firebird::IProvider *p) noexcept;

template <class T>
class RifFirebird {
public:
    RifFirebird() = default;
    explicit RifFirebird(T *p) noexcept : p_(p) {}
    RifFirebird(const RifFirebird &) = delete;
    RifFirebird &operator=(const RifFirebird &) = delete;
    RifFirebird(RifFirebird &&o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RifFirebird &operator=(RifFirebird &&o) noexcept
    {
        if (this != &o)
            reset(std::exchange(o.p_, nullptr));
        return *this;
    }
    ~RifFirebird() { reset(); }

    T *get() const noexcept { return p_; }
    T *operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // Gives back the object held, if any, and holds p.
    void reset(T *p = nullptr) noexcept
    {
        T *vecchio = std::exchange(p_, p);
        if (vecchio)
            RestituisciFirebird(vecchio);
    }
    // The object was freed by a call that ends it on success (commit, rollback,
    // detach, free, close): forget it without giving it back a second time.
    void consumato() noexcept { p_ = nullptr; }

private:
    T *p_ = nullptr;
};

} // namespace curavel
