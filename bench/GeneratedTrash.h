/*
 * Writes a home folder with a filled Trash to disk, in the size a TrashShape gives. The
 * constructor does all the work: it creates the folders from the top down, then the files, and
 * gathers put-back records on the way, which go into one .DS_Store at the end. Any step that fails
 * throws, so a constructed object has its whole tree.
 */
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "testing/DSStoreWriter.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {

// How many items a generated Trash holds at its top and how deep its folders go.
struct TrashShape {
    // Held as a bare pointer, so the text must outlive the shape, as a string literal does.
    const char* label;
    int topLevelFiles;
    int topLevelFolders;
    int subfoldersPerFolder;
    // The counts multiply: 2 folders of 3 subfolders with 10 files each make 60 files.
    int filesPerSubfolder;
};

// Creates one level only, so the parent must exist; a folder that is already there throws too.
inline void makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("mkdir " + path);
}

inline void makeFile(const std::string& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("create " + path);
    // A short write counts as a failure. The result is kept until the descriptor is closed, so
    // throwing leaks nothing.
    const bool written =
        content.empty() || ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    if (!written) throw std::runtime_error("write " + path);
}

// A home with a Trash shaped like a heavy user's: projects, archives, documents, with put-back records.
class GeneratedTrash {
public:
    explicit GeneratedTrash(const TrashShape& shape) {
        makeFolder(home());
        makeFolder(trash());
        std::vector<DSStoreWriter::Record> records;
        for (int i = 0; i < shape.topLevelFiles; ++i) {
            // Numbers divisible by 3 become .zip, the others .pdf.
            const std::string name = "Document " + std::to_string(i) + (i % 3 ? ".pdf" : ".zip");
            // Sizes go 1, 1001, up to 6001 bytes, then start again at the eighth file.
            makeFile(trash() + "/" + name, std::string(1 + (i % 7) * 1000, 'x'));
            for (auto& record : DSStoreWriter::putBack(name, "Users/u/Documents/", name)) records.push_back(record);
        }
        for (int i = 0; i < shape.topLevelFolders; ++i) {
            const std::string name = "Project " + std::to_string(i);
            const std::string folder = trash() + "/" + name;
            makeFolder(folder);
            for (int s = 0; s < shape.subfoldersPerFolder; ++s) {
                const std::string sub = folder + "/src" + std::to_string(s);
                makeFolder(sub);
                // Files 0, 10, 20 and so on hold 100 bytes; the rest are empty.
                for (int f = 0; f < shape.filesPerSubfolder; ++f)
                    makeFile(sub + "/file" + std::to_string(f) + ".o", f % 10 == 0 ? std::string(100, 'o') : "");
            }
            for (auto& record : DSStoreWriter::putBack(name, "Users/u/Developer/", name)) records.push_back(record);
        }
        // Comes last because both loops add records; only top-level items have them.
        makeFile(trash() + "/.DS_Store", DSStoreWriter::write(records));
    }

    std::string home() const { return folder_.path() + "/u"; }
    std::string trash() const { return home() + "/.Trash"; }

private:
    TemporaryFolder folder_;
};

}  // namespace corvanta
