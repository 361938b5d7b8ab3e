#include "kit/removal/TrashService.h"

#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

TrashOperation moved(const FileURL& url, std::optional<FileURL> trashedURL) {
    return TrashOperation{.id = makeUuidString(),
                          .originalURL = url,
                          .trashedURL = std::move(trashedURL),
                          .succeeded = true,
                          .errorDescription = std::nullopt,
                          .failureReason = std::nullopt};
}

}  // namespace

std::vector<TrashOperation> TrashService::moveToTrash(const std::vector<FileURL>& urls) const {
    std::vector<TrashOperation> operations;
    operations.reserve(urls.size());
    TrashNameChooser names(trashDirectory, fileExists);
    for (const FileURL& url : urls) {
        auto result = mover->moveToTrash(url);
        if (result) {
            operations.push_back(moved(url, std::move(result).value()));
            continue;
        }
        const FileURL destination = names.destinationFor(url.lastPathComponent(), url.isDirectory);
        if (relocate(url, destination) && fileExists(destination)) {
            operations.push_back(moved(url, destination));
            continue;
        }
        operations.push_back(TrashOperation{.id = makeUuidString(),
                                            .originalURL = url,
                                            .trashedURL = std::nullopt,
                                            .succeeded = false,
                                            .errorDescription = result.error().description,
                                            .failureReason = RemovalFailureClassifier::reason(failureContext(url))});
    }
    return operations;
}

}  // namespace corvanta
