/*
 * Turns parsed BibTeX entries into citation records with RIS-style tags for the importer.
 * ReadBibTeXRecords parses the text, copies inherited fields from crossref and xdata parents into
 * their children, converts each entry with ToRecord, and interleaves syntax problems as error
 * records in line order. ToRecord decodes each field's LaTeX, rebuilds name lists through
 * ParseBibName, and chooses tags by the entry's RIS type. It keeps every field that no paper
 * column holds in an extra JSON record, and it resolves a "file" field to an existing file on
 * disk, relative to the given folder.
 */
#include "BibTeXRecords.h"

#include "BibTeXReader.h"
#include "LatexText.h"
#include "records/PaperExtra.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <limits>

namespace {

// The RIS type an entry type is read as.
QString RisType(const QString &type)
{
    static const QHash<QString, QString> types = {{QStringLiteral("article"), QStringLiteral("JOUR")},
        {QStringLiteral("periodical"), QStringLiteral("JOUR")}, {QStringLiteral("suppperiodical"), QStringLiteral("JOUR")},
        {QStringLiteral("book"), QStringLiteral("BOOK")}, {QStringLiteral("mvbook"), QStringLiteral("BOOK")},
        {QStringLiteral("booklet"), QStringLiteral("BOOK")}, {QStringLiteral("proceedings"), QStringLiteral("BOOK")},
        {QStringLiteral("mvproceedings"), QStringLiteral("BOOK")}, {QStringLiteral("collection"), QStringLiteral("BOOK")},
        {QStringLiteral("mvcollection"), QStringLiteral("BOOK")}, {QStringLiteral("reference"), QStringLiteral("BOOK")},
        {QStringLiteral("mvreference"), QStringLiteral("BOOK")}, {QStringLiteral("inbook"), QStringLiteral("CHAP")},
        {QStringLiteral("bookinbook"), QStringLiteral("CHAP")}, {QStringLiteral("suppbook"), QStringLiteral("CHAP")},
        {QStringLiteral("incollection"), QStringLiteral("CHAP")},
        {QStringLiteral("suppcollection"), QStringLiteral("CHAP")}, {QStringLiteral("inreference"), QStringLiteral("CHAP")},
        {QStringLiteral("inproceedings"), QStringLiteral("CONF")}, {QStringLiteral("conference"), QStringLiteral("CONF")},
        {QStringLiteral("phdthesis"), QStringLiteral("THES")}, {QStringLiteral("mastersthesis"), QStringLiteral("THES")},
        {QStringLiteral("thesis"), QStringLiteral("THES")}, {QStringLiteral("patent"), QStringLiteral("PATN")},
        {QStringLiteral("techreport"), QStringLiteral("RPRT")}, {QStringLiteral("report"), QStringLiteral("RPRT")},
        {QStringLiteral("misc"), QStringLiteral("GEN")}, {QStringLiteral("online"), QStringLiteral("GEN")},
        {QStringLiteral("electronic"), QStringLiteral("GEN")}, {QStringLiteral("www"), QStringLiteral("GEN")},
        {QStringLiteral("unpublished"), QStringLiteral("GEN")}, {QStringLiteral("manual"), QStringLiteral("GEN")},
        {QStringLiteral("dataset"), QStringLiteral("GEN")}, {QStringLiteral("software"), QStringLiteral("GEN")}};
    // An unlisted type, such as "xdata" or a misspelt one, is read as a journal article.
    return types.value(type, QStringLiteral("JOUR"));
}

// Fields whose text is no LaTeX: only their escaped specials are read.
bool IsVerbatim(const QString &name)
{
    static const QSet<QString> verbatim = {QStringLiteral("url"), QStringLiteral("doi"), QStringLiteral("file"),
        QStringLiteral("pdf"), QStringLiteral("eprint"), QStringLiteral("verba"), QStringLiteral("verbb"),
        QStringLiteral("verbc"), QStringLiteral("urlraw"), QStringLiteral("localfile")};
    return verbatim.contains(name);
}

bool IsNameList(const QString &name)
{
    static const QSet<QString> lists = {QStringLiteral("author"), QStringLiteral("editor"),
        QStringLiteral("translator"), QStringLiteral("bookauthor"), QStringLiteral("editora"),
        QStringLiteral("editorb"), QStringLiteral("holder")};
    return lists.contains(name);
}

// Fields the paper's columns hold: not kept again among the extra fields.
bool IsColumnField(const QString &name)
{
    static const QSet<QString> columns = {QStringLiteral("title"), QStringLiteral("author"), QStringLiteral("year"),
        QStringLiteral("volume"), QStringLiteral("number"), QStringLiteral("issue"), QStringLiteral("pages"),
        QStringLiteral("doi"), QStringLiteral("url"), QStringLiteral("abstract"), QStringLiteral("keywords"),
        QStringLiteral("file"), QStringLiteral("crossref"), QStringLiteral("xdata")};
    return columns.contains(name);
}

// A parent's fields the child does not have; a parent's title is a chapter's or paper's book title.
void Inherit(TBibEntry &child, const TBibEntry &parent, bool crossref)
{
    // Fields that identify or link the parent itself; a child never receives them from a parent.
    static const QSet<QString> own = {QStringLiteral("crossref"), QStringLiteral("xdata"), QStringLiteral("ids"),
        QStringLiteral("key"), QStringLiteral("entryset"), QStringLiteral("label"), QStringLiteral("shorthand")};
    // Renaming applies only to a crossref between different kinds. An inproceedings entry (CONF)
    // whose crossref is a proceedings entry (BOOK) takes the parent's title as booktitle and its
    // author as bookauthor, while an inbook child keeps author as author. xdata always copies
    // names unchanged.
    const bool contained = crossref && RisType(child.Type) != RisType(parent.Type);
    for (const TBibField &field : parent.Fields) {
        QString name = field.Name;
        if (own.contains(name))
            continue;
        if (contained) {
            if (name == u"title")
                name = QStringLiteral("booktitle");
            else if (name == u"subtitle")
                name = QStringLiteral("booksubtitle");
            else if (name == u"author" && child.Type != u"inbook")
                name = QStringLiteral("bookauthor");
        }
        // The child's own fields win over the parent's, and a field renamed to a name the child
        // already has is dropped.
        if (!child.Has(name))
            child.Fields << TBibField {name, field.Value};
    }
}

void ResolveInheritance(QList<TBibEntry> &entries)
{
    // Keys are compared in lower case, and the first entry with a given key is the one found.
    QHash<QString, qsizetype> byKey;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (!entries[i].Key.isEmpty() && !byKey.contains(entries[i].Key.toLower()))
            byKey.insert(entries[i].Key.toLower(), i);
    // A parent that inherits itself is read with what it had before: a chain is followed one step per round.
    for (int round = 0; round < 3; ++round) {
        bool changed = false;
        for (TBibEntry &entry : entries) {
            const qsizetype before = entry.Fields.size();
            // xdata may name several keys, separated by commas. They are inherited in the order
            // listed, so earlier ones win on conflicts, and all of them come before crossref. An
            // entry naming itself is skipped.
            for (const QString &key : entry.Value(QStringLiteral("xdata")).split(u',', Qt::SkipEmptyParts))
                if (const auto found = byKey.constFind(key.trimmed().toLower()); found != byKey.constEnd())
                    if (&entries[*found] != &entry)
                        Inherit(entry, entries[*found], false);
            const QString parent = entry.Value(QStringLiteral("crossref")).trimmed().toLower();
            if (const auto found = byKey.constFind(parent); !parent.isEmpty() && found != byKey.constEnd())
                if (&entries[*found] != &entry)
                    Inherit(entry, entries[*found], true);
            // A change shows as growth in the field count, since Inherit only ever adds fields. A
            // round with no growth ends the loop before the third round.
            changed |= entry.Fields.size() != before;
        }
        if (!changed)
            break;
    }
}

// Words of a name part at brace depth 0; "~" separates too.
QStringList NameWords(const QString &part)
{
    // The depth changes before the split test, so braces stay in their word and a blank inside
    // braces does not split. "Jean~Paul {de la} Rue" gives "Jean", "Paul", "{de la}" and "Rue".
    QStringList words;
    QString word;
    int depth = 0;
    for (const QChar c : part) {
        if (c == u'{')
            ++depth;
        else if (c == u'}')
            --depth;
        if (depth == 0 && (c.isSpace() || c == u'~')) {
            if (!word.isEmpty())
                words << word;
            word.clear();
            continue;
        }
        word += c;
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

// BibTeX's "von" words: their first letter (outside braces, or of a special character "{\"u}") is lower case.
bool IsLowerWord(const QString &word)
{
    // "von" is lower and "Von" is not. In "{\"u}ber", the letter after the accent command decides,
    // so the word is lower. A word whose letters are all inside a plain group such as "{von}"
    // gives false, so braces keep a word out of the von part.
    int depth = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        if (c == u'{') {
            if (depth == 0 && i + 1 < word.size() && word[i + 1] == u'\\') {
                // A special character: the case of its letter counts.
                for (qsizetype j = i + 2; j < word.size(); ++j) {
                    if (word[j] == u'}')
                        return false;
                    if (word[j].isLetter() && j > i + 2 && !(word[j - 1] == u'\\'))
                        return word[j].isLower();
                    if (word[j].isLetter() && j == i + 2 && j + 1 < word.size() && word[j + 1].isLetter()) {
                        // "{\ss}", "{\o}": the command itself is the letter.
                        qsizetype end = j;
                        while (end < word.size() && word[end].isLetter())
                            ++end;
                        return word.mid(j, end - j).front().isLower();
                    }
                }
                return false;
            }
            ++depth;
            continue;
        }
        if (c == u'}') {
            --depth;
            continue;
        }
        // The first letter at depth 0 decides, so "de" and "d'Artagnan" are lower and "De" is not.
        if (depth == 0 && c.isLetter())
            return c.isLower();
    }
    return false;
}

QString Decoded(const QStringList &words)
{
    // The words are joined with single blanks before decoding, so the braces and LaTeX commands
    // kept in the words are resolved here.
    return DecodeLatex(words.join(u' ')).Text;
}

// The parts of a name at its commas outside braces.
QStringList CommaParts(const QString &name)
{
    // Commas inside braces do not split, so "{Barnes, Inc.}" stays one part.
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == u'{')
            ++depth;
        else if (name[i] == u'}')
            --depth;
        else if (name[i] == u',' && depth == 0) {
            parts << name.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    parts << name.mid(start).trimmed();
    return parts;
}

// "First von Last": the first names run up to the first lower-case word before the last word; from there on,
// the von part and the last name are the paper's last name.
TAuthorRecord FirstVonLast(const QStringList &words)
{
    // A single word is all last name, as in "Aristotle".
    if (words.size() == 1)
        return {0, QString(), Decoded(words)};
    qsizetype vonStart = -1;
    // The search stops before the last word, so the last word is always part of the last name.
    // "Ludwig van Beethoven" gives first "Ludwig" and last "van Beethoven", and "Donald E. Knuth"
    // has no von word, giving first "Donald E." and last "Knuth".
    for (qsizetype i = 0; i + 1 < words.size() && vonStart < 0; ++i)
        if (IsLowerWord(words[i]))
            vonStart = i;
    if (vonStart < 0)
        return {0, Decoded(words.mid(0, words.size() - 1)), Decoded(words.mid(words.size() - 1))};
    return {0, Decoded(words.mid(0, vonStart)), Decoded(words.mid(vonStart))};
}

// Letters of an ASCII name part as a file path may hold them: the path of a "file" field.
QString FilePath(const QString &field, const QString &folder)
{
    // Entries "description:path:type" separated by ";" (with "\:" and "\;" escaped), or a path alone.
    QStringList entries;
    QString current;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == u'\\' && i + 1 < field.size() && (field[i + 1] == u':' || field[i + 1] == u';')) {
            current += QChar(0xE000 + (field[i + 1] == u':' ? 0 : 1)); // kept apart from the separators
            ++i;
        } else if (field[i] == u';') {
            entries << current;
            current.clear();
        } else {
            current += field[i];
        }
    }
    entries << current;
    for (const QString &entry : std::as_const(entries)) {
        QStringList parts = entry.split(u':');
        QStringList candidates;
        // "PDF:C:\papers\a.pdf:application/pdf" splits into four parts, and the middle two join
        // back into "C:\papers\a.pdf".
        if (parts.size() >= 3) {
            // "description:path:type"; a path with a drive letter ("C:\...") spans two parts.
            candidates << parts.mid(1, parts.size() - 2).join(u':');
        }
        candidates << entry;
        // With two parts, the order is unknown ("description:path" or "path:type"), so the second
        // part is tried before the first.
        if (parts.size() == 2)
            candidates << parts[1] << parts[0];
        for (QString path : std::as_const(candidates)) {
            // The placeholders from the escape step become real ":" and ";" again only after the
            // split.
            path.replace(QChar(0xE000), u':').replace(QChar(0xE001), u';');
            path = path.trimmed();
            if (path.isEmpty())
                continue;
            QStringList tries {path};
            // A path without a leading "/" is tried first as given, resolved against folder when
            // it is relative, and then as an absolute path with "/" put in front.
            if (!path.startsWith(u'/'))
                tries << u'/' + path; // the leading "/" some managers leave out
            for (const QString &tried : std::as_const(tries)) {
                const QFileInfo info(QDir::isAbsolutePath(tried) ? tried : QDir(folder).filePath(tried));
                // The first candidate that is an existing regular file wins. When none exists the
                // result is empty, and Add then leaves out the file tag.
                if (info.isFile())
                    return info.absoluteFilePath();
            }
        }
    }
    return {};
}

