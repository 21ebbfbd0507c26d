/*
 * Parses BibTeX and BibLaTeX text into entries, preambles and problems without giving fields any
 * meaning. TBibParser walks the text with a single cursor, FAt. Run finds each "@" and dispatches
 * on the type to the comment, preamble, string or entry readers, which descend through ReadKey,
 * ReadFields, ReadValue and the braced and quoted readers. Syntax errors are thrown as
 * TSyntaxError and caught per entry in Run, which records a problem and resumes at the next line
 * beginning with "@". Macros defined by @string stay in the parser for every later entry, so their
 * place in the file matters.
 */
#include "BibTeXReader.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Characters of entry types, field names and macro names. Non-ASCII letters and digits count, but
// ASCII punctuation is limited to this set, so "=", ",", "{", "}", "(", ")", "\"", "#", "%", "@"
// and blanks all end a name.
bool IsNameChar(QChar c)
{
    if (c.unicode() >= 128)
        return c.isLetterOrNumber();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
        || c == u'-' || c == u':' || c == u'.' || c == u'+' || c == u'/' || c == u'\'' || c == u'!' || c == u'?'
        || c == u'*' || c == u'&' || c == u'<' || c == u'>' || c == u'[' || c == u']' || c == u';' || c == u'|';
}

struct TSyntaxError
{
    QString Message;
};

class TBibParser
{
public:
    // Predefines each month macro under its lower-case three-letter name, for example "mar"
    // expands to "March". An @string of the same name later replaces it, because insert overwrites
    // the key.
    explicit TBibParser(const QString &text)
        : FText(text)
    {
        static const char *months[] = {"January", "February", "March", "April", "May", "June", "July", "August",
            "September", "October", "November", "December"};
        for (int m = 0; m < 12; ++m)
            FMacros.insert(QString::fromLatin1(months[m]).left(3).toLower(), QString::fromLatin1(months[m]));
    }

    TBibFile Run()
    {
        TBibFile file;
        // After a good entry the search goes on from where the entry ended, so an "@" inside a
        // field value is never taken as the start of another entry.
        qsizetype at = 0;
        while ((at = FText.indexOf(u'@', at)) >= 0) {
            const qsizetype start = at;
            FAt = at + 1;
            SkipBlanks();
            const QString type = ReadName().toLower();
            SkipBlanks();
            if (type.isEmpty() || FAt >= FText.size() || (FText[FAt] != u'{' && FText[FAt] != u'(')) {
                at = start + 1; // an "@" of the text between entries
                continue;
            }
            // The closing delimiter matches the opening one: "@article(" ends at ")" and
            // "@article{" ends at "}".
            const QChar close = FText[FAt] == u'{' ? u'}' : u')';
            ++FAt;
            // Declared outside the try block so that a problem raised while the fields are read
            // can still name the entry's key.
            QString key;
            try {
                if (type == u"comment") {
                    SkipGroup(close);
                } else if (type == u"preamble") {
                    file.Preambles << ReadValue();
                    SkipBlanks();
                    Expect(close, QStringLiteral("the preamble's end"));
                } else if (type == u"string") {
                    ReadStrings(close);
                } else {
                    TBibEntry entry;
                    entry.Type = type;
                    entry.Line = LineOf(start);
                    entry.Key = ReadKey(close);
                    key = entry.Key;
                    ReadFields(entry, close);
                    file.Entries << std::move(entry);
                }
                at = FAt;
            } catch (const TSyntaxError &error) {
                const int line = LineOf(start);
                const int errorLine = LineOf(std::min(FAt, FText.size()));
                file.Problems << TBibProblem {line, key,
                    errorLine == line ? error.Message : QStringLiteral("%1 (line %2)").arg(error.Message).arg(errorLine)};
                // Recovery does not trust the cursor of a broken entry; it skips by lines to the
                // next "@" that begins a line.
                at = NextEntryStart(start + 1);
            }
        }
        return file;
    }

private:
    // Marked noreturn so that ReadBraced and ReadQuoted can end with a call to Fail and need no
    // return value.
    [[noreturn]] void Fail(const QString &message) { throw TSyntaxError {message}; }

