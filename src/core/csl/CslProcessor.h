#pragma once

#include "CslLocale.h"
#include "CslNode.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// A CSL 1.0 processor for one style and locale: items are CSL-JSON objects (CslJson.h makes them of papers).
//
// Rendered: layouts with their affixes and delimiters, macros, <text> (variables with their short forms, terms,
// values), <number> (numeric, ordinal, long ordinal, roman), <label> (plural by the variable), <names> (name
// options inherited from the style and the layout's element, initials, sort order, et-al, "and", the name's
// label, substitute), <date> (the locale's formats or the style's own parts, date-parts, month terms), <group>
// (left out when it tried variables and none gave text), <choose> (type, variable, is-numeric, match); font
// style, variant, weight, decoration, vertical alignment, quotes, text-case, strip-periods, display; the
// bibliography's sort keys (variables and macros, names in sort order, dates as numbers), citation numbers,
// and year suffixes for author-date styles that ask for them.
class TCslProcessor
{
public:
    TCslProcessor() = default;
    // The macros are found through pointers into the style's tree: a processor is not copied.
    TCslProcessor(const TCslProcessor &) = delete;
    TCslProcessor &operator=(const TCslProcessor &) = delete;

    enum class TFormat { fText, fHtml, fRtf };

    // The style file (a dependent style is given as its parent by the caller); false with the reason when it
    // cannot be read or is no CSL style.
    bool LoadStyle(const QString &path, QString *error = nullptr);
    bool LoadStyleText(const QByteArray &xml, QString *error = nullptr);
    // The locale: the language given, else the style's default locale, else en-US.
    void SetLocale(const QString &language, const QString &folder = QString::fromLatin1(TCslLocale::SystemFolder));
    const TCslLocale &Locale() const { return FLocale; }

    // The bibliography entries of the items: sorted as the style says (else in the order given), numbered,
    // with year suffixes; one text per item the style renders anything of, without the entry's line break.
    QStringList Bibliography(const QList<QJsonObject> &items, TFormat format = TFormat::fText);
    // The in-text citation of the items as one cite ("[1, 2]", "(Ivanov & Petrov, 2012)") in the citation's
    // sort order, consecutive numbers collapsed ("[1–3]") where the style asks for it; the numbers are those of
    // the bibliography of all.
    QString Citation(const QList<QJsonObject> &items, const QList<QJsonObject> &all, TFormat format = TFormat::fText);
    // Each item's citation alone, numbered among all (one preparation for a whole document's citations).
    QStringList EachCitation(const QList<QJsonObject> &items, const QList<QJsonObject> &all, TFormat format = TFormat::fText);

    bool HasBibliography() const;
    QString StyleClass() const; // "in-text" or "note"

private:
    struct TItem;
    struct TOut;
    struct TContext;

    std::vector<TItem> Prepare(const QList<QJsonObject> &items);
    // Sorted by the keys of a <sort>, stably.
    void SortItems(std::vector<TItem> &items, const TCslNode &sort);
    QString CitationOf(const QList<QJsonObject> &items, const std::vector<TItem> &numbered, TFormat format);
    void AssignYearSuffixes(std::vector<TItem> &items);
    QString RenderLayout(const TCslNode &layout, const TItem &item, TFormat format, bool bibliography);

    TOut Render(const TCslNode &node, TContext &context);
    TOut Leaf(QString text, const TCslNode &node, TFormat format, int tried, int given) const;
    TOut RenderChildren(const TCslNode &node, TContext &context, const QString &delimiter);
    TOut RenderText(const TCslNode &node, TContext &context);
    TOut RenderNumber(const TCslNode &node, TContext &context);
    TOut RenderLabel(const TCslNode &node, TContext &context, const QString &variable, int count);
    TOut RenderNames(const TCslNode &node, TContext &context);
    TOut RenderDate(const TCslNode &node, TContext &context);
    TOut RenderChoose(const TCslNode &node, TContext &context, const QString &delimiter);
    bool Test(const TCslNode &condition, TContext &context);
    QString SortKey(const TCslNode &key, const TItem &item);
    void MovePunctuationIntoQuote(TOut &before, TOut &after, TFormat format) const;
    QString PageRangeDelimiter() const;

    TCslNode FStyle;
    TCslLocale FLocale;
    QString FLocaleFolder = QString::fromLatin1(TCslLocale::SystemFolder);
    QHash<QString, const TCslNode *> FMacros;
    bool FEnglish = true; // the item being rendered is English: titles may be title-cased
    bool FUsesYearSuffix = false; // the style places the year suffix itself; else it follows the first year
};
