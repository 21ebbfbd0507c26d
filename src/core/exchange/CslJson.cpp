/*
 * Converts between CSL-JSON and the program's records in both directions. Reading:
 * ReadCslJsonRecords parses the whole text at once, and ToRecord turns each item into a
 * TCitationRecord under RIS tags, so the reader that serves the line formats also gives these
 * fields their meaning. Values with no RIS tag go into a TPaperExtra, which is stored as JSON
 * under the "@EXTRA" tag. Writing: CslJsonItem builds one CSL item from a paper, and CslJsonText
 * collects the items into an indented array. Both directions share the TypePairs and ExtraPairs
 * tables, so a value read in is written back out under the same CSL name.
 */
#include "CslJson.h"

#include "BibTeXReader.h"
#include "BibTeXWriter.h"
#include "records/PaperExtra.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// CSL types and the BibTeX types they are kept as.
const QList<QPair<QString, QString>> &TypePairs()
{
    // Order matters here, because each lookup takes the first pair that matches. Going back from
    // BibTeX, "article" therefore becomes "article-journal" and not a magazine or newspaper type,
    // and "online" becomes "webpage".
    static const QList<QPair<QString, QString>> pairs = {{QStringLiteral("article-journal"), QStringLiteral("article")},
        {QStringLiteral("book"), QStringLiteral("book")}, {QStringLiteral("chapter"), QStringLiteral("incollection")},
        {QStringLiteral("paper-conference"), QStringLiteral("inproceedings")},
        {QStringLiteral("thesis"), QStringLiteral("phdthesis")}, {QStringLiteral("patent"), QStringLiteral("patent")},
        {QStringLiteral("report"), QStringLiteral("techreport")}, {QStringLiteral("webpage"), QStringLiteral("online")},
        {QStringLiteral("manuscript"), QStringLiteral("unpublished")}, {QStringLiteral("article"), QStringLiteral("misc")},
        {QStringLiteral("dataset"), QStringLiteral("dataset")}, {QStringLiteral("software"), QStringLiteral("software")},
        {QStringLiteral("article-magazine"), QStringLiteral("article")},
        {QStringLiteral("article-newspaper"), QStringLiteral("article")},
        {QStringLiteral("entry-encyclopedia"), QStringLiteral("inreference")},
        {QStringLiteral("entry-dictionary"), QStringLiteral("inreference")},
        {QStringLiteral("post-weblog"), QStringLiteral("online")}, {QStringLiteral("post"), QStringLiteral("online")}};
    return pairs;
}

// This is a linear scan. An unknown or empty CSL type falls back to "misc". For example,
// "motion_picture" gives "misc".
QString BibTypeOf(const QString &cslType)
{
    for (const auto &[csl, bib] : TypePairs())
        if (csl == cslType)
            return bib;
    return QStringLiteral("misc");
}

// The extra table is checked before TypePairs, so its entries win. For example, "misc" gives
// "document" even though TypePairs pairs "article" with "misc". Other types are looked up in
// reverse through TypePairs, and any type still unmatched gives "article-journal".
QString CslTypeOf(const QString &bibType)
{
    static const QHash<QString, QString> extra = {{QStringLiteral("mastersthesis"), QStringLiteral("thesis")},
        {QStringLiteral("thesis"), QStringLiteral("thesis")}, {QStringLiteral("report"), QStringLiteral("report")},
        {QStringLiteral("conference"), QStringLiteral("paper-conference")},
        {QStringLiteral("inbook"), QStringLiteral("chapter")}, {QStringLiteral("proceedings"), QStringLiteral("book")},
        {QStringLiteral("collection"), QStringLiteral("book")}, {QStringLiteral("booklet"), QStringLiteral("book")},
        {QStringLiteral("misc"), QStringLiteral("document")}, {QStringLiteral("manual"), QStringLiteral("report")}};
    if (extra.contains(bibType))
        return extra.value(bibType);
    for (const auto &[csl, bib] : TypePairs())
        if (bib == bibType)
            return csl;
    return QStringLiteral("article-journal");
}

