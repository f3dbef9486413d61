#pragma once

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>

namespace vorel::qt {

// Room a title bar gives its buttons and icon beside the title.
inline constexpr int kTitleBarFurniture = 100;

// The width a window needs for a window manager to show `title` in full: a window sized to its
// contents alone can be narrower, and the title is then cut short ("Vorel… erter"). Qt knows no
// window manager's title font; the system's title font is the nearest it has.
inline int widthForTitle(const QString& title) {
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    return metrics.horizontalAdvance(title) + kTitleBarFurniture;
}

} // namespace vorel::qt
