/*
 * Finds a DOI, an arXiv identifier and an ISBN in free text. A regular expression finds
 * candidates, and code then rejects false ones or trims them. FindDoiInText grows its match one
 * character at a time, across line breaks, then drops the sentence's punctuation. FindArxivInText
 * tries the new style before the old, checking the month and the archive name. FindIsbnInText
 * keeps a candidate only when NormalizedIsbn accepts its check digit. FindIdentifiers runs the
 * three searches on the same text, each on its own.
 */
#include "Identifiers.h"

#include <QRegularExpression>

QString FindDoiInText(const QString &text)
{
    // "10." and a registrant of four to nine digits, then a slash; the suffix may hold almost any
    // character, so it is read by hand below rather than by the expression.
    static const QRegularExpression start(QStringLiteral("\\b10\\.\\d{4,9}/"));
    const QRegularExpressionMatch match = start.match(text);
    if (!match.hasMatch())
        return {};
    QString doi = match.captured(0);
    // at is the first character after the slash; characters are appended until a blank or a stop
    // character.
    qsizetype at = match.capturedEnd();
    // Angle brackets belong to old SICI DOIs ("...<1::AID-APP1>3.0.CO;2-8"); one left open closes a link.
    static const QString stops = QStringLiteral("\"{}|\\^`");
    while (at < text.size()) {
        const QChar c = text[at];
        if (c == u'\n' || c == u'\r') {
            // A DOI broken at a line's end goes on when the line ended inside it.
            if (doi.isEmpty() || !QStringView(u"-./_").contains(doi.back()))
                break;
            // Blanks after the break, the next line's indentation included, are skipped, so
            // "10.1000/abc-\n  def" gives "10.1000/abc-def".
            qsizetype next = at;
            while (next < text.size() && text[next].isSpace())
                ++next;
            // A break followed only by blanks to the end, or by a stop character, ends the DOI.
            if (next >= text.size() || text[next].isSpace() || stops.contains(text[next]))
                break;
            at = next;
            continue;
        }
        if (c.isSpace() || stops.contains(c))
            break;
        doi += c;
        ++at;
    }
    // Trailing punctuation is dropped one character at a time, and a closing bracket only while it
    // has no partner: "(see 10.1000/xy(1).)" reads "10.1000/xy(1))." and is trimmed to
    // "10.1000/xy(1)". The ")" is kept once its counts match.
    while (!doi.isEmpty()
        && (QStringView(u".,;:'").contains(doi.back())
            || (doi.back() == u')' && doi.count(u'(') < doi.count(u')'))
            || (doi.back() == u']' && doi.count(u'[') < doi.count(u']'))
            || (doi.back() == u'>' && doi.count(u'<') < doi.count(u'>'))))
        doi.chop(1);
    // A prefix with no suffix left after trimming ends in "/" and gives no DOI.
    return doi.endsWith(u'/') ? QString() : doi;
}