    int LineOf(qsizetype position)
    {
        // Positions asked for mostly grow: lines are counted on from the last one asked.
        if (position < FCountedTo) {
            FCountedTo = 0;
            FCountedLines = 1;
        }
        for (; FCountedTo < position && FCountedTo < FText.size(); ++FCountedTo)
            if (FText[FCountedTo] == u'\n')
                ++FCountedLines;
        return FCountedLines;
    }

    // The first "@" after from that begins a line (blanks before it allowed); the text's end when there is none.
    qsizetype NextEntryStart(qsizetype from) const
    {
        // A match must follow a newline; only spaces, tabs and carriage returns may stand between
        // that newline and the "@".
        for (qsizetype at = FText.indexOf(u'\n', from); at >= 0; at = FText.indexOf(u'\n', at + 1)) {
            qsizetype first = at + 1;
            while (first < FText.size() && (FText[first] == u' ' || FText[first] == u'\t' || FText[first] == u'\r'))
                ++first;
            if (first < FText.size() && FText[first] == u'@')
                return first;
        }
        return FText.size();
    }

    void SkipBlanks()
    {
        while (FAt < FText.size() && FText[FAt].isSpace())
            ++FAt;
    }

    QString ReadName()
    {
        const qsizetype start = FAt;
        while (FAt < FText.size() && IsNameChar(FText[FAt]))
            ++FAt;
        // Returns an empty text when the cursor is not on a name character. Callers treat that
        // either as an error or, in Run, as "not an entry".
        return FText.mid(start, FAt - start);
    }

    void Expect(QChar c, const QString &what)
    {
        if (FAt >= FText.size())
            Fail(QStringLiteral("The file ends before %1").arg(what));
        if (FText[FAt] != c)
            Fail(QStringLiteral("\"%1\" was expected for %2, not \"%3\"").arg(c).arg(what).arg(FText[FAt]));
        ++FAt;
    }

    // Past the balanced text up to and including close.
    void SkipGroup(QChar close)
    {
        // Only braces change the depth. For "@comment{a{b}c}", the inner pair is skipped and the
        // final "}" at depth 0 ends the group. If the text ends first, the cursor is left at the
        // end and no error is raised.
        int depth = 0;
        for (; FAt < FText.size(); ++FAt) {
            const QChar c = FText[FAt];
            if (c == u'{') {
                ++depth;
            } else if (c == u'}' && depth > 0) {
                --depth;
            } else if (c == close && depth == 0) {
                ++FAt;
                return;
            }
        }
    }

    // "{...}" with nested braces, its content.
    QString ReadBraced()
    {
        // Expects the cursor on the opening "{". The returned content excludes the outer braces,
        // and the cursor ends just past the closing one.
        const qsizetype start = ++FAt;
        int depth = 1;
        for (; FAt < FText.size(); ++FAt) {
            const QChar c = FText[FAt];
            if (c == u'\\') {
                // The character after a backslash is skipped, so an escaped brace neither opens
                // nor closes a level.
                ++FAt; // "\{" and "\}" do not count
            } else if (c == u'{') {
                ++depth;
            } else if (c == u'}' && --depth == 0) {
                return FText.mid(start, FAt++ - start);
            } else if (c == u'@' && IsEntryLineStart(FAt)) {
                Fail(QStringLiteral("A brace is not closed"));
            }
        }
        Fail(QStringLiteral("A brace is not closed"));
    }

    // "\"...\"": the quote closes only outside braces.
    QString ReadQuoted()
    {
        const qsizetype start = ++FAt;
        // Braces inside quotes are tracked, so a quote inside braces, as in "a {"} b", does not
        // end the value.
        int depth = 0;
        for (; FAt < FText.size(); ++FAt) {
            const QChar c = FText[FAt];
            if (c == u'\\') {
                ++FAt;
            } else if (c == u'{') {
                ++depth;
            } else if (c == u'}') {
                // A "}" with no matching "{" inside the quotes drives the depth below zero and
                // fails at once.
                if (--depth < 0)
                    Fail(QStringLiteral("A quoted value closes a brace it did not open"));
            } else if (c == u'"' && depth == 0) {
                return FText.mid(start, FAt++ - start);
            } else if (c == u'@' && IsEntryLineStart(FAt)) {
                Fail(QStringLiteral("A quote is not closed"));
            }
        }
        Fail(QStringLiteral("A quote is not closed"));
    }

