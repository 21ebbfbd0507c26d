/*
 * Turns LaTeX field text into plain Unicode text and back. DecodeLatex first checks whether any
 * special character occurs; when none does, it only collapses blanks. Otherwise TDecoder walks the
 * text once with one shared position, recursing into braces and expanding commands through the
 * accent, symbol, switch and dropped-argument tables. It keeps math as written and collects words
 * from top-level braced groups as protected words. EncodeLatex reverses this: it escapes special
 * characters, braces protected words, or words with inner capitals, and keeps closed math. The
 * verbatim pair deals only with backslash escapes and unbalanced braces.
 */
#include "LatexText.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// "~" decodes to this character, and EncodeLatex writes it back as "~".
constexpr char16_t NoBreakSpace = 0x00A0;

// Runs of blanks and line ends as one blank, none at either end; a no-break space ("~") is kept.
QString Collapse(const QString &text)
{
    // blank becomes true only once something has been written and takes effect only before a later
    // character. Leading and trailing blanks therefore vanish: "  a \n b  " gives "a b". A
    // no-break space is not among the blanks.
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\n' || c == u'\r' || c == u'\t') {
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

// Only ASCII letters form a control word; any other character after a backslash is a one-character
// command name.
bool IsLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The combining mark of an accent command.
char16_t AccentMark(const QString &command)
{
    // Returns 0 for a name that is no accent, which Command reads as false.
    static const QHash<QString, char16_t> marks = {{QStringLiteral("'"), 0x0301}, {QStringLiteral("`"), 0x0300},
        {QStringLiteral("^"), 0x0302}, {QStringLiteral("\""), 0x0308}, {QStringLiteral("~"), 0x0303},
        {QStringLiteral("="), 0x0304}, {QStringLiteral("."), 0x0307}, {QStringLiteral("u"), 0x0306},
        {QStringLiteral("v"), 0x030C}, {QStringLiteral("H"), 0x030B}, {QStringLiteral("c"), 0x0327},
        {QStringLiteral("k"), 0x0328}, {QStringLiteral("r"), 0x030A}, {QStringLiteral("d"), 0x0323},
        {QStringLiteral("b"), 0x0331}, {QStringLiteral("t"), 0x0361}};
    return marks.value(command, 0);
}

// Commands that stand for a character or a few.
const QHash<QString, QString> &Symbols()
{
    // Holds both letter commands and one-character ones such as "\&" or "\,"; a value may be
    // several characters ("\SS" gives "SS").
    static const QHash<QString, QString> symbols = {{QStringLiteral("ss"), QStringLiteral("ß")},
        {QStringLiteral("SS"), QStringLiteral("SS")}, {QStringLiteral("aa"), QStringLiteral("å")},
        {QStringLiteral("AA"), QStringLiteral("Å")}, {QStringLiteral("ae"), QStringLiteral("æ")},
        {QStringLiteral("AE"), QStringLiteral("Æ")}, {QStringLiteral("oe"), QStringLiteral("œ")},
        {QStringLiteral("OE"), QStringLiteral("Œ")}, {QStringLiteral("o"), QStringLiteral("ø")},
        {QStringLiteral("O"), QStringLiteral("Ø")}, {QStringLiteral("l"), QStringLiteral("ł")},
        {QStringLiteral("L"), QStringLiteral("Ł")}, {QStringLiteral("i"), QStringLiteral("ı")},
        {QStringLiteral("j"), QStringLiteral("ȷ")}, {QStringLiteral("dh"), QStringLiteral("ð")},
        {QStringLiteral("DH"), QStringLiteral("Ð")}, {QStringLiteral("th"), QStringLiteral("þ")},
        {QStringLiteral("TH"), QStringLiteral("Þ")}, {QStringLiteral("ng"), QStringLiteral("ŋ")},
        {QStringLiteral("NG"), QStringLiteral("Ŋ")}, {QStringLiteral("dj"), QStringLiteral("đ")},
        {QStringLiteral("DJ"), QStringLiteral("Đ")}, {QStringLiteral("textendash"), QStringLiteral("–")},
        {QStringLiteral("textemdash"), QStringLiteral("—")}, {QStringLiteral("textquoteleft"), QStringLiteral("‘")},
        {QStringLiteral("textquoteright"), QStringLiteral("’")},
        {QStringLiteral("textquotedblleft"), QStringLiteral("“")},
        {QStringLiteral("textquotedblright"), QStringLiteral("”")}, {QStringLiteral("guillemotleft"), QStringLiteral("«")},
        {QStringLiteral("guillemotright"), QStringLiteral("»")}, {QStringLiteral("ldots"), QStringLiteral("…")},
        {QStringLiteral("dots"), QStringLiteral("…")}, {QStringLiteral("textellipsis"), QStringLiteral("…")},
        {QStringLiteral("textregistered"), QStringLiteral("®")}, {QStringLiteral("texttrademark"), QStringLiteral("™")},
        {QStringLiteral("copyright"), QStringLiteral("©")}, {QStringLiteral("textcopyright"), QStringLiteral("©")},
        {QStringLiteral("textdegree"), QStringLiteral("°")}, {QStringLiteral("degree"), QStringLiteral("°")},
        {QStringLiteral("S"), QStringLiteral("§")}, {QStringLiteral("P"), QStringLiteral("¶")},
        {QStringLiteral("dag"), QStringLiteral("†")}, {QStringLiteral("ddag"), QStringLiteral("‡")},
        {QStringLiteral("pounds"), QStringLiteral("£")}, {QStringLiteral("euro"), QStringLiteral("€")},
        {QStringLiteral("texteuro"), QStringLiteral("€")}, {QStringLiteral("textmu"), QStringLiteral("µ")},
        {QStringLiteral("textperiodcentered"), QStringLiteral("·")},
        {QStringLiteral("textasciitilde"), QStringLiteral("~")}, {QStringLiteral("textasciicircum"), QStringLiteral("^")},
        {QStringLiteral("textbackslash"), QStringLiteral("\\")}, {QStringLiteral("textunderscore"), QStringLiteral("_")},
        {QStringLiteral("textbar"), QStringLiteral("|")}, {QStringLiteral("textless"), QStringLiteral("<")},
        {QStringLiteral("textgreater"), QStringLiteral(">")}, {QStringLiteral("textbullet"), QStringLiteral("•")},
        {QStringLiteral("textexclamdown"), QStringLiteral("¡")}, {QStringLiteral("textquestiondown"), QStringLiteral("¿")},
        {QStringLiteral("LaTeX"), QStringLiteral("LaTeX")}, {QStringLiteral("TeX"), QStringLiteral("TeX")},
        {QStringLiteral("BibTeX"), QStringLiteral("BibTeX")}, {QStringLiteral("slash"), QStringLiteral("/")},
        {QStringLiteral("newline"), QStringLiteral(" ")}, {QStringLiteral("quad"), QStringLiteral(" ")},
        {QStringLiteral("qquad"), QStringLiteral(" ")}, {QStringLiteral("space"), QStringLiteral(" ")},
        {QStringLiteral("&"), QStringLiteral("&")}, {QStringLiteral("%"), QStringLiteral("%")},
        {QStringLiteral("$"), QStringLiteral("$")}, {QStringLiteral("#"), QStringLiteral("#")},
        {QStringLiteral("_"), QStringLiteral("_")}, {QStringLiteral("{"), QStringLiteral("{")},
        {QStringLiteral("}"), QStringLiteral("}")}, {QStringLiteral(" "), QStringLiteral(" ")},
        {QStringLiteral(","), QStringLiteral("\u2009")}, {QStringLiteral(";"), QStringLiteral(" ")},
        {QStringLiteral("\\"), QStringLiteral(" ")}, {QStringLiteral("textsection"), QStringLiteral("§")},
        {QStringLiteral("textpm"), QStringLiteral("±")}, {QStringLiteral("texttimes"), QStringLiteral("×")}};
    return symbols;
}

// Commands that only switch the font or hint the line breaking: dropped, their text stays.
bool IsSwitch(const QString &command)
{
    // Holds one-character names too ("\/", "\-", "\@"), which Command drops without output.
    static const QSet<QString> switches = {QStringLiteral("em"), QStringLiteral("it"), QStringLiteral("bf"),
        QStringLiteral("sc"), QStringLiteral("rm"), QStringLiteral("tt"), QStringLiteral("sf"), QStringLiteral("sl"),
        QStringLiteral("up"), QStringLiteral("md"), QStringLiteral("normalfont"), QStringLiteral("itshape"),
        QStringLiteral("bfseries"), QStringLiteral("scshape"), QStringLiteral("upshape"), QStringLiteral("slshape"),
        QStringLiteral("mdseries"), QStringLiteral("rmfamily"), QStringLiteral("sffamily"), QStringLiteral("ttfamily"),
        QStringLiteral("relax"), QStringLiteral("protect"), QStringLiteral("/"), QStringLiteral("-"),
        QStringLiteral("@"), QStringLiteral("xspace"), QStringLiteral("null"), QStringLiteral("nobreak"),
        QStringLiteral("unskip"), QStringLiteral("ignorespaces"), QStringLiteral("small"), QStringLiteral("large"),
        QStringLiteral("footnotesize"), QStringLiteral("scriptsize"), QStringLiteral("tiny"), QStringLiteral("normalsize")};
    return switches.contains(command);
}

// Commands whose argument is left out of the text.
bool DropsArgument(const QString &command)
{
    // Their argument is read through Argument and thrown away, so "\noopsort{a}Zeta" gives "Zeta".
    static const QSet<QString> dropped = {QStringLiteral("noopsort"), QStringLiteral("singleletter"),
        QStringLiteral("SortNoop"), QStringLiteral("sortnoop"), QStringLiteral("label"), QStringLiteral("index")};
    return dropped.contains(command);
}

// Every method moves the one cursor FAt forward through FText, so nested calls go on exactly where
// the inner one stopped. FText is a reference, so the text must outlive the decoder.
class TDecoder
{
public:
    explicit TDecoder(const QString &text)
        : FText(text)
    { }

    TDecodedLatex Run()
    {
        TDecodedLatex decoded;
        QString out;
        out.reserve(FText.size());
        // Only the top level passes the protected list; nested calls pass nullptr, so words are
        // collected from outermost groups only.
        Decode(out, 0, &decoded.Protected);
        decoded.Text = Collapse(out);
        return decoded;
    }

private:
    // Decodes until the end or the brace closing the group at depth (depth > 0).
    void Decode(QString &out, int depth, QStringList *protectedWords)
    {
        while (FAt < FText.size()) {
            const QChar c = FText[FAt];
            // A closing brace ends the current group; at depth 0 it has no group and is skipped.
            if (c == u'}') {
                ++FAt;
                if (depth > 0)
                    return;
                continue; // a stray closing brace
            }
            if (c == u'{') {
                ++FAt;
                // A group opening with a backslash, such as "{\"o}" or "{\em x}", is an accent or
                // a command group, not a protected word.
                const bool special = FAt < FText.size() && FText[FAt] == u'\\';
                const qsizetype start = out.size();
                Decode(out, depth + 1, nullptr);
                // The group's decoded text is what gets protected: "{NASA} data" adds "NASA".
                if (protectedWords && !special)
                    Protect(out.mid(start), *protectedWords);
                continue;
            }
            if (c == u'\\') {
                Command(out, depth);
                continue;
            }
            if (c == u'$') {
                Math(out);
                continue;
            }
            ++FAt;
            if (c == u'~') {
                out += QChar(NoBreakSpace);
            } else if (c == u'-' && Next(u'-')) {
                ++FAt;
                if (Next(u'-')) {
                    ++FAt;
                    out += QChar(0x2014);
                } else {
                    out += QChar(0x2013);
                }
            } else if (c == u'`' && Next(u'`')) {
                ++FAt;
                out += QChar(0x201C);
            } else if (c == u'\'' && Next(u'\'')) {
                ++FAt;
                out += QChar(0x201D);
            } else if (c == u'\n' || c == u'\r' || c == u'\t') {
                out += u' ';
            } else {
                out += c;
            }
        }
    }

    // Looks at the character at FAt, which callers have already moved past the one they are
    // testing.
    bool Next(char16_t c) const { return FAt < FText.size() && FText[FAt] == c; }

    void SkipBlanks()
    {
        while (FAt < FText.size() && FText[FAt].isSpace())
            ++FAt;
    }

    // The text of the next argument: a group, a command or one character.
    QString Argument(int depth)
    {
        // Blanks are skipped first, so "\' e" accents the e. A closing brace is left in place, so
        // a missing argument never eats the end of the enclosing group.
        SkipBlanks();
        QString arg;
        if (FAt >= FText.size())
            return arg;
        if (FText[FAt] == u'{') {
            ++FAt;
            Decode(arg, depth + 1, nullptr);
        } else if (FText[FAt] == u'\\') {
            // A command as argument is expanded first: "\'\i" gets "ı" here, which Command then
            // turns back into "i".
            Command(arg, depth);
        } else if (FText[FAt] != u'}') {
            arg += FText[FAt++];
        }
        return arg;
    }

    // Math as written, from "$" (or "$$") to its closing one; a lone "$" is a dollar.
    void Math(QString &out)
    {
        // "$$" opens display math. During the scan, a backslash skips the next character, so "\$"
        // never closes the math.
        const bool display = FAt + 1 < FText.size() && FText[FAt + 1] == u'$';
        const QString delimiter = display ? QStringLiteral("$$") : QStringLiteral("$");
        qsizetype end = FAt + delimiter.size();
        for (; end < FText.size(); ++end) {
            if (FText[end] == u'\\') {
                ++end;
                continue;
            }
            if (FText.mid(end, delimiter.size()) == delimiter)
                break;
        }
        // When nothing closes it, only the first "$" is written as a dollar and the scan goes on
        // after it; "$5" stays "$5".
        if (end >= FText.size()) {
            out += u'$';
            ++FAt;
            return;
        }
        // The math is copied with both delimiters.
        out += FText.mid(FAt, end + delimiter.size() - FAt);
        FAt = end + delimiter.size();
    }

    void Command(QString &out, int depth)
    {
        ++FAt; // the backslash
        // A backslash at the very end writes nothing.
        if (FAt >= FText.size())
            return;
        QString name;
        if (IsLetter(FText[FAt])) {
            const qsizetype start = FAt;
            while (FAt < FText.size() && IsLetter(FText[FAt]))
                ++FAt;
            name = FText.mid(start, FAt - start);
        } else {
            name = FText[FAt++];
        }
        // "\(" is copied with its math up to "\)". With no "\)", nothing is written, and decoding
        // continues after "\(".
        if (name == u"(") { // inline math as written
            const qsizetype end = FText.indexOf(QStringLiteral("\\)"), FAt);
            if (end >= 0) {
                out += QStringLiteral("\\(") + FText.mid(FAt, end + 2 - FAt);
                FAt = end + 2;
            }
            return;
        }
        // word tells a control word ("\ss") from a control symbol ("\&").
        const bool word = IsLetter(name.front());
        if (const char16_t mark = AccentMark(name)) {
            QString base = Argument(depth);
            // Dotless i and j from "\i" and "\j" become plain letters so the accent composes:
            // "\'{\i}" gives "í".
            if (base == u"ı")
                base = QStringLiteral("i");
            else if (base == u"ȷ")
                base = QStringLiteral("j");
            // An accent with nothing to sit on is written as its bare combining mark.
            if (base.isEmpty()) {
                out += QChar(mark);
                return;
            }
            // The mark joins the first character only, and NFC composes them: "\"{o}" gives "o"
            // plus U+0308, which becomes "ö". The rest of a longer argument follows unchanged.
            out += QString(base.left(1) + QChar(mark)).normalized(QString::NormalizationForm_C) + base.mid(1);
            return;
        }
        if (const auto symbol = Symbols().constFind(name); symbol != Symbols().constEnd()) {
            out += *symbol;
            if (word) {
                // "\ss x" gives "ßx", and "\ss{}x" gives "ßx" too.
                SkipBlanks(); // a control word ends at the blanks after it
                if (FAt + 1 < FText.size() && FText[FAt] == u'{' && FText[FAt + 1] == u'}')
                    FAt += 2; // "\ss{}"
            }
            return;
        }
        // A one-character command that is neither a symbol nor an accent writes its character
        // ("\*" gives "*"); a switch such as "\/" writes nothing.
        if (!word) {
            if (!IsSwitch(name))
                out += name; // an escaped character of no special meaning
            return;
        }
        // "{\em word}" gives "word": the switch and the blanks after it vanish.
        if (IsSwitch(name)) {
            SkipBlanks();
            return;
        }
        // The first argument, the address, is read and dropped; only the link text is written.
        if (name == u"href") {
            Argument(depth); // the address
            out += Argument(depth);
            return;
        }
        if (name == u"url") {
            out += Argument(depth);
            return;
        }
        if (DropsArgument(name)) {
            Argument(depth);
            return;
        }
        // A text command (\emph, \textit, \textsc, \mbox...) or one not known: its argument's text stays.
        SkipBlanks();
        if (FAt < FText.size() && FText[FAt] == u'{')
            out += Argument(depth);
    }

    // Splits on blanks and no-break spaces, then trims characters that are neither letter nor
    // digit from both ends: "{(IEEE)}" yields "IEEE". Words with no letter, such as "2020", and
    // repeats are not added.
    static void Protect(const QString &group, QStringList &words)
    {
        static const QRegularExpression blanks(QStringLiteral("[\\s\\x{00A0}]+"));
        for (QString word : group.split(blanks, Qt::SkipEmptyParts)) {
            while (!word.isEmpty() && !word.front().isLetterOrNumber())
                word.remove(0, 1);
            while (!word.isEmpty() && !word.back().isLetterOrNumber())
                word.chop(1);
            if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }) && !words.contains(word))
                words << word;
        }
    }

    const QString &FText;
    qsizetype FAt = 0;
};

