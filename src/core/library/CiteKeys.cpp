/*
 * Turns a paper's authors, year and title into a lower-case ASCII citation key by filling a
 * bracketed pattern. Text is first folded to ASCII (Folded), split into words (Words), and stop
 * words and numbers are dropped for title tokens (SignificantWords). MakeCiteKey then filters the
 * joined result through CiteKeyText and trims it. CiteKeySuffix gives the letters added to a key
 * that clashes with another paper's.
 */
#include "CiteKeys.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// NFKD splits an accented letter into its base and combining marks, so "é" keeps "e" and the
// non-ASCII mark is dropped. Letters that do not decompose this way come from the table; any other
// non-ASCII character is lost.
QString Folded(const QString &text)
{
    static const QHash<QChar, QString> letters = {{u'ß', QStringLiteral("ss")}, {u'æ', QStringLiteral("ae")},
        {u'Æ', QStringLiteral("ae")}, {u'œ', QStringLiteral("oe")}, {u'Œ', QStringLiteral("oe")},
        {u'ø', QStringLiteral("o")}, {u'Ø', QStringLiteral("o")}, {u'ł', QStringLiteral("l")},
        {u'Ł', QStringLiteral("l")}, {u'đ', QStringLiteral("d")}, {u'Đ', QStringLiteral("d")},
        {u'ð', QStringLiteral("d")}, {u'þ', QStringLiteral("th")}, {u'ı', QStringLiteral("i")}};
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c.unicode() < 128)
            out += c;
        else if (const auto found = letters.constFind(c); found != letters.constEnd())
            out += *found;
    }
    return out;
}

// Runs of anything but ASCII letters and digits separate words, so "O'Brien-Smith" gives "O",
// "Brien", "Smith".
QStringList Words(const QString &text)
{
    static const QRegularExpression split(QStringLiteral("[^A-Za-z0-9]+"));
    return Folded(text).split(split, Qt::SkipEmptyParts);
}

bool IsStopWord(const QString &word)
{
    static const QSet<QString> stop = {QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("the"),
        QStringLiteral("on"), QStringLiteral("of"), QStringLiteral("in"), QStringLiteral("for"), QStringLiteral("and"),
        QStringLiteral("to"), QStringLiteral("with"), QStringLiteral("from"), QStringLiteral("by"), QStringLiteral("at"),
        QStringLiteral("as"), QStringLiteral("is"), QStringLiteral("are"), QStringLiteral("its"), QStringLiteral("into"),
        QStringLiteral("via"), QStringLiteral("using"), QStringLiteral("toward"), QStringLiteral("towards"),
        QStringLiteral("about"), QStringLiteral("between"), QStringLiteral("under"), QStringLiteral("over"),
        QStringLiteral("or"), QStringLiteral("do"), QStringLiteral("does"), QStringLiteral("how"), QStringLiteral("what"),
        QStringLiteral("why"), QStringLiteral("when"), QStringLiteral("some"), QStringLiteral("new"), QStringLiteral("der"),
        QStringLiteral("die"), QStringLiteral("das"), QStringLiteral("le"), QStringLiteral("la"), QStringLiteral("les")};
    // Lower-cased first, so "The" and "THE" are stop words too.
    return stop.contains(word.toLower());
}

QStringList SignificantWords(const QString &title, int count)
{
    QStringList words;
    for (const QString &word : Words(title)) {
        // A word made only of digits, such as "2020", is skipped like a stop word and does not
        // count toward count.
        if (IsStopWord(word) || !std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }))
            continue;
        words << word;
        // Stops at count words; fewer are returned when the title runs out first, and none for an
        // empty title.
        if (words.size() == count)
            break;
    }
    return words;
}

QString LastName(const TAuthorRecord &author)
{
    // Spaces and punctuation in the name are removed: "van der Berg" gives "vanderBerg".
    return Words(author.Last).join(QString());
}

} // namespace

QString CiteKeyText(const QString &text)
{
    QString key;
    // Folded leaves only ASCII, so isLetterOrNumber keeps just ASCII letters and digits here.
    for (const QChar c : Folded(text))
        if (c.isLetterOrNumber() || QStringLiteral("-_:.+/").contains(c))
            key += c;
    return key.toLower();
}

QString CiteKeySuffix(int n)
{
    QString suffix;
    // Bijective base 26: 26 gives 25 % 26 = 25, "z", then (26 - 1) / 26 = 0 ends it. 27 gives "a",
    // then n = 1 adds another "a", so "aa". Zero or a negative n gives "".
    for (; n > 0; n = (n - 1) / 26)
        suffix.prepend(QChar(u'a' + (n - 1) % 26));
    return suffix;
}

QString MakeCiteKey(const TPaperRecord &paper, const QString &pattern)
{
    static const QRegularExpression token(QStringLiteral("\\[([a-z0-9]+)\\]"), QRegularExpression::CaseInsensitiveOption);
    QString key;
    qsizetype at = 0;
    QRegularExpressionMatchIterator tokens = token.globalMatch(pattern);
    while (tokens.hasNext()) {
        const QRegularExpressionMatch match = tokens.next();
        // Copies the literal text between the previous token and this one.
        key += pattern.mid(at, match.capturedStart() - at);
        at = match.capturedEnd();
        const QString name = match.captured(1).toLower();
        if (name == u"auth") {
            // Example: author "Müller", 2019, title "The Theory of Fields" with the default
            // pattern gives "Muller2019Theory", then "muller2019theory".
            key += paper.AuthorList.isEmpty() ? QStringLiteral("anon") : LastName(paper.AuthorList.front());
        } else if (name == u"auth2") {
            if (paper.AuthorList.isEmpty())
                key += QStringLiteral("anon");
            // With one author only that name is used; with none only "anon".
            for (qsizetype i = 0; i < std::min<qsizetype>(2, paper.AuthorList.size()); ++i)
                key += LastName(paper.AuthorList[i]);
        } else if (name == u"year") {
            if (paper.Year > 0)
                key += QString::number(paper.Year);
        } else if (name == u"yy") {
            if (paper.Year > 0)
                key += QString::number(paper.Year % 100).rightJustified(2, u'0');
        } else if (name == u"title") {
            key += SignificantWords(paper.Title, 1).join(QString());
        } else if (name == u"shorttitle") {
            key += SignificantWords(paper.Title, 3).join(QString());
        } else {
            // An unknown name keeps its brackets here, but CiteKeyText removes them, so "[foo]"
            // ends up as "foo".
            key += match.captured(0); // not a token: text of the pattern
        }
    }
    key += pattern.mid(at);
    key = CiteKeyText(key);
    if (key.isEmpty())
        key = QStringLiteral("key");
    // The key is cut to four characters fewer than the CiteKey column width.
    return key.left(ColumnWidth::CiteKey - 4);
}
