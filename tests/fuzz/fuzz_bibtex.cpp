// The BibTeX and CSL-JSON readers: syntax, macros, inheritance, LaTeX and names to citation records, and the
// LaTeX written back for every decoded field (which must read back as the same text).
#include "FuzzSupport.h"
#include "exchange/BibTeXRecords.h"
#include "exchange/CslJson.h"
#include "exchange/LatexText.h"
#include "exchange/TextFiles.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::StartApplication();
    const QString text = DecodeText(Fuzz::Bytes(data, size));
    const auto check = [](TCitationRecord &&record) {
        for (const TCitationField &field : record.Fields) {
            if (field.Tag.startsWith(u'@'))
                continue;
            // Writing a decoded text and reading it again gives the text back (blanks collapsed; math is
            // written as it stands, so a text holding "$" is left out).
            if (field.Value.contains(u'$'))
                continue;
            QString expected = field.Value;
            expected.replace(QRegularExpression(QStringLiteral("[ \\t\\r\\n]+")), QStringLiteral(" "));
            while (expected.startsWith(u' '))
                expected.remove(0, 1);
            while (expected.endsWith(u' '))
                expected.chop(1);
            if (DecodeLatex(EncodeLatex(field.Value, {}, true)).Text != expected)
                __builtin_trap();
        }
    };
    ReadBibTeXRecords(text, QString(), check);
    if (size % 3 == 0)
        ReadCslJsonRecords(text, [](TCitationRecord &&) { });
    return 0;
}
