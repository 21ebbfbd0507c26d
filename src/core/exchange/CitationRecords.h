#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Citation text cut into records and fields, before any field is given a meaning.
//
// Four line formats are read: RIS ("TY  - JOUR" ... "ER  - "), tagged text ("%0 Journal Article"), MEDLINE
// ("PMID- 123", "TI  - ...", continuation lines indented by six blanks) and the field-tagged text of citation
// indices ("PT J", "TI ...", continuation lines indented by three blanks, "ER"). A RIS or tagged-text input may
// mix the two; MEDLINE and field-tagged records are given RIS tags as they are read, so one reader of fields
// serves them all.

enum class TCitationFormat { cfRis, cfTagged, cfMedline, cfFieldTagged };

struct TCitationField
{
    QString Tag; // "TI", "%T"
    QString Value; // continuation lines joined (see ReadCitationRecords)
};

struct TCitationRecord
{
    TCitationFormat Format = TCitationFormat::cfRis;
    int Line = 0; // of its first line, from 1
    bool Typed = false; // it began with its type line ("TY", "%0", "PMID", "PT")
    QList<TCitationField> Fields; // in file order

    // The values of the fields with that tag, in file order.
    QStringList Values(const QString &tag) const;
};

// The format of a citation text: MEDLINE when a line begins "PMID- " and none "TY  - ", field-tagged when its
// first line is "FN ..." or a "PT J"-like line comes before any RIS or tagged-text line, else RIS and tagged text.
TCitationFormat DetectCitationFormat(const QStringList &lines);

// Hands the records of the lines to handle, one at a time and in order, so a large file is never held as
// records whole.
//
// RIS: a record begins at its "TY  - " line, or at the first tag line met outside a record (a record without
// its type line); it ends at its "ER" line, where the next "TY" begins, or with the input. Lines between
// records (numbering, headers, links after "ER") belong to none. Inside a record a line without a tag continues
// the field before it: joined with one blank, or, after empty lines, with one line break per empty line, so a
// paragraph break of an abstract stays one.
// Tagged text: a record begins at the first tag line after an empty line or the previous record (its "%T" may
// come before its "%0") and ends at the next empty line; a second "%0" begins a new record.
// MEDLINE: a record begins at "PMID- "; field-tagged: at "PT"; both end at an empty line or "ER".
void ReadCitationRecords(const QStringList &lines, const std::function<void(TCitationRecord &&)> &handle);

// Tags a record of BibTeX or CSL-JSON carries beyond the line formats' fields.
namespace ExtraTag {
inline constexpr const char *CiteKey = "@KEY"; // the entry's citation key
inline constexpr const char *Extra = "@EXTRA"; // what the library has no column for (PaperExtra.h)
inline constexpr const char *File = "@FILE"; // a full-text file the entry names, with its whole path
inline constexpr const char *Error = "@ERROR"; // the entry could not be read: the reason
} // namespace ExtraTag
