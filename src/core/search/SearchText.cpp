/*
 * Strips accents from text for the search index and its queries. It decomposes the text, drops
 * every combining mark, and spells out a fixed set of letters that decompose into no base letter.
 * Letter case is never changed.
 */
#include "SearchText.h"

QString FoldAccents(const QString &text)
{
    // Text made only of code units below 0x80 has nothing to fold, so it is returned as it is and
    // normalization is skipped.
    bool plain = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    if (plain)
        return text;
    // Compatibility decomposition splits an accented letter into its base letter and combining
    // marks, so "é" becomes "e" plus a combining acute accent. It also turns compatibility forms
    // such as ligatures into plain letters.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // These three mark categories are what decomposition leaves after the base letter, so
        // skipping them turns "é" into "e".
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            continue;
        default:
            break;
        }
        // These letters come through decomposition unchanged, so they are mapped by hand. Most
        // small letters have their capital mapped beside them.
        switch (c.unicode()) {
        case 0x00DF: folded += QLatin1String("ss"); break; // ß
        case 0x1E9E: folded += QLatin1String("SS"); break;
        case 0x00E6: folded += QLatin1String("ae"); break; // æ
        case 0x00C6: folded += QLatin1String("AE"); break;
        case 0x0153: folded += QLatin1String("oe"); break; // œ
        case 0x0152: folded += QLatin1String("OE"); break;
        case 0x00F8: folded += u'o'; break; // ø
        case 0x00D8: folded += u'O'; break;
        case 0x0142: folded += u'l'; break; // ł
        case 0x0141: folded += u'L'; break;
        case 0x0111: folded += u'd'; break; // đ
        case 0x0110: folded += u'D'; break;
        case 0x0131: folded += u'i'; break; // dotless i
        case 0x00FE: folded += QLatin1String("th"); break; // þ
        case 0x00DE: folded += QLatin1String("Th"); break;
        case 0x00F0: folded += u'd'; break; // ð
        case 0x00D0: folded += u'D'; break;
        // Every other code unit is copied as it is, including the surrogate halves of characters
        // beyond the basic plane.
        default: folded += c;
        }
    }
    return folded;
}
