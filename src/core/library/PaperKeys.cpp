/*
 * Turns DOIs, titles and journal names into lower-case keys for comparing papers, and finds a DOI
 * in free text. DoiKey strips resolver prefixes and percent-encoding from a DOI. TitleKey and
 * JournalKey both go through Compact, which keeps only letters and digits; JournalKey first drops
 * a leading "The".
 */
#include "PaperKeys.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// Lower case letters and digits of text, accents dropped, markup and punctuation gone; "&" counts as "and".
QString Compact(const QString &text)
{
    // Only tags of 1 to 40 characters between angle brackets are removed, so "a<i>b</i>" gives
    // "ab" while a lone "<" stays and is then dropped as punctuation.
    static const QRegularExpression markup(QStringLiteral("<[^<>]{1,40}>"));
    QString plain = text;
    plain.remove(markup);
    plain.replace(QStringLiteral("&amp;"), QStringLiteral(" and "));
    plain.replace(u'&', QStringLiteral(" and "));
    // Compatibility decomposition splits "é" into "e" and a combining accent, which is not a
    // letter and so is not copied.
    const QString decomposed = plain.normalized(QString::NormalizationForm_KD).toCaseFolded();
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.isLetterOrNumber())
            key += c;
    return key;
}

} // namespace

QString DoiKey(const QString &doi)
{
    static const QRegularExpression prefix(
        QStringLiteral("^(?:https?://(?:dx\\.)?doi\\.org/|doi:\\s*)"), QRegularExpression::CaseInsensitiveOption);
    QString key = doi.trimmed();
    key.remove(prefix);
    // An encoded slash is decoded only for a text starting "10.", e.g. "10.1000%2Fabc" becomes
    // "10.1000/abc".
    if (key.startsWith(QStringLiteral("10.")) && key.contains(QStringLiteral("%2F"), Qt::CaseInsensitive))
        key = QUrl::fromPercentEncoding(key.toUtf8());
    return key.trimmed().toLower();
}

QString ExtractDoi(const QString &text)
{
    // A DOI runs to the first blank, quote or angle bracket; a final period or comma is the sentence's.
    static const QRegularExpression doi(QStringLiteral("(?:^|doi[:=/]\\s*|doi\\.org/|\\s)(10\\.\\d{4,9}(?:/|%2F)[^\\s\"<>&]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = doi.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    QString found = match.captured(1);
    if (found.contains(QStringLiteral("%2F"), Qt::CaseInsensitive))
        found = QUrl::fromPercentEncoding(found.toUtf8());
    // For "(10.1/x)." the period goes first, then ")" because the key holds no "(" to match it.
    while (!found.isEmpty()
        && (found.back() == u'.' || found.back() == u',' || found.back() == u';'
            || (found.back() == u')' && found.count(u'(') < found.count(u')'))))
        found.chop(1);
    return found;
}

QString TitleKey(const QString &title)
{
    // The key is cut to 250 characters.
    return Compact(title).left(250);
}

QString JournalKey(const QString &title)
{
    static const QRegularExpression article(QStringLiteral("^\\s*the\\s+"), QRegularExpression::CaseInsensitiveOption);
    QString text = title;
    text.remove(article);
    return Compact(text);
}
