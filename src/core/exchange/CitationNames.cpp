/*
 * Splits author names, as citation files write them, into first and last parts. ParseAuthorName
 * tries the forms in a fixed order: a name braced whole, a comma (a second comma marking a
 * suffix), a single word or a body's name, trailing initials, and at last the particles before the
 * final word. ParseAuthorNames cuts a line into names at ";" (and optionally at " and ") and drops
 * those that parse empty.
 */
#include "CitationNames.h"

#include <QRegularExpression>

namespace {

// Initials such as "D.G.", "JJ" or "J.-P.": what bibliographic databases put after the last name.
bool IsInitials(const QString &word)
{
    // One to four capitals, each followed by up to two dots or hyphens (ASCII or U+2010): "D.G.",
    // "JJ" and "J.-P." match; "Jo", "Dr." and "ABCDE" do not.
    static const QRegularExpression initials(QStringLiteral("^(?:\\p{Lu}[.\\-\\x{2010}]{0,2}){1,4}$"));
    return initials.match(word).hasMatch();
}

// Words that begin a last name when they stand before its last word: "van Beethoven", "de la Cruz".
bool IsParticle(const QString &word)
{
    // Matched case-sensitively, so "Van" at the start of a capitalised name is not a particle.
    static const QStringList particles = {QStringLiteral("van"), QStringLiteral("von"), QStringLiteral("de"),
        QStringLiteral("der"), QStringLiteral("den"), QStringLiteral("del"), QStringLiteral("della"),
        QStringLiteral("da"), QStringLiteral("di"), QStringLiteral("do"), QStringLiteral("dos"), QStringLiteral("das"),
        QStringLiteral("du"), QStringLiteral("la"), QStringLiteral("le"), QStringLiteral("ten"), QStringLiteral("ter"),
        QStringLiteral("zu"), QStringLiteral("af"), QStringLiteral("al"), QStringLiteral("el"), QStringLiteral("bin"),
        QStringLiteral("ibn")};
    return particles.contains(word);
}

// A body rather than a person: its whole name is the last name.
bool IsBodyName(const QStringList &words)
{
    // Any single word matching in full, in any case, makes the name a body: "World Health
    // Organization" and "Acme Inc." do.
    static const QRegularExpression body(
        QStringLiteral("^(?:organi[sz]ation|group|consortium|committee|association|society|collaboration|"
                       "institute|university|council|network|team|agency|department|board|commission|center|"
                       "centre|foundation|project|office|ministry|alliance|initiative|investigators|"
                       "collaborators|working|panel|federation|union|trust|inc\\.?|ltd\\.?)$"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &word : words)
        if (body.match(word).hasMatch())
            return true;
    return false;
}

QString Simplified(const QString &text)
{
    // Trims the ends and turns every inner run of whitespace into one space.
    return text.simplified();
}

} // namespace

TAuthorRecord ParseAuthorName(const QString &text)
{
    QString name = Simplified(text);
    if (name.startsWith(u'{') && name.endsWith(u'}'))
        return TAuthorRecord {0, QString(), Simplified(name.mid(1, name.size() - 2))};
    const qsizetype comma = name.indexOf(u',');
    if (comma >= 0) {
        const QString last = Simplified(name.left(comma));
        QString first = Simplified(name.mid(comma + 1));
        // "von Last, Jr, First": the suffix stays with the last name.
        const qsizetype second = first.indexOf(u',');
        if (second >= 0)
            return TAuthorRecord {0, Simplified(first.mid(second + 1)), last + u' ' + Simplified(first.left(second))};
        // ", Ivan" has nothing before its comma, so its text after the comma becomes the last
        // name.
        if (last.isEmpty())
            return TAuthorRecord {0, QString(), first};
        return TAuthorRecord {0, first, last};
    }
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    // A single word, or any name with a body word, is a last name alone.
    if (words.size() < 2 || IsBodyName(words))
        return TAuthorRecord {0, QString(), name};
    // "Adler D.G." gives the last name "Adler" and first name "D.G."; when both ends look like
    // initials the name falls to the particle rule below.
    if (IsInitials(words.last()) && !IsInitials(words.front()))
        return TAuthorRecord {0, words.last(), words.mid(0, words.size() - 1).join(u' ')};
    qsizetype lastStart = words.size() - 1;
    // Stops at index 1, so the first word is always a first name: "Ludwig van Beethoven" gives
    // "Ludwig" and "van Beethoven", but "van Beethoven" gives "van" and "Beethoven".
    while (lastStart > 1 && IsParticle(words[lastStart - 1]))
        --lastStart;
    return TAuthorRecord {0, words.mid(0, lastStart).join(u' '), words.mid(lastStart).join(u' ')};
}

TAuthorList ParseAuthorNames(const QString &text, bool andSeparates)
{
    QString names = text;
    // Only a lower-case " and " separates; the text is always split at ";" too.
    if (andSeparates)
        names.replace(QStringLiteral(" and "), QStringLiteral(";"));
    TAuthorList authors;
    for (const QString &name : names.split(u';')) {
        const TAuthorRecord author = ParseAuthorName(name);
        // Empty pieces, as in "A;;B" or a trailing ";", give no author.
        if (!author.Last.isEmpty() || !author.First.isEmpty())
            authors.append(author);
    }
    return authors;
}
