#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/foundation/FileIO.h"

namespace corvanta {

// writeFileAtomically with the bytes made a piece at a time, so that a long file is never held
// whole: `produce` hands each piece to the writer it is given, which answers false once a write
// failed; `produce` returns false to give up (ECANCELED unless a write failed), and the file is then
// left as it was. Written beside the whole-text form, in FileIO.cpp.
using PieceWriter = std::function<bool(std::string_view)>;
Result<Done, Errno> writeFileAtomically(const std::string& path, const std::function<bool(const PieceWriter&)>& produce,
                                        mode_t mode = 0644);

}  // namespace corvanta
