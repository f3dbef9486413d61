#pragma once

#include <QFile>
#include <QString>

#include <string>

namespace vorel::qt {

// The program's strings are bytes in the system's encoding; Qt's are UTF-16. Paths go through
// QFile's name codec, so a name that is not valid in the locale's encoding still round-trips.
inline QString pathFromBytes(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
inline std::string pathToBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

inline QString textFromBytes(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace vorel::qt
