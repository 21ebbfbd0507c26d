/*
 * Builds BibTeX or BibLaTeX entries from library papers. Fields collects name and value pairs from
 * the paper's columns and then from the extra fields kept in its JSON Extra (decoded as
 * TPaperExtra), renaming fields to the chosen dialect; the first value put under a name wins.
 * BibTeXEntry picks the entry type through EntryType, escapes each value by the kind of field it
 * is (name lists, verbatim text, titles with protected words, month macros) and joins the fields
 * into "@type{key, ...}". BibEntryType and BibFields decode Extra and run the same steps;
 * BibTeXText joins the entries of several papers.
 */
#include "BibTeXWriter.h"

#include "BibTeXReader.h"
#include "BibTeXRecords.h"
#include "LatexText.h"
#include "library/PaperKeys.h"
#include "records/PaperExtra.h"
#include "shell/PaperFiles.h"

#include <QFileInfo>
#include <QSet>

namespace {

// Maps a PType letter to its default entry type; 'J' and any letter not listed here fall to
// "article".
QString DefaultType(QChar type)
{
    switch (type.unicode()) {
    case u'B':
        return QStringLiteral("book");
    case u'C':
        return QStringLiteral("incollection");
    case u'O':
        return QStringLiteral("inproceedings");
    case u'D':
        return QStringLiteral("phdthesis");
    case u'P':
        return QStringLiteral("patent");
    default:
        return QStringLiteral("article");
    }
}

// Container titles that name no real source, so Fields treats them as no container at all.
bool IsPlaceholder(const QString &container)
{
    return container.isEmpty() || container == u"Unknown source"
        || container == QLatin1String(TJournalRecord::NotSpecified);
}

// Writes each author as "Last, First", or as "{Last}" when there is no first name, so BibTeX reads
// the whole text as a last name; names with both parts empty are skipped. Example: Smith/John and
// WHO/"" give "Smith, John and {WHO}".
QString NameList(const TAuthorList &authors)
{
    QStringList names;
    for (const TAuthorRecord &author : authors) {
        if (author.Last.isEmpty() && author.First.isEmpty())
            continue;
        names << (author.First.isEmpty() ? QString(u'{' + author.Last + u'}') : author.Last + QStringLiteral(", ") + author.First);
    }
    return names.join(QStringLiteral(" and "));
}

// A name list ("Last, First and {Body}") with each part's specials escaped; a part that holds " and " braced.
QString EncodeNames(const QString &names)
{
    QStringList out;
    // "others" is BibTeX's own word for a cut-off list, so it is written as it stands, never
    // escaped or braced.
    for (const QString &name : SplitBibNames(names)) {
        if (name == u"others") {
            out << name;
            continue;
        }
        // A name braced as a whole has its outer braces taken off before escaping and put back
        // after, so EncodeLatex never escapes them.
        const bool whole = name.startsWith(u'{') && name.endsWith(u'}');
        const QString inner = whole ? name.mid(1, name.size() - 2) : name;
        QStringList parts;
        // The ", " splits give the von-Last, Jr and First parts, each escaped on its own so the
        // separating commas stay as they are.
        for (const QString &part : inner.split(QStringLiteral(", "))) {
            const QString encoded = EncodeLatex(part);
            parts << (part.contains(QStringLiteral(" and "), Qt::CaseInsensitive) ? QString(u'{' + encoded + u'}') : encoded);
        }
        const QString joined = parts.join(QStringLiteral(", "));
        out << (whole ? QString(u'{' + joined + u'}') : joined);
    }
    return out.join(QStringLiteral(" and "));
}

// Fields holding " and "-separated name lists; BibTeXEntry encodes these through EncodeNames.
bool IsNameField(const QString &name)
{
    static const QSet<QString> lists = {QStringLiteral("author"), QStringLiteral("editor"),
        QStringLiteral("translator"), QStringLiteral("bookauthor"), QStringLiteral("editora"),
        QStringLiteral("editorb"), QStringLiteral("holder")};
    return lists.contains(name);
}

// Fields BibTeXEntry writes through EncodeVerbatim rather than EncodeLatex.
bool IsVerbatimField(const QString &name)
{
    static const QSet<QString> verbatim = {QStringLiteral("url"), QStringLiteral("doi"), QStringLiteral("file"),
        QStringLiteral("pdf"), QStringLiteral("eprint"), QStringLiteral("urlraw")};
    return verbatim.contains(name);
}

// A month as BibTeX's macro ("mar"), or an empty text for a month it has none for.
QString MonthMacro(const QString &month)
{
    static const QStringList names = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
        QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"),
        QStringLiteral("aug"), QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"),
        QStringLiteral("dec")};
    // A number picks its month by index: "3" gives "mar", while "0" or "13" give an empty text.
    const QString text = month.trimmed().toLower();
    bool number = false;
    const int n = text.toInt(&number);
    if (number)
        return n >= 1 && n <= 12 ? names[n - 1] : QString();
    // A word maps only when it is the three-letter form or the full English name: "March" gives
    // "mar", but "Mar." or "Sept" give an empty text, so the month is written braced as text.
    if (text.size() >= 3 && names.contains(text.left(3)))
        if (text.size() == 3 || QStringLiteral("january february march april may june july august september "
                                               "october november december")
                                    .split(u' ')
                                    .contains(text))
            return text.left(3);
    return {};
}

