/*
 * Reads the lines of a citation file into records of tagged fields, handing each finished record
 * to a callback. DetectCitationFormat picks RIS (read together with EndNote's "%" tagged form),
 * MEDLINE or field-tagged from the first marker lines, and ReadCitationRecords runs the matching
 * reader. Each reader drives a TRecordBuilder, which holds the open record, counts blank lines for
 * multi-paragraph continuations, trims values and, for MEDLINE and field-tagged records, maps
 * their tags to RIS ones before passing the record on. Record line numbers count from 1.
 */
#include "CitationRecords.h"

#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace {

// The line without a byte-order mark and leading blanks.
QStringView Bare(const QString &line)
{
    // Any mix of byte-order marks, spaces and tabs is stripped from the front.
    QStringView view(line);
    while (!view.isEmpty() && (view.front() == QChar(0xFEFF) || view.front() == u' ' || view.front() == u'\t'))
        view = view.mid(1);
    return view;
}

// The line without a byte-order mark.
QString NoBom(const QString &line)
{
    // Strips one mark only and keeps leading blanks, which the MEDLINE and field-tagged parsers
    // rely on.
    return line.startsWith(QChar(0xFEFF)) ? line.mid(1) : line;
}

bool IsBlank(const QString &line)
{
    return Bare(line).trimmed().isEmpty();
}

// "TY  - JOUR", and the forms real files take: one blank before the hyphen, none after it ("A1  -Bergel, F",
// "JO  -;Biochem. J"), a bare "ER".
std::optional<TCitationField> RisTagLine(const QString &line)
{
    // A tag is a capital and a capital or digit (or "DEP"), then one or two blanks and a hyphen;
    // one blank or one of ";:," after the hyphen is dropped: "JO  -;Biochem. J" gives tag "JO" and
    // value "Biochem. J".
    static const QRegularExpression tagLine(QStringLiteral("^([A-Z][A-Z0-9]|DEP) {1,2}-(?: |[;:,]|)(.*)$"));
    const QStringView bare = Bare(line);
    if (bare.trimmed() == u"ER")
        return TCitationField {QStringLiteral("ER"), QString()};
    const QRegularExpressionMatch match = tagLine.match(bare.toString());
    if (!match.hasMatch())
        return std::nullopt;
    return TCitationField {match.captured(1), match.captured(2)};
}

// "%T Title": "%", one character, then a blank and the value (or nothing).
std::optional<TCitationField> TaggedLine(const QString &line)
{
    const QStringView bare = Bare(line);
    // "%T Title" gives "%T" and "Title", and "%T" alone an empty value; "%TX" and "% T" are not
    // tagged lines.
    if (bare.size() < 2 || bare[0] != u'%' || bare[1].isSpace() || (bare.size() > 2 && !bare[2].isSpace()))
        return std::nullopt;
    return TCitationField {bare.left(2).toString(), bare.mid(2).trimmed().toString()};
}

// "PMID- 123", "TI  - Title", "FAU - Name": a tag of up to four letters padded to four, then "- ".
std::optional<TCitationField> MedlineLine(const QString &line)
{
    static const QRegularExpression tagLine(QStringLiteral("^([A-Z][A-Z0-9]{1,3}) {0,2}- (.*)$"));
    const QString text = NoBom(line);
    const QRegularExpressionMatch match = tagLine.match(text);
    // The first hyphen must be the fifth character, so tags are padded to four: "TI  - x" is read,
    // "AU - x" is not.
    if (!match.hasMatch() || match.capturedLength(0) < 6 || text.indexOf(u'-') != 4)
        return std::nullopt;
    return TCitationField {match.captured(1), match.captured(2)};
}

