#include "shared/SentinelSharedState.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <variant>

namespace corvanta {
namespace {

// Dates are kept in nanoseconds since 1970, about 292 years either way; a stored number
// outside a safe part of that range is not a date this system wrote.
constexpr double maxStoredSeconds = 8.0e9;

// A value that is not an object or an array, as the parser reports it.
using Scalar = std::variant<std::monostate, std::int64_t, std::uint64_t, double, std::string>;

std::optional<std::int64_t> integerOf(const Scalar& value) {
    if (const auto* signedValue = std::get_if<std::int64_t>(&value)) return *signedValue;
    const auto* unsignedValue = std::get_if<std::uint64_t>(&value);
    if (unsignedValue == nullptr || *unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return static_cast<std::int64_t>(*unsignedValue);
}

std::optional<double> numberOf(const Scalar& value) {
    if (const auto* real = std::get_if<double>(&value)) return *real;
    if (const auto* signedValue = std::get_if<std::int64_t>(&value)) return static_cast<double>(*signedValue);
    if (const auto* unsignedValue = std::get_if<std::uint64_t>(&value)) return static_cast<double>(*unsignedValue);
    return std::nullopt;
}

std::optional<std::string> stringOf(Scalar& value) {
    auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) return std::nullopt;
    return std::move(*text);
}

// The parser's events, decoded into the state as they come. Each member is taken by its last
// value, as a document would keep it; a member whose value has the wrong type is absent until a
// later value of the right type replaces it. Containers no member asks for are passed over.
class StateReader {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return scalar({}); }
    bool boolean(bool) { return scalar({}); }
    bool number_integer(number_integer_t value) { return scalar(value); }
    bool number_unsigned(number_unsigned_t value) { return scalar(value); }
    bool number_float(number_float_t value, const string_t&) { return scalar(value); }
    bool string(string_t& value) { return scalar(std::move(value)); }
    bool binary(binary_t&) { return scalar({}); }
    bool key(string_t& key) {
        key_ = std::move(key);
        return true;
    }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

    std::optional<SentinelSharedState> state() {
        if (!schemaVersion_ || !selfMoves_ || !offered_) return std::nullopt;
        return SentinelSharedState{*schemaVersion_, std::move(*selfMoves_), std::move(*offered_)};
    }

private:
    enum class Place { state, selfMoves, selfMove, offered, passedOver };

    bool open(bool isObject) {
        if (places_.size() >= maximumJsonDepth) return false;
        if (places_.empty()) {
            if (!isObject) return false;
            places_.push_back(Place::state);
            return true;
        }
        places_.push_back(placeOfContainer(isObject));
        return true;
    }

    // Where an object or array that opens here leads; a member it cannot be loses its value.
    Place placeOfContainer(bool isObject) {
        switch (places_.back()) {
            case Place::state:
                if (key_ == "selfMoves" && !isObject) {
                    selfMoves_.emplace();
                    return Place::selfMoves;
                }
                if (key_ == "recentlyOfferedBundleIDs" && !isObject) {
                    offered_.emplace();
                    return Place::offered;
                }
                setStateMember({});
                return Place::passedOver;
            case Place::selfMoves:
                if (isObject && selfMoves_) {
                    move_ = {};
                    return Place::selfMove;
                }
                selfMoves_.reset();
                return Place::passedOver;
            case Place::selfMove: setMoveMember({}); return Place::passedOver;
            case Place::offered: offered_.reset(); return Place::passedOver;
            case Place::passedOver: return Place::passedOver;
        }
        return Place::passedOver;
    }

    bool close() {
        const Place closed = places_.back();
        places_.pop_back();
        if (closed == Place::selfMove && selfMoves_) {
            if (move_.bundlePath && move_.basename && move_.movedAt && std::fabs(*move_.movedAt) <= maxStoredSeconds) {
                selfMoves_->push_back({std::move(*move_.bundlePath), std::move(*move_.basename),
                                       dateFromReferenceSeconds(*move_.movedAt)});
            } else {
                selfMoves_.reset();
            }
        }
        return true;
    }

    bool scalar(Scalar value) {
        if (places_.empty()) return false;  // the text is a single value, not an object
        switch (places_.back()) {
            case Place::state: setStateMember(std::move(value)); break;
            case Place::selfMoves: selfMoves_.reset(); break;
            case Place::selfMove: setMoveMember(std::move(value)); break;
            case Place::offered:
                if (auto identifier = stringOf(value); identifier && offered_) {
                    offered_->push_back(std::move(*identifier));
                } else {
                    offered_.reset();
                }
                break;
            case Place::passedOver: break;
        }
        return true;
    }

    // A member of the state whose value is `value`, or a container where that is empty.
    void setStateMember(const Scalar& value) {
        if (key_ == "schemaVersion") schemaVersion_ = integerOf(value);
        if (key_ == "selfMoves") selfMoves_.reset();
        if (key_ == "recentlyOfferedBundleIDs") offered_.reset();
    }

    void setMoveMember(Scalar value) {
        if (key_ == "bundlePath") move_.bundlePath = stringOf(value);
        if (key_ == "basename") move_.basename = stringOf(value);
        if (key_ == "movedAt") move_.movedAt = numberOf(value);
    }

    struct MoveMembers {
        std::optional<std::string> bundlePath;
        std::optional<std::string> basename;
        std::optional<double> movedAt;
    };

    std::vector<Place> places_;
    std::string key_;
    std::optional<std::int64_t> schemaVersion_;
    std::optional<std::vector<SelfMovedApp>> selfMoves_;
    std::optional<std::vector<std::string>> offered_;
    MoveMembers move_;
};

}  // namespace

void to_json(Json& json, const SentinelSharedState& state) {
    json = Json{{"schemaVersion", state.schemaVersion},
                {"selfMoves", state.selfMoves},
                {"recentlyOfferedBundleIDs", state.recentlyOfferedBundleIDs}};
}

std::optional<SentinelSharedState> readSentinelSharedState(std::istream& json) {
    StateReader reader;
    if (!Json::sax_parse(json, &reader)) return std::nullopt;
    return reader.state();
}

}  // namespace corvanta
