#pragma once

#include <compare>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace corvanta {

// An immutable text held once however often it is copied: the rows of a large Trash name the same
// few folders over and over. Compares by the text, like the std::string it reads as.
class SharedText {
public:
    SharedText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
    SharedText(const char* text) : SharedText(std::string(text)) {}

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }

    friend bool operator==(const SharedText& a, const SharedText& b) {
        return a.text_ == b.text_ || *a.text_ == *b.text_;
    }

private:
    std::shared_ptr<const std::string> text_;
};

// An immutable text lying in a buffer it shares with other texts, such as the names and paths of
// the items of one Trash folder: a large Trash costs a few buffers rather than an allocation per
// text. The buffer lives as long as any text in it. Reads and compares as the std::string_view it is.
class SharedSlice {
public:
    SharedSlice() = default;
    // A text in a buffer of its own.
    SharedSlice(std::string text) {
        auto buffer = std::make_shared<const std::string>(std::move(text));
        const char* data = buffer->data();
        size_ = buffer->size();
        data_ = std::shared_ptr<const char>(std::move(buffer), data);
    }
    SharedSlice(const char* text) : SharedSlice(std::string(text)) {}
    // The `size` bytes at `data`, which lie in the buffer that `owner` keeps alive.
    SharedSlice(std::shared_ptr<const void> owner, const char* data, std::size_t size)
        : data_(std::move(owner), data), size_(size) {}

    std::string_view view() const { return {data_.get(), size_}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }

    friend bool operator==(const SharedSlice& a, std::string_view b) { return a.view() == b; }
    friend std::strong_ordering operator<=>(const SharedSlice& a, std::string_view b) { return a.view() <=> b; }

private:
    std::shared_ptr<const char> data_;
    std::size_t size_ = 0;
};

}  // namespace corvanta
