#include "kit/removal/ElevatedTrashMover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <set>

#include "kit/removal/ElevatedTrashCommand.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

struct PlannedMove {
    FileURL url;
    std::string source;  // the resolved path
    FileURL destination;
    std::optional<DiskIdentity> bundle;  // the source folder before the command ran
};

std::optional<std::uint64_t> mountOf(int folder, const char* path, int flags) {
    struct statx info {};
    if (::statx(folder, path, flags, STATX_MNT_ID, &info) != 0 || !(info.stx_mask & STATX_MNT_ID)) return std::nullopt;
    return info.stx_mnt_id;
}

// Both mounts known and different: a rename cannot take the item there.
bool onOtherDevices(const std::optional<std::uint64_t>& item, const std::optional<std::uint64_t>& trash) {
    return item && trash && *item != *trash;
}

TrashOperation failed(const FileURL& url, std::string sentence,
                      RemovalFailureReason reason = RemovalFailureReason::needsAdministrator) {
    return TrashOperation{.id = makeUuidString(),
                          .originalURL = url,
                          .trashedURL = std::nullopt,
                          .succeeded = false,
                          .errorDescription = std::move(sentence),
                          .failureReason = reason};
}

}  // namespace

std::string ElevatedTrashMover::otherVolumeSentence(const std::string& name) {
    return "'" + name + "' is on another volume than your Trash, so it can't be moved there.";
}

std::optional<std::uint64_t> ElevatedTrashMover::deviceHolding(const FileURL& url) {
    return mountOf(AT_FDCWD, url.path.c_str(), 0);
}

ElevatedTrashMover::HandedTrashFolder ElevatedTrashMover::handTrashFolder(const FileURL& trashDirectory) {
    auto resolved = openResolvedTrashFolder(trashDirectory, ::geteuid());
    // Shared by the two questions, and closed with the last of them.
    const auto folder = std::make_shared<const UniqueFd>(
        resolved ? std::move(resolved->folder)
                 : UniqueFd(::open(trashDirectory.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)));
    return HandedTrashFolder{
        .path = resolved ? std::move(resolved->realPath) : trashDirectory.path,
        .identityOf = [folder](const std::string& name) -> std::optional<DiskIdentity> {
            struct stat info {};
            if (!*folder || ::fstatat(folder->get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
            return DiskIdentity::of(info);
        },
        .mount = [folder]() -> std::optional<std::uint64_t> {
            if (!*folder) return std::nullopt;
            return mountOf(folder->get(), "", AT_EMPTY_PATH);
        }};
}

std::vector<TrashOperation> ElevatedTrashMover::moveToTrash(const std::vector<FileURL>& urls,
                                                            const PrivilegedShellRunning::Started& started) const {
    std::map<FileURL, TrashOperation> results;
    std::vector<PlannedMove> planned;
    std::set<FileURL> seen;
    const HandedTrashFolder trash = openTrashFolder(trashDirectory);
    // Names are settled in the folder the command moves into; the record names them in the Trash as the
    // home spells it, as the platform Trash records it.
    TrashNameChooser names(trashDirectory, [&trash](const FileURL& destination) {
        return trash.identityOf(destination.lastPathComponent()).has_value();
    });
    const std::optional<std::uint64_t> trashDevice = trash.mount();
    for (const FileURL& url : urls) {
        // A repeated URL is one item: it is judged and moved once.
        if (!seen.insert(url).second) continue;
        const ElevationCandidate candidate = candidateProvider(url);
        if (auto reason = ElevationGuard::ineligibilityReason(candidate)) {
            results.emplace(url, failed(url, std::move(*reason)));
            continue;
        }
        if (onOtherDevices(deviceOf(FileURL::directory(candidate.resolvedPath)), trashDevice)) {
            results.emplace(url, failed(url, otherVolumeSentence(url.lastPathComponent()), RemovalFailureReason::other));
            continue;
        }
        planned.push_back({url, candidate.resolvedPath, names.destinationFor(url.lastPathComponent(), url.isDirectory),
                           identityOf(FileURL::directory(candidate.resolvedPath))});
    }

    if (!planned.empty()) {
        // A home reached through a link or spelled with "." moves as any other.
        std::vector<ElevatedTrashCommand::Move> moves;
        for (const PlannedMove& move : planned) {
            const std::string name = move.destination.lastPathComponent();
            moves.push_back({move.source, paths::appendingPathComponent(trash.path, name)});
        }
        const auto run = runner.runAsAdministrator(
            ElevatedTrashCommand::command(moves, ::geteuid(), ::getegid(), renameProgram), started);
        if (!run && run.error().kind == PrivilegedRemovalError::Kind::userCancelled) {
            for (const PlannedMove& move : planned) results.emplace(move.url, failed(move.url, cancelledSentence));
        } else {
            // A failed run is not trusted either way: each item is judged by what is on disk.
            const char* fallback = run ? notMovedSentence : incompleteSentence;
            // The command refuses an item that lies on another mount than what its Trash path reaches by then.
            const std::optional<std::uint64_t> trashDeviceAfter = deviceOf(FileURL::directory(trash.path));
            const auto notMoved = [&](const PlannedMove& move) {
                if (onOtherDevices(deviceOf(FileURL::file(move.source)), trashDeviceAfter))
                    return failed(move.url, otherVolumeSentence(move.url.lastPathComponent()), RemovalFailureReason::other);
                return failed(move.url, fallback);
            };
            for (const PlannedMove& move : planned) {
                // Judged by what stands at the chosen name in the folder the command was handed: the
                // bundle's own folder, not a link to somewhere else, and nothing left at the source.
                const bool done = move.bundle && move.bundle->fileType == S_IFDIR &&
                                  trash.identityOf(move.destination.lastPathComponent()) == move.bundle &&
                                  !fileExists(FileURL::file(move.source));
                results.emplace(move.url, done ? TrashOperation{.id = makeUuidString(),
                                                                .originalURL = move.url,
                                                                .trashedURL = move.destination,
                                                                .succeeded = true,
                                                                .errorDescription = std::nullopt,
                                                                .failureReason = std::nullopt}
                                               : notMoved(move));
            }
        }
    }

    std::vector<TrashOperation> operations;
    operations.reserve(urls.size());
    for (const FileURL& url : urls) {
        const auto found = results.find(url);
        TrashOperation operation = found != results.end() ? found->second : failed(url, notProcessedSentence);
        operation.id = makeUuidString();  // a repeated URL still gets an operation of its own
        operations.push_back(std::move(operation));
    }
    return operations;
}

}  // namespace corvanta