// The order fields are written in; others follow in the order they were imported.
int FieldRank(const QString &name)
{
    static const QStringList order = {QStringLiteral("author"), QStringLiteral("editor"), QStringLiteral("title"),
        QStringLiteral("subtitle"), QStringLiteral("booktitle"), QStringLiteral("journal"),
        QStringLiteral("journaltitle"), QStringLiteral("shortjournal"), QStringLiteral("school"),
        QStringLiteral("institution"), QStringLiteral("organization"), QStringLiteral("publisher"),
        QStringLiteral("address"), QStringLiteral("location"), QStringLiteral("year"), QStringLiteral("date"),
        QStringLiteral("month"), QStringLiteral("volume"), QStringLiteral("number"), QStringLiteral("pages"),
        QStringLiteral("edition"), QStringLiteral("series"), QStringLiteral("isbn"), QStringLiteral("issn"),
        QStringLiteral("doi"), QStringLiteral("url"), QStringLiteral("note"), QStringLiteral("abstract"),
        QStringLiteral("keywords"), QStringLiteral("file")};
    // Names not in the list all rank 30 (the list's size), after every listed one; the stable sort
    // in Fields keeps them in the order they were put.
    const qsizetype rank = order.indexOf(name);
    return rank < 0 ? int(order.size()) : int(rank);
}

QString EntryType(const TPaperRecord &paper, const TPaperExtra &extra)
{
    // A paper without a PType is taken as a journal article, as in Fields.
    const QChar type = paper.PType.isNull() ? QChar(u'J') : paper.PType;
    // The imported entry type is kept only while BibPaperType still files it as the paper's
    // current PType; once the paper's type is changed, the type's default is written instead.
    if (!extra.EntryType.isEmpty() && BibPaperType(extra.EntryType) == type)
        return extra.EntryType;
    return DefaultType(type);
}

// Declared here so the public BibEntryType and BibFields below can call it before its definition.
QList<QPair<QString, QString>> Fields(const TPaperRecord &paper, const TPaperExtra &extra, const TBibOptions &options);

} // namespace

// Decodes Extra on each call; BibTeXEntry decodes it once and passes it to both EntryType and
// Fields.
QString BibEntryType(const TPaperRecord &paper)
{
    return EntryType(paper, TPaperExtra::FromJson(paper.Extra));
}

QList<QPair<QString, QString>> BibFields(const TPaperRecord &paper, const TBibOptions &options)
{
    return Fields(paper, TPaperExtra::FromJson(paper.Extra), options);
}

