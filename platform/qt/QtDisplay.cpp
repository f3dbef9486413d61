#include "platform/qt/QtDisplay.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace vorel::qt {

namespace {

bool isSet(const char* name) {
    return !qEnvironmentVariableIsEmpty(name);
}

// A platform plugin that needs a desktop session: X11 through xcb, or Wayland.
bool needsSession(const QByteArray& plugin) {
    return plugin == "xcb" || plugin.startsWith("wayland");
}

bool sessionReachable(const QByteArray& plugin) {
    return plugin == "xcb" ? isSet("DISPLAY") : isSet("WAYLAND_DISPLAY");
}

} // namespace

// QApplication aborts when its platform plugin finds no display, so this is decided first. An
// explicit QT_QPA_PLATFORM is obeyed; offscreen, vnc and the like need no session at all.
// Unset, Qt picks a single window system (by XDG_SESSION_TYPE) and aborts if its plugin is
// missing (Wayland's is a separate package); a list of what the environment offers, X11 first,
// lets it fall back instead.
bool chooseWindowSystem() {
    const QByteArray requested = qgetenv("QT_QPA_PLATFORM");
    if (requested.isEmpty()) {
        QByteArray list;
        if (isSet("DISPLAY"))
            list = "xcb";
        if (isSet("WAYLAND_DISPLAY"))
            list += list.isEmpty() ? "wayland" : ";wayland";
        if (list.isEmpty())
            return false;
        qputenv("QT_QPA_PLATFORM", list);
        return true;
    }
    for (const QByteArray& entry : requested.split(';')) {
        const qsizetype options = entry.indexOf(':');
        const QByteArray plugin = (options < 0 ? entry : entry.left(options)).trimmed();
        if (plugin.isEmpty())
            continue;
        if (!needsSession(plugin) || sessionReachable(plugin))
            return true;
    }
    return false;
}

} // namespace vorel::qt
