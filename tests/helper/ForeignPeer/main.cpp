// Exit status 0 when the helper answered the version request, 3 when it closed without a reply,
// 4 for any other failure.
#include <chrono>
#include <string>

#include "platform/xpc/XpcCall.h"

int main(int argc, char** argv) {
    if (argc != 2) return 4;
    const auto answer = corvanta::callXpcService(argv[1], {"helperVersionWithReply:", {}, false},
                                                 std::chrono::steady_clock::now() + std::chrono::seconds(30));
    if (answer) return 0;
    return answer.error().kind == corvanta::TransportError::Kind::closedWithoutReply ? 3 : 4;
}