    // An "@" that begins a line and an entry ("@article{"): a value running into it was never closed.
    bool IsEntryLineStart(qsizetype at) const
    {
        // Walks back over spaces and tabs. The start of the text counts as a line start, because
        // then before falls below 0.
        qsizetype before = at - 1;
        while (before >= 0 && (FText[before] == u' ' || FText[before] == u'\t'))
            --before;
        if (before >= 0 && FText[before] != u'\n' && FText[before] != u'\r')
            return false;
        qsizetype after = at + 1;
        while (after < FText.size() && IsNameChar(FText[after]) && FText[after] != u'-')
            ++after;
        if (after == at + 1)
            return false;
        // Only the listed types count. An "@dataset{" at a line start, for example, is not taken
        // as a sign of an unclosed value.
        static const QRegularExpression known(QStringLiteral("^(?:article|book|inbook|incollection|inproceedings|"
                                                             "conference|proceedings|phdthesis|mastersthesis|thesis|"
                                                             "techreport|report|misc|online|patent|unpublished|"
                                                             "manual|booklet|string|preamble|comment)$"),
            QRegularExpression::CaseInsensitiveOption);
        return after < FText.size() && (FText[after] == u'{' || FText[after] == u'(')
            && known.match(FText.mid(at + 1, after - at - 1)).hasMatch();
    }

    // A value: parts joined with "#".
    QString ReadValue()
    {
        // Parts are concatenated in order: with the month macros, jan # " 1" gives "January 1".
        QString value;
        for (;;) {
            SkipBlanks();
            if (FAt >= FText.size())
                Fail(QStringLiteral("The file ends where a value was expected"));
            const QChar c = FText[FAt];
            if (c == u'{') {
                value += ReadBraced();
            } else if (c == u'"') {
                value += ReadQuoted();
            } else if (c.isDigit()) {
                const qsizetype start = FAt;
                while (FAt < FText.size() && FText[FAt].isDigit())
                    ++FAt;
                value += FText.mid(start, FAt - start);
            } else {
                const QString name = ReadName();
                if (name.isEmpty())
                    Fail(QStringLiteral("A value was expected, not \"%1\"").arg(c));
                value += FMacros.value(name.toLower()); // an undefined macro is empty, as in BibTeX
            }
            SkipBlanks();
            if (FAt < FText.size() && FText[FAt] == u'#') {
                ++FAt;
                continue;
            }
            return value;
        }
    }

    // One @string may hold several definitions, as in @string{a = "x", b = "y"}, and the commas
    // between them are optional. Reading stops at the closing delimiter.
    void ReadStrings(QChar close)
    {
        for (;;) {
            SkipBlanks();
            if (FAt < FText.size() && FText[FAt] == close) {
                ++FAt;
                return;
            }
            const QString name = ReadName();
            if (name.isEmpty())
                Fail(QStringLiteral("A macro name was expected"));
            SkipBlanks();
            Expect(u'=', QStringLiteral("the macro \"%1\"").arg(name));
            // ReadValue expands macros at once, so a macro can use any macro defined before it but
            // not one defined after it.
            FMacros.insert(name.toLower(), ReadValue());
            SkipBlanks();
            if (FAt < FText.size() && FText[FAt] == u',')
                ++FAt;
        }
    }

    QString ReadKey(QChar close)
    {
        SkipBlanks();
        const qsizetype start = FAt;
        // The key stops at a comma, the closing delimiter, a blank, "=", "{" or a quote.
        // "@article{smith2012, title=..." gives the key "smith2012".
        while (FAt < FText.size() && FText[FAt] != u',' && FText[FAt] != close && !FText[FAt].isSpace()
            && FText[FAt] != u'=' && FText[FAt] != u'{' && FText[FAt] != u'"')
            ++FAt;
        QString key = FText.mid(start, FAt - start);
        SkipBlanks();
        if (FAt < FText.size() && FText[FAt] == u'=') {
            // No key: what was read is the first field's name (some tools write entries without keys).
            FAt = start;
            return {};
        }
        if (FAt >= FText.size())
            Fail(QStringLiteral("The file ends inside the entry"));
        // A key followed directly by the delimiter, as in "@misc{key}", leaves the cursor on it,
        // so ReadFields consumes it and the entry has no fields.
        if (FText[FAt] == u',')
            ++FAt;
        else if (FText[FAt] != close)
            Fail(QStringLiteral("\",\" was expected after the key \"%1\"").arg(key));
        return key;
    }

