#pragma once

#include <QString>

#include <string_view>
#include <unordered_map>

namespace halvane {

// One shared QString per distinct UTF-8 text, for decoders that meet the
// same artist, album or address thousands of times: every repeat is the
// same implicitly shared string instead of a fresh allocation. The pool's
// keys point into the caller's bytes, which must outlive the pool.
class TextPool {
public:
    QString text(std::string_view utf8)
    {
        auto [it, added] = m_texts.try_emplace(utf8);
        if (added)
            it->second = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        return it->second;
    }

private:
    std::unordered_map<std::string_view, QString> m_texts;
};

} // namespace halvane
