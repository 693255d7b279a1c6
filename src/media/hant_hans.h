#pragma once

#include <QString>

namespace halvane {

// Traditional to Simplified Chinese through ICU's "Hant-Hans" transliterator.
//
// ICU's transliterator tries its rules one after another at every position
// of the text, which costs about half a microsecond per Chinese character.
// Lyrics keys are made for every track of a library, so the rules of ICU's
// "Hant-Hans" are read out of ICU when the program is built (a table, see
// hant_hans_table.h) and applied through an index of their first character;
// this gives exactly what ICU gives (the first rule that matches at a
// position wins, the cursor then moves past the replacement), which the
// tests check against ICU itself. Nothing of ICU is loaded for it at run
// time. When ICU's rules were not all plain "source > target;" pairs the ICU
// transliterator object is used as it is. When ICU has no such
// transliterator the text stays as it was.
//
// Callable from any thread.
class HantHans final {
public:
    static QString toSimplified(const QString& text);

    // The same conversion done by ICU's transliterator object, one call per
    // text (slow; for tests and for the fallback).
    static QString toSimplifiedByIcu(const QString& text);

    // True when the rules were read out of ICU at build time and are applied
    // by the index.
    static bool usesRuleIndex();
};

} // namespace halvane