void Add(TCitationRecord &record, const char *tag, const QString &value)
{
    // Empty values add no field, so a missing BibTeX field produces no tag at all.
    if (!value.isEmpty())
        record.Fields << TCitationField {QLatin1String(tag), value};
}

// An author line the importer reads back into the same first and last names (it splits lines at ";").
QString AuthorLine(const TAuthorRecord &author)
{
    // ";" becomes "," because the importer splits author lines at ";". A name without first names
    // is wrapped in braces so that it reads back whole, as in "{World Health Organization}".
    QString last = author.Last;
    last.replace(u';', u',');
    if (author.First.isEmpty())
        return u'{' + last + u'}';
    return last + QStringLiteral(", ") + QString(author.First).replace(u';', u',');
}

TCitationRecord ToRecord(const TBibEntry &entry, const QString &folder)
{
    TCitationRecord record;
    record.Line = entry.Line;
    record.Typed = true;
    const QString ris = RisType(entry.Type);
    Add(record, "TY", ris);
    Add(record, ExtraTag::CiteKey, entry.Key);

    TPaperExtra extra;
    extra.EntryType = entry.Type;
    QHash<QString, QString> text; // decoded values by name
    QHash<QString, QStringList> nameLists; // author lines by field name
    for (const TBibField &field : entry.Fields) {
        QString value;
        if (IsVerbatim(field.Name)) {
            value = DecodeVerbatim(field.Value);
        } else if (IsNameList(field.Name)) {
            // Kept as a name list of BibTeX again, decoded: "Last, First and {Body and Sons} and others".
            QStringList names, lines;
            for (const QString &name : SplitBibNames(field.Value)) {
                // "others" stays in the rebuilt name list but gets no author line. For author, it
                // is also recorded in the extra fields under "@others".
                if (name.compare(u"others", Qt::CaseInsensitive) == 0) {
                    names << QStringLiteral("others");
                    if (field.Name == u"author")
                        extra.SetField(QStringLiteral("@others"), field.Name);
                    continue;
                }
                const TAuthorRecord author = ParseBibName(name);
                // The stored field text becomes a decoded BibTeX name list in "Last, First" form,
                // for example "van Beethoven, Ludwig and {World Health Organization}".
                names << (author.First.isEmpty() ? QString(u'{' + author.Last + u'}')
                                                 : QString(author.Last + QStringLiteral(", ") + author.First));
                lines << AuthorLine(author);
            }
            value = names.join(QStringLiteral(" and "));
            nameLists.insert(field.Name, lines);
        } else {
            TDecodedLatex decoded = DecodeLatex(field.Value);
            value = decoded.Text;
            // Protected words come only from the title fields, and each is recorded once, however
            // often it appears.
            if (field.Name == u"title" || field.Name == u"booktitle" || field.Name == u"subtitle")
                for (const QString &word : std::as_const(decoded.Protected))
                    if (!extra.Protected.contains(word))
                        extra.Protected << word;
        }
        text.insert(field.Name, value);
        // Fields outside the column set, such as editor, booktitle or publisher, are also kept in
        // extra, in entry order, with their decoded values.
        if (!IsColumnField(field.Name))
            extra.Fields.append({field.Name, value});
    }
    const auto value = [&text](const char *name) { return text.value(QLatin1String(name)); };
    // Returns the first non-empty field among the names given, so journal is preferred to
    // journaltitle.
    const auto first = [&text](std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (const QString v = text.value(QLatin1String(name)); !v.isEmpty())
                return v;
        return QString();
    };

    // Titles: a subtitle follows its title as the title is cited.
    QString title = value("title");
    if (const QString subtitle = value("subtitle"); !subtitle.isEmpty())
        title = title.isEmpty() ? subtitle : title + QStringLiteral(": ") + subtitle;
    QString bookTitle = first({"booktitle", "maintitle"});
    // A book subtitle is appended only when a book title was found.
    if (const QString subtitle = value("booksubtitle"); !subtitle.isEmpty() && !bookTitle.isEmpty())
        bookTitle += QStringLiteral(": ") + subtitle;
    Add(record, ris == u"CHAP" ? "TI" : "T1", title);

    for (const QString &line : nameLists.value(QStringLiteral("author")))
        Add(record, "AU", line);
    for (const QString &line : nameLists.value(QStringLiteral("editor")))
        Add(record, "ED", line);

    const QString publisher = first({"publisher", "organization"});
    const QString place = first({"location", "address"});
    // The tags depend on the RIS type. THES and PATN entries get none of the tags in this block,
    // only the common ones below it.
    if (ris == u"JOUR") {
        Add(record, "JO", first({"journal", "journaltitle"}));
        Add(record, "JA", first({"shortjournal", "journalabbreviation", "journal-abbrev"}));
    } else if (ris == u"CHAP") {
        Add(record, "T2", bookTitle);
        Add(record, "PB", publisher);
        Add(record, "CY", place);
    } else if (ris == u"CONF") {
        Add(record, "T2", bookTitle.isEmpty() ? first({"eventtitle", "journal"}) : bookTitle);
        Add(record, "PB", publisher);
        Add(record, "CY", first({"venue", "location", "address"}));
    } else if (ris == u"BOOK") {
        Add(record, "PB", publisher);
        Add(record, "CY", place);
    } else if (ris == u"RPRT" || ris == u"GEN") {
        Add(record, "JO", first({"journal", "journaltitle"}));
        // "howpublished = {\url{...}}" is where the entry is, not who published it.
        QString howPublished = value("howpublished");
        static const QRegularExpression address(QStringLiteral("^(?:https?|ftp)://\\S+$"));
        // A howpublished holding only an http, https or ftp address becomes the UR tag, unless a
        // url field exists, and is then never used as a publisher.
        if (address.match(howPublished).hasMatch()) {
            if (!text.contains(QStringLiteral("url")))
                Add(record, "UR", howPublished);
            howPublished.clear();
        }
        Add(record, "PB", first({"institution", "publisher", "organization", "school"}));
        // At most one PB results here: howpublished is the publisher only when the entry names no
        // journal, institution, publisher, organization or school.
        if (first({"journal", "journaltitle", "institution", "publisher", "organization", "school"}).isEmpty())
            Add(record, "PB", howPublished);
    }
    // A date's year ("2012-03-15", "2010/2012") where there is no year field.
    Add(record, "PY", first({"year", "date", "eventdate", "urldate"}));
    Add(record, "VL", value("volume"));
    Add(record, "IS", first({"number", "issue"}));
    Add(record, "SP", value("pages"));
    Add(record, "DO", value("doi"));
    Add(record, "UR", value("url"));
    Add(record, "AB", value("abstract"));
    Add(record, "KW", value("keywords"));
    if (const QString file = value("file"); !file.isEmpty())
        Add(record, ExtraTag::File, FilePath(file, folder));
    Add(record, ExtraTag::Extra, extra.ToJson());
    return record;
}

} // namespace

