/*
 * Deletes a folder tree depth first, working from open folder descriptors instead of full paths.
 * removeTree runs a TreeRemover, which keeps one open level per folder on its stack: files are
 * unlinked as they come, subfolders are pushed, and a level whose names are used up is popped and
 * its folder removed from the level beneath. An empty optional means that the step went well; a
 * filled one stops the walk and is passed up unchanged. The free functions hold the rules for
 * locks and errors that the walk applies to its entries.
 */
#include "kit/trash-changes/TreeRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "kit/trash-changes/FSMutator.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {
namespace {

// Lifts the locks (and any system flag, which only a race could have added since the check).
constexpr std::uint32_t clearLocksMask = 0xffe9fff9;

// Removes one folder and everything in it with an explicit stack of open folders, one per level.
// Each folder is opened from the descriptor that was examined, so the checks apply to what is removed.
class TreeRemover {
public:
    TreeRemover(int parentFd, bool force, const std::string& itemPath)
        : parentFd_(parentFd), force_(force), itemPath_(itemPath) {}

    std::optional<ItemOutcome> remove(const FileFlags::EntryStatus& top, const std::string& name) {
        if (auto problem = descend(top, name)) return problem;
        // For an item A holding a file f and a folder B, in that order: A is pushed, f unlinked, B
        // pushed, B removed once empty, then A. If A had already vanished, nothing was pushed and
        // the loop ends at once.
        while (!stack_.empty()) {
            Level& level = stack_.back();
            if (level.next == level.names.size()) {
                if (auto problem = removeFinishedLevel()) return problem;
                continue;
            }
            // The index moves on before the child is handled, so a finished subfolder is not
            // visited again. `level` must not be used after removeChild, because descending pushes
            // onto stack_ and may move the levels.
            const std::string child = level.names[level.next++];
            if (auto problem = removeChild(level, child)) return problem;
        }
        return std::nullopt;
    }

private:
    struct Level {
        DirStream stream;
        std::string nameInParent;
        dev_t device = 0;
        std::vector<std::string> names;
        std::size_t next = 0;

        int fd() const { return ::dirfd(stream.get()); }
    };

    std::optional<ItemOutcome> removeChild(const Level& level, const std::string& child) {
        auto entry = FileFlags::statAt(level.fd(), child);
        if (!entry) {
            if (entry.error().code == ENOENT) return std::nullopt;
            return ItemOutcome::failed(itemPath_, entry.error().code, "fstatat child");
        }
        if (auto problem = lockProblem(itemPath_, entry.value().flags, force_)) return problem;
        // This comes after the lock check, so without force a locked entry is reported with its
        // flags unchanged, and before descending, since a locked folder would refuse the removal
        // of its entries.
        liftLocks(entry.value());
        if (S_ISDIR(entry.value().info.st_mode)) {
            // A volume mounted inside the item is not the item's content.
            if (entry.value().info.st_dev != level.device) return ItemOutcome::blocked(itemPath_, BlockerKind::busy());
            return descend(entry.value(), child);
        }
        // unlinkat removes a symbolic link itself, not what it points to.
        if (::unlinkat(level.fd(), child.c_str(), 0) != 0 && errno != ENOENT)
            return removalProblem(itemPath_, errno, "unlink child");
        return std::nullopt;
    }

    // Opens an examined folder and pushes its entries; a folder that vanished is simply done.
    std::optional<ItemOutcome> descend(const FileFlags::EntryStatus& entry, const std::string& name) {
        // The item itself is not counted: with a limit of N, N folders may be nested below it, and
        // the next one ends the walk before it is opened.
        if (stack_.size() > static_cast<std::size_t>(FSMutator::maximumDepth))
            return ItemOutcome::failed(itemPath_, 0,
                                       "directory nested too deep (" + std::to_string(FSMutator::maximumDepth) + ")");
        UniqueFd fd(::openat(entry.handle.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd) {
            if (errno == ENOENT) return std::nullopt;
            return removalProblem(itemPath_, errno, "openat dir");
        }
        Level level;
        level.stream = DirStream::fromFd(std::move(fd));
        if (!level.stream) return ItemOutcome::failed(itemPath_, errno, "fdopendir");
        level.nameInParent = name;
        level.device = entry.info.st_dev;
        // All names are read before the first removal, because deleting entries while reading a
        // folder can make readdir skip some. The stream stays open afterwards, as its descriptor
        // serves the removals inside this folder.
        while (const dirent* item = ::readdir(level.stream.get())) {
            if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
                level.names.emplace_back(item->d_name);
        }
        stack_.push_back(std::move(level));
        return std::nullopt;
    }

    std::optional<ItemOutcome> removeFinishedLevel() {
        const std::string name = std::move(stack_.back().nameInParent);
        stack_.pop_back();  // closes the folder before it is removed
        // After the pop, the top of the stack is the folder that holds this one; an empty stack
        // means that the item itself is next, which lies in the caller's folder.
        const int parent = stack_.empty() ? parentFd_ : stack_.back().fd();
        if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            return removalProblem(itemPath_, errno, "rmdir");
        return std::nullopt;
    }

    // Borrowed from the caller and not closed here.
    int parentFd_;
    bool force_;
    // A reference, so the caller's string must outlive the walk.
    const std::string& itemPath_;
    std::vector<Level> stack_;
};

}  // namespace

ItemOutcome removalProblem(const std::string& itemPath, int error, const char* note) {
    if (error == EPERM || error == EACCES) return ItemOutcome::blocked(itemPath, BlockerKind::permission());
    if (error == EBUSY) return ItemOutcome::blocked(itemPath, BlockerKind::busy());
    return ItemOutcome::failed(itemPath, error, note);
}

std::optional<ItemOutcome> lockProblem(const std::string& itemPath, std::uint32_t flags, bool force) {
    // Tested first, so an entry with both kinds of flags reports the system one, with or without
    // force.
    if (flags & FileFlags::systemBlocks) return ItemOutcome::blocked(itemPath, BlockerKind::systemImmutable());
    if ((flags & FileFlags::userLocks) && !force) return ItemOutcome::blocked(itemPath, BlockerKind::userLocked());
    return std::nullopt;
}

void liftLocks(const FileFlags::EntryStatus& entry) {
    if (entry.flags & FileFlags::userLocks) (void)FileFlags::set(entry, entry.flags & clearLocksMask);
}

std::optional<ItemOutcome> removeTree(int parentFd, const std::string& name, const FileFlags::EntryStatus& entry,
                                      bool force, const std::string& itemPath) {
    return TreeRemover(parentFd, force, itemPath).remove(entry, name);
}

}  // namespace corvanta
