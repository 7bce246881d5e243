// Text at the edge between the core (UTF-8 std::string) and the windows (QString).
#pragma once

#include "FileIO.h"
#include "FormatSettings.h"
#include "Translate.h"

#include <QString>

#include <string>
#include <string_view>

inline QString ToQ(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string FromQ(const QString& s) { return s.toStdString(); }
// The translation of a Russian source text, for a window.
inline QString Tr(std::string_view source) { return ToQ(_(source)); }
// A name or path from disk, readable whatever its encoding: a component that
// is not UTF-8 (station data copied from Windows) is shown as Windows-1251.
inline QString DisplayName(const std::string& path) { return ToQ(DisplayPath(path)); }
// A date pattern of FormatDateTime (d, dd, m, mm, yy, yyyy, quoted literals,
// "/" for the date separator) as a Qt display format.
inline QString QtDateFormat(const std::string& pattern) {
    QString out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '\'' || c == '"') {
            size_t close = pattern.find(c, i + 1);
            if (close == std::string::npos) close = pattern.size();
            out += "'" + ToQ(pattern.substr(i + 1, close - i - 1)) + "'";
            i = close;
        } else if (c == 'm') {
            out += 'M';
        } else if (c == '/') {
            out += "'" + ToQ(FormatSettings().DateSeparator) + "'";
        } else {
            out += QChar(c);
        }
    }
    return out;
}
