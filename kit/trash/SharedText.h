#pragma once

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

}  // namespace corvanta