// "PT J", "AU Smith, J": two characters, one blank, the value; "ER" and "EF" alone.
std::optional<TCitationField> FieldTaggedLine(const QString &line)
{
    static const QRegularExpression tagLine(QStringLiteral("^([A-Z][A-Z0-9])(?: (.*))?$"));
    // A line beginning with a blank is never a tag line, so the reader treats it as a
    // continuation.
    if (line.startsWith(u' '))
        return std::nullopt;
    const QRegularExpressionMatch match = tagLine.match(NoBom(line));
    if (!match.hasMatch())
        return std::nullopt;
    return TCitationField {match.captured(1), match.captured(2)};
}

// Appends a continuation line to the field it continues: after blankLines empty lines, each of them a line break
// and the line as it stands; else one blank between the two.
void Continue(TCitationField &field, const QString &line, int blankLines)
{
    // With blank lines before it and text already in the field: "First para", one blank, then "
    // Second" gives "First para\n  Second". With no blank lines, or an empty field, the trimmed
    // line joins after one space.
    if (blankLines > 0 && !field.Value.trimmed().isEmpty()) {
        while (!field.Value.isEmpty() && field.Value.back().isSpace())
            field.Value.chop(1);
        field.Value += QString(blankLines, u'\n') + line;
        return;
    }
    const QString text = line.trimmed();
    if (text.isEmpty())
        return;
    while (!field.Value.isEmpty() && field.Value.back().isSpace())
        field.Value.chop(1);
    field.Value += field.Value.isEmpty() ? text : u' ' + text;
}

void TrimValues(TCitationRecord &record)
{
    for (TCitationField &field : record.Fields)
        field.Value = field.Value.trimmed();
}

using TRecordSink = std::function<void(TCitationRecord &&)>;

// Collects one record at a time and hands it on, finished (through finish, for formats whose tags are read
// as RIS ones), when it ends.
class TRecordBuilder
{
public:
    // Keeps a reference to sink, so the callable must outlive the builder.
    explicit TRecordBuilder(const TRecordSink &sink, void (*finish)(TCitationRecord &) = nullptr)
        : FSink(sink)
        , FFinish(finish)
    { }

    bool Open() const { return FOpen; }
    TCitationRecord &Current() { return FRecord; }

    void Begin(TCitationFormat format, int lineNumber, bool typed)
    {
        // A start tag before an end closes the record still open and hands it on first.
        End();
        FRecord = TCitationRecord();
        FRecord.Format = format;
        FRecord.Line = lineNumber;
        FRecord.Typed = typed;
        FOpen = true;
        FBlankLines = 0;
    }
    void AddField(TCitationField field)
    {
        FRecord.Fields << std::move(field);
        // Resets the blank count so blank lines before a new tag never become breaks in its value.
        FBlankLines = 0;
    }
    void AddBlank() { ++FBlankLines; }
    void AddContinuation(const QString &line)
    {
        // A continuation before any field of the record is dropped.
        if (!FRecord.Fields.isEmpty())
            Continue(FRecord.Fields.last(), line, FBlankLines);
        FBlankLines = 0;
    }
    void End()
    {
        // Does nothing when no record is open, so the readers can call it after the last line
        // whatever state they are in.
        if (!FOpen)
            return;
        FOpen = false;
        TrimValues(FRecord);
        if (FFinish)
            FFinish(FRecord);
        // FRecord is left moved-from; Begin resets it before the next record.
        FSink(std::move(FRecord));
    }

private:
    const TRecordSink &FSink;
    void (*FFinish)(TCitationRecord &);
    TCitationRecord FRecord;
    bool FOpen = false;
    int FBlankLines = 0;
};