    void ReadFields(TBibEntry &entry, QChar close)
    {
        for (;;) {
            SkipBlanks();
            if (FAt >= FText.size())
                Fail(QStringLiteral("The file ends inside the entry"));
            if (FText[FAt] == close) {
                ++FAt;
                return;
            }
            if (FText[FAt] == u',') { // ",," as some tools write
                ++FAt;
                continue;
            }
            if (FText[FAt] == u'%') { // a comment line between fields, as biber reads it
                while (FAt < FText.size() && FText[FAt] != u'\n')
                    ++FAt;
                continue;
            }
            const QString name = ReadName().toLower();
            if (name.isEmpty())
                Fail(QStringLiteral("A field name was expected, not \"%1\"").arg(FText[FAt]));
            SkipBlanks();
            Expect(u'=', QStringLiteral("the field \"%1\"").arg(name));
            QString value = ReadValue();
            // The value is read even for a repeated field so that the cursor moves past it; only
            // the first value is stored.
            if (!entry.Has(name))
                entry.Fields << TBibField {name, std::move(value)};
            SkipBlanks();
            if (FAt >= FText.size())
                Fail(QStringLiteral("The file ends inside the entry"));
            // A trailing comma before the closing delimiter is accepted, because the next loop
            // round finds the delimiter.
            if (FText[FAt] == u',')
                ++FAt;
            else if (FText[FAt] != close)
                Fail(QStringLiteral("\",\" was expected after the field \"%1\"").arg(name));
        }
    }

    // A reference, so the parsed text must outlive the parser. ParseBibTeX meets this by running
    // the parser within one expression.
    const QString &FText;
    qsizetype FAt = 0;
    // Keys are lower case; both definitions and lookups lower-case the name.
    QHash<QString, QString> FMacros;
    // LineOf's progress: FCountedLines is the line number at position FCountedTo.
    qsizetype FCountedTo = 0;
    int FCountedLines = 1;
};

} // namespace

// Scans the fields in order and compares names exactly, so callers must pass the lower-case name
// the parser stores.
QString TBibEntry::Value(const QString &name) const
{
    for (const TBibField &field : Fields)
        if (field.Name == name)
            return field.Value;
    return {};
}

bool TBibEntry::Has(const QString &name) const
{
    return std::any_of(Fields.begin(), Fields.end(), [&](const TBibField &field) { return field.Name == name; });
}

TBibFile ParseBibTeX(const QString &text)
{
    return TBibParser(text).Run();
}

// Only the first decisive line counts. A "TY  - JOUR" line before any "@article{" line gives
// false, and blank or unmatched lines are passed over.
bool LooksLikeBibTeX(const QStringList &lines)
{
    static const QRegularExpression entry(QStringLiteral("^\\s*@\\s*[A-Za-z]+\\s*[{(]"));
    static const QRegularExpression other(QStringLiteral("^(?:[A-Z][A-Z0-9]  - |%[0-9A-Z] |PMID- |TY  -)"));
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        if (line.contains(u'@') && entry.match(line).hasMatch())
            return true;
        if (other.match(line).hasMatch())
            return false;
    }
    return false;
}

// "and" must have whitespace on both sides at brace depth 0, in any letter case. "Smith and
// {Barnes and Noble}" gives two names, and "A and  and B" gives "A", an empty part that is then
// removed, and "B".
QStringList SplitBibNames(const QString &names)
{
    QStringList list;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QChar c = names[i];
        if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            --depth;
        } else if (depth == 0 && c.isSpace() && i + 4 < names.size()
            && names.mid(i + 1, 3).compare(QStringLiteral("and"), Qt::CaseInsensitive) == 0 && names[i + 4].isSpace()) {
            list << names.mid(start, i - start).trimmed();
            // Moves i onto the blank after "and". The loop's increment steps past it, and trimming
            // drops it from the next name.
            i += 4;
            start = i;
        }
    }
    list << names.mid(start).trimmed();
    list.removeAll(QString());
    return list;
}