// Lists every character the decoder treats specially. Hyphen, backquote and apostrophe are
// included because doubled they become dashes and quotes.
bool NeedsDecoding(const QString &text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
        case u'{':
        case u'}':
        case u'$':
        case u'~':
        case u'-':
        case u'`':
        case u'\'':
            return true;
        default:
            break;
        }
    }
    return false;
}

// Non-spacing marks keep a letter written with a separate accent inside one word.
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

// A word that a change of case would spoil: a capital after its first letter.
bool HasInnerCapital(const QString &word)
{
    for (qsizetype i = 1; i < word.size(); ++i)
        if (word[i].isUpper())
            return true;
    return false;
}

} // namespace

TDecodedLatex DecodeLatex(const QString &latex)
{
    // Text with nothing to decode gets no protected words.
    if (!NeedsDecoding(latex))
        return {Collapse(latex), {}};
    return TDecoder(latex).Run();
}

QString DecodeVerbatim(const QString &latex)
{
    // Only a backslash before one of "_%&#$~" is removed: "a\_b" gives "a_b", and every other
    // backslash stays.
    if (!latex.contains(u'\\'))
        return latex.trimmed();
    QString text;
    text.reserve(latex.size());
    for (qsizetype i = 0; i < latex.size(); ++i) {
        if (latex[i] == u'\\' && i + 1 < latex.size() && QStringLiteral("_%&#$~").contains(latex[i + 1]))
            ++i;
        text += latex[i];
    }
    return text.trimmed();
}