void ReadRisAndTagged(const QStringList &lines, const TRecordSink &sink)
{
    TRecordBuilder builder(sink);
    bool taggedHasType = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const int number = int(i) + 1;
        // Tagged records end at blank lines and RIS records at "ER", so the branches below need to
        // know which kind is open.
        const bool inTagged = builder.Open() && builder.Current().Format == TCitationFormat::cfTagged;
        if (IsBlank(line)) {
            // In an RIS record, blank lines are counted so a following continuation keeps its
            // paragraph breaks.
            if (inTagged)
                builder.End();
            else if (builder.Open())
                builder.AddBlank();
            continue;
        }
        if (const auto ris = RisTagLine(line)) {
            if (ris->Tag == u"ER") {
                // "ER" ends only an RIS record; inside a tagged record it is ignored.
                if (builder.Open() && !inTagged)
                    builder.End();
                continue;
            }
            // Only "TY" marks a record typed; an RIS line after "ER" without a "TY" opens an
            // untyped record.
            if (ris->Tag == u"TY" || !builder.Open() || inTagged)
                builder.Begin(TCitationFormat::cfRis, number, ris->Tag == u"TY");
            builder.AddField(*ris);
            continue;
        }
        // A "%" line inside an RIS record is not a tag but a continuation of the RIS field.
        if (const auto tagged = TaggedLine(line); tagged && (inTagged || !builder.Open())) {
            const bool type = tagged->Tag == u"%0";
            // A second "%0" in the same tagged record opens a new one; taggedHasType tracks
            // whether the current record has already seen its "%0".
            if (!builder.Open() || (type && taggedHasType)) {
                builder.Begin(TCitationFormat::cfTagged, number, type);
                taggedHasType = false;
            }
            if (type) {
                taggedHasType = true;
                // A record opened by another tag becomes typed when its "%0" comes later.
                builder.Current().Typed = true;
            }
            builder.AddField(*tagged);
            continue;
        }
        // Untagged lines before any record are dropped.
        if (builder.Open())
            builder.AddContinuation(line);
    }
    // Hands on the last record even when the text ends without "ER" or a blank line.
    builder.End();
}

// MEDLINE tags in RIS terms; the tags left out carry nothing the library keeps (or, as "AD" and "IS" do, would
// be read as something else).
const QHash<QString, QString> &MedlineTags()
{
    static const QHash<QString, QString> tags = {{QStringLiteral("TI"), QStringLiteral("T1")},
        {QStringLiteral("BTI"), QStringLiteral("BT")}, {QStringLiteral("AB"), QStringLiteral("AB")},
        {QStringLiteral("FAU"), QStringLiteral("AU")}, {QStringLiteral("JT"), QStringLiteral("JF")},
        {QStringLiteral("TA"), QStringLiteral("JA")}, {QStringLiteral("DP"), QStringLiteral("PY")},
        {QStringLiteral("VI"), QStringLiteral("VL")}, {QStringLiteral("IP"), QStringLiteral("IS")},
        {QStringLiteral("PG"), QStringLiteral("SP")}, {QStringLiteral("OT"), QStringLiteral("KW")},
        {QStringLiteral("MH"), QStringLiteral("KW")}, {QStringLiteral("PB"), QStringLiteral("PB")},
        {QStringLiteral("PL"), QStringLiteral("CY")}};
    return tags;
}

// "301-10" is MEDLINE's "301-310".
QString MedlinePages(const QString &pages)
{
    static const QRegularExpression range(QStringLiteral("^(\\d+)-(\\d+)$"));
    const QRegularExpressionMatch match = range.match(pages.trimmed());
    // Only a shorter second number is expanded: "301-10" gives "301-310" (the first 1 digit, "3",
    // before "10"), while "301-310" and "e123" are kept.
    if (!match.hasMatch() || match.captured(2).size() >= match.captured(1).size())
        return pages;
    const QString first = match.captured(1);
    return first + u'-' + first.left(first.size() - match.captured(2).size()) + match.captured(2);
}