// CSL fields kept among the extra fields, by their BibTeX names.
const QList<QPair<QString, QString>> &ExtraPairs()
{
    // In each pair, the first name is the CSL key read from or written to an item, and the second
    // is the field name in TPaperExtra.
    static const QList<QPair<QString, QString>> pairs = {{QStringLiteral("ISBN"), QStringLiteral("isbn")},
        {QStringLiteral("ISSN"), QStringLiteral("issn")}, {QStringLiteral("note"), QStringLiteral("note")},
        {QStringLiteral("edition"), QStringLiteral("edition")},
        {QStringLiteral("collection-title"), QStringLiteral("series")},
        {QStringLiteral("number-of-pages"), QStringLiteral("pagetotal")}, {QStringLiteral("genre"), QStringLiteral("type")},
        {QStringLiteral("language"), QStringLiteral("language")}, {QStringLiteral("PMID"), QStringLiteral("pmid")},
        {QStringLiteral("PMCID"), QStringLiteral("pmcid")}, {QStringLiteral("archive"), QStringLiteral("archive")},
        {QStringLiteral("medium"), QStringLiteral("howpublished")}};
    return pairs;
}

// Numbers are printed with up to 15 significant digits, so a year of 2012 comes out as "2012".
// Array parts are converted one by one and joined with ", ". A missing key or a non-string value
// gives an empty string, and strings are trimmed.
QString Text(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isArray()) { // "ISSN": ["1234-5678", "..."]
        QStringList parts;
        for (const QJsonValue &part : value.toArray())
            parts << Text(part);
        return parts.join(QStringLiteral(", "));
    }
    return value.toString().trimmed();
}

// A "literal" name wins and becomes Last with an empty First. Otherwise Last is made of the
// particle, family and suffix, and First of given and dropping-particle. For example,
// {"given":"Ludwig","non-dropping-particle":"van","family":"Beethoven"} gives Last "van Beethoven"
// and First "Ludwig". A name with only given parts moves them into Last, so {"given":"Plato"}
// gives Last "Plato".
TAuthorRecord NameOf(const QJsonObject &name)
{
    if (const QString literal = Text(name.value(QStringLiteral("literal"))); !literal.isEmpty())
        return {0, QString(), literal};
    QStringList last;
    for (const char *part : {"non-dropping-particle", "family"})
        if (const QString text = Text(name.value(QLatin1String(part))); !text.isEmpty())
            last << text;
    if (const QString suffix = Text(name.value(QStringLiteral("suffix"))); !suffix.isEmpty())
        last << suffix;
    QStringList first;
    for (const char *part : {"given", "dropping-particle"})
        if (const QString text = Text(name.value(QLatin1String(part))); !text.isEmpty())
            first << text;
    if (last.isEmpty())
        return {0, QString(), first.join(u' ')};
    return {0, first.join(u' '), last.join(u' ')};
}

// Writes one name for an AU or ED field as "Last, First", with any ';' in either part turned into
// ','. A name with no first part is wrapped in braces, as in "{Study Group}".
QString NameLine(const TAuthorRecord &author)
{
    if (author.First.isEmpty())
        return u'{' + QString(author.Last).replace(u';', u',') + u'}';
    return QString(author.Last).replace(u';', u',') + QStringLiteral(", ") + QString(author.First).replace(u';', u',');
}

// Builds the BibTeX-style list of editors that is kept in the extra "editor" field; NamesOfList
// parses it back. Names with an empty Last are skipped. Two editors come out as "Smith, Ann and
// {Study Group}". Unlike NameLine, semicolons are left as they are.
QString NameListText(const QJsonArray &names)
{
    QStringList list;
    for (const QJsonValue &name : names) {
        const TAuthorRecord author = NameOf(name.toObject());
        if (!author.Last.isEmpty())
            list << (author.First.isEmpty() ? QString(u'{' + author.Last + u'}') : author.Last + QStringLiteral(", ") + author.First);
    }
    return list.join(QStringLiteral(" and "));
}

