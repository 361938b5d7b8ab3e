#pragma once

#include <cassert>
#include <utility>
#include <variant>

namespace corvanta {

// Wraps an error so that Result<T, E> can be built unambiguously even when T and E are alike.
template <typename E>
struct Failure {
    E error;
};

template <typename E>
Failure<std::decay_t<E>> fail(E&& error) {
    return {std::forward<E>(error)};
}

// A value or an error; the stand-in for a throwing call of the platform.
template <typename T, typename E>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure<E> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(state_); }
    const T& value() const& { assert(ok()); return std::get<0>(state_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
    const E& error() const { assert(!ok()); return std::get<1>(state_); }

    T valueOr(T fallback) const { return ok() ? std::get<0>(state_) : std::move(fallback); }

    friend bool operator==(const Result&, const Result&) = default;

private:
    std::variant<T, E> state_;
};

// Success without a value.
struct Done {
    friend bool operator==(Done, Done) = default;
};

}  // namespace corvanta