void MedlineToRisTags(TCitationRecord &record)
{
    QList<TCitationField> fields;
    // When full names are there, the "FAU" lines become the authors through the table and the
    // initials-only "AU" lines are dropped; otherwise "AU" lines become "A1".
    const bool fullNames = !record.Values(QStringLiteral("FAU")).isEmpty();
    bool typed = false;
    for (const TCitationField &field : std::as_const(record.Fields)) {
        const QString &tag = field.Tag;
        if (tag == u"PT") {
            // The first publication type; MEDLINE lists several, most of them kinds of journal article.
            if (!typed)
                fields << TCitationField {QStringLiteral("TY"),
                    field.Value.contains(QStringLiteral("Book"), Qt::CaseInsensitive) ? QStringLiteral("BOOK")
                                                                                       : QStringLiteral("JOUR")};
            typed = true;
        } else if ((tag == u"LID" || tag == u"AID") && field.Value.endsWith(QStringLiteral("[doi]"))) {
            // "10.1000/x [doi]" loses its 5-character "[doi]" mark and gives "10.1000/x";
            // identifiers of other kinds are dropped.
            fields << TCitationField {QStringLiteral("DO"), field.Value.chopped(5).trimmed()};
        } else if (tag == u"AU" && !fullNames) {
            fields << TCitationField {QStringLiteral("A1"), field.Value};
        } else if (tag == u"PG") {
            fields << TCitationField {QStringLiteral("SP"), MedlinePages(field.Value)};
        } else if (const auto found = MedlineTags().constFind(tag); found != MedlineTags().constEnd()) {
            fields << TCitationField {*found, field.Value};
        }
    }
    // A record without any publication type is taken as a journal article, and every record is
    // marked typed.
    if (!typed)
        fields.prepend(TCitationField {QStringLiteral("TY"), QStringLiteral("JOUR")});
    record.Fields = fields;
    record.Typed = true;
}

// Field-tagged tags in RIS terms. "AF" (full names) wins over "AU" (initials) where both are there.
const QHash<QString, QString> &FieldTags()
{
    static const QHash<QString, QString> tags = {{QStringLiteral("TI"), QStringLiteral("T1")},
        {QStringLiteral("SO"), QStringLiteral("JF")}, {QStringLiteral("JI"), QStringLiteral("JA")},
        {QStringLiteral("J9"), QStringLiteral("J2")}, {QStringLiteral("PY"), QStringLiteral("PY")},
        {QStringLiteral("VL"), QStringLiteral("VL")}, {QStringLiteral("IS"), QStringLiteral("IS")},
        {QStringLiteral("BP"), QStringLiteral("SP")}, {QStringLiteral("EP"), QStringLiteral("EP")},
        {QStringLiteral("AR"), QStringLiteral("SP")}, {QStringLiteral("DI"), QStringLiteral("DO")},
        {QStringLiteral("AB"), QStringLiteral("AB")}, {QStringLiteral("PU"), QStringLiteral("PB")},
        {QStringLiteral("PI"), QStringLiteral("CY")}, {QStringLiteral("SE"), QStringLiteral("T3")},
        {QStringLiteral("BS"), QStringLiteral("T3")}};
    return tags;
}

void FieldTaggedToRisTags(TCitationRecord &record)
{
    QList<TCitationField> fields;
    // With any "AF" line there, the "AU" lines are dropped and each "AF" becomes an RIS author.
    const bool fullNames = !record.Values(QStringLiteral("AF")).isEmpty();
    for (const TCitationField &field : std::as_const(record.Fields)) {
        if (field.Tag == u"PT") {
            const QString type = field.Value.trimmed();
            // Only "B", "P" and "C" give other types; "J" and any other code give a journal
            // article.
            fields << TCitationField {QStringLiteral("TY"),
                type == u"B"       ? QStringLiteral("BOOK")
                    : type == u"P" ? QStringLiteral("PATN")
                    : type == u"C" ? QStringLiteral("CONF")
                                   : QStringLiteral("JOUR")};
        } else if (field.Tag == u"AF" || (field.Tag == u"AU" && !fullNames)) {
            fields << TCitationField {QStringLiteral("AU"), field.Value};
        } else if (field.Tag == u"DE" || field.Tag == u"ID") {
            // One keyword field for each ";"-separated item, trimmed.
            for (const QString &keyword : field.Value.split(u';', Qt::SkipEmptyParts))
                fields << TCitationField {QStringLiteral("KW"), keyword.trimmed()};
        } else if (const auto found = FieldTags().constFind(field.Tag); found != FieldTags().constEnd()) {
            fields << TCitationField {*found, field.Value};
        }
    }
    record.Fields = fields;
}