QChar BibPaperType(const QString &entryType)
{
    // The type is lower-cased here because RisType's keys are lower case; entries from the parser
    // already arrive that way.
    const QString ris = RisType(entryType.toLower());
    if (ris == u"BOOK")
        return u'B';
    if (ris == u"CHAP")
        return u'C';
    if (ris == u"CONF")
        return u'O';
    if (ris == u"THES")
        return u'D';
    if (ris == u"PATN")
        return u'P';
    return u'J';
}

TAuthorRecord ParseBibName(const QString &name)
{
    const QString trimmed = name.trimmed();
    // "{World Health Organization}": one group is a name kept whole.
    if (trimmed.startsWith(u'{') && trimmed.endsWith(u'}')) {
        int depth = 0;
        bool whole = true;
        for (qsizetype i = 0; i < trimmed.size() && whole; ++i) {
            if (trimmed[i] == u'{')
                ++depth;
            else if (trimmed[i] == u'}' && --depth == 0 && i + 1 < trimmed.size())
                whole = false;
        }
        if (whole)
            return {0, QString(), DecodeLatex(trimmed.mid(1, trimmed.size() - 2)).Text};
    }
    const QStringList parts = CommaParts(trimmed);
    // With no comma outside braces, the name is in "First von Last" form.
    if (parts.size() == 1)
        return FirstVonLast(NameWords(parts.front()));
    // "von Last, First" or "von Last, Jr, First": the suffix stays with the last name.
    QString last = Decoded(NameWords(parts.front()));
    QString firstNames = Decoded(NameWords(parts.back()));
    // "King, Jr, Martin Luther" gives the last name "King Jr" and the first names "Martin Luther".
    if (parts.size() >= 3)
        last += u' ' + Decoded(NameWords(parts.mid(1, parts.size() - 2).join(u',')));
    return {0, firstNames, last.trimmed()};
}

