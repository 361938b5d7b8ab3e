// A registry of modal layers as the model keeps one, checked as the model checks its own.
// `CheckModalLayerTable.cmake` compiles it whole, which must build, and with the entry of layer
// LEFT_OUT deleted (the entries after it move up, as when its line is removed), which must not.
#include "app/model/ModalLayer.h"

namespace corvanta {

struct Entry {
    ModalLayer layer;
    const bool* shown;
    void (*close)();
};

constexpr bool shownFlag = false;
void closeLayer() {}

constexpr auto table = [] {
    std::array<Entry, modalLayerCount> entries{};
    std::size_t next = 0;
    for (std::size_t index = 0; index < modalLayerCount; ++index) {
#ifdef LEFT_OUT
        if (index == LEFT_OUT) continue;
#endif
        entries[next++] = Entry{ModalLayer(index), &shownFlag, &closeLayer};
    }
    return entries;
}();

static_assert(namesEveryModalLayer(table), "a modal layer has no entry");

}  // namespace corvanta
