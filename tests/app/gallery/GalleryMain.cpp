#include "tests/app/kit/Gallery.h"
#include "tests/app/kit/Rendering.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <string>

// gallery <folder>: writes gallery-light.png and gallery-dark.png into the folder.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gallery <output folder>\n");
        return 2;
    }
    QApplication application(argc, argv);
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    int status = 0;
    for (const auto appearance : {corvanta::Appearance::light, corvanta::Appearance::dark}) {
        const std::string path =
            (folder / (appearance == corvanta::Appearance::dark ? "gallery-dark.png" : "gallery-light.png")).string();
        const QImage image = corvanta::renderInAppearance(appearance, corvanta::buildGallery, corvanta::enterGalleryStates);
        if (corvanta::writePng(image, path)) {
            std::printf("%s\n", path.c_str());
        } else {
            std::fprintf(stderr, "gallery: cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    return status;
}
