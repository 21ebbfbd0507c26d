/*
 * Brings papers in from a web address or a DOI by pairing the web retriever, which supplies RIS
 * lines and a PDF address, with the RIS importer, which stores them.
 */
#include "AddPaperFromWeb.h"

#include "HttpSession.h"
#include "WebParser.h"

TWebImport AddPaperFromWeb(
    TdmMain &dm, TUserPrompts &prompts, TWebParser &retriever, const QString &URL, int &JID, int &PID)
{
    TWebImport result;
    QStringList lines;
    retriever.GetInfo(URL, result.PdfURL, &lines, false);
    // No lines means there is nothing to import: the outcome keeps its default value and no report
    // is shown.
    if (!lines.isEmpty()) {
        TRISImporter importer(dm);
        result.Outcome = importer.Parse(lines, false, JID, PID);
        ReportImport(prompts, result.Outcome, false);
    }
    return result;
}

int AddPaperByDoi(TdmMain &dm, TWebParser &retriever, const QString &doi, QString &error)
{
    QString pdfUrl;
    QStringList lines;
    try {
        retriever.GetInfo(doi, pdfUrl, &lines, false);
    } catch (const EHttpError &e) {
        error = e.Message();
        return 0;
    }
    if (lines.isEmpty()) {
        error = QStringLiteral("the DOI resolver has no citation for it");
        return 0;
    }
    int jid = 0, pid = 0;
    TRISImporter importer(dm);
    const TRISImporter::TOutcome outcome = importer.Parse(lines, false, jid, pid);
    if (outcome.Stored == 0) {
        error = outcome.Skipped.isEmpty() ? QStringLiteral("the citation could not be stored") : outcome.Skipped.front();
        return 0;
    }
    return pid;
}
