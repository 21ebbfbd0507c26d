#include "AddPaperFromWeb.h"

#include "WebParser.h"

TWebImport AddPaperFromWeb(
    TdmMain &dm, TUserPrompts &prompts, TWebParser &retriever, const QString &URL, int &JID, int &PID)
{
    TWebImport result;
    QStringList lines;
    retriever.GetInfo(URL, result.PdfURL, &lines, false);
    if (!lines.isEmpty()) {
        TRISImporter importer(dm);
        result.Outcome = importer.Parse(lines, false, JID, PID);
        ReportImport(prompts, result.Outcome, false);
    }
    return result;
}
