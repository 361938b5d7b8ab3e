/*
 * Grabs the primary screen through Qt and writes it to the given path, exiting with 1 if that
 * fails.
 */
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

// corvanta-screenshot <file.png>: saves what the primary screen of the display shows.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    // Has to exist before primaryScreen() is called, since it sets up the display connection.
    QGuiApplication application(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window id 0 grabs the whole screen, and "PNG" fixes the format whatever the file's suffix.
    if (screen == nullptr || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "corvanta-screenshot: cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