// The line formats of MEDLINE and of citation indices.
struct TLineFormat
{
    TCitationFormat Format;
    std::optional<TCitationField> (*Parse)(const QString &line);
    // The tag that opens a record; Finish then maps the record's tags to RIS ones.
    QStringView StartTag;
    void (*Finish)(TCitationRecord &);
};

// A record begins at its start tag and ends at an empty line or "ER"; a line without a tag continues the field
// before it, but an author's line is an author of its own (citation indices list one a line).
void ReadLineFormat(const QStringList &lines, const TRecordSink &sink, const TLineFormat &format)
{
    TRecordBuilder builder(sink, format.Finish);
    // The last tag read, kept across lines so an untagged line knows which field it follows.
    QString tag;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (IsBlank(line)) {
            builder.End();
            continue;
        }
        const auto field = format.Parse(line);
        // These are skipped wherever they stand, so they never open, join or continue a record.
        if (field && (field->Tag == u"FN" || field->Tag == u"VR" || field->Tag == u"EF"))
            continue; // the file's header and end
        if (field && field->Tag == format.StartTag)
            builder.Begin(format.Format, int(i) + 1, true);
        // Lines before the first start tag are dropped.
        if (!builder.Open())
            continue;
        if (field && field->Tag == u"ER") {
            builder.End();
        } else if (field) {
            tag = field->Tag;
            builder.AddField(*field);
        } else if (tag == u"AU" || tag == u"AF") {
            builder.AddField(TCitationField {tag, line.trimmed()});
        } else {
            builder.AddContinuation(line);
        }
    }
    builder.End();
}

} // namespace

QStringList TCitationRecord::Values(const QString &tag) const
{
    // All values of the tag in file order, an empty list when it is absent.
    QStringList values;
    for (const TCitationField &field : Fields)
        if (field.Tag == tag)
            values << field.Value;
    return values;
}

TCitationFormat DetectCitationFormat(const QStringList &lines)
{
    bool medline = false;
    for (const QString &line : lines) {
        const QStringView bare = Bare(line);
        if (bare.isEmpty())
            continue;
        // A "TY  -" or "%0 " line returns RIS at once, even after a "PMID- " line.
        if (bare.startsWith(u"TY  -") || bare.startsWith(u"%0 "))
            return TCitationFormat::cfRis;
        if (bare.startsWith(u"PMID- "))
            medline = true;
        else if (!medline && (bare.startsWith(u"FN ") || bare == u"PT J" || (bare.startsWith(u"PT ") && bare.size() == 4)))
            return TCitationFormat::cfFieldTagged;
    }
    // With no marker at all, the text is read as RIS.
    return medline ? TCitationFormat::cfMedline : TCitationFormat::cfRis;
}

void ReadCitationRecords(const QStringList &lines, const std::function<void(TCitationRecord &&)> &handle)
{
    switch (DetectCitationFormat(lines)) {
    case TCitationFormat::cfMedline:
        // MEDLINE records open at "PMID", field-tagged ones at "PT".
        ReadLineFormat(lines, handle,
            {TCitationFormat::cfMedline, MedlineLine, u"PMID", MedlineToRisTags});
        break;
    case TCitationFormat::cfFieldTagged:
        ReadLineFormat(lines, handle, {TCitationFormat::cfFieldTagged, FieldTaggedLine, u"PT", FieldTaggedToRisTags});
        break;
    default:
        // RIS and EndNote tagged text are read in one pass.
        ReadRisAndTagged(lines, handle);
        break;
    }
}