bool FindArxivInText(const QString &text, QString &id, QString *version)
{
    // New style after a label or in an address, then old style (an archive name and seven digits).
    static const QRegularExpression modern(
        QStringLiteral("(?:arxiv\\s*:\\s*|arxiv\\.org/(?:abs|pdf)/)(\\d{2})(\\d{2})\\.(\\d{4,5})(v\\d+)?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression old(QStringLiteral("(?:arxiv\\s*:\\s*|arxiv\\.org/(?:abs|pdf)/)?\\b([a-z]+(?:-[a-z]+)?"
                                                       "(?:\\.[A-Z]{2})?)/(\\d{2})(\\d{2})(\\d{3})(v\\d+)?\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QStringList archives = {QStringLiteral("hep-th"), QStringLiteral("hep-ph"), QStringLiteral("hep-ex"),
        QStringLiteral("hep-lat"), QStringLiteral("gr-qc"), QStringLiteral("astro-ph"), QStringLiteral("cond-mat"),
        QStringLiteral("quant-ph"), QStringLiteral("math"), QStringLiteral("math-ph"), QStringLiteral("nucl-th"),
        QStringLiteral("nucl-ex"), QStringLiteral("physics"), QStringLiteral("cs"), QStringLiteral("nlin"),
        QStringLiteral("q-bio"), QStringLiteral("q-fin"), QStringLiteral("stat"), QStringLiteral("chao-dyn"),
        QStringLiteral("solv-int"), QStringLiteral("patt-sol"), QStringLiteral("adap-org"), QStringLiteral("cmp-lg"),
        QStringLiteral("comp-gas"), QStringLiteral("supr-con"), QStringLiteral("mtrl-th"), QStringLiteral("acc-phys"),
        QStringLiteral("ao-sci"), QStringLiteral("atom-ph"), QStringLiteral("bayes-an"), QStringLiteral("chem-ph"),
        QStringLiteral("dg-ga"), QStringLiteral("funct-an"), QStringLiteral("plasm-ph"), QStringLiteral("q-alg"), QStringLiteral("alg-geom")};
    // Rejects "00" and "13" to "99", which the digit pattern lets through.
    const auto validMonth = [](const QString &month) { return month.toInt() >= 1 && month.toInt() <= 12; };
    QRegularExpressionMatchIterator found = modern.globalMatch(text);
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        // Four digits after the point until 2014, five since 2015.
        const int year = match.captured(1).toInt();
        // The digit count must fit the year: "arXiv:1501.00001" is taken, while "arXiv:1401.00001"
        // (five digits before 2015) is skipped and the search goes on to the next match.
        if (!validMonth(match.captured(2)) || (match.captured(3).size() == 5) != (year >= 15))
            continue;
        // The identifier is stored without its version; the version goes to *version in lower
        // case, or as an empty text when the match has none.
        id = match.captured(1) + match.captured(2) + u'.' + match.captured(3);
        if (version)
            *version = match.captured(4).toLower();
        return true;
    }
    // In the old style the label is optional. The archive may carry a subject class such as ".AG",
    // and the id keeps the archive as the text wrote it.
    found = old.globalMatch(text);
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        const QString archive = match.captured(1).toLower();
        // Only the archive part before the point is checked against the list: "math.AG/0101001" is
        // checked as "math".
        if (!archives.contains(archive.section(u'.', 0, 0)) || !validMonth(match.captured(3)))
            continue;
        // Groups 2 to 4 are year, month and number: "hep-th/9901001" gives "99", "01" and "001",
        // which are joined back into the same id.
        id = match.captured(1) + u'/' + match.captured(2) + match.captured(3) + match.captured(4);
        if (version)
            *version = match.captured(5).toLower();
        return true;
    }
    return false;
}

// Digits are gathered while hyphens, blanks, U+2010 and en dashes are skipped. An "X" counts only
// as the tenth character, and any other character rejects the whole text.
QString NormalizedIsbn(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
        else if ((c == u'X' || c == u'x') && digits.size() == 9)
            digits += u'X';
        else if (c != u'-' && c != u' ' && c != u'\u2010' && c != u'\u2013')
            return {};
    }
    // ISBN-10: the weights run from 10 down to 1, and the sum must divide by 11. "0306406152" sums
    // to 132 = 11 × 12.
    if (digits.size() == 10) {
        int sum = 0;
        for (int i = 0; i < 10; ++i)
            sum += (10 - i) * (digits[i] == u'X' ? 10 : digits[i].digitValue());
        return sum % 11 == 0 ? digits : QString();
    }
    // ISBN-13 must start with 978 or 979; the weights alternate 1 and 3, and the sum must divide
    // by 10. "9780306406157" sums to 100.
    if (digits.size() == 13 && (digits.startsWith(QLatin1String("978")) || digits.startsWith(QLatin1String("979")))) {
        int sum = 0;
        for (int i = 0; i < 13; ++i)
            sum += (i % 2 == 0 ? 1 : 3) * digits[i].digitValue();
        return sum % 10 == 0 ? digits : QString();
    }
    return {};
}

QString FindIsbnInText(const QString &text)
{
    // Group 1 holds only the number, so the label stays outside what NormalizedIsbn sees. The
    // separators allowed between the parts are a hyphen, a blank or U+2010.
    static const QRegularExpression candidate(
        QStringLiteral("(?:ISBN(?:-1[03])?:?\\s*)?\\b((?:97[89][-\\s\u2010]?)?\\d{1,5}[-\\s\u2010]?\\d{1,7}[-\\s\u2010]?\\d{1,7}[-\\s\u2010]?[\\dXx])\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator found = candidate.globalMatch(text);
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        // A number without the label counts only as a 978/979 ISBN-13: ten digits alone are too common.
        const bool labelled = match.captured(0).startsWith(QLatin1String("ISBN"), Qt::CaseInsensitive);
        const QString digits = NormalizedIsbn(match.captured(1));
        // A candidate that fails its check digit, or an unlabelled ten-digit one, is passed over
        // and the search goes on.
        if (!digits.isEmpty() && (labelled || digits.size() == 13))
            return digits;
    }
    return {};
}

// A kind not found leaves its field empty as constructed; the arXiv search's result is not needed
// for that.
TIdentifiers FindIdentifiers(const QString &text)
{
    TIdentifiers found;
    found.Doi = FindDoiInText(text);
    FindArxivInText(text, found.Arxiv, &found.ArxivVersion);
    found.Isbn = FindIsbnInText(text);
    return found;
}
