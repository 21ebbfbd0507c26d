#pragma once

#include <QString>

// Keys by which the same paper, journal or author is recognised whatever export it came from. A key is empty
// when its text holds nothing to compare.

// A DOI without letter case, blanks or the resolver's address ("https://doi.org/", "doi:"), "%2F" read as "/";
// another identifier in the DOI field (an arXiv one) is kept, in lower case.
QString DoiKey(const QString &doi);

// The DOI itself ("10.1000/xyz") in a DOI field, a resolver address, "doi:" text or a link that carries it
// ("...&doi=10.15598%2faeee..."); empty when there is none.
QString ExtractDoi(const QString &text);

// Letters and digits of a text in lower case, accents and markup (<i>, <sup>) removed, "&" read as "and": a
// trailing period, punctuation and blanks do not count.
QString TitleKey(const QString &title);

// A journal's title compared the same way, a leading "The" dropped: "PLOS ONE" and "PloS one", or "Wear &
// Tear" and "Wear and tear", are one journal.
QString JournalKey(const QString &title);
