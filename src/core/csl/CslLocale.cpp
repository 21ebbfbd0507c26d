/*
 * Loads a CSL locale (terms, date formats and style options) by stacking layers, where the first
 * layer to supply an item keeps it. Load clears the tables and gives the language its region form.
 * It then adds the style's inline locale elements for the exact language, the base language and no
 * language, and then the locale files for the language and for en-US. Those files are read by
 * LocaleFile through a process-wide cache guarded by a mutex. Term, DateFormat and the ordinal
 * methods then read the merged tables.
 */
#include "CslLocale.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <memory>

namespace {

// The usual region of a language given without one.
QString WithRegion(const QString &language, const QString &folder)
{
    static const QHash<QString, QString> usual = {{QStringLiteral("en"), QStringLiteral("en-US")},
        {QStringLiteral("de"), QStringLiteral("de-DE")}, {QStringLiteral("fr"), QStringLiteral("fr-FR")},
        {QStringLiteral("es"), QStringLiteral("es-ES")}, {QStringLiteral("pt"), QStringLiteral("pt-PT")},
        {QStringLiteral("zh"), QStringLiteral("zh-CN")}, {QStringLiteral("nl"), QStringLiteral("nl-NL")},
        {QStringLiteral("sv"), QStringLiteral("sv-SE")}, {QStringLiteral("ru"), QStringLiteral("ru-RU")},
        {QStringLiteral("it"), QStringLiteral("it-IT")}, {QStringLiteral("ja"), QStringLiteral("ja-JP")}};
    // A language that already has a region, such as "de-AT", is returned unchanged.
    if (language.contains(u'-'))
        return language;
    if (usual.contains(language))
        return usual.value(language);
    // Otherwise the first matching locale file in the folder gives the region: "locales-ca-AD.xml"
    // loses "locales-" through mid(8) and ".xml" through chopped(4), leaving "ca-AD". With no
    // match, the bare language is returned.
    const QStringList files = QDir(folder).entryList({QStringLiteral("locales-%1*.xml").arg(language)}, QDir::Files);
    return files.isEmpty() ? language : files.front().mid(8).chopped(4);
}

// A locale file's tree, read once per process: styles in a list or a chooser take the same few locales again
// and again. A file changed since it was read is read again.
std::shared_ptr<const TCslNode> LocaleFile(const QString &path)
{
    // One entry per path, holding the file's modification time at the moment it was read and the
    // parsed tree.
    struct TCached
    {
        QDateTime Modified;
        std::shared_ptr<const TCslNode> Root;
    };
    static QMutex lock;
    static QHash<QString, TCached> cache;
    const QFileInfo info(path);
    // A path that is no file gives nullptr, and nothing is cached for it.
    if (!info.isFile())
        return nullptr;
    // The lock is held while the file is parsed, so concurrent callers wait rather than read the
    // same file twice.
    const QMutexLocker locked(&lock);
    const auto found = cache.constFind(path);
    // A different modification time causes the file to be read again and the entry replaced.
    // Callers still holding the old shared tree keep it alive.
    if (found != cache.constEnd() && found->Modified == info.lastModified())
        return found->Root;
    auto root = std::make_shared<TCslNode>();
    // A failed parse returns nullptr and leaves any earlier cache entry for that path as it was.
    if (!ReadCslFile(path, *root))
        return nullptr;
    cache.insert(path, {info.lastModified(), root});
    return root;
}

} // namespace

void TCslLocale::Load(const QString &language, const TCslNode *style, const QString &folder)
{
    FTerms.clear();
    FDates.clear();
    FPunctuationSet = false;
    FPunctuationInQuote = false;
    // "" becomes "en-US" and "de" becomes "de-DE"; base is then the part before the first '-',
    // here "de".
    FLanguage = WithRegion(language.isEmpty() ? QStringLiteral("en-US") : language, folder);
    const QString base = FLanguage.section(u'-', 0, 0);
    if (style) {
        // The order matters because the first layer wins. A locale element without xml:lang
        // matches the empty wanted value, since Attr returns an empty string when the attribute is
        // missing. When FLanguage has no region, base equals it and the same elements are offered
        // twice; the second pass adds nothing.
        for (const QString &wanted : {FLanguage, base, QString()})
            for (const TCslNode &child : style->Children)
                if (child.Name == u"locale" && child.Attr(QStringLiteral("xml:lang")) == wanted)
                    AddLayer(child);
    }
    // When FLanguage is en-US, the same file is offered twice, again without effect. A missing or
    // unreadable file is skipped.
    for (const QString &file : {FLanguage, QStringLiteral("en-US")}) {
        if (const std::shared_ptr<const TCslNode> root = LocaleFile(QDir(folder).filePath(QStringLiteral("locales-%1.xml").arg(file))))
            AddLayer(*root);
    }
}