// "issued": {"date-parts": [[2012, 3]]}, {"raw": "2012-03"} or {"literal": "2012"}; the year and month.
QPair<QString, QString> DateOf(const QJsonValue &value)
{
    const QJsonObject date = value.toObject();
    // date-parts holds a list of dates, and only the first is read, so the range [[2010],[2012]]
    // yields the year "2010". The month is the second number printed as text: [[2012, 3]] gives
    // "3".
    const QJsonArray parts = date.value(QStringLiteral("date-parts")).toArray().first().toArray();
    if (!parts.isEmpty())
        return {Text(parts.at(0)), parts.size() > 1 ? Text(parts.at(1)) : QString()};
    // Without date-parts, the raw or literal text becomes the year whole, so "2012-03" gives the
    // year "2012-03" and no month.
    for (const char *key : {"raw", "literal"})
        if (const QString text = Text(date.value(QLatin1String(key))); !text.isEmpty())
            return {text, QString()};
    // Handles an "issued" that is a plain string or number rather than an object.
    return {Text(value), QString()};
}

// Empty values are dropped, so callers can pass Text results unchecked, and a record holds only
// the fields its item has.
void Add(TCitationRecord &record, const QString &tag, const QString &value)
{
    if (!value.isEmpty())
        record.Fields << TCitationField {tag, value};
}

