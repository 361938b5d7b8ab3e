#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/trash/DSBytes.h"
#include "kit/trash/DSStoreError.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// One record of a .DS_Store B-tree.
struct DSRecord {
    std::string filename;
    std::string structId;                    // four-character record code, e.g. "ptbL"
    std::optional<std::string> stringValue;  // only for "ustr" values

    friend bool operator==(const DSRecord&, const DSRecord&) = default;
};

// Reader of the .DS_Store container: a "Bud1" buddy-allocator file holding a "DSDB" B-tree.
struct DSStore {
    // Deepest nesting of B-tree nodes the walk follows.
    static constexpr std::size_t maximumDepth = 1024;

    using RecordSink = std::function<void(DSRecord&&)>;
    // Whether the records of a four-character code are wanted.
    using RecordCodes = std::function<bool(std::string_view structId)>;

    // The records in walk order (each child's records before the record that follows it),
    // or the first fault found. Never reads outside `bytes`; loops and overlapping blocks end in tooManyNodes.
    static Result<std::vector<DSRecord>, DSStoreError> parse(std::string_view bytes);
    // The same walk handing each record to `onRecord` as it is read, so that the records need not
    // all be held at once; after a fault the records already handed on are not to be trusted.
    // With `wanted`, the other records are checked and passed over without decoding their texts.
    static Result<Done, DSStoreError> walk(const DSBytes& bytes, const RecordSink& onRecord,
                                           const RecordCodes& wanted = {});
};

}  // namespace corvanta
