#pragma once

namespace corvanta {

// Where the service manager listens for the privileged helper; the folder is root-owned 0755
// and the socket 0666, so any user may connect and the helper judges each peer.
inline constexpr char helperSocketPath[] = "/run/corvanta/com.dwo.corvanta.helper.sock";

}  // namespace corvanta
