#pragma once

#include "records/LibraryRecords.h"

#include <QString>

// Citation keys made from a pattern: "[auth]" the first author's last name, "[auth2]" the first two authors'
// (joined), "[year]", "[yy]" its last two digits, "[title]" the title's first significant word,
// "[shorttitle]" its first three; any other text stands as it is. The key is lower-case ASCII (accents
// dropped, "ß" as "ss"); a paper without authors is "anon", one the pattern makes nothing of "key".
inline constexpr const char *DefaultCiteKeyPattern = "[auth][year][title]";
QString MakeCiteKey(const TPaperRecord &paper, const QString &pattern);

// The key's ASCII form: letters folded, characters a key may not hold (blanks, braces, commas, quotes, "#",
// "%", "~", "\\") dropped.
QString CiteKeyText(const QString &text);

// The clash suffix of the n-th paper after the first (1: "a", 26: "z", 27: "aa").
QString CiteKeySuffix(int n);
