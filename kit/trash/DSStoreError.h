#pragma once

#include <cstdint>
#include <string>

namespace corvanta {

// Why a .DS_Store file was rejected; compared by kind and payload.
struct DSStoreError {
    enum class Kind { badBlockID, unknownRecordType, truncated, badMagic, missingDSDB, tooManyNodes };

    Kind kind = Kind::truncated;
    std::uint32_t blockID = 0;  // badBlockID: the block number outside the address table
    std::string recordType;     // unknownRecordType: the value-type code

    static DSStoreError badBlockID(std::uint32_t block) { return {Kind::badBlockID, block, {}}; }
    static DSStoreError unknownRecordType(std::string code) { return {Kind::unknownRecordType, 0, std::move(code)}; }
    static DSStoreError truncated() { return {Kind::truncated, 0, {}}; }
    static DSStoreError badMagic() { return {Kind::badMagic, 0, {}}; }
    static DSStoreError missingDSDB() { return {Kind::missingDSDB, 0, {}}; }
    static DSStoreError tooManyNodes() { return {Kind::tooManyNodes, 0, {}}; }

    friend bool operator==(const DSStoreError&, const DSStoreError&) = default;
};

}  // namespace corvanta
