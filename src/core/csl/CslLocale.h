#pragma once

#include "CslNode.h"

#include <QHash>
#include <QList>
#include <QString>

// The terms, date formats and options of one language, in layers: the style's own <locale> elements for the
// language (then for its base language, then without a language) stand before the locale file of the language,
// which stands before en-US's.
class TCslLocale
{
public:
    // Debian's folder of locale files.
    static constexpr const char *SystemFolder = "/usr/share/citation-style-language/locales";

    // language: "de-DE", "de" (its usual region is taken), "" (en-US). The style's root gives its <locale>
    // overrides. folder holds "locales-xx-XX.xml" files.
    void Load(const QString &language, const TCslNode *style, const QString &folder = QString::fromLatin1(SystemFolder));

    const QString &Language() const { return FLanguage; }

    // A term in a form ("long", "short", "verb", "verb-short", "symbol"), singular or plural; the forms fall back
    // as CSL says (symbol → short → long, verb-short → verb → long). Empty when the term is unknown.
    QString Term(const QString &name, const QString &form = QStringLiteral("long"), bool plural = false) const;
    bool HasTerm(const QString &name) const;
    // The locale's date format of that form ("text", "numeric"), nullptr when none of the layers has one.
    const TCslNode *DateFormat(const QString &form) const;
    bool PunctuationInQuote() const { return FPunctuationInQuote; }
    bool LimitDayOrdinalsToDay1() const { return FLimitDayOrdinals; }
    // An ordinal of the locale ("1st", "2nd"; "1." in German).
    QString Ordinal(int number, const QString &gender = QString()) const;
    QString LongOrdinal(int number, const QString &gender = QString()) const;

private:
    void AddLayer(const TCslNode &locale);

    struct TTerm
    {
        QString Single;
        QString Multiple;
        QString Gender;
        QString GenderForm;
        QString Match;
    };
    QString FLanguage;
    // term name → form → term, first layer wins
    QHash<QString, QHash<QString, QList<TTerm>>> FTerms;
    QHash<QString, TCslNode> FDates;
    bool FPunctuationInQuote = false;
    bool FPunctuationSet = false;
    bool FLimitDayOrdinals = false;
};
