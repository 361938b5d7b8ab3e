/*
 * Turns a request into JSON text and back. Decoding is event-driven: sax_parse calls RequestReader
 * for each token, and a callback that returns false ends the parse. The reader is a small state
 * machine in which level_ tells where in the text it stands, member_ which key came last and seen_
 * which keys have come. The request is handed out only after its object has closed.
 */
#include "platform/xpc/XpcRequest.h"

#include "platform/foundation/Json.h"
#include "platform/xpc/Frame.h"

namespace corvanta {
namespace {

// Builds the request while the text is read: anything out of shape, and the first item beyond
// the cap, stops the reading at once, so an oversized list costs no more than the cap.
class RequestReader final : public nlohmann::json_sax<Json> {
public:
    explicit RequestReader(std::size_t maxItems) : maxItems_(maxItems) {}

    std::optional<XpcRequest> request() const {
        if (!finished_) return std::nullopt;
        return request_;
    }

    bool null() override { return false; }
    bool boolean(bool value) override {
        // Inside the list the level is items, so a boolean among the items fails here too.
        if (level_ != Level::object || member_ != Member::force) return false;
        request_.force = value;
        return true;
    }
    bool number_integer(number_integer_t) override { return false; }
    bool number_unsigned(number_unsigned_t) override { return false; }
    bool number_float(number_float_t, const string_t&) override { return false; }
    bool binary(binary_t&) override { return false; }
    bool string(string_t& value) override {
        if (level_ == Level::items) {
            // Tested before adding: with a cap of 1024, the 1025th item ends the parse.
            if (request_.items.size() >= maxItems_) return false;
            request_.items.push_back(std::move(value));
            return true;
        }
        if (level_ != Level::object || member_ != Member::selector) return false;
        request_.selector = std::move(value);
        return true;
    }
    bool start_object(std::size_t) override {
        if (level_ != Level::outside || finished_) return false;
        level_ = Level::object;
        return true;
    }
    bool key(string_t& name) override {
        if (level_ != Level::object) return false;
        int bit = 0;
        if (name == "selector") {
            member_ = Member::selector;
            bit = 1;
        } else if (name == "items") {
            member_ = Member::items;
            bit = 2;
        } else if (name == "force") {
            member_ = Member::force;
            bit = 4;
        } else {
            return false;
        }
        // A repeated key is refused, so a later value can't replace an earlier one.
        if (seen_ & bit) return false;
        seen_ |= bit;
        return true;
    }
    bool end_object() override {
        // 7 is 1 + 2 + 4, all three keys. A text with only selector and force reaches 5 and is
        // refused.
        if (level_ != Level::object || seen_ != 7) return false;
        level_ = Level::outside;
        finished_ = true;
        return true;
    }
    bool start_array(std::size_t) override {
        if (level_ != Level::object || member_ != Member::items) return false;
        level_ = Level::items;
        return true;
    }
    bool end_array() override {
        if (level_ != Level::items) return false;
        level_ = Level::object;
        return true;
    }
    // Text after the closing brace is reported here once end_object has already set finished_, so
    // the flag is taken back.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        finished_ = false;
        return false;
    }

private:
    enum class Level { outside, object, items };
    enum class Member { none, selector, items, force };

    std::size_t maxItems_;
    XpcRequest request_;
    Level level_ = Level::outside;
    Member member_ = Member::none;
    int seen_ = 0;
    bool finished_ = false;
};

}  // namespace

std::string encodeXpcRequest(const XpcRequest& request) {
    // The strings must be valid UTF-8, otherwise dump() throws.
    return Json{{"selector", request.selector}, {"items", request.items}, {"force", request.force}}.dump();
}

std::optional<XpcRequest> decodeXpcRequest(std::string_view body, std::size_t maxItems) {
    if (body.size() > maxFrameBytes) return std::nullopt;
    RequestReader reader(maxItems);
    // The final true makes the parser insist that nothing but whitespace follows the object.
    if (!Json::sax_parse(body, &reader, Json::input_format_t::json, true)) return std::nullopt;
    return reader.request();
}

}  // namespace corvanta
