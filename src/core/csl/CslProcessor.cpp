/*
 * Renders CSL citations and bibliography entries from CSL-JSON items as plain text, HTML or RTF,
 * driven by the style tree stored by LoadStyleText or LoadStyle. Prepare sorts items by the
 * bibliography's sort keys, numbers them and assigns year suffixes. Bibliography, Citation and
 * EachCitation then walk a layout through RenderChildren and Render, which dispatch to the element
 * renderers and to Test. Each renderer returns a TOut with plain and marked text plus counts of
 * variables tried and given, and groups and macros use these counts to drop themselves when
 * nothing was found. A TContext per rendered item carries substitution and year-suffix state,
 * FEnglish is reset before each item, and the macro table points into the stored style.
 */
#include "CslProcessor.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>

// One item as the processor sees it: its variables, and what the bibliography gave it.
struct TCslProcessor::TItem
{
    // The CSL-JSON object as given; rendering reads variables from it by name, and CitationOf
    // matches cited items to bibliography items by its "id".
    QJsonObject Data;
    // Position in bibliography order, counting from 1. It is 0 for an item cited but not in the
    // numbered list; RenderText writes nothing for it, and such an item never starts a collapsed
    // range.
    int CitationNumber = 0;
    // Empty unless AssignYearSuffixes found another item whose citation reads the same; then "a",
    // "b" and so on.
    QString YearSuffix;
};

// Rendered text, as plain text (for the rules that look at characters) and in the output format.
struct TCslProcessor::TOut
{
    // Unescaped text, used by the period, comma and quote rules that compare characters.
    QString Plain;
    // The same text escaped and formatted for the output format. The rules edit both strings in
    // step, so a character moved in one must also be moved in the other.
    QString Marked;
    int Tried = 0; // variables asked for
    int Given = 0; // variables that gave text

    // Renderers treat a part with no plain text as absent: no delimiter, affix or formatting is
    // added for it.
    bool Empty() const { return Plain.isEmpty(); }
};

// State for rendering one item once. A new context is built for each cite, bibliography entry or
// sort key, so substitutions and the year suffix never carry over to another item.
struct TCslProcessor::TContext
{
    // Holds the item by reference, so the context must not outlive the TItem it was built from.
    TContext(const TItem &item, TFormat format, bool bibliography, const TCslNode *layout)
        : Item(item)
        , Format(format)
        , Bibliography(bibliography)
        , Layout(layout)
    { }

    const TItem &Item;
    TFormat Format;
    bool Bibliography;
    const TCslNode *Layout; // the citation's or bibliography's element, for inherited name options
    bool SuffixDone = false; // the year suffix was rendered
    QSet<QString> Substituted; // variables a <substitute> used: not rendered again
    QSet<QString> NamesGiven; // name variables that gave names so far
    bool SortKey = false; // a macro rendered as a sort key: names in sort order, unformatted
};

namespace {

QString Escape(const QString &text, TCslProcessor::TFormat format)
{
    if (format == TCslProcessor::TFormat::fText)
        return text;
    if (format == TCslProcessor::TFormat::fHtml)
        return text.toHtmlEscaped();
    QString rtf;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'{' || c == u'}')
            rtf += u'\\' + QString(c);
        else if (c.unicode() > 127)
            rtf += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
        else
            rtf += c;
    }
    return rtf;
}

// Puts marked text inside an HTML element or an RTF group. The HTML closing tag takes only the
// first word of the opening one, so "span style=…" closes as "</span>", and RTF yields "{\i
// text}". Plain text is returned unchanged, so formatting is lost in that format.
QString Wrap(const QString &marked, const QString &html, const QString &rtf, TCslProcessor::TFormat format)
{
    if (format == TCslProcessor::TFormat::fHtml)
        return u'<' + html + u'>' + marked + QStringLiteral("</") + html.section(u' ', 0, 0) + u'>';
    if (format == TCslProcessor::TFormat::fRtf)
        return u'{' + rtf + u' ' + marked + u'}';
    return marked;
}

// The element's font style, variant, weight, decoration and vertical alignment around a marked text.
QString Formatted(QString marked, const TCslNode &node, TCslProcessor::TFormat format)
{
    // Each wrap goes around the previous one, so italic is innermost and vertical alignment
    // outermost. Italic, bold and superscript together in HTML read "<sup><b><i>x</i></b></sup>".
    const QString style = node.Attr(QStringLiteral("font-style"));
    if (style == u"italic" || style == u"oblique")
        marked = Wrap(marked, QStringLiteral("i"), QStringLiteral("\\i"), format);
    if (node.Attr(QStringLiteral("font-variant")) == u"small-caps")
        marked = Wrap(marked, QStringLiteral("span style=\"font-variant:small-caps;\""), QStringLiteral("\\scaps"),
            format);
    if (node.Attr(QStringLiteral("font-weight")) == u"bold")
        marked = Wrap(marked, QStringLiteral("b"), QStringLiteral("\\b"), format);
    if (node.Attr(QStringLiteral("text-decoration")) == u"underline")
        marked = Wrap(marked, QStringLiteral("u"), QStringLiteral("\\ul"), format);
    const QString align = node.Attr(QStringLiteral("vertical-align"));
    if (align == u"sup")
        marked = Wrap(marked, QStringLiteral("sup"), QStringLiteral("\\super"), format);
    else if (align == u"sub")
        marked = Wrap(marked, QStringLiteral("sub"), QStringLiteral("\\sub"), format);
    return marked;
}

