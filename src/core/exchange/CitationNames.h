#pragma once

#include "records/LibraryRecords.h"

#include <QString>

// Author names as citation files write them.

// One name: "Ivanov, Ivan" and "von Last, Jr, First" (last name first, at the comma); "Adler D.G." (last name,
// then initials); "Ivan Ivanov", "A. Author-One" and "Ludwig van Beethoven" (first names, then the last name with
// its particles); a single word, "{World Health Organization}" or a body's name ("Cochrane Collaboration") as the
// last name alone. Blanks around the parts are dropped; an empty text gives an empty record.
TAuthorRecord ParseAuthorName(const QString &text);

// The names of one author line, separated by ";" and, with andSeparates (A1 lines hold several names that
// way), by " and ".
TAuthorList ParseAuthorNames(const QString &text, bool andSeparates);
