#pragma once

#include <QString>
#include <QStringList>

// Text of BibTeX fields between LaTeX and Unicode.

struct TDecodedLatex
{
    QString Text;
    // The words a brace group kept from case changes ("{DNA}", "{Raman} spectra"), in order, each once.
    QStringList Protected;
};

// LaTeX to Unicode: accents ({\"o}, \'{e}, \c{c}), letters (\ss, \aa, \o, \l), dashes ("--", "---"), "~",
// escaped specials (\&, \%), the common text commands (\textendash, \emph{...}, \textit{...}) and font
// switches; the braces are dropped (the words they protect are listed); math ($...$, \(...\)) is kept as
// written. An unknown command is dropped and the text of its argument kept. Blanks are collapsed.
TDecodedLatex DecodeLatex(const QString &latex);

// A verbatim field (url, doi, file): only its escaped specials (\_, \%, \&, \#, \$, \~) are unescaped.
QString DecodeVerbatim(const QString &latex);

// Unicode to the text of a field written in UTF-8: the specials escaped (&, %, #, _, a lone $, braces,
// backslash, "~"), a no-break space as "~", math kept as written, and each of the protected words braced where
// it stands as a word. Words with a capital after their first letter ("DNA", "TiO2", "McDonald") are braced too,
// so a style's case change leaves them as they are.
QString EncodeLatex(const QString &text, const QStringList &protectedWords = {}, bool protectCapitals = false);

// A verbatim field written back: only the braces are balanced (an unbalanced one is escaped).
QString EncodeVerbatim(const QString &text);
