#pragma once

#include "records/LibraryRecords.h"

// Two records of one paper made into one: what a later import of the same paper brings is added to the paper
// in the library, and nothing there is lost.

// Whether two author records name one person: the same last name (without letter case, accents or punctuation)
// and first names whose initials agree as far as the shorter goes ("Ivan" and "I.", "J. J." and "Jean
// Jacques"); an empty first name agrees with any.
bool SameAuthor(const TAuthorRecord &a, const TAuthorRecord &b);

// Completes the stored paper with a record of the same paper: empty fields (a first page of "0", year 0) are
// filled, nothing stored is blanked or replaced. Authors the two share keep their stored place and take the
// fuller first name; the record's further authors are added when the stored ones are the first of its list.
// True when the stored paper changed.
bool MergePaper(TPaperRecord &stored, const TPaperRecord &record);
