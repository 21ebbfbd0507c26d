/*
 * Keeps a document as a vector of pieces, each one character or one field, with the selection as
 * the piece range from FStart up to but not including FEnd. Text and Markup read the pieces back.
 * The TWordDocument overrides find a field by its 1-based count among field pieces, through
 * PieceOfField. Citation results change only in UpdateFields, which the three display switches
 * call after setting FStyled and FStyledTexts. Editing methods change the pieces first and then
 * move the selection themselves.
 */
#include "MemoryDocument.h"

#include "shell/VarnelError.h"
#include "wordlink/CitationSource.h"

#include <QHash>

TMemoryDocument::TMemoryDocument(const QString &text)
{
    // Insert leaves the selection alone, so the cursor is set afterwards to the end: "ab" gives
    // FStart = FEnd = 2.
    Insert(0, text);
    FStart = FEnd = int(FPieces.size());
}

QString TMemoryDocument::Text() const
{
    QString text;
    for (const TPiece &piece : FPieces)
        text += piece.Field ? piece.Field->Result : QString(piece.Char);
    return text;
}

QString TMemoryDocument::Markup() const
{
    QString text;
    for (const TPiece &piece : FPieces)
        text += piece.Field ? u'{' + piece.Field->Code + u'|' + piece.Field->Result + u'}' : QString(piece.Char);
    return text;
}

void TMemoryDocument::AppendField(const TField &field)
{
    // The field goes in at the selection's end, so selected pieces stay, and the cursor then sits
    // just past the field: with [1,3) selected it lands at piece 3 and the cursor becomes 4.
    FPieces.insert(FPieces.begin() + FEnd, TPiece {QChar(), field});
    FStart = FEnd = FEnd + 1;
}

void TMemoryDocument::SetCursor(int position)
{
    FStart = FEnd = position;
}

void TMemoryDocument::Insert(int at, const QString &text)
{
    std::vector<TPiece> pieces;
    for (QChar c : text)
        pieces.push_back({c, std::nullopt});
    // The selection is not moved here; each caller corrects FStart and FEnd for the pieces it
    // added.
    FPieces.insert(FPieces.begin() + at, pieces.begin(), pieces.end());
}

int TMemoryDocument::SourceCount()
{
    return int(Sources.size());
}

QString TMemoryDocument::SourceXml(int index)
{
    // Sources are counted from 1, so 0, a negative index or one past the count throws
    // EVarnelError.
    if (index < 1 || index > Sources.size())
        throw EVarnelError(QStringLiteral("There is no source %1.").arg(index));
    return Sources[index - 1];
}

void TMemoryDocument::AddSource(const TCitationSource &source)
{
    Sources << CitationSourceXml(source);
}

int TMemoryDocument::PieceOfField(int index) const
{
    int seen = 0;
    // Fields are counted from 1 in document order: in "a{F}b{G}" index 2 is piece 3. Index 0 or
    // below never matches and reaches the throw.
    for (std::size_t i = 0; i < FPieces.size(); ++i)
        if (FPieces[i].Field && ++seen == index)
            return int(i);
    throw EVarnelError(QStringLiteral("There is no field %1.").arg(index));
}

TMemoryDocument::TField &TMemoryDocument::FieldAt(int index)
{
    return *FPieces[std::size_t(PieceOfField(index))].Field;
}

int TMemoryDocument::FieldCount()
{
    return int(
        std::count_if(FPieces.begin(), FPieces.end(), [](const TPiece &piece) { return piece.Field.has_value(); }));
}

int TMemoryDocument::FieldType(int index)
{
    return FieldAt(index).Type;
}

QString TMemoryDocument::FieldCode(int index)
{
    return FieldAt(index).Code;
}

QString TMemoryDocument::FieldResult(int index)
{
    return FieldAt(index).Result;
}

void TMemoryDocument::SetFieldLocked(int index, bool locked)
{
    FieldAt(index).Locked = locked;
}

void TMemoryDocument::SelectField(int index)
{
    FStart = PieceOfField(index);
    FEnd = FStart + 1;
}

void TMemoryDocument::UpdateFields()
{
    QHash<QString, int> numbers;
    for (TPiece &piece : FPieces) {
        // Other field types and locked citations keep their result and take no number.
        if (!piece.Field || piece.Field->Type != CitationFieldType || piece.Field->Locked)
            continue;
        const QString tag = CitationTag(piece.Field->Code);
        // Numbers follow first appearance among unlocked citations: tags A, B, A show [1], [2],
        // [1].
        if (!numbers.contains(tag))
            numbers.insert(tag, int(numbers.size()) + 1);
        // A styled citation keeps its style's text; one the style has not seen yet shows its tag.
        if (FStyled)
            piece.Field->Result = FStyledTexts.contains(tag) ? FStyledTexts.value(tag).Text : u'[' + tag + u']';
        else
            piece.Field->Result = QStringLiteral("[%1]").arg(numbers.value(tag));
    }
}

