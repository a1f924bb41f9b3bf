#pragma once
// The meeting point of the engine's 16-bit texts and Qt's strings; both are UTF-16 code units,
// so nothing is converted, only copied.

#include <QString>
#include <string>
#include <string_view>

namespace tavimo::win {

inline QString toQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

inline std::u16string fromQString(const QString& text) {
    return text.toStdU16String();
}

}  // namespace tavimo::win
