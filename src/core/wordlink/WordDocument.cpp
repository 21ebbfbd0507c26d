#include "WordDocument.h"

#include "CitationSource.h"

// What a word processor without ways of its own does: everything through its sources, fields and selection.

void TWordDocument::InsertCitationOf(const TCitationSource &source)
{
    bool known = false;
    for (int index = 1, count = SourceCount(); index <= count && !known; ++index)
        known = SourceXml(index).contains(source.Tag);
    if (!known)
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
    SetFieldLocked(index, false);
    SelectField(index);
    DeleteSelection();
    InsertAfterSelection(text);
}