void ReadBibTeXRecords(const QString &text, const QString &folder, const std::function<void(TCitationRecord &&)> &handle)
{
    TBibFile file = ParseBibTeX(text);
    // Inheritance runs before conversion, so xdata and set entries can still serve as parents even
    // though they are skipped below.
    ResolveInheritance(file.Entries);
    // Entries and problems in the order of their lines.
    qsizetype problem = 0;
    // problem is shared across calls, so each problem is handed on once. Problems are stored in
    // the order Run met them, which follows the text, so the records come out in line order.
    const auto problemsBefore = [&](int line) {
        for (; problem < file.Problems.size() && file.Problems[problem].Line < line; ++problem) {
            const TBibProblem &p = file.Problems[problem];
            TCitationRecord record;
            record.Line = p.Line;
            record.Typed = true;
            Add(record, ExtraTag::CiteKey, p.Key);
            Add(record, ExtraTag::Error, p.Message);
            handle(std::move(record));
        }
    };
    for (const TBibEntry &entry : std::as_const(file.Entries)) {
        problemsBefore(entry.Line);
        // Data containers of BibLaTeX: their fields live on in the entries that use them.
        if (entry.Type == u"xdata" || entry.Type == u"set")
            continue;
        handle(ToRecord(entry, folder));
    }
    // The largest int as the line flushes every problem that follows the last entry.
    problemsBefore(std::numeric_limits<int>::max());
}