namespace {

QList<QPair<QString, QString>> Fields(const TPaperRecord &paper, const TPaperExtra &extra, const TBibOptions &options)
{
    const QString type = EntryType(paper, extra);
    // Same default as EntryType, so the switch below and the entry type agree.
    const QChar ptype = paper.PType.isNull() ? QChar(u'J') : paper.PType;
    const TJournalRecord empty;
    // A paper without a journal reads an empty record, so every field taken from it is empty and
    // put drops it.
    const TJournalRecord &journal = paper.Journal ? *paper.Journal : empty;
    const QString container = IsPlaceholder(journal.Title) ? QString() : journal.Title;
    const bool biblatex = options.BibLaTeX;

    QList<QPair<QString, QString>> fields;
    // Blank values are skipped and the first value under a name wins, so the columns, put first,
    // override the extra fields the loop at the end offers under the same name.
    const auto put = [&fields](const QString &name, const QString &value) {
        if (value.trimmed().isEmpty())
            return;
        for (const auto &field : std::as_const(fields))
            if (field.first == name)
                return;
        fields.append({name, value});
    };

    // Built in the same "Last, First and ..." form the import stores editors in, so the test below
    // can see that the authors are the editors.
    const QString authors = NameList(paper.AuthorList);
    // A book of editors only was filed under its editors: they are not its authors too.
    if (authors != extra.Field(QStringLiteral("editor")) || extra.Has(QStringLiteral("author")))
        put(QStringLiteral("author"), extra.Field(QStringLiteral("@others")) == u"author"
                ? authors + QStringLiteral(" and others")
                : authors);
    // A title stored as "Main: Sub" beside a subtitle field "Sub" loses its last 5 characters (3
    // for "Sub", 2 for ": ") and becomes "Main", so the subtitle is written once, from the extra
    // fields.
    QString title = paper.Title;
    const QString subtitle = extra.Field(QStringLiteral("subtitle"));
    if (!subtitle.isEmpty() && title.endsWith(QStringLiteral(": ") + subtitle))
        title.chop(subtitle.size() + 2);
    put(QStringLiteral("title"), title);

    switch (ptype.unicode()) {
    case u'J':
        // Only these two types take the container as a journal; a short title is added only when
        // the cited abbreviation differs from the cited title.
        if (type == u"article" || type == u"periodical") {
            put(biblatex ? QStringLiteral("journaltitle") : QStringLiteral("journal"), container);
            if (const QString abbreviation = journal.CitedAbbrv(); abbreviation != journal.CitedTitle())
                put(QStringLiteral("shortjournal"), abbreviation);
        } else if (!container.isEmpty()) {
            // A report's institution, a misc entry's publisher: where the import found it, else the type's own.
            bool kept = false;
            // If any kept extra field holds the container text, the loop at the end writes it
            // under its imported name; otherwise report types ("report", "techreport") get
            // "institution" and the rest "howpublished".
            for (const auto &[name, value] : extra.Fields)
                kept |= value == container;
            if (!kept)
                put(type.contains(QStringLiteral("report")) ? QStringLiteral("institution")
                                                            : QStringLiteral("howpublished"),
                    container);
        }
        break;
    case u'C':
        // A chapter's book title lives in the paper's SubTitle; its container is the publisher.
        put(QStringLiteral("booktitle"), paper.SubTitle);
        put(QStringLiteral("publisher"), container);
        put(biblatex ? QStringLiteral("location") : QStringLiteral("address"), journal.City);
        break;
    case u'O':
        // A conference paper's container is its proceedings, written as "booktitle".
        put(QStringLiteral("booktitle"), container);
        put(biblatex ? QStringLiteral("location") : QStringLiteral("address"), journal.City);
        break;
    case u'B':
        put(QStringLiteral("publisher"), container);
        put(biblatex ? QStringLiteral("location") : QStringLiteral("address"), journal.City);
        break;
    default: // theses and patents: their container is the library's own
        break;
    }
    // BibLaTeX reads a date (the imported one, else the year's); BibTeX a year, the date kept beside it.
    if (biblatex) {
        // An imported date comes from the extra fields below; the year becomes "date" only when
        // there is none.
        if (!extra.Has(QStringLiteral("date")) && paper.Year > 0)
            put(QStringLiteral("date"), QString::number(paper.Year));
    } else if (paper.Year > 0) {
        put(QStringLiteral("year"), QString::number(paper.Year));
    }
    put(QStringLiteral("volume"), paper.Volume);
    put(QStringLiteral("number"), paper.Issue);
    // A start page of "0" counts as no page.
    const QString first = paper.PS.trimmed() == u"0" ? QString() : paper.PS.trimmed();
    // The range is written only with both ends: "12" and "19" give "12--19", "12" alone gives
    // "12", and "0" with "19" gives an empty text, which put drops.
    put(QStringLiteral("pages"), paper.PE.trimmed().isEmpty() || first.isEmpty() ? first : first + QStringLiteral("--") + paper.PE.trimmed());
    const QString doi = ExtractDoi(paper.DOI);
    // The bare DOI ExtractDoi finds, else the column trimmed.
    put(QStringLiteral("doi"), doi.isEmpty() ? paper.DOI.trimmed() : doi);
    put(QStringLiteral("url"), paper.URL);
    put(QStringLiteral("abstract"), paper.Abst);
    put(QStringLiteral("keywords"), paper.Keywords);
    // A file field needs WithFile, a local paper, a library folder and an existing file. It takes
    // the "description:path:type" form with an empty description and colons in the path escaped:
    // "/lib/a.pdf" gives ":/lib/a.pdf:PDF".
    if (options.WithFile && paper.Local && !options.LibraryFolder.isEmpty()) {
        const QString path = PaperPath(options.LibraryFolder, paper);
        if (QFileInfo(path).isFile())
            put(QStringLiteral("file"), QStringLiteral(":") + QString(path).replace(u':', QStringLiteral("\\:"))
                    + QStringLiteral(":") + QFileInfo(path).suffix().toUpper());
    }

    // The fields the import kept, in the names of the dialect written.
    for (const auto &[name, value] : extra.Fields) {
        // Names beginning with "@" are the import's markers (such as "@others" above), not fields
        // to write.
        if (name.startsWith(u'@'))
            continue;
        QString written = name;
        if (biblatex) {
            if (name == u"journal")
                written = QStringLiteral("journaltitle");
            else if (name == u"address")
                written = QStringLiteral("location");
            else if (name == u"school")
                written = QStringLiteral("institution");
        } else {
            if (name == u"journaltitle")
                written = QStringLiteral("journal");
            else if (name == u"location")
                written = QStringLiteral("address");
        }
        // A field of the columns' values under its other name (a BibLaTeX "location" beside "address") once.
        if (written == u"journal" || written == u"journaltitle") {
            if (type == u"article" && !container.isEmpty())
                continue;
        }
        // For the types whose city the switch wrote (chapters, conference papers, books and any
        // other type outside J, D and P), a non-empty city column replaces the imported address or
        // location.
        if ((written == u"address" || written == u"location") && !journal.City.isEmpty() && ptype != u'J'
            && ptype != u'D' && ptype != u'P')
            continue;
        // A book's or chapter's publisher column, when set, replaces the imported one.
        if (written == u"publisher" && (ptype == u'B' || ptype == u'C') && !container.isEmpty())
            continue;
        // Skips the imported booktitle where the switch wrote one from a non-empty column.
        if (written == u"booktitle" && ((ptype == u'C' && !paper.SubTitle.isEmpty()) || (ptype == u'O' && !container.isEmpty())))
            continue;
        put(written, value);
    }
    // Sorts by FieldRank; fields of equal rank, including all unlisted ones, keep the order they
    // were put in.
    std::stable_sort(fields.begin(), fields.end(),
        [](const auto &a, const auto &b) { return FieldRank(a.first) < FieldRank(b.first); });
    return fields;
}

} // namespace