// The value of a variable as text: strings as they are, numbers as digits.
QString Value(const QJsonObject &item, const QString &name)
{
    // Integral numbers print without a decimal part (12 gives "12", 3.5 gives "3.5"). Arrays,
    // objects, null and missing values give an empty string.
    const QJsonValue value = item.value(name);
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

bool IsNumeric(const QString &value)
{
    // Accepts one or more numbers, each optionally with letters around it, joined by a hyphen, en
    // dash, ampersand, comma or "and". "12", "12a", "A3", "1-5" and "2 and 4" match; "XII" and
    // "first" do not.
    static const QRegularExpression numeric(
        QStringLiteral("^\\s*[A-Za-z]*\\d+[A-Za-z]*(?:\\s*(?:[-–&,]|and)\\s*[A-Za-z]*\\d+[A-Za-z]*)*\\s*$"));
    return numeric.match(value).hasMatch();
}

// A family name written with its particle ("van der Berg") as the particle and the name, when the particle is
// lower-case words before a capitalised one.
void SplitParticle(QString &family, QString &particle)
{
    // Group 1 takes the lower-case words, each followed by blanks, and group 2 the rest from the
    // first capital: "van der Berg" gives particle "van der" and family "Berg". A family name that
    // begins with a capital, or has no capitalised word after the lower-case ones, is left as it
    // is.
    static const QRegularExpression leading(QStringLiteral("^((?:\\p{Ll}[\\p{Ll}'’]*\\s+)+)(\\p{Lu}.*)$"));
    const QRegularExpressionMatch match = leading.match(family);
    if (!match.hasMatch())
        return;
    particle = match.captured(1).trimmed();
    family = match.captured(2);
}

// The text ends with a period (or a colon, question or exclamation mark), also inside closing quotes ("Title.’"):
// a "." after it is left out.
bool EndsWithPeriod(const QString &plain)
{
    // Closing quote marks are skipped from the end, so "Title.’" is judged by the "." before the
    // quote.
    qsizetype i = plain.size() - 1;
    while (i >= 0 && QStringView(u"’”\"»'").contains(plain[i]))
        --i;
    // A colon, question or exclamation mark ends a text as a period does.
    return i >= 0 && QStringView(u".:?!").contains(plain[i]);
}

QString ApplyTextCase(const QString &text, const QString &textCase)
{
    if (textCase.isEmpty() || text.isEmpty())
        return text;
    if (textCase == u"lowercase")
        return text.toLower();
    if (textCase == u"uppercase")
        return text.toUpper();
    // Only the first character changes; the rest keeps its case.
    if (textCase == u"capitalize-first")
        return text.front().toUpper() + text.mid(1);
    static const QSet<QString> stop = {QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("and"),
        QStringLiteral("as"), QStringLiteral("at"), QStringLiteral("but"), QStringLiteral("by"), QStringLiteral("down"),
        QStringLiteral("for"), QStringLiteral("from"), QStringLiteral("in"), QStringLiteral("into"),
        QStringLiteral("nor"), QStringLiteral("of"), QStringLiteral("on"), QStringLiteral("onto"), QStringLiteral("or"),
        QStringLiteral("over"), QStringLiteral("so"), QStringLiteral("the"), QStringLiteral("till"),
        QStringLiteral("to"), QStringLiteral("up"), QStringLiteral("via"), QStringLiteral("with"), QStringLiteral("yet")};
    // Words are split at single spaces only, so runs of blanks survive as empty words and are
    // restored when the words are joined again.
    QStringList words = text.split(u' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString &word = words[i];
        if (word.isEmpty())
            continue;
        if (textCase == u"capitalize-all") {
            word[0] = word[0].toUpper();
        } else if (textCase == u"title") {
            // Words in lower case are capitalised, but for stop words inside the title; the first word and the
            // first after a colon always; each part of a hyphenated word too.
            const bool opens = i == 0 || words[i - 1].endsWith(u':') || words[i - 1].endsWith(u'.');
            QStringList pieces;
            qsizetype start = 0;
            // A piece runs from one hyphen or en dash to the next and keeps the dash at its front,
            // which is why its letter sits at index 1. "well-known" splits into "well" and
            // "-known" and becomes "Well-Known"; pieces after a dash ignore the stop list, so
            // "out-of-date" gives "Out-Of-Date".
            for (qsizetype k = 0; k <= word.size(); ++k) {
                if (k == word.size() || word[k] == u'-' || word[k] == QChar(0x2013)) {
                    QString piece = word.mid(start, k - start);
                    // A piece that does not begin with a letter ("$\\alpha$", "(in") is left alone.
                    const qsizetype letter = start > 0 ? 1 : 0;
                    // Only pieces written wholly in lower case change, so "iPhone" and "NASA" keep
                    // their form.
                    if (letter < piece.size() && piece[letter].isLetter() && piece == piece.toLower()
                        && (opens || start > 0 || !stop.contains(piece)))
                        piece[letter] = piece[letter].toUpper();
                    pieces << piece;
                    start = k;
                }
            }
            word = pieces.join(QString());
        } else if (textCase == u"sentence") {
            if (i == 0)
                word[0] = word[0].toUpper();
            else if (word.size() > 1 && word.mid(1) == word.mid(1).toLower())
                word = word.toLower();
        }
    }
    return words.join(u' ');
}

// Builds lower-case numerals by greedy subtraction from the largest value: 1994 takes m, cm, xc
// and iv and gives "mcmxciv". Zero or a negative number gives an empty string.
QString Roman(int number)
{
    static const std::pair<int, const char *> numerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
        {100, "c"}, {90, "xc"}, {50, "l"}, {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
    QString roman;
    for (const auto &[value, letters] : numerals)
        for (; number >= value; number -= value)
            roman += QLatin1String(letters);
    return roman;
}

// The date-parts of a CSL-JSON date: year, month, day (0 for a part not given).
std::array<int, 3> DateParts(const QJsonValue &value)
{
    std::array<int, 3> parts {0, 0, 0};
    const QJsonObject date = value.toObject();
    // Only the first date of a range is read. Year, month and day may be numbers or numeric
    // strings, so "2012" and 2012 read alike.
    const QJsonArray first = date.value(QStringLiteral("date-parts")).toArray().first().toArray();
    if (!first.isEmpty()) {
        for (qsizetype i = 0; i < std::min<qsizetype>(3, first.size()); ++i)
            parts[std::size_t(i)] = first[i].isString() ? first[i].toString().toInt() : first[i].toInt();
        return parts;
    }
    // Without date-parts, the first four-digit year in "raw" and "literal" (read as one string) is
    // taken, with the month and day that follow it after hyphens. "2012-3-5" gives 2012, 3, 5, and
    // "circa 1850" gives 1850, 0, 0. A date with no such year gives all zeros, which renderers and
    // sort keys treat as no date.
    static const QRegularExpression raw(QStringLiteral("(\\d{4})(?:-(\\d{1,2}))?(?:-(\\d{1,2}))?"));
    const QRegularExpressionMatch match
        = raw.match(date.value(QStringLiteral("raw")).toString() + date.value(QStringLiteral("literal")).toString());
    if (match.hasMatch())
        parts = {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
    return parts;
}

// Variables that SortKey reads as lists of people rather than as text.
const QSet<QString> &NameVariables()
{
    static const QSet<QString> names = {QStringLiteral("author"), QStringLiteral("editor"),
        QStringLiteral("translator"), QStringLiteral("container-author"), QStringLiteral("collection-editor"),
        QStringLiteral("composer"), QStringLiteral("director"), QStringLiteral("illustrator"),
        QStringLiteral("interviewer"), QStringLiteral("original-author"), QStringLiteral("recipient"),
        QStringLiteral("reviewed-author"), QStringLiteral("editorial-director")};
    return names;
}

// Variables that SortKey turns into zero-padded date strings, so that they sort in date order.
const QSet<QString> &DateVariables()
{
    static const QSet<QString> dates = {QStringLiteral("issued"), QStringLiteral("accessed"),
        QStringLiteral("event-date"), QStringLiteral("original-date"), QStringLiteral("submitted")};
    return dates;
}

// The name options of a <name>, inherited from the layout's element and the style.
QString NameOption(const TCslNode &name, const TCslNode *layout, const TCslNode &style, const QString &option,
    const QString &otherwise = QString())
{
    // The <name> element wins, then the citation's or bibliography's element passed as layout,
    // then the <style> root, then the given default.
    if (name.Has(option))
        return name.Attr(option);
    if (layout && layout->Has(option))
        return layout->Attr(option);
    return style.Attr(option, otherwise);
}

// Abbreviates given names word by word and, inside a word, at each hyphen, with each initial
// followed by initialize-with. With ". ", "John Ronald" gives "J. R." and "Jean-Paul" gives
// "J.-P."; with ".", they give "J.R." and "J.-P.". With initialize false, the given name is
// returned whole.
QString Initials(const QString &given, const QString &with, bool initialize)
{
    if (!initialize)
        return given;
    QStringList parts;
    for (const QString &word : given.split(u' ', Qt::SkipEmptyParts)) {
        QStringList hyphenated;
        for (const QString &piece : word.split(u'-', Qt::SkipEmptyParts)) {
            // Two or three capitals without periods are read as initials already: "JR" with ". "
            // gives "J. R.". A single capital or a mixed-case word falls to the other branch and
            // keeps only its first letter.
            const QString letters = QString(piece).remove(u'.');
            if (letters.isEmpty())
                continue;
            // "JR" as databases write initials: each capital is one.
            if (letters.size() <= 3 && letters == letters.toUpper() && piece.count(u'.') == 0 && letters.size() > 1) {
                QString all;
                for (const QChar c : letters)
                    all += c + with;
                hyphenated << all.trimmed();
            } else {
                hyphenated << QString(letters.front() + with).trimmed();
            }
        }
        parts << hyphenated.join(u'-');
    }
    // The blank that ends initialize-with (a space, a no-break space) stands between initials.
    const bool spaced = !with.isEmpty() && with.back().isSpace();
    return parts.join(spaced ? QString(with.back()) : QString()).trimmed();
}

// A page range in the style's format: "expanded" (321–328), "minimal" (321–8), "minimal-two" (321–28),
// "chicago" (321–28, 101–8, 1536–38); the hyphen becomes an en dash.
QString PageRange(const QString &pages, const QString &format, const QString &dash)
{
    static const QRegularExpression range(QStringLiteral("(\\d+)\\s*[-–]+\\s*(\\d+)"));
    QString out;
    qsizetype at = 0;
    QRegularExpressionMatchIterator matches = range.globalMatch(pages);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Text between ranges is copied as it is, so "12-15, 20-25" formats each range and keeps
        // the ", " between them.
        out += pages.mid(at, match.capturedStart() - at);
        at = match.capturedEnd();
        // Only an end that is shorter and smaller is expanded: "321-8" becomes 321 and 328 before
        // the style's format is applied. "98-102" is kept as is, and since its ends differ in
        // length it is never shortened.
        QString first = match.captured(1), last = match.captured(2);
        // "321-8" written short is the expanded 328 first.
        if (last.size() < first.size() && last.toLongLong() < first.toLongLong())
            last = first.left(first.size() - last.size()) + last;
        if (!format.isEmpty() && format != u"expanded" && first.size() == last.size()) {
            // same counts the leading digits the two ends share, at most all but the last. For 321
            // and 328 that is "32", so minimal is "8", and minimal-two widens it to "28".
            qsizetype same = 0;
            while (same < first.size() - 1 && first[same] == last[same])
                ++same;
            QString minimal = last.mid(same);
            if (format == u"minimal-two" && minimal.size() < 2 && last.size() >= 2)
                minimal = last.right(2);
            // Chicago rules depend on the first number. 321–328 gives "321–28", 101–108 gives
            // "101–8", and 100–104 and 71–72 stay in full. A four-digit range whose first two
            // digits change, such as 1496–1504, also stays in full, while 1536–1538 gives
            // "1536–38".
            if (format.startsWith(QStringLiteral("chicago"))) {
                const long long value = first.toLongLong();
                if (value < 100 || value % 100 == 0)
                    minimal = last; // 71–72, 100–104
                else if (value % 100 < 10)
                    minimal = last.mid(same); // 101–8, 808–33
                else
                    minimal = last.size() >= 2 && minimal.size() < 2 ? last.right(2) : minimal; // 321–28
                if (first.size() == 4 && last.left(2) != first.left(2))
                    minimal = last; // 1496–1504
            }
            last = minimal;
        }
        out += first + dash + last;
    }
    out += pages.mid(at);
    return out;
}

// Whether an element below node renders the variable.
bool Mentions(const TCslNode &node, const QString &variable)
{
    // A variable attribute may name several variables separated by spaces; any one of them counts.
    if (node.Attr(QStringLiteral("variable")).split(u' ').contains(variable))
        return true;
    return std::any_of(node.Children.begin(), node.Children.end(),
        [&variable](const TCslNode &child) { return Mentions(child, variable); });
}

} // namespace

// On a parse error or a root other than <style>, the stored style is kept and false is returned,
// with the message written to error when it is given.
bool TCslProcessor::LoadStyleText(const QByteArray &xml, QString *error)
{
    TCslNode root;
    if (!ReadCslText(xml, root, error))
        return false;
    if (root.Name != u"style") {
        if (error)
            *error = QStringLiteral("The file is no CSL style");
        return false;
    }
    // The macro table is filled only after the move, since it stores pointers to the stored
    // style's children. Clearing it first drops the pointers into the old style.
    FStyle = std::move(root);
    FMacros.clear();
    // When the style writes year-suffix itself, RenderDate no longer appends the suffix to the
    // year.
    FUsesYearSuffix = Mentions(FStyle, QStringLiteral("year-suffix"));
    for (const TCslNode &child : FStyle.Children)
        if (child.Name == u"macro")
            FMacros.insert(child.Attr(QStringLiteral("name")), &child);
    // The locale is reloaded for the new style's default-locale from the last folder given to
    // SetLocale, and the style is passed along with it.
    SetLocale(QString(), FLocaleFolder);
    return true;
}

// Reads the whole file and hands it to LoadStyleText. A file that cannot be opened leaves the
// current style in place.
bool TCslProcessor::LoadStyle(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return LoadStyleText(file.readAll(), error);
}

// An empty language means the style's default-locale. The folder is kept so that a later
// LoadStyleText loads its locale from the same place.
void TCslProcessor::SetLocale(const QString &language, const QString &folder)
{
    FLocaleFolder = folder;
    FLocale.Load(language.isEmpty() ? FStyle.Attr(QStringLiteral("default-locale")) : language, &FStyle, folder);
}

bool TCslProcessor::HasBibliography() const
{
    return FStyle.Child(QStringLiteral("bibliography")) != nullptr;
}

// A style without a class attribute is taken as in-text.
QString TCslProcessor::StyleClass() const
{
    return FStyle.Attr(QStringLiteral("class"), QStringLiteral("in-text"));
}

void TCslProcessor::SortItems(std::vector<TItem> &items, const TCslNode &sort)
{
    // The keys once per item, then a stable sort: items equal on every key keep the order given.
    std::vector<std::pair<QStringList, std::size_t>> keys;
    for (std::size_t i = 0; i < items.size(); ++i) {
        QStringList itemKeys;
        for (const TCslNode &key : sort.Children)
            itemKeys << SortKey(key, items[i]);
        keys.push_back({itemKeys, i});
    }
    // Keys are compared in the order of the <key> elements, and the first pair that differs
    // decides. For example, with keys author then issued, two items with equal names "smith john"
    // are ordered by "020120305" before "020150101".
    std::stable_sort(keys.begin(), keys.end(), [&sort](const auto &a, const auto &b) {
        for (qsizetype k = 0; k < a.first.size(); ++k) {
            const QString &x = a.first[k], &y = b.first[k];
            if (x == y)
                continue;
            // An item without the key comes after those with it, whatever the direction.
            if (x.isEmpty() || y.isEmpty())
                return y.isEmpty();
            const bool descending = sort.Children[std::size_t(k)].Attr(QStringLiteral("sort")) == u"descending";
            // Strings that differ can still compare equal for the locale; the loop then goes on to
            // the next key.
            const int order = QString::localeAwareCompare(x, y);
            if (order != 0)
                return descending ? order > 0 : order < 0;
        }
        return false;
    });
    // The items are copied out in sorted index order and replace the input.
    std::vector<TItem> sorted;
    for (const auto &[k, index] : keys)
        sorted.push_back(items[index]);
    items = std::move(sorted);
}

// Bibliography order comes first, because citation numbers follow it and year suffixes are handed
// out in it. With no bibliography sort, the items keep the order given.
std::vector<TCslProcessor::TItem> TCslProcessor::Prepare(const QList<QJsonObject> &items)
{
    std::vector<TItem> prepared;
    for (const QJsonObject &item : items)
        prepared.push_back({item, 0, {}});
    const TCslNode *bibliography = FStyle.Child(QStringLiteral("bibliography"));
    if (const TCslNode *sort = bibliography ? bibliography->Child(QStringLiteral("sort")) : nullptr)
        SortItems(prepared, *sort);
    // Numbers start at 1 in sorted order, so the third sorted item cites as 3.
    for (std::size_t i = 0; i < prepared.size(); ++i)
        prepared[i].CitationNumber = int(i) + 1;
    AssignYearSuffixes(prepared);
    return prepared;
}

// Items whose citations read the same (author-date: same names, same year) get "a", "b"... in bibliography order,
// when the style asks for it.
void TCslProcessor::AssignYearSuffixes(std::vector<TItem> &items)
{
    const TCslNode *citation = FStyle.Child(QStringLiteral("citation"));
    if (!citation || citation->Attr(QStringLiteral("disambiguate-add-year-suffix")) != u"true")
        return;
    const TCslNode *layout = citation->Child(QStringLiteral("layout"));
    if (!layout)
        return;
    // Each item's citation is rendered as plain text with its number set to 0, so numbers cannot
    // make cites differ, and items whose texts match form a group. Suffixes are still empty at
    // this point, so they play no part.
    QHash<QString, QList<std::size_t>> byCite;
    for (std::size_t i = 0; i < items.size(); ++i) {
        TItem plain = items[i];
        plain.CitationNumber = 0;
        byCite[RenderLayout(*layout, plain, TFormat::fText, false)] << i;
    }
    // Within a group the indices ascend, so suffixes follow bibliography order. The 27th item of a
    // group gets "a" again.
    for (const QList<std::size_t> &same : std::as_const(byCite))
        if (same.size() > 1)
            for (qsizetype n = 0; n < same.size(); ++n)
                items[same[n]].YearSuffix = QChar(char16_t(u'a' + n % 26));
}

// Items are prepared and numbered together, so an entry's number and suffix agree with citations
// made from the same list. A style without a bibliography layout yields an empty list.
QStringList TCslProcessor::Bibliography(const QList<QJsonObject> &items, TFormat format)
{
    QStringList entries;
    const TCslNode *bibliography = FStyle.Child(QStringLiteral("bibliography"));
    const TCslNode *layout = bibliography ? bibliography->Child(QStringLiteral("layout")) : nullptr;
    if (!layout)
        return entries;
    // An item the style renders nothing of has no entry (as the reference processor does).
    for (const TItem &item : Prepare(items))
        if (QString entry = RenderLayout(*layout, item, format, true); !entry.isEmpty())
            entries << entry;
    return entries;
}

// Numbers and suffixes come from all when it is given, and otherwise from the cited items alone.
// Citing items 2 and 5 of a ten-item list needs that list in all to show "2" and "5".
QString TCslProcessor::Citation(const QList<QJsonObject> &items, const QList<QJsonObject> &all, TFormat format)
{
    return CitationOf(items, Prepare(all.isEmpty() ? items : all), format);
}

QStringList TCslProcessor::EachCitation(const QList<QJsonObject> &items, const QList<QJsonObject> &all, TFormat format)
{
    // The bibliography's numbers and suffixes once for all the citations.
    const std::vector<TItem> numbered = Prepare(all.isEmpty() ? items : all);
    QStringList citations;
    // Each item makes a citation of its own, so no collapsing or citation sort joins them.
    for (const QJsonObject &item : items)
        citations << CitationOf({item}, numbered, format);
    return citations;
}

QString TCslProcessor::CitationOf(const QList<QJsonObject> &items, const std::vector<TItem> &numbered, TFormat format)
{
    const TCslNode *citation = FStyle.Child(QStringLiteral("citation"));
    const TCslNode *layout = citation ? citation->Child(QStringLiteral("layout")) : nullptr;
    if (!layout)
        return {};
    std::vector<TItem> cited;
    for (const QJsonObject &item : items) {
        // Items are matched by their "id" value. An item not found in numbered keeps its data but
        // gets number 0 and no suffix.
        const auto found = std::find_if(numbered.begin(), numbered.end(), [&item](const TItem &candidate) {
            return candidate.Data.value(QStringLiteral("id")) == item.value(QStringLiteral("id"));
        });
        cited.push_back(found != numbered.end() ? *found : TItem {item, 0, {}});
    }
    // The cites in the citation's own order ("[1, 2, 5]"), else as given.
    if (const TCslNode *sort = citation->Child(QStringLiteral("sort")))
        SortItems(cited, *sort);
    QStringList cites;
    for (const TItem &one : cited) {
        const QString language = one.Data.value(QStringLiteral("language")).toString();
        // Title case depends on each item's language, or on the locale's when the item has none.
        FEnglish = (language.isEmpty() ? FLocale.Language() : language).startsWith(QLatin1String("en"));
        // The citation element is the layout passed for inherited name options. Each cite is
        // rendered without the layout's affixes, which frame the whole citation below.
        TContext context(one, format, false, citation);
        cites << RenderChildren(*layout, context, QString()).Marked;
    }
    const QString delimiter = Escape(layout->Attr(QStringLiteral("delimiter"), QStringLiteral("; ")), format);
    QString joined;
    // collapse="citation-number": three or more consecutive numbers read as a range ("1–3"), the first and last
    // cites joined by an en dash.
    const bool collapse = citation->Attr(QStringLiteral("collapse")) == u"citation-number";
    // With the default delimiter, numbers 1, 2, 3, 5 give "1–3; 5", while 1, 2 stay "1; 2" because
    // a run needs three numbers. A run starts only at a cite that has a number.
    for (std::size_t i = 0; i < cited.size();) {
        std::size_t last = i;
        while (collapse && last + 1 < cited.size() && cited[i].CitationNumber > 0
            && cited[last + 1].CitationNumber == cited[last].CitationNumber + 1)
            ++last;
        if (!joined.isEmpty())
            joined += delimiter;
        if (last >= i + 2) {
            // The range joins the whole texts of the first and last cites, including any affixes
            // the layout's children added to them.
            joined += cites[qsizetype(i)] + QStringLiteral("–") + cites[qsizetype(last)];
            i = last + 1;
        } else {
            joined += cites[qsizetype(i)];
            ++i;
        }
    }
    // The layout's formatting (superscript numbers) takes in every cite, its affixes stay outside.
    joined = Formatted(joined, *layout, format);
    return Escape(layout->Attr(QStringLiteral("prefix")), format) + joined
        + Escape(layout->Attr(QStringLiteral("suffix")), format);
}

// Used for bibliography entries and, with bibliography false, for the plain cite text that
// AssignYearSuffixes compares. The citation path returns the marked text without the layout's
// affixes.
QString TCslProcessor::RenderLayout(const TCslNode &layout, const TItem &item, TFormat format, bool bibliography)
{
    const TCslNode *owner = FStyle.Child(bibliography ? QStringLiteral("bibliography") : QStringLiteral("citation"));
    TContext context(item, format, bibliography, owner);
    const QString language = item.Data.value(QStringLiteral("language")).toString();
    FEnglish = (language.isEmpty() ? FLocale.Language() : language).startsWith(QLatin1String("en"));
    TOut out;
    // second-field-align on the bibliography element splits the layout. One copy keeps only the
    // first child and another keeps the rest, and only the rest is joined by the layout's
    // delimiter.
    if (bibliography && owner && owner->Has(QStringLiteral("second-field-align")) && !layout.Children.empty()) {
        // The first field (the number) stands apart from the rest of the entry.
        TCslNode first = layout;
        first.Children.resize(1);
        TCslNode rest = layout;
        rest.Children.erase(rest.Children.begin());
        const TOut number = RenderChildren(first, context, QString());
        out = RenderChildren(rest, context, layout.Attr(QStringLiteral("delimiter")));
        if (!number.Empty()) {
            // No blank before punctuation that the rest of the entry begins with.
            const bool punctuation = !out.Plain.isEmpty() && QStringView(u",.;:").contains(out.Plain.front());
            const QString gap = number.Plain.endsWith(u' ') || punctuation ? QString() : QStringLiteral(" ");
            // In HTML the number and the rest are spans of their own classes on one line, which a page's style
            // sheet may align; a word processor or viewer without one shows them as the text does.
            if (format == TFormat::fHtml)
                out.Marked = QStringLiteral("<span class=\"csl-left-margin\">") + number.Marked + QStringLiteral("</span>") + gap
                    + QStringLiteral("<span class=\"csl-right-inline\">") + out.Marked + QStringLiteral("</span>");
            else
                out.Marked = number.Marked + gap + out.Marked;
            // The plain text always has one blank after the number, whatever gap the marked text
            // uses.
            out.Plain = number.Plain + u' ' + out.Plain;
        }
    } else {
        out = RenderChildren(layout, context, layout.Attr(QStringLiteral("delimiter")));
    }
    if (bibliography) {
        // The layout's affixes frame each entry; a suffix "." after a text that ends with one is left out.
        QString suffix = layout.Attr(QStringLiteral("suffix"));
        // An entry ending "Press." with suffix "." keeps a single period.
        if (suffix.startsWith(u'.') && EndsWithPeriod(out.Plain))
            suffix.remove(0, 1);
        if (!suffix.isEmpty()) {
            TOut after {suffix, Escape(suffix, format), 0, 0};
            MovePunctuationIntoQuote(out, after, format);
            suffix = after.Plain;
        }
        QString entry = Escape(layout.Attr(QStringLiteral("prefix")), format) + out.Marked + Escape(suffix, format);
        // Beside a number in the margin the entry's suffix ends the entry's own span.
        const QString block = QStringLiteral("</span>");
        // When the marked text ends with a closing span, as a second-field-aligned HTML entry
        // does, the suffix goes before that closing tag.
        if (format == TFormat::fHtml && !suffix.isEmpty() && out.Marked.endsWith(block))
            entry = Escape(layout.Attr(QStringLiteral("prefix")), format) + out.Marked.chopped(block.size())
                + Escape(suffix, format) + block;
        // Trailing blanks, such as one left by a left-margin number, are cut from the finished
        // entry.
        while (entry.endsWith(u' '))
            entry.chop(1);
        return entry;
    }
    return out.Marked;
}

// The counts from every child add up, empty ones included, so an enclosing group or macro knows
// variables were asked for even when none gave text. The delimiter stands only between parts that
// have text.
TCslProcessor::TOut TCslProcessor::RenderChildren(const TCslNode &node, TContext &context, const QString &delimiter)
{
    TOut all;
    for (const TCslNode &child : node.Children) {
        // A choice's branch belongs to the enclosing element: its parts take the same delimiter.
        TOut part = child.Name == u"choose" ? RenderChoose(child, context, delimiter) : Render(child, context);
        all.Tried += part.Tried;
        all.Given += part.Given;
        if (part.Empty())
            continue;
        if (!all.Empty()) {
            QString separator = delimiter;
            if (!separator.isEmpty()) {
                TOut delimiterText {separator, Escape(separator, context.Format), 0, 0};
                MovePunctuationIntoQuote(all, delimiterText, context.Format);
                separator = delimiterText.Plain;
            }
            // A delimiter starting with "." loses its period after a text ending with one; a
            // delimiter starting with ",", ";" or ":" loses that mark after the same mark.
            if (separator.startsWith(u'.') && EndsWithPeriod(all.Plain))
                separator.remove(0, 1);
            else if (!separator.isEmpty() && QStringView(u",;:").contains(separator.front()) && all.Plain.endsWith(separator.front()))
                separator.remove(0, 1); // "Workshop," and ", " give one comma
            // One blank where a text ending in one meets a delimiter or text beginning with one.
            if (all.Plain.endsWith(u' ') && separator.startsWith(u' '))
                separator.remove(0, 1);
            all.Plain += separator;
            all.Marked += Escape(separator, context.Format);
        }
        // A part starting with the character the text ends with loses it once, so "Smith." and ".
        // 2020" give "Smith. 2020". Both of the part's strings must begin with that character, so
        // that plain and marked text stay in step.
        for (const QChar c : {QChar(u' '), QChar(u'.'), QChar(u','), QChar(u':'), QChar(u';')})
            if (all.Plain.endsWith(c) && part.Plain.startsWith(c) && part.Marked.startsWith(c)) {
                part.Plain.remove(0, 1);
                part.Marked.remove(0, 1);
            }
        // This runs after the deduplication, so a comma left at the front of the part may still
        // move inside a closing quote.
        MovePunctuationIntoQuote(all, part, context.Format);
        all.Plain += part.Plain;
        all.Marked += part.Marked;
    }
    return all;
}

// The locale's dash between the pages of a range (an en dash unless it says otherwise).
QString TCslProcessor::PageRangeDelimiter() const
{
    const QString dash = FLocale.Term(QStringLiteral("page-range-delimiter"));
    return dash.isEmpty() ? QStringLiteral("–") : dash;
}

// With the locale's punctuation-in-quote, a comma or period after a closing quote goes inside it.
void TCslProcessor::MovePunctuationIntoQuote(TOut &before, TOut &after, TFormat format) const
{
    // With quotes “ and ”, a before part of “Title” and an after part of ", 2020" become “Title,”
    // and " 2020". Nothing moves unless the marked text also ends with the escaped close quote and
    // the after part's marked text starts with the mark, so the two strings never drift apart.
    if (!FLocale.PunctuationInQuote() || after.Plain.isEmpty())
        return;
    const QString close = FLocale.Term(QStringLiteral("close-quote"));
    const QChar mark = after.Plain.front();
    if (close.isEmpty() || (mark != u',' && mark != u'.') || !before.Plain.endsWith(close))
        return;
    const QString markedClose = Escape(close, format);
    if (!before.Marked.endsWith(markedClose) || !after.Marked.startsWith(mark))
        return;
    // The mark goes before the close quote in both strings, each counted from its own end, since
    // the escaped quote may be longer than the plain one.
    before.Plain.insert(before.Plain.size() - close.size(), mark);
    before.Marked.insert(before.Marked.size() - markedClose.size(), mark);
    after.Plain.remove(0, 1);
    after.Marked.remove(0, 1);
}

// An unknown element name gives an empty part with nothing tried. A <choose> is returned as
// rendered, with no formatting or affixes of its own.
TCslProcessor::TOut TCslProcessor::Render(const TCslNode &node, TContext &context)
{
    TOut out;
    if (node.Name == u"text")
        out = RenderText(node, context);
    else if (node.Name == u"number")
        out = RenderNumber(node, context);
    else if (node.Name == u"label")
        out = RenderLabel(node, context, node.Attr(QStringLiteral("variable")), -1);
    else if (node.Name == u"names")
        out = RenderNames(node, context);
    else if (node.Name == u"date")
        out = RenderDate(node, context);
    else if (node.Name == u"choose")
        return RenderChoose(node, context, QString());
    else if (node.Name == u"group") {
        // A dropped group still reports its tried count with none given, so a group that holds
        // only this one is dropped too.
        out = RenderChildren(node, context, node.Attr(QStringLiteral("delimiter")));
        // A group that asked for variables and got none is left out, its terms too.
        if (out.Tried > 0 && out.Given == 0)
            return {QString(), QString(), out.Tried, 0};
    } else
        return out;
    if (out.Empty())
        return out;

    // Formatting, then quotes, then the affixes outside them.
    out.Marked = Formatted(out.Marked, node, context.Format);
    if (node.Attr(QStringLiteral("quotes")) == u"true") {
        const QString open = FLocale.Term(QStringLiteral("open-quote"));
        const QString close = FLocale.Term(QStringLiteral("close-quote"));
        out.Plain = open + out.Plain + close;
        out.Marked = Escape(open, context.Format) + out.Marked + Escape(close, context.Format);
    }
    const QString prefix = node.Attr(QStringLiteral("prefix"));
    QString suffix = node.Attr(QStringLiteral("suffix"));
    // The suffix's first character is dropped when the text already ends with it (",", ";" or
    // ":"), and a "." suffix is dropped after a period-like mark, so "ed." with suffix "." stays
    // "ed.".
    if ((suffix.startsWith(u'.') && EndsWithPeriod(out.Plain))
        || (!suffix.isEmpty() && QStringView(u",;:").contains(suffix.front()) && out.Plain.endsWith(suffix.front())))
        suffix.remove(0, 1);
    if (!suffix.isEmpty()) {
        TOut after {suffix, Escape(suffix, context.Format), 0, 0};
        MovePunctuationIntoQuote(out, after, context.Format);
        suffix = after.Plain;
    }
    out.Plain = prefix + out.Plain + suffix;
    out.Marked = Escape(prefix, context.Format) + out.Marked + Escape(suffix, context.Format);
    // In HTML, any display value wraps the part in a csl-<display> div; other formats change only
    // for left-margin.
    const QString display = node.Attr(QStringLiteral("display"));
    if (!display.isEmpty() && context.Format == TFormat::fHtml)
        out.Marked = QStringLiteral("<div class=\"csl-%1\">").arg(display) + out.Marked + QStringLiteral("</div>");
    else if (display == u"left-margin" && !out.Plain.endsWith(u' ')) {
        // The number in the margin is set apart from the entry in plain text.
        out.Plain += u' ';
        out.Marked += u' ';
    }
    return out;
}

// A leaf's text with the element's periods and case, in the output format; tried and given as counted.
TCslProcessor::TOut TCslProcessor::Leaf(QString text, const TCslNode &node, TFormat format, int tried, int given) const
{
    // Periods are stripped before the case is applied. The tried and given counts pass through
    // unchanged.
    if (node.Attr(QStringLiteral("strip-periods")) == u"true")
        text.remove(u'.');
    // Title case is English typography: other languages' titles keep their case.
    const QString textCase = node.Attr(QStringLiteral("text-case"));
    text = ApplyTextCase(text, textCase == u"title" && !FEnglish ? QString() : textCase);
    return {text, Escape(text, format), tried, given};
}

// Each variable form counts one variable tried. A variable that a <substitute> already used
// renders nothing but still counts as tried.
TCslProcessor::TOut TCslProcessor::RenderText(const TCslNode &node, TContext &context)
{
    QString text;
    TOut out;
    if (node.Has(QStringLiteral("variable"))) {
        QString variable = node.Attr(QStringLiteral("variable"));
        ++out.Tried;
        if (context.Substituted.contains(variable))
            return out;
        // Number 0 renders nothing, which is what lets AssignYearSuffixes compare cites without
        // their numbers.
        if (variable == u"citation-number") {
            text = context.Item.CitationNumber > 0 ? QString::number(context.Item.CitationNumber) : QString();
        } else if (variable == u"year-suffix") {
            text = context.Item.YearSuffix;
            // Marking the suffix as rendered keeps RenderDate from adding it to the year as well.
            context.SuffixDone = true;
        } else {
            // form="short" reads "<variable>-short" first, and container-title also falls back to
            // journalAbbreviation, before the full variable is read.
            if (node.Attr(QStringLiteral("form")) == u"short") {
                text = Value(context.Item.Data, variable + QStringLiteral("-short"));
                if (text.isEmpty() && variable == u"container-title")
                    text = Value(context.Item.Data, QStringLiteral("journalAbbreviation"));
            }
            if (text.isEmpty())
                text = Value(context.Item.Data, variable);
            if (variable == u"page" || variable == u"locator")
                text = PageRange(text, FStyle.Attr(QStringLiteral("page-range-format")), PageRangeDelimiter());
            // page-first takes the page variable up to the first hyphen, en dash or comma, so
            // "321-328" gives "321".
            if (variable == u"page-first") {
                static const QRegularExpression separator(QStringLiteral("[-–,]"));
                text = Value(context.Item.Data, QStringLiteral("page")).section(separator, 0, 0);
            }
        }
        if (!text.isEmpty())
            ++out.Given;
    } else if (node.Has(QStringLiteral("macro"))) {
        // An unknown macro name gives an empty part with nothing tried.
        const TCslNode *macro = FMacros.value(node.Attr(QStringLiteral("macro")));
        if (!macro)
            return out;
        // The macro's variables count for the group around it; like a group, a macro that tried variables and
        // got none renders nothing, its terms neither (as the reference processor does).
        TOut rendered = RenderChildren(*macro, context, QString());
        if (rendered.Tried > 0 && rendered.Given == 0)
            return {QString(), QString(), rendered.Tried, 0};
        // A macro's own formatting and affixes come from Render, which applies those of the <text>
        // element that called it.
        return rendered;
    } else if (node.Has(QStringLiteral("term"))) {
        // Terms default to the long form and the singular.
        text = FLocale.Term(node.Attr(QStringLiteral("term")), node.Attr(QStringLiteral("form"), QStringLiteral("long")),
            node.Attr(QStringLiteral("plural")) == u"true");
    } else if (node.Has(QStringLiteral("value"))) {
        text = node.Attr(QStringLiteral("value"));
    }
    return Leaf(text, node, context.Format, out.Tried, out.Given);
}

// citation-number comes from the item and other variables from its data. An empty value counts as
// tried but not given.
TCslProcessor::TOut TCslProcessor::RenderNumber(const TCslNode &node, TContext &context)
{
    TOut out;
    const QString variable = node.Attr(QStringLiteral("variable"));
    ++out.Tried;
    QString text = variable == u"citation-number" ? QString::number(context.Item.CitationNumber)
                                                   : Value(context.Item.Data, variable);
    if (text.isEmpty())
        return out;
    ++out.Given;
    const QString form = node.Attr(QStringLiteral("form"), QStringLiteral("numeric"));
    bool numeric = false;
    // The ordinal, long-ordinal and roman forms apply only when the whole trimmed value is an
    // integer, so 3 gives the locale's ordinal or "iii". For other forms, an integer keeps its
    // text as given.
    const int number = text.trimmed().toInt(&numeric);
    if (numeric) {
        if (form == u"ordinal")
            text = FLocale.Ordinal(number);
        else if (form == u"long-ordinal")
            text = FLocale.LongOrdinal(number);
        else if (form == u"roman")
            text = Roman(number);
    } else {
        // Text that is not a single integer keeps its content, but the hyphens between two digits
        // become one en dash, so "12 - 15" gives "12–15".
        static const QRegularExpression range(QStringLiteral("(?<=\\d)\\s*-+\\s*(?=\\d)"));
        text.replace(range, QStringLiteral("–"));
    }
    return Leaf(text, node, context.Format, out.Tried, out.Given);
}

// A count of -1 means the label comes from a <label> element and reads its variable's value;
// RenderNames passes the number of people instead.
TCslProcessor::TOut TCslProcessor::RenderLabel(const TCslNode &node, TContext &context, const QString &variable, int count)
{
    TOut out;
    if (variable.isEmpty())
        return out;
    bool plural = false;
    const QString pluralOption = node.Attr(QStringLiteral("plural"), QStringLiteral("contextual"));
    if (count >= 0) {
        plural = count > 1;
    } else {
        const QString value = Value(context.Item.Data, variable);
        if (value.isEmpty())
            return out;
        static const QRegularExpression several(QStringLiteral("\\d\\s*(?:[-–,&]|and)\\s*\\d"));
        // A value with two numbers joined by a dash, comma, ampersand or "and" is plural. "12-15"
        // and "3, 7" take the plural term, and "12" the singular.
        plural = several.match(value).hasMatch();
    }
    // plural="always" or "never" overrides what the count or the value said.
    if (pluralOption == u"always")
        plural = true;
    else if (pluralOption == u"never")
        plural = false;
    // Labels add nothing to the counts, so a group whose variables gave nothing is dropped
    // together with its label. page-first uses the page term.
    return Leaf(FLocale.Term(variable == u"page-first" ? QStringLiteral("page") : variable,
                    node.Attr(QStringLiteral("form"), QStringLiteral("long")), plural),
        node, context.Format, 0, 0);
}

// Each listed variable is rendered as one list of names with its label, and the lists are joined
// by the <names> delimiter. A missing <name> child is replaced by an empty one, so that all
// options come from the layout element and the style.
TCslProcessor::TOut TCslProcessor::RenderNames(const TCslNode &node, TContext &context)
{
    TOut out;
    const QStringList variables = node.Attr(QStringLiteral("variable")).split(u' ', Qt::SkipEmptyParts);
    const TCslNode emptyName;
    const TCslNode *name = node.Child(QStringLiteral("name"));
    if (!name)
        name = &emptyName;
    const TCslNode *label = node.Child(QStringLiteral("label"));
    const TCslNode *etAl = node.Child(QStringLiteral("et-al"));
    const QString delimiter = node.Attr(QStringLiteral("delimiter"));
    const auto option = [&](const char *key, const QString &otherwise = QString()) {
        return NameOption(*name, context.Layout, FStyle, QString::fromLatin1(key), otherwise);
    };
    QList<TOut> lists;
    for (const QString &variable : variables) {
        ++out.Tried;
        if (context.Substituted.contains(variable))
            continue;
        const QJsonArray people = context.Item.Data.value(variable).toArray();
        if (people.isEmpty())
            continue;
        ++out.Given;
        context.NamesGiven.insert(variable);
        const int etAlMin = option("et-al-min").toInt();
        const int etAlFirst = option("et-al-use-first").toInt();
        // Shortening needs et-al-min and et-al-use-first both above 0. With min 3 and use-first 1,
        // four authors show one name and the et-al term, while two authors show both.
        const bool shorten = etAlMin > 0 && people.size() >= etAlMin && etAlFirst > 0;
        const qsizetype shown = shorten ? std::min<qsizetype>(etAlFirst, people.size()) : people.size();
        const QString form = option("form", QStringLiteral("long"));
        // form="count" returns the number of names shown right away, for the first variable that
        // has names, and ignores the remaining variables.
        if (form == u"count") {
            out.Plain = out.Marked = QString::number(shown);
            return out;
        }
        const QString sortOrder = option("name-as-sort-order");
        const QString sortSeparator = option("sort-separator", QStringLiteral(", "));
        const bool initialize = option("initialize", QStringLiteral("true")) != u"false";
        const QString initializeWith = option("initialize-with");
        // An empty initialize-with ("JR") initializes too: the attribute's presence counts.
        const bool initials = name->Has(QStringLiteral("initialize-with"))
            || (context.Layout && context.Layout->Has(QStringLiteral("initialize-with")))
            || FStyle.Has(QStringLiteral("initialize-with"));
        const QString nameDelimiter = option("delimiter", QStringLiteral(", "));
        // A <name-part> formats the family name (with its particles) or the given name.
        const TCslNode *familyPart = nullptr, *givenPart = nullptr;
        // Any name-part whose name is not "family" is taken as the given-name part.
        for (const TCslNode &part : name->Children)
            if (part.Name == u"name-part")
                (part.Attr(QStringLiteral("name")) == u"family" ? familyPart : givenPart) = &part;
        const auto formatPart = [&context](const QString &text, const TCslNode *part) -> TOut {
            // In sort-key mode, parts are left unformatted.
            if (!part || text.isEmpty() || context.SortKey)
                return {text, Escape(text, context.Format), 0, 0};
            const QString cased = ApplyTextCase(text, part->Attr(QStringLiteral("text-case")));
            const QString prefix = part->Attr(QStringLiteral("prefix")), suffix = part->Attr(QStringLiteral("suffix"));
            return {prefix + cased + suffix,
                Escape(prefix, context.Format) + Formatted(Escape(cased, context.Format), *part, context.Format)
                    + Escape(suffix, context.Format),
                0, 0};
        };
        // Particles ("van der") stand before the family name, or after the given name in sort order unless the
        // style keeps them in front.
        const bool demote = FStyle.Attr(QStringLiteral("demote-non-dropping-particle"), QStringLiteral("display-and-sort"))
            == u"display-and-sort";
        const auto render = [&](const QJsonObject &person, bool inverted) -> TOut {
            const QString literal = person.value(QStringLiteral("literal")).toString();
            QString family = person.value(QStringLiteral("family")).toString();
            QString given = person.value(QStringLiteral("given")).toString();
            QString particle = person.value(QStringLiteral("non-dropping-particle")).toString();
            if (particle.isEmpty())
                SplitParticle(family, particle);
            const QString fullFamily = particle.isEmpty() ? family : particle + u' ' + family;
            // A literal name, or a family name with no given name, renders as a single part with
            // the family part's formatting; it is never inverted or initialized.
            if (!literal.isEmpty() || given.isEmpty())
                return formatPart(literal.isEmpty() ? fullFamily : literal, familyPart);
            // Sort keys put the family name before the given name and any particle last, as in
            // "Berg Jan van".
            if (context.SortKey)
                return {family + u' ' + given + (particle.isEmpty() ? QString() : u' ' + particle), {}, 0, 0};
            if (initials)
                given = Initials(given, initializeWith, initialize);
            TOut text;
            if (form == u"short") {
                text = formatPart(fullFamily, familyPart);
            } else if (inverted) {
                // With sort-separator ", ", an inverted name reads "Berg, Jan van" with demotion
                // and "van Berg, Jan" without it. A name that is not inverted reads "Jan van
                // Berg".
                const bool demoted = demote && !particle.isEmpty();
                const TOut last = formatPart(demoted ? family : fullFamily, familyPart);
                const TOut first = formatPart(demoted ? given + u' ' + particle : given, givenPart);
                text = {last.Plain + sortSeparator + first.Plain, last.Marked + Escape(sortSeparator, context.Format) + first.Marked, 0, 0};
            } else {
                const TOut first = formatPart(given, givenPart);
                const TOut last = formatPart(fullFamily, familyPart);
                text = {first.Plain + u' ' + last.Plain, first.Marked + Escape(QStringLiteral(" "), context.Format) + last.Marked, 0, 0};
            }
            // The <name>'s affixes frame each personal name.
            const QString prefix = name->Attr(QStringLiteral("prefix"));
            QString suffix = name->Attr(QStringLiteral("suffix"));
            if (suffix.startsWith(u'.') && EndsWithPeriod(text.Plain))
                suffix.remove(0, 1); // "D. E." and a "." after each name
            return {prefix + text.Plain + suffix, Escape(prefix, context.Format) + text.Marked + Escape(suffix, context.Format), 0, 0};
        };
        QList<TOut> names;
        // Sort-key mode inverts every name. Otherwise, name-as-sort-order "first" inverts only the
        // first name and "all" inverts each one.
        const auto inverted = [&sortOrder, &context](qsizetype i) {
            return context.SortKey || sortOrder == u"all" || (sortOrder == u"first" && i == 0);
        };
        for (qsizetype i = 0; i < shown; ++i)
            names << render(people[i].toObject(), inverted(i));
        TOut joined;
        const auto append = [&joined, &context](const QString &plain) {
            joined.Plain += plain;
            joined.Marked += Escape(plain, context.Format);
        };
        const QString andOption = option("and");
        // The and option gives "&" for symbol and the locale's "and" term for text. Without it,
        // the last name is joined by the delimiter alone.
        const QString andWord = andOption == u"symbol" ? QStringLiteral("&")
            : andOption == u"text"                     ? FLocale.Term(QStringLiteral("and"))
                                                       : QString();
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (i > 0) {
                // No "and" is written when the list was shortened; the et-al term takes its place.
                const bool last = i == names.size() - 1 && !shorten;
                if (last && !andWord.isEmpty()) {
                    const QString precedes = option("delimiter-precedes-last", QStringLiteral("contextual"));
                    // An institution after two or more names takes the delimiter before "and" whatever the
                    // <name> itself says (as the reference processor joins it); an option the <name> inherits holds.
                    const bool institution = people[i].toObject().contains(QStringLiteral("literal"))
                        && name->Has(QStringLiteral("delimiter-precedes-last")) && names.size() > 2;
                    // contextual puts the delimiter before "and" only with three or more names,
                    // giving "A, B, and C" but "A and B". after-inverted-name looks at whether the
                    // name before the last was inverted.
                    const bool comma = precedes == u"always" || (precedes == u"contextual" && names.size() > 2)
                        || (precedes == u"after-inverted-name" && inverted(i - 1)) || institution;
                    append((comma ? nameDelimiter : QStringLiteral(" ")) + andWord + u' ');
                } else {
                    append(nameDelimiter);
                }
            }
            joined.Plain += names[i].Plain;
            joined.Marked += names[i].Marked;
        }
        // et-al-use-last applies only when at least two names are left out. With use-first 6,
        // eight names give "A, B, C, D, E, F, … H", while seven names use the et-al term.
        if (shorten && option("et-al-use-last") == u"true" && shown + 1 < people.size()) {
            // "A, B, … Z": the last name after an ellipsis, in place of "et al."
            const TOut lastName = render(people.last().toObject(), inverted(people.size() - 1));
            append(shown > 1 ? nameDelimiter + QStringLiteral("… ") : QStringLiteral(" … "));
            joined.Plain += lastName.Plain;
            joined.Marked += lastName.Marked;
        } else if (shorten) {
            const QString term = FLocale.Term(etAl ? etAl->Attr(QStringLiteral("term"), QStringLiteral("et-al"))
                                                   : QStringLiteral("et-al"));
            const QString precedes = option("delimiter-precedes-et-al", QStringLiteral("contextual"));
            // contextual puts the delimiter before the et-al term only when more than one name is
            // shown, giving "A et al." but "A, B, et al.".
            const bool comma = precedes == u"always" || (precedes == u"contextual" && names.size() > 1);
            append(comma ? nameDelimiter : QStringLiteral(" "));
            const TOut formatted = etAl ? TOut {term, Formatted(Escape(term, context.Format), *etAl, context.Format), 0, 0}
                                        : TOut {term, Escape(term, context.Format), 0, 0};
            joined.Plain += formatted.Plain;
            joined.Marked += formatted.Marked;
        }
        TOut list = joined;
        if (label) {
            // The label counts every person in the variable, not only those shown, when choosing
            // its plural.
            const TOut term = RenderLabel(*label, context, variable, int(people.size()));
            if (!term.Empty()) {
                QString suffix = label->Attr(QStringLiteral("suffix"));
                if (suffix.startsWith(u'.') && term.Plain.endsWith(u'.'))
                    suffix.remove(0, 1); // "eds." and a "." after it
                const QString prefix = label->Attr(QStringLiteral("prefix"));
                const TOut text {prefix + term.Plain + suffix,
                    Escape(prefix, context.Format) + term.Marked + Escape(suffix, context.Format), 0, 0};
                // A label written before the name comes before the names.
                const bool before = std::find_if(node.Children.begin(), node.Children.end(), [](const TCslNode &c) {
                    return c.Name == u"label" || c.Name == u"name";
                })->Name == u"label";
                list = before ? TOut {text.Plain + list.Plain, text.Marked + list.Marked, 0, 0}
                              : TOut {list.Plain + text.Plain, list.Marked + text.Marked, 0, 0};
            }
        }
        lists << list;
    }
    // Substitution runs only when no variable gave names. A variable already substituted earlier
    // counts as tried but gives nothing, so it can lead here too.
    if (out.Given == 0) {
        // <substitute>: the first of its elements that gives text stands for the names.
        if (const TCslNode *substitute = node.Child(QStringLiteral("substitute"))) {
            for (const TCslNode &alternative : substitute->Children) {
                const QSet<QString> before = context.NamesGiven;
                // An empty <names> inside <substitute> reuses this element with only its variable
                // changed and its <substitute> removed. It therefore keeps the name options and
                // cannot substitute again.
                TOut rendered = alternative.Name == u"names" && alternative.Children.empty()
                    ? [&] {
                          TCslNode copy = node;
                          copy.Attributes.insert(QStringLiteral("variable"), alternative.Attr(QStringLiteral("variable")));
                          copy.Children.erase(std::remove_if(copy.Children.begin(), copy.Children.end(),
                                                  [](const TCslNode &c) { return c.Name == u"substitute"; }),
                              copy.Children.end());
                          return RenderNames(copy, context);
                      }()
                    : Render(alternative, context);
                if (!rendered.Empty()) {
                    // The names that stood in are not rendered again further on.
                    for (const QString &used : context.NamesGiven - before)
                        context.Substituted.insert(used);
                    for (const QString &used : alternative.Attr(QStringLiteral("variable")).split(u' ', Qt::SkipEmptyParts))
                        context.Substituted.insert(used);
                    // A substitute counts as given even when its own counts are zero, as a text
                    // value's are, so an enclosing group is kept.
                    rendered.Tried = std::max(rendered.Tried, 1);
                    rendered.Given = std::max(rendered.Given, 1);
                    return rendered;
                }
            }
        }
        // When no alternative gives text, the part is empty and counts its variables as tried, so
        // a group around it is dropped.
        return out;
    }
    for (qsizetype i = 0; i < lists.size(); ++i) {
        if (i > 0) {
            out.Plain += delimiter;
            out.Marked += Escape(delimiter, context.Format);
        }
        out.Plain += lists[i].Plain;
        out.Marked += lists[i].Marked;
    }
    return out;
}