QString EncodeLatex(const QString &text, const QStringList &protectedWords, bool protectCapitals)
{
    const QSet<QString> protect(protectedWords.begin(), protectedWords.end());
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'$') {
            // Math of the text as written, when it is closed.
            const bool display = i + 1 < text.size() && text[i + 1] == u'$';
            const qsizetype width = display ? 2 : 1;
            const qsizetype end = text.indexOf(display ? QStringLiteral("$$") : QStringLiteral("$"), i + width);
            if (end >= 0) {
                out += text.mid(i, end + width - i);
                i = end + width;
                continue;
            }
            out += QStringLiteral("\\$");
            ++i;
            continue;
        }
        if (IsWordChar(c)) {
            qsizetype end = i;
            // A hyphen joins the word when it stands between word characters and is not the first
            // one, so "state-of-the-art" is checked against the protected words as a whole.
            while (end < text.size() && (IsWordChar(text[end]) || (text[end] == u'-' && end + 1 < text.size()
                                                                       && IsWordChar(text[end + 1]) && end > i)))
                ++end;
            const QString word = text.mid(i, end - i);
            // With protectCapitals, "DNA" is written "{DNA}", which DecodeLatex reads back as a
            // protected word.
            if (protect.contains(word) || (protectCapitals && HasInnerCapital(word)))
                out += u'{' + word + u'}';
            else
                out += word;
            i = end;
            continue;
        }
        switch (c.unicode()) {
        case u'&':
        case u'%':
        case u'#':
        case u'_':
        case u'{':
        case u'}':
            out += u'\\';
            out += c;
            break;
        case u'\\':
            out += QStringLiteral("\\textbackslash{}");
            break;
        case u'~':
            out += QStringLiteral("\\textasciitilde{}");
            break;
        case u'^':
            out += QStringLiteral("\\textasciicircum{}");
            break;
        // Written as "~", which the decoder turns back into a no-break space.
        case NoBreakSpace:
            out += u'~';
            break;
        case u'-':
        case u'`':
        case u'\'':
            // "--", "``" and "''" would be read back as a dash or a quote.
            out += c;
            // "a--b" is written "a-{}-b": the empty group parts the two hyphens, so decoding gives
            // back two hyphens and not a dash.
            if (i + 1 < text.size() && text[i + 1] == c)
                out += QStringLiteral("{}");
            break;
        default:
            out += c;
        }
        ++i;
    }
    return out;
}

QString EncodeVerbatim(const QString &text)
{
    // depth counts open braces and stops at the first unmatched closing one, which leaves it below
    // zero. Only balanced text is returned unchanged; otherwise every brace is escaped: "a}b{"
    // gives "a\}b\{".
    int depth = 0;
    for (const QChar c : text) {
        if (c == u'{')
            ++depth;
        else if (c == u'}' && --depth < 0)
            break;
    }
    if (depth == 0)
        return text;
    QString out = text;
    out.replace(u'{', QStringLiteral("\\{"));
    out.replace(u'}', QStringLiteral("\\}"));
    return out;
}
