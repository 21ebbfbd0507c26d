#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

// The bibliography data of one cited paper, as the document keeps it beside its citations.
struct TCitationSource
{
    QString Tag; // the paper's file name: 32 hexadecimal digits
    QString Title;
    int Year = 0;
    QList<std::pair<QString, QString>> Authors; // last and first names, in list order
    QString Journal; // the container's abbreviation
    QString FirstPage;
    QString LastPage;
    QString Volume;
    QString Issue;
};

// The field type of a citation, as the word-link operations see it; every other field has another type.
constexpr int CitationFieldType = 96;

// What a citation shows in a CSL style: the style's in-text form, raised when the style sets it superscript.
struct TCitationText
{
    QString Text;
    bool Superscript = false;
};

// One citation of a document as the operations that take every citation read it.
struct TCitationField
{
    int Index = 0; // a place the document gives it (its field index unless the document says otherwise)
    QString Tag;
    QString Shown;
};

// The open document of a running word processor, as the word-link operations use it: its bibliography sources,
// its fields in document order, the selection (the user's cursor), search and replace, pasting formatted text
// and refreshing the fields. Indexes count from 1. Every member may raise EVarnelError with the word
// processor's reason (no document open, a protected document); what was done before stays.
class TWordDocument
{
public:
    virtual ~TWordDocument() = default;

    // One operation's changes as one step: the word processor may hold back redrawing (and group the undo)
    // until the matching end. Nested pairs count as one.
    virtual void BeginBatch() { }
    virtual void EndBatch() { }

    // --- sources: one per cited paper ---------------------------------------------------------------------------
    virtual int SourceCount() = 0;
    // The source's XML text; a paper's source contains its tag.
    virtual QString SourceXml(int index) = 0;
    virtual void AddSource(const TCitationSource &source) = 0;
    // The 1-based index of the first source whose XML contains the tag; 0 when none does.
    int SourceIndex(const QString &tag);

    // --- fields, in document order -------------------------------------------------------------------------------
    virtual int FieldCount() = 0;
    virtual int FieldType(int index) = 0;
    // The code text: " CITATION " and the tag for a citation, then maybe more switches after a blank.
    virtual QString FieldCode(int index) = 0;
    // The text the field shows.
    virtual QString FieldResult(int index) = 0;
    virtual void SetFieldLocked(int index, bool locked) = 0;
    // Makes the field the selection.
    virtual void SelectField(int index) = 0;
    // Every field shows its text again; citations are numbered in order of first citation.
    virtual void UpdateFields() = 0;
    // The citations show their numbers after citations were added: by default every field is updated; a word
    // processor that numbers new citations itself needs less.
    virtual void NumberCitations() { UpdateFields(); }

    // Every citation of a tag in the map shows its text from now on, also after a refresh, until the numbering is
    // asked for again (ShowCitationNumbers, NumberCitations); the others keep what they show.
    virtual void ShowCitationTexts(const QHash<QString, TCitationText> &texts) = 0;
    // The citations show the word processor's own numbering again.
    virtual void ShowCitationNumbers() = 0;

    // A citation's field replaced by plain text (its shown text): the field and its marks go, the text stays
    // where the field was, whatever part of the document holds it. By default through the selection.
    virtual void ReplaceFieldWithText(int index, const QString &text);
    // Every citation with its tag and shown text, read at once: by default the citation fields in document
    // order. A word processor that is slow to go through its text in order may give them in another order (each
    // still once). The places stay valid while citations are replaced with text, in any order.
    virtual std::vector<TCitationField> Citations();
    virtual void ReplaceCitationWithText(const TCitationField &citation, const QString &text)
    {
        ReplaceFieldWithText(citation.Index, text);
    }

    // --- the selection ------------------------------------------------------------------------------------------
    // A citation field of the tag in place of the selection; the cursor ends after it.
    virtual void InsertCitation(const QString &tag) = 0;
    // A citation of the source's paper at the cursor, its source added first when the document has none of the
    // tag. A word processor that keeps each citation's data in the citation itself takes it from here.
    virtual void InsertCitationOf(const TCitationSource &source);
    // The cursor at the start of the document.
    virtual void GoToStart() = 0;
    virtual QString SelectionText() = 0;
    // Removes the selected text; a collapsed selection removes nothing.
    virtual void DeleteSelection() = 0;
    // Inserts the text after the selection, which then covers it too.
    virtual void InsertAfterSelection(const QString &text) = 0;
    // Formatted text in place of the selection (RTF, with the plain text for a word processor that wants it);
    // the cursor ends after it. The user's clipboard is not touched.
    virtual void PasteRtf(const QString &plainText, const QByteArray &rtf) = 0;

    // --- search -------------------------------------------------------------------------------------------------
    // Replaces every occurrence of the text in the document's own text (not in fields' results).
    virtual void ReplaceAll(const QString &text, const QString &replacement) = 0;
    // Selects the next "[...]" (an opening bracket, no closing one, a closing bracket) after the selection,
    // going on from the start of the document when there is none after it; false when there is none at all.
    // Text shown by fields is not searched.
    virtual bool FindBracketed() = 0;
};

// A batch of changes for the scope: begun here, ended however the scope is left.
class TWordBatch
{
public:
    explicit TWordBatch(TWordDocument &document)
        : FDocument(document)
    {
        FDocument.BeginBatch();
    }
    ~TWordBatch() { FDocument.EndBatch(); }
    TWordBatch(const TWordBatch &) = delete;
    TWordBatch &operator=(const TWordBatch &) = delete;

private:
    TWordDocument &FDocument;
};
