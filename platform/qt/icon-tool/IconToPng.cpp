// Build step: writes one of the program's drawn icons, kept as an editable XPM, as the PNG that
// desktops look up in the icon theme. QImage reads and writes both without a running application.
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorel-icon-png ICON.xpm ICON.png\n");
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "vorel-icon-png: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "vorel-icon-png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