// A missing variable, or a date with no year, counts as tried but not given.
TCslProcessor::TOut TCslProcessor::RenderDate(const TCslNode &node, TContext &context)
{
    TOut out;
    const QString variable = node.Attr(QStringLiteral("variable"));
    ++out.Tried;
    if (!context.Item.Data.contains(variable))
        return out;
    const std::array<int, 3> parts = DateParts(context.Item.Data.value(variable));
    if (parts[0] == 0)
        return out;
    ++out.Given;
    // The locale's format for a localized date, with the style's part options over it.
    const TCslNode *format = &node;
    QStringList wanted = {QStringLiteral("year"), QStringLiteral("month"), QStringLiteral("day")};
    // With a form, the locale's date format supplies the parts and their order, and date-parts
    // limits which of them are written. Without a form, the <date>'s own date-part children are
    // used and all three parts are wanted.
    if (node.Has(QStringLiteral("form"))) {
        if (const TCslNode *localized = FLocale.DateFormat(node.Attr(QStringLiteral("form"))))
            format = localized;
        const QString datePartsOption = node.Attr(QStringLiteral("date-parts"), QStringLiteral("year-month-day"));
        if (datePartsOption == u"year")
            wanted = {QStringLiteral("year")};
        else if (datePartsOption == u"year-month")
            wanted = {QStringLiteral("year"), QStringLiteral("month")};
    }
    // The parts of a date the style writes out are joined by its delimiter; a localized date's parts carry their
    // own affixes.
    const QString partDelimiter = format == &node ? node.Attr(QStringLiteral("delimiter")) : QString();
    QString text;
    for (const TCslNode &part : format->Children) {
        if (part.Name != u"date-part")
            continue;
        const QString partName = part.Attr(QStringLiteral("name"));
        if (!wanted.contains(partName))
            continue;
        // The style's own options for the part, when it gives the part.
        const TCslNode *own = nullptr;
        // For a localized date, the <date>'s own date-part children override the locale's parts by
        // name; attributes they leave out come from the locale's part.
        if (format != &node)
            for (const TCslNode &child : node.Children)
                if (child.Name == u"date-part" && child.Attr(QStringLiteral("name")) == partName)
                    own = &child;
        const auto attr = [&](const char *key, const QString &otherwise = QString()) {
            const QString name = QString::fromLatin1(key);
            return own && own->Has(name) ? own->Attr(name) : part.Attr(name, otherwise);
        };
        QString value;
        if (partName == u"year") {
            // The short year keeps two digits: 2012 gives "12" and 2005 gives "05".
            value = attr("form") == u"short" ? QString::number(parts[0] % 100).rightJustified(2, u'0') : QString::number(parts[0]);
            // The year suffix goes on the first year written, and only once. It is skipped when
            // the style renders year-suffix itself or a <text> already rendered it.
            if (!context.Item.YearSuffix.isEmpty() && !context.SuffixDone && !FUsesYearSuffix) {
                value += context.Item.YearSuffix;
                context.SuffixDone = true;
            }
        } else if (partName == u"month") {
            // A month outside 1–12, including 0 for no month, is left out together with its
            // affixes.
            if (parts[1] < 1 || parts[1] > 12)
                continue;
            // Forms other than the numeric ones use the locale's month term, named by the
            // two-digit month, so month 3 reads "month-03" in the given form.
            const QString form = attr("form", QStringLiteral("long"));
            if (form == u"numeric")
                value = QString::number(parts[1]);
            else if (form == u"numeric-leading-zeros")
                value = QString::number(parts[1]).rightJustified(2, u'0');
            else
                value = FLocale.Term(QStringLiteral("month-%1").arg(parts[1], 2, 10, QLatin1Char('0')), form);
            if (attr("strip-periods") == u"true")
                value.remove(u'.');
        } else if (partName == u"day") {
            if (parts[2] < 1)
                continue;
            const QString form = attr("form", QStringLiteral("numeric"));
            // When the locale limits day ordinals, only day 1 takes the ordinal and other days
            // stay numeric.
            if (form == u"numeric-leading-zeros")
                value = QString::number(parts[2]).rightJustified(2, u'0');
            else if (form == u"ordinal" && (!FLocale.LimitDayOrdinalsToDay1() || parts[2] == 1))
                value = FLocale.Ordinal(parts[2]);
            else
                value = QString::number(parts[2]);
        }
        value = ApplyTextCase(value, attr("text-case"));
        if (!text.isEmpty())
            text += partDelimiter;
        text += attr("prefix") + value + attr("suffix");
    }
    // A localized date's last part keeps no trailing delimiter of a part left out; the style's own parts keep
    // their affixes as written ("(2012) ").
    out.Plain = text;
    // A localized format whose last written part ends in ", " gives "5 March," after trimming,
    // which is then cut to "5 March".
    if (format != &node) {
        out.Plain = out.Plain.trimmed();
        if (out.Plain.endsWith(u',') || out.Plain.endsWith(u'/'))
            out.Plain.chop(1);
    }
    // The marked text is the escaped plain text, so formatting comes only from the <date> element,
    // through Render.
    out.Marked = Escape(out.Plain, context.Format);
    return out;
}