// The record's Line is the item's number. Typed is set because an item carries its type within
// itself.
TCitationRecord ToRecord(const QJsonObject &item, int line)
{
    TCitationRecord record;
    record.Line = line;
    record.Typed = true;
    const QString bibType = BibTypeOf(Text(item.value(QStringLiteral("type"))));
    // The letter chooses both the RIS type and which tags take the container, publisher and place.
    // For example, "chapter" becomes "incollection", then 'C', then "CHAP".
    const QChar ptype = [&] {
        if (bibType == u"book")
            return QChar(u'B');
        if (bibType == u"incollection" || bibType == u"inreference")
            return QChar(u'C');
        if (bibType == u"inproceedings")
            return QChar(u'O');
        if (bibType == u"phdthesis")
            return QChar(u'D');
        if (bibType == u"patent")
            return QChar(u'P');
        return QChar(u'J');
    }();
    static const QHash<QChar, QString> risTypes = {{u'B', QStringLiteral("BOOK")}, {u'C', QStringLiteral("CHAP")},
        {u'O', QStringLiteral("CONF")}, {u'D', QStringLiteral("THES")}, {u'P', QStringLiteral("PATN")}};
    // 'J' covers "article" and every BibTeX type not caught above. Only "article" is given "JOUR";
    // others, such as techreport, online or misc, are given "GEN".
    const QString ris = ptype == u'J' ? (bibType == u"article" ? QStringLiteral("JOUR") : QStringLiteral("GEN"))
                                      : risTypes.value(ptype);
    Add(record, QStringLiteral("TY"), ris);
    // The citation key is preferred; when it is missing, the item's id is used, and a numeric id
    // comes out as its digits.
    QString key = Text(item.value(QStringLiteral("citation-key")));
    if (key.isEmpty())
        key = Text(item.value(QStringLiteral("id")));
    Add(record, QLatin1String(ExtraTag::CiteKey), key);

    // The extra record keeps the exact BibTeX type, which the RIS type alone loses ("GEN" covers
    // many types), together with every field that has no RIS tag.
    TPaperExtra extra;
    extra.EntryType = bibType;
    const QString title = Text(item.value(QStringLiteral("title")));
    // Chapters put their own title under TI and the book title under T2; every other type uses T1.
    Add(record, ptype == u'C' ? QStringLiteral("TI") : QStringLiteral("T1"), title);
    for (const QJsonValue &name : item.value(QStringLiteral("author")).toArray())
        Add(record, QStringLiteral("AU"), NameLine(NameOf(name.toObject())));
    const QJsonArray editors = item.value(QStringLiteral("editor")).toArray();
    for (const QJsonValue &name : editors)
        Add(record, QStringLiteral("ED"), NameLine(NameOf(name.toObject())));
    // The editors are also kept as a single list in the extra record. CslJsonItem reads this list
    // back to write "editor" and to compare the editors with the authors.
    if (!editors.isEmpty())
        extra.SetField(QStringLiteral("editor"), NameListText(editors));

    const QString container = Text(item.value(QStringLiteral("container-title")));
    const QString publisher = Text(item.value(QStringLiteral("publisher")));
    const QString place = Text(item.value(QStringLiteral("publisher-place")));
    QString shortContainer = Text(item.value(QStringLiteral("container-title-short")));
    if (shortContainer.isEmpty())
        shortContainer = Text(item.value(QStringLiteral("journalAbbreviation")));
    switch (ptype.unicode()) {
    case u'C':
        Add(record, QStringLiteral("T2"), container);
        Add(record, QStringLiteral("PB"), publisher);
        Add(record, QStringLiteral("CY"), place);
        break;
    case u'O':
        // For a conference paper, the event name stands in when there is no container-title.
        Add(record, QStringLiteral("T2"), container.isEmpty() ? Text(item.value(QStringLiteral("event"))) : container);
        Add(record, QStringLiteral("CY"), place);
        if (!publisher.isEmpty())
            extra.SetField(QStringLiteral("publisher"), publisher);
        break;
    case u'B':
        Add(record, QStringLiteral("PB"), publisher);
        Add(record, QStringLiteral("CY"), place);
        break;
    case u'D':
        if (!publisher.isEmpty())
            extra.SetField(QStringLiteral("school"), publisher);
        break;
    case u'P':
        break;
    default:
        Add(record, QStringLiteral("JO"), container);
        Add(record, QStringLiteral("JA"), shortContainer);
        // A journal-like item with no container keeps its publisher as PB.
        if (container.isEmpty())
            Add(record, QStringLiteral("PB"), publisher);
        if (!place.isEmpty())
            extra.SetField(QStringLiteral("address"), place);
        if (bibType == u"techreport" && !publisher.isEmpty())
            extra.SetField(QStringLiteral("institution"), publisher);
        break;
    }
    const auto [year, month] = DateOf(item.value(QStringLiteral("issued")));
    Add(record, QStringLiteral("PY"), year);
    if (!month.isEmpty())
        extra.SetField(QStringLiteral("month"), month);
    Add(record, QStringLiteral("VL"), Text(item.value(QStringLiteral("volume"))));
    Add(record, QStringLiteral("IS"), Text(item.value(QStringLiteral("issue"))));
    // For non-article 'J' types, a CSL "number" is also added to IS. When both issue and number
    // are present, the record holds two IS fields. On writing, CslJsonItem puts Issue back under
    // "number" for these types.
    if (ptype == u'J' && bibType != u"article")
        Add(record, QStringLiteral("IS"), Text(item.value(QStringLiteral("number"))));
    Add(record, QStringLiteral("SP"), Text(item.value(QStringLiteral("page"))));
    Add(record, QStringLiteral("DO"), Text(item.value(QStringLiteral("DOI"))));
    Add(record, QStringLiteral("UR"), Text(item.value(QStringLiteral("URL"))));
    Add(record, QStringLiteral("AB"), Text(item.value(QStringLiteral("abstract"))));
    Add(record, QStringLiteral("KW"), Text(item.value(QStringLiteral("keyword"))));
    // These CSL fields are copied into the extra record under their BibTeX names; for example,
    // "genre" becomes "type".
    for (const auto &[csl, bib] : ExtraPairs())
        if (const QString value = Text(item.value(csl)); !value.isEmpty())
            extra.SetField(bib, value);
    Add(record, QLatin1String(ExtraTag::Extra), extra.ToJson());
    return record;
}

// Fully empty names are skipped. A name with no first part becomes a "literal", and every other
// name becomes family plus given, so particles stay inside "family".
QJsonArray NamesJson(const TAuthorList &authors)
{
    QJsonArray names;
    for (const TAuthorRecord &author : authors) {
        if (author.Last.isEmpty() && author.First.isEmpty())
            continue;
        if (author.First.isEmpty())
            names.append(QJsonObject {{QStringLiteral("literal"), author.Last}});
        else
            names.append(QJsonObject {{QStringLiteral("family"), author.Last}, {QStringLiteral("given"), author.First}});
    }
    return names;
}

