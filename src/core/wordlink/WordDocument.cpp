/*
 * Default operations built only from the pure virtual primitives: sources are found by their XML
 * text, citations are read from the fields, and a field is replaced through the selection.
 */
#include "WordDocument.h"

#include "CitationSource.h"

// What a word processor without ways of its own does: everything through its sources, fields and selection.

int TWordDocument::SourceIndex(const QString &tag)
{
    // Scans from 1 upward and stops at the first match, so an earlier source whose XML contains
    // the tag hides any later one.
    for (int index = 1, count = SourceCount(); index <= count; ++index)
        if (SourceXml(index).contains(tag))
            return index;
    return 0;
}

void TWordDocument::InsertCitationOf(const TCitationSource &source)
{
    // A source is added only when none matches, so repeated citations of one tag share a single
    // source.
    if (SourceIndex(source.Tag) == 0)
        AddSource(source);
    InsertCitation(source.Tag);
}

std::vector<TCitationField> TWordDocument::Citations()
{
    std::vector<TCitationField> citations;
    for (int index = 1, count = FieldCount(); index <= count; ++index)
        if (FieldType(index) == CitationFieldType)
            citations.push_back({index, CitationTag(FieldCode(index)), FieldResult(index)});
    return citations;
}

void TWordDocument::ReplaceFieldWithText(int index, const QString &text)
{
    // Order matters: the field must be the selection before it is deleted, and the text then goes
    // in where the collapsed cursor remains.
    SetFieldLocked(index, false);
    SelectField(index);
    DeleteSelection();
    InsertAfterSelection(text);
}