// Branches are tried in order, and the first <if> or <else-if> whose test holds wins; <else>
// always does. Without a match the result is empty with nothing tried, so it never drops a group
// on its own.
TCslProcessor::TOut TCslProcessor::RenderChoose(const TCslNode &node, TContext &context, const QString &delimiter)
{
    for (const TCslNode &branch : node.Children) {
        if (branch.Name == u"else" || Test(branch, context))
            return RenderChildren(branch, context, delimiter);
    }
    return {};
}

bool TCslProcessor::Test(const TCslNode &condition, TContext &context)
{
    // Every value of every condition attribute adds one result, and match combines them all: with
    // match="any", type="book chapter" holds for either type.
    const QString match = condition.Attr(QStringLiteral("match"), QStringLiteral("all"));
    QList<bool> results;
    const auto values = [&condition](const char *name) {
        return condition.Attr(QString::fromLatin1(name)).split(u' ', Qt::SkipEmptyParts);
    };
    for (const QString &type : values("type"))
        results << (context.Item.Data.value(QStringLiteral("type")).toString() == type);
    for (const QString &variable : values("variable")) {
        const QJsonValue value = context.Item.Data.value(variable);
        // citation-number holds when the item has a number, a name list when it is non-empty, a
        // date object even when its text value is empty, and any other variable when its text is
        // non-empty.
        results << (variable == u"citation-number"
                ? context.Item.CitationNumber > 0
                : (value.isArray() ? !value.toArray().isEmpty() : !Value(context.Item.Data, variable).isEmpty() || value.isObject()));
    }
    for (const QString &variable : values("is-numeric"))
        results << IsNumeric(Value(context.Item.Data, variable));
    for (const QString &variable : values("is-uncertain-date"))
        results << context.Item.Data.value(variable).toObject().contains(QStringLiteral("circa"));
    // No position is tracked, so position="first" always holds and any other position never does.
    for (const QString &position : values("position"))
        results << (position == u"first");
    // No first-cite disambiguation and no locators yet: those conditions do not hold.
    if (condition.Has(QStringLiteral("disambiguate")))
        results << false;
    if (condition.Has(QStringLiteral("locator")))
        results << false;
    // An element with none of these conditions never holds.
    if (results.isEmpty())
        return false;
    if (match == u"any")
        return results.contains(true);
    if (match == u"none")
        return !results.contains(true);
    // match="all", the default, needs every result to be true; "none" needs every result to be
    // false.
    return !results.contains(false);
}

