#pragma once

namespace vorel::qt {

// The one line the desktop program prints when it has no display to show its dialogs on.
inline constexpr char kNoDisplayMessage[] =
    "vorel-converter: no display to show the dialogs on (neither DISPLAY nor WAYLAND_DISPLAY "
    "leads to one); without a desktop, use vorel-convert [-o OUTPUT] INPUT";

// Decides which of Qt's window systems to try, from QT_QPA_PLATFORM, DISPLAY and
// WAYLAND_DISPLAY, and sets QT_QPA_PLATFORM accordingly when it was not set. False when none
// of them has a display to connect to.
bool chooseWindowSystem();

} // namespace vorel::qt