// Parses the list that NameListText writes. "others" is dropped, and a braced name becomes a
// literal name. Any other name is split at its first ", ", so "Smith, Ann" gives Last "Smith" and
// First "Ann". A name without ", " becomes Last alone.
TAuthorList NamesOfList(const QString &names)
{
    TAuthorList authors;
    for (const QString &name : SplitBibNames(names)) {
        if (name == u"others")
            continue;
        if (name.startsWith(u'{') && name.endsWith(u'}')) {
            authors.append({0, QString(), name.mid(1, name.size() - 2)});
            continue;
        }
        const qsizetype comma = name.indexOf(QStringLiteral(", "));
        authors.append(comma < 0 ? TAuthorRecord {0, QString(), name}
                                 : TAuthorRecord {0, name.mid(comma + 2), name.left(comma)});
    }
    return authors;
}

} // namespace

// Only the first non-empty line decides. If it starts with neither '[' nor '{', the input is not
// CSL-JSON. Otherwise the whole text is parsed. An empty array counts as CSL-JSON, and so does an
// input whose first item has a "type" or "title".
bool LooksLikeCslJson(const QStringList &lines)
{
    for (const QString &line : lines) {
        const QString text = line.trimmed();
        if (text.isEmpty() || text == QStringLiteral("\uFEFF"))
            continue;
        // A byte-order mark stuck to the first character is skipped before that character is
        // tested.
        const QChar first = text.front() == QChar(0xFEFF) ? text.mid(1).trimmed().front() : text.front();
        if (first != u'[' && first != u'{')
            return false;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(lines.join(u'\n').toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            return true; // broken JSON: told as such rather than read as RIS
        const QJsonArray items = document.isArray() ? document.array() : QJsonArray {document.object()};
        return items.isEmpty() || items.first().toObject().contains(QStringLiteral("type"))
            || items.first().toObject().contains(QStringLiteral("title"));
    }
    return false;
}

void ReadCslJsonRecords(const QString &text, const std::function<void(TCitationRecord &&)> &handle)
{
    QJsonParseError error;
    QString body = text.trimmed();
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        TCitationRecord record;
        record.Typed = true;
        record.Line = int(body.left(error.offset).count(u'\n')) + 1;
        record.Fields << TCitationField {QLatin1String(ExtraTag::Error),
            QStringLiteral("The file is no JSON: %1 at character %2").arg(error.errorString()).arg(error.offset)};
        handle(std::move(record));
        return;
    }
    // A single object at the top level is read as a one-item array.
    const QJsonArray items = document.isArray() ? document.array() : QJsonArray {document.object()};
    int number = 0;
    for (const QJsonValue &item : items) {
        ++number;
        // An item that is not an object, such as a bare number, gives an error record at its
        // number, and reading goes on with the next item.
        if (!item.isObject()) {
            TCitationRecord record;
            record.Typed = true;
            record.Line = number;
            record.Fields << TCitationField {QLatin1String(ExtraTag::Error), QStringLiteral("The item is no object")};
            handle(std::move(record));
            continue;
        }
        // Items have no lines of their own: the record's "line" is the item's number.
        handle(ToRecord(item.toObject(), number));
    }
}