QString BibTeXEntry(const TPaperRecord &paper, const TBibOptions &options)
{
    const TPaperExtra extra = TPaperExtra::FromJson(paper.Extra);
    // The cite key is written as the paper holds it, without escaping.
    QString text = u'@' + EntryType(paper, extra) + u'{' + paper.CiteKey + QStringLiteral(",\n");
    const QList<QPair<QString, QString>> fields = Fields(paper, extra, options);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const auto &[name, value] = fields[i];
        QString written;
        // The first matching kind decides the encoding. A month MonthMacro does not know falls
        // through to the last branch and is written braced as text; only the title passes the
        // third EncodeLatex argument as true, while booktitle and subtitle get the protected words
        // alone.
        if (name == u"month" && !MonthMacro(value).isEmpty())
            written = MonthMacro(value); // a macro, unbraced
        else if (IsNameField(name))
            written = u'{' + EncodeNames(value) + u'}';
        else if (IsVerbatimField(name))
            written = u'{' + EncodeVerbatim(value) + u'}';
        else if (name == u"title" || name == u"booktitle" || name == u"subtitle")
            written = u'{' + EncodeLatex(value, extra.Protected, name == u"title") + u'}';
        else if (name == u"pages") // "12--19": the dashes are the range's, not text
            written = u'{' + EncodeVerbatim(value) + u'}';
        else if (name == u"journal" || name == u"journaltitle" || name == u"series" || name == u"maintitle")
            written = u'{' + EncodeLatex(value, extra.Protected) + u'}';
        else
            written = u'{' + EncodeLatex(value) + u'}';
        // Each field goes on its own line, indented two spaces, with a comma after every field but
        // the last.
        text += QStringLiteral("  ") + name + QStringLiteral(" = ") + written
            + (i + 1 < fields.size() ? QStringLiteral(",\n") : QStringLiteral("\n"));
    }
    text += QStringLiteral("}\n");
    return text;
}

// Null pointers are skipped; a blank line goes before each entry but the first, and an empty list
// gives an empty text.
QString BibTeXText(const TPaperRefs &papers, const TBibOptions &options)
{
    QString text;
    for (const TPaperRecord *paper : papers) {
        if (!paper)
            continue;
        if (!text.isEmpty())
            text += u'\n';
        text += BibTeXEntry(*paper, options);
    }
    return text;
}