void TMemoryDocument::ShowCitationTexts(const QHash<QString, TCitationText> &texts)
{
    FStyled = true;
    // New texts merge into those from earlier calls, which stay until ShowCitationNumbers clears
    // them.
    FStyledTexts.insert(texts);
    UpdateFields();
}

void TMemoryDocument::ShowCitationNumbers()
{
    FStyled = false;
    FStyledTexts.clear();
    UpdateFields();
}

void TMemoryDocument::NumberCitations()
{
    // Unlike ShowCitationNumbers, this keeps FStyledTexts, so StyledTexts() still reports them
    // while numbers are shown.
    FStyled = false;
    UpdateFields();
}

void TMemoryDocument::InsertCitation(const QString &tag)
{
    // The selection is replaced by the field, which shows "[tag]" until UpdateFields runs.
    FPieces.erase(FPieces.begin() + FStart, FPieces.begin() + FEnd);
    FPieces.insert(FPieces.begin() + FStart,
        TPiece {
            QChar(), TField {CitationFieldType, QStringLiteral(" CITATION %1 \\l 1033 ").arg(tag), u'[' + tag + u']'}});
    FStart = FEnd = FStart + 1;
}

void TMemoryDocument::GoToStart()
{
    FStart = FEnd = 0;
}

QString TMemoryDocument::SelectionText()
{
    QString text;
    for (int i = FStart; i < FEnd; ++i)
        text += FPieces[std::size_t(i)].Field ? FPieces[std::size_t(i)].Field->Result
                                              : QString(FPieces[std::size_t(i)].Char);
    return text;
}

void TMemoryDocument::DeleteSelection()
{
    FPieces.erase(FPieces.begin() + FStart, FPieces.begin() + FEnd);
    FEnd = FStart;
}

void TMemoryDocument::InsertAfterSelection(const QString &text)
{
    Insert(FEnd, text);
    // The added text joins the selection, so the selection now covers the old selected pieces
    // followed by the new text.
    FEnd += int(text.size());
}

void TMemoryDocument::PasteRtf(const QString &plainText, const QByteArray &rtf)
{
    DeleteSelection();
    // After DeleteSelection FEnd equals FStart. Only the plain text becomes pieces; the RTF bytes
    // are just kept in LastRtf.
    Insert(FStart, plainText);
    FStart = FEnd = FStart + int(plainText.size());
    LastRtf = rtf;
}

void TMemoryDocument::ReplaceAll(const QString &text, const QString &replacement)
{
    // Only plain characters match, so a match never spans a field. Scanning resumes after the
    // replacement, so replacing "a" by "aa" in "a" gives "aa" once.
    for (std::size_t i = 0; i + text.size() <= FPieces.size();) {
        bool match = true;
        for (qsizetype k = 0; k < text.size() && match; ++k)
            match = !FPieces[i + std::size_t(k)].Field && FPieces[i + std::size_t(k)].Char == text[k];
        if (!match) {
            ++i;
            continue;
        }
        FPieces.erase(FPieces.begin() + qsizetype(i), FPieces.begin() + qsizetype(i) + text.size());
        Insert(int(i), replacement);
        i += std::size_t(replacement.size());
    }
    // The cursor collapses to the old end, limited to the new length when the text has shrunk.
    FStart = FEnd = std::min(FEnd, int(FPieces.size()));
}

std::optional<std::pair<int, int>> TMemoryDocument::BracketFrom(int from, int to) const
{
    // The opening bracket is sought only in [from, to), but its closing bracket may lie anywhere
    // after it. A field before the ']' abandons that '['.
    for (int i = from; i < to; ++i) {
        if (FPieces[std::size_t(i)].Field || FPieces[std::size_t(i)].Char != u'[')
            continue;
        for (int j = i + 1; j < int(FPieces.size()); ++j) {
            const TPiece &piece = FPieces[std::size_t(j)];
            if (piece.Field)
                break;
            if (piece.Char == u']')
                return std::pair {i, j + 1};
        }
    }
    return std::nullopt;
}

bool TMemoryDocument::FindBracketed()
{
    // The search starts at the selection's end and wraps round to the start, so repeated calls
    // step through each bracketed text in turn.
    auto hit = BracketFrom(FEnd, int(FPieces.size()));
    if (!hit)
        hit = BracketFrom(0, FEnd);
    if (!hit)
        return false;
    std::tie(FStart, FEnd) = *hit;
    return true;
}