// The id is the cite key, or the row ID when there is no key; "citation-key" is written only when
// a key exists. The CSL type comes from BibEntryType through CslTypeOf.
QJsonObject CslJsonItem(const TPaperRecord &paper)
{
    const TPaperExtra extra = TPaperExtra::FromJson(paper.Extra);
    const QString bibType = BibEntryType(paper);
    QJsonObject item;
    item.insert(QStringLiteral("id"), paper.CiteKey.isEmpty() ? QString::number(paper.ID) : paper.CiteKey);
    if (!paper.CiteKey.isEmpty())
        item.insert(QStringLiteral("citation-key"), paper.CiteKey);
    item.insert(QStringLiteral("type"), CslTypeOf(bibType));
    // Blank values are skipped, but a kept value is inserted untrimmed.
    const auto put = [&item](const char *name, const QString &value) {
        if (!value.trimmed().isEmpty())
            item.insert(QLatin1String(name), value);
    };
    put("title", paper.Title);
    // A book filed under its editors only has editors.
    const QString editors = extra.Field(QStringLiteral("editor"));
    const TAuthorList editorList = NamesOfList(editors);
    // The four-iterator form of std::equal also compares lengths. Names are matched by First and
    // Last only, so differing row IDs do not matter.
    const bool authorsAreEditors = std::equal(editorList.begin(), editorList.end(), paper.AuthorList.begin(),
        paper.AuthorList.end(), [](const TAuthorRecord &a, const TAuthorRecord &b) {
            return a.First == b.First && a.Last == b.Last; // stored authors carry their row IDs
        });
    // "author" is left out only when the authors equal the parsed editors and the extra record has
    // no "author" field. For example, authors [Smith, Ann] with the editor field "Smith, Ann"
    // write "editor" only.
    if (!paper.AuthorList.isEmpty() && !(authorsAreEditors && !extra.Has(QStringLiteral("author"))))
        item.insert(QStringLiteral("author"), NamesJson(paper.AuthorList));
    if (!editorList.isEmpty())
        item.insert(QStringLiteral("editor"), NamesJson(editorList));
    const TJournalRecord empty;
    const TJournalRecord &journal = paper.Journal ? *paper.Journal : empty;
    // A container title of "Unknown source" is treated as no container.
    const QString container = journal.CitedTitle() == u"Unknown source" ? QString() : journal.CitedTitle();
    // This mirrors the switch in ToRecord. A chapter's book title is read from SubTitle, and for
    // chapters and books the journal record holds the publisher.
    switch (paper.PType.unicode()) {
    case u'C':
        put("container-title", paper.SubTitle);
        put("publisher", container);
        put("publisher-place", journal.City);
        break;
    case u'O':
        put("container-title", container);
        put("publisher-place", journal.City);
        put("publisher", extra.Field(QStringLiteral("publisher")));
        break;
    case u'B':
        put("publisher", container);
        put("publisher-place", journal.City);
        break;
    case u'D':
        put("publisher", extra.Field(QStringLiteral("school")));
        break;
    case u'P':
        break;
    default:
        // An article writes its short title only when it differs from the full one. Other 'J'
        // types write the journal title as "publisher", just as ToRecord keeps a publisher under
        // PB when there is no container.
        if (bibType == u"article") {
            put("container-title", container);
            if (journal.CitedAbbrv() != journal.CitedTitle())
                put("container-title-short", journal.CitedAbbrv());
        } else {
            put("publisher", container);
        }
        put("publisher-place", extra.Field(QStringLiteral("address")));
        break;
    }
    // The year is written only when it is positive, and the month only when it reads as 1 to 12. A
    // month of "mar" gives toInt 0 and is dropped; a month of "3" gives [[2012, 3]].
    if (paper.Year > 0) {
        QJsonArray parts {paper.Year};
        if (const int month = extra.Field(QStringLiteral("month")).toInt(); month >= 1 && month <= 12)
            parts.append(month);
        item.insert(QStringLiteral("issued"), QJsonObject {{QStringLiteral("date-parts"), QJsonArray {parts}}});
    }
    put("volume", paper.Volume);
    put(paper.PType == u'J' && bibType != u"article" ? "number" : "issue", paper.Issue);
    // A start page of "0" counts as none. Start 12 and end 19 give "12-19". An end page without a
    // start is dropped, so start 0 with end 5 gives no page.
    const QString first = paper.PS.trimmed() == u"0" ? QString() : paper.PS.trimmed();
    put("page", paper.PE.trimmed().isEmpty() || first.isEmpty() ? first : first + u'-' + paper.PE.trimmed());
    put("DOI", paper.DOI);
    put("URL", paper.URL);
    put("abstract", paper.Abst);
    put("keyword", paper.Keywords);
    // A key already written above keeps its value; an extra field fills only the keys that are
    // still free.
    for (const auto &[csl, bib] : ExtraPairs())
        if (const QString value = extra.Field(bib); !value.isEmpty() && !item.contains(csl))
            item.insert(csl, value);
    return item;
}

// Null pointers in the list are skipped.
QString CslJsonText(const TPaperRefs &papers)
{
    QJsonArray items;
    for (const TPaperRecord *paper : papers)
        if (paper)
            items.append(CslJsonItem(*paper));
    return QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Indented));
}