// Returns a string that sorts as the key should under text comparison. An empty key makes
// SortItems place the item last.
QString TCslProcessor::SortKey(const TCslNode &key, const TItem &item)
{
    if (key.Has(QStringLiteral("variable"))) {
        const QString variable = key.Attr(QStringLiteral("variable"));
        const QJsonValue value = item.Data.value(variable);
        if (NameVariables().contains(variable)) {
            QStringList names;
            for (const QJsonValue &person : value.toArray()) {
                const QJsonObject p = person.toObject();
                names << (p.contains(QStringLiteral("literal")) ? p.value(QStringLiteral("literal")).toString()
                                                                : p.value(QStringLiteral("family")).toString() + u' '
                              + p.value(QStringLiteral("given")).toString());
            }
            // Each name reads "family given" or the literal name, and the names are joined and
            // lower-cased, as in "smith john, doe jane".
            return names.join(QStringLiteral(", ")).toLower();
        }
        if (DateVariables().contains(variable)) {
            const std::array<int, 3> parts = DateParts(value);
            // Dates become a five-digit year followed by a two-digit month and day, all
            // zero-padded, so 5 March 2012 gives "020120305" and missing parts sort first within
            // their year.
            return parts[0] == 0 ? QString() : QStringLiteral("%1%2%3").arg(parts[0], 5, 10, QLatin1Char('0')).arg(parts[1], 2, 10, QLatin1Char('0')).arg(parts[2], 2, 10, QLatin1Char('0'));
        }
        // Padding to eight digits makes number 9 sort before number 10.
        if (variable == u"citation-number")
            return QStringLiteral("%1").arg(item.CitationNumber, 8, 10, QLatin1Char('0'));
        const QString text = Value(item.Data, variable);
        bool number = false;
        const int n = text.toInt(&number);
        // Integers are padded to ten digits, so "9" sorts before "10"; other text is compared in
        // lower case.
        return number ? QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')) : text.toLower();
    }
    if (const TCslNode *macro = FMacros.value(key.Attr(QStringLiteral("macro")))) {
        // A macro key is rendered as plain text in sort-key mode, with the bibliography element
        // supplying inherited name options, so names come out family name first and unformatted.
        TContext context(item, TFormat::fText, true, FStyle.Child(QStringLiteral("bibliography")));
        context.SortKey = true;
        return RenderChildren(*macro, context, QString()).Plain.toLower();
    }
    // A key with neither a variable nor a known macro gives an empty string for every item.
    return {};
}
