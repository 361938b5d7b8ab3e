#pragma once

#include <string>
#include <vector>

namespace corvanta {

// The fixed explanation of how the analysis decides what is safe.
struct TransparencyContent {
    struct Section {
        int id = 0;
        std::string title;
        std::string body;
        friend bool operator==(const Section&, const Section&) = default;
    };

    std::string title;
    std::vector<Section> sections;

    static TransparencyContent current();
};

}  // namespace corvanta