void TCslLocale::AddLayer(const TCslNode &locale)
{
    for (const TCslNode &child : locale.Children) {
        if (child.Name == u"terms") {
            for (const TCslNode &term : child.Children) {
                if (term.Name != u"term")
                    continue;
                const QString name = term.Attr(QStringLiteral("name"));
                const QString form = term.Attr(QStringLiteral("form"), QStringLiteral("long"));
                // operator[] creates the name and form entries on first sight, so HasTerm is true
                // for any term read, even one whose text is empty.
                QList<TTerm> &forms = FTerms[name][form];
                TTerm entry;
                entry.Gender = term.Attr(QStringLiteral("gender"));
                entry.GenderForm = term.Attr(QStringLiteral("gender-form"));
                entry.Match = term.Attr(QStringLiteral("match"));
                // With <single> the term has separate forms, and a missing <multiple> reuses the
                // singular text. Without it, the element's own text serves for both.
                if (const TCslNode *single = term.Child(QStringLiteral("single"))) {
                    entry.Single = single->Text;
                    const TCslNode *multiple = term.Child(QStringLiteral("multiple"));
                    entry.Multiple = multiple ? multiple->Text : single->Text;
                } else {
                    entry.Single = entry.Multiple = term.Text;
                }
                // An earlier layer's term of the same form and gender stands.
                const bool known = std::any_of(forms.begin(), forms.end(),
                    [&entry](const TTerm &other) { return other.GenderForm == entry.GenderForm; });
                if (!known)
                    forms << entry;
            }
        } else if (child.Name == u"date") {
            const QString form = child.Attr(QStringLiteral("form"));
            // FDates stores a copy of the node, keyed by its form attribute; an absent form is
            // stored under the empty key.
            if (!FDates.contains(form))
                FDates.insert(form, child);
        } else if (child.Name == u"style-options") {
            // FPunctuationSet records that an earlier layer already decided, so the first layer
            // carrying the attribute wins even when its value is "false".
            if (!FPunctuationSet && child.Has(QStringLiteral("punctuation-in-quote"))) {
                FPunctuationInQuote = child.Attr(QStringLiteral("punctuation-in-quote")) == u"true";
                FPunctuationSet = true;
            }
            // Any layer that says true turns the option on, and no layer turns it off.
            if (child.Attr(QStringLiteral("limit-day-ordinals-to-day-1")) == u"true")
                FLimitDayOrdinals = true;
        }
    }
}

QString TCslLocale::Term(const QString &name, const QString &form, bool plural) const
{
    const auto term = FTerms.constFind(name);
    if (term == FTerms.constEnd())
        return {};
    // The forms to try, in order. For "symbol" these are symbol, short and long, so a term with
    // only a long form still gives text.
    QStringList forms {form};
    if (form == u"symbol")
        forms << QStringLiteral("short");
    else if (form == u"verb-short")
        forms << QStringLiteral("verb");
    forms << QStringLiteral("long");
    for (const QString &tried : forms) {
        const auto found = term->constFind(tried);
        // A form whose list is empty is passed over, like a missing one.
        if (found != term->constEnd() && !found->isEmpty()) {
            // The neuter (no gender form) entry when there is one.
            const auto plain = std::find_if(
                found->begin(), found->end(), [](const TTerm &entry) { return entry.GenderForm.isEmpty(); });
            // Prefers the entry without a gender form; otherwise the first one added, which came
            // from the earliest layer.
            const TTerm &entry = plain != found->end() ? *plain : found->front();
            return plural ? entry.Multiple : entry.Single;
        }
    }
    return {};
}

bool TCslLocale::HasTerm(const QString &name) const
{
    return FTerms.contains(name);
}

const TCslNode *TCslLocale::DateFormat(const QString &form) const
{
    const auto found = FDates.constFind(form);
    return found == FDates.constEnd() ? nullptr : &*found;
}

QString TCslLocale::Ordinal(int number, const QString &) const
{
    // 12 has lastTwo 12, so "ordinal-12" is tried, then "ordinal-02", then "ordinal". 23 is
    // outside 10–19, so it starts at "ordinal-03". The number is always kept as digits, with the
    // suffix appended.
    const int lastTwo = number % 100;
    QString suffix;
    if (lastTwo >= 10 && lastTwo <= 19)
        suffix = Term(QStringLiteral("ordinal-%1").arg(lastTwo, 2, 10, QLatin1Char('0')));
    if (suffix.isEmpty())
        suffix = Term(QStringLiteral("ordinal-%1").arg(number % 10, 2, 10, QLatin1Char('0')));
    if (suffix.isEmpty())
        suffix = Term(QStringLiteral("ordinal"));
    return QString::number(number) + suffix;
}

QString TCslLocale::LongOrdinal(int number, const QString &gender) const
{
    // Only 1 to 10 have long forms, e.g. 3 looks up "long-ordinal-03". Any other number, or a
    // missing term, falls back to Ordinal.
    if (number >= 1 && number <= 10)
        if (const QString word = Term(QStringLiteral("long-ordinal-%1").arg(number, 2, 10, QLatin1Char('0'))); !word.isEmpty())
            return word;
    return Ordinal(number, gender);
}
