#pragma once

#include <string>

#include "platform/xpc/UnixSocket.h"

namespace corvanta {

// The stand-in for code-signing checks between the application and the privileged helper.

// True when only root can change what `path` names: walking from "/" without following links,
// every component is owned by root and writable by nobody else (ancestors may be sticky shared
// folders such as /tmp), and the last one has the wanted kind.
enum class PathKind { regularFile, directory };
bool isRootControlledPath(const std::string& path, PathKind kind);

// Helper side: the peer process runs the trusted executable (the same file as /proc/<pid>/exe),
// and that executable's path is root-controlled.
bool peerRunsTrustedExecutable(const PeerCredentials& peer, const std::string& trustedExecutable);

// Client side: the peer is root, and the socket lies in a root-controlled folder.
bool peerIsRootBehindRootFolder(const PeerCredentials& peer, const std::string& socketPath);

}  // namespace corvanta
