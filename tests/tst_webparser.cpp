/*
 * Drives the web retriever TWebParser against a loopback HTTP server, which it reaches through its
 * proxy setting, so every request goes to a local port. init() builds a fresh temporary config,
 * empties the FPages table and starts a server that answers each request target from that table,
 * or with 404 otherwise. Tests that need answers computed from the request replace FServer with
 * their own handler before Parser() reads its port. After GetInfo, each test checks the PDF
 * address and the citation lines it filled, then inspects the recorded requests: their methods,
 * targets, bodies and headers.
 */
#include "LoopbackHttpServer.h"
#include "shell/Config.h"
#include "web/WebParser.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

namespace {

using TRequest = TLoopbackHttpServer::TRequest;
using TResponse = TLoopbackHttpServer::TResponse;

// Three RIS lines joined by CRLF. Tests read ris.value(1), so GetInfo returns one list entry per
// line and the title line is the second.
const QByteArray Ris = "TY  - JOUR\r\nT1  - Friction of thin films\r\nER  - \r\n";

// A 200 answer declared as HTML.
TResponse Page(const QByteArray &body)
{
    return {200, {{"Content-Type", "text/html"}}, body};
}

// A 302 answer pointing at target, with no body.
TResponse Redirect(const QByteArray &target)
{
    return {302, {{"Location", target}}, {}};
}

} // namespace

// The publisher sites are served by a loopback server that the retriever reaches as its HTTP proxy, so every
// address keeps the real host names of the sites while nothing leaves this machine.
class TestWebParser : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    // Holds the proxy options that Parser() writes on each call; it is rebuilt for every test over
    // a fresh temporary directory.
    std::unique_ptr<TConfig> FConfig;
    // Keys are whole addresses because a request sent through a proxy names the full address in
    // its request line; a server reached directly sees only the path, as in sitesFromSettings.
    QHash<QByteArray, TResponse> FPages; // by absolute address
    // Replaced by tests that compute answers from the request; init's server answers from FPages.
    std::unique_ptr<TLoopbackHttpServer> FServer;

    // Points the proxy options at this machine and the current server's port, so a test that
    // replaces FServer must do so before it calls Parser().
    TWebParser Parser()
    {
        TProxyOptions &proxy = FConfig->GetOptions<TProxyOptions>();
        proxy.SetProxy(QStringLiteral("127.0.0.1"));
        proxy.SetPort(FServer->Port());
        return TWebParser(&proxy);
    }

    // Lists every recorded request as "METHOD target", the form used by the citation column of
    // sites_data.
    QList<QByteArray> Targets() const
    {
        QList<QByteArray> targets;
        for (const TRequest &request : FServer->Requests())
            targets << request.Method + ' ' + request.Target;
        return targets;
    }

    // Returns the first recorded request with the given target, or nullptr.
    const TRequest *Request(const QByteArray &target) const
    {
        for (const TRequest &request : FServer->Requests())
            if (request.Target == target)
                return &request;
        return nullptr;
    }

private Q_SLOTS:
    // QtTest calls init before each test function and each data row, so every case starts with a
    // new config, an empty page table and a new server.
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        FConfig = std::make_unique<TConfig>(FDir->filePath(QStringLiteral("prog")), FDir->filePath(QStringLiteral("data")));
        FPages.clear();
        FServer = std::make_unique<TLoopbackHttpServer>([this](const TRequest &request) {
            // Unknown addresses get a 404 with a short body.
            return FPages.value(request.Target, TResponse{404, {}, "not here"});
        });
    }

    void scienceDirect()
    {
        // The article page carries a pdfurl attribute and an export link given relative to the
        // host.
        FPages["http://www.sciencedirect.com/science/article/pii/S1?ref=http://www.springerlink.com"] =
            Page("<a pdfurl=\"http://www.sciencedirect.com/x/1-s2.0-S1.pdf\" class=b>\n"
                 "<div class=\"icon_exportarticlesci_dir\" title=\"Export citation\"><a href=\"/science?_ob=DownloadURL&_acct=C0&_userid=10&_eidkey=1-s2.0&zone=x\">");
        // The export page carries the hidden md5 and RETURN_URL fields that go into the posted
        // form.
        FPages["http://www.sciencedirect.com/science?_ob=DownloadURL&_acct=C0&_userid=10&_eidkey=1-s2.0&zone=x"] =
            Page("<input type=hidden name=md5 value=abc123>\n<input type=hidden name=RETURN_URL value=http://x/y?a=1>");
        FPages["http://www.sciencedirect.com/science"] = {200, {{"Content-Type", "text/plain"}}, Ris};
        QString pdf;
        QStringList ris;
        // The address also holds SpringerLink's test: ScienceDirect's steps alone run.
        Parser().GetInfo(QStringLiteral("http://www.sciencedirect.com/science/article/pii/S1?ref=http://www.springerlink.com"), pdf,
                         &ris, false);
        // The PDF address is taken from the pdfurl attribute as it stands.
        QCOMPARE(pdf, QStringLiteral("http://www.sciencedirect.com/x/1-s2.0-S1.pdf"));
        QCOMPARE(ris.value(1), QStringLiteral("T1  - Friction of thin films"));
        // Found by its bare target, since the export page's GET target carries a query.
        const TRequest *post = Request("http://www.sciencedirect.com/science");
        QVERIFY(post);
        QCOMPARE(post->Method, QByteArray("POST"));
        // The form copies _acct, _userid and _eidkey from the export link's query and md5 from the
        // hidden input, adds fixed fields, and percent-encodes RETURN_URL, whose colon, slashes,
        // question mark and equals sign become %3A, %2F, %3F and %3D.
        QCOMPARE(post->Body, QByteArray("_ob=DownloadURL&_method=finish&_acct=C0&_userid=10&_docType=FLA&_eidkey=1-s2.0&count=1&md5=abc123&"
                                        "format=cite-abs&citation-type=RIS&Export=Export&RETURN_URL=http%3A%2F%2Fx%2Fy%3Fa%3D1"));
        // The form is posted with the parser's fixed user agent and with the export page as
        // referer.
        QCOMPARE(post->Headers.value("user-agent"), TWebParser::OperaUserAgent);
        QCOMPARE(post->Headers.value("referer"),
                 QByteArray("http://www.sciencedirect.com/science?_ob=DownloadURL&_acct=C0&_userid=10&_eidkey=1-s2.0&zone=x"));
        QCOMPARE(post->Headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(post->Headers.value("accept"), QByteArray("text/html"));
        // Three requests: the article page, the export page and the POST.
        QCOMPARE(Targets().size(), 3);
    }

    void springerLinkContentType_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("lines");
        // The misspelt type is accepted, and the citation arrives as three lines.
        QTest::newRow("the site's own spelling") << QByteArray("applicaton/x-research-info-systems; charset=utf-8") << 3;
        // With the standard spelling, the list that started as "old" ends empty.
        QTest::newRow("the standard spelling") << QByteArray("application/x-research-info-systems; charset=utf-8") << 0;
    }

    void springerLinkContentType()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(int, lines);
        FPages["http://www.springerlink.com/content/k1/export-citation/"] =
            Page("<input type=\"hidden\" name=\"__VIEWSTATE\" id=\"__VIEWSTATE\" value=\"VS+1\" />");
        // This server answers every POST with the citation under the row's content type, and every
        // other request from FPages.
        FServer = std::make_unique<TLoopbackHttpServer>([this, contentType](const TRequest &request) {
            if (request.Method == "POST")
                return TResponse{200, {{"Content-Type", contentType}}, Ris};
            return FPages.value(request.Target, TResponse{404, {}, {}});
        });
        QString pdf;
        QStringList ris{QStringLiteral("old")};
        // The address ends in a slash: the PDF address is the address plus "fulltext.pdf", and the
        // export page is the address plus "export-citation/".
        Parser().GetInfo(QStringLiteral("http://www.springerlink.com/content/k1/"), pdf, &ris, false);
        QCOMPARE(pdf, QStringLiteral("http://www.springerlink.com/content/k1/fulltext.pdf"));
        QCOMPARE(ris.size(), lines);
        QCOMPARE(FServer->Requests().size(), 2); // no page request: the links are built from the address
        // The posted form carries the hidden __VIEWSTATE, encoded so that "+" is %2B, and fixed
        // control names in which "$" is %24 and the space of "Export Citation" is %20.
        QCOMPARE(FServer->Requests().last().Body,
                 QByteArray("__VIEWSTATE=VS%2B1&ctl00%24ctl14%24cultureList=en-us&ctl00%24ContentPrimary%24ctl00%24ctl00%24Export="
                            "AbstractRadioButton&ctl00%24ContentPrimary%24ctl00%24ctl00%24CitationManagerDropDownList=ReferenceManager&"
                            "ctl00%24ContentPrimary%24ctl00%24ctl00%24ExportCitationButton=Export%20Citation"));
    }

    // The plain-GET sites and Cambridge's and ACS's forms, each from its page markers.
    void sites_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QByteArray>("citation"); // method and address of the citation request
        QTest::addColumn<QByteArray>("body");

        // The PDF link is taken from the page, and the citation query is built from its id value
        // APPLAB000100, passed as SelectCheck.
        QTest::newRow("AIP") << QStringLiteral("http://link.aip.org/link/?APL/100/1")
                             << QByteArray("<a href=\"http://scitation.aip.org/getpdf/servlet/GetPDFServlet?filetype=pdf&id=APPLAB000100&idtype=cvips\">PDF</a>")
                             << QStringLiteral("http://scitation.aip.org/getpdf/servlet/GetPDFServlet?filetype=pdf&id=APPLAB000100&idtype=cvips")
                             << QByteArray("GET http://scitation.aip.org/getabs/servlet/GetCitation?source=scitation&downloadcitation=+Go+&"
                                           "source=scitation&SelectCheck=APPLAB000100&fn=open_isi")
                             << QByteArray();
        // Relative links on the page are completed with the page's host.
        QTest::newRow("APS") << QStringLiteral("http://prl.aps.org/abstract/PRL/v108/i1/e1")
                             << QByteArray("<a href=\"/pdf/PRL/v108/i1/e1\">PDF</a> <a id=\"ris_export\" href=\"/export/PRL/v108/i1/e1?type=ris\">RIS</a>")
                             << QStringLiteral("http://prl.aps.org/pdf/PRL/v108/i1/e1")
                             << QByteArray("GET http://prl.aps.org/export/PRL/v108/i1/e1?type=ris") << QByteArray();
        // The address's query is dropped before the page is asked for; the export query is built
        // from the articleId hidden input.
        QTest::newRow("IOP, query cut") << QStringLiteral("http://iopscience.iop.org/0022-3727/45/1/1?fromSearchPage=true")
                                        << QByteArray("<a class=\"icon pdf\" href=\"/0022-3727/45/1/1/pdf/1.pdf\" title>"
                                                      "<input type=\"hidden\" name=\"articleId\" value=\"0022-3727/45/1/1\">")
                                        << QStringLiteral("http://iopscience.iop.org/0022-3727/45/1/1/pdf/1.pdf")
                                        << QByteArray("GET http://iopscience.iop.org/export?articleId=0022-3727/45/1/1&exportFormat=iopexport_ris&"
                                                      "exportType=abs&navsubmit=Export+Results&navsubmit=Export+Results")
                                        << QByteArray();
        // The PDF link is split over a line break and a tab on the page and comes out joined.
        // Links are completed relative to the /action/ path, and componentIds comes from the
        // export page's link after ";".
        QTest::newRow("Cambridge, link over lines")
            << QStringLiteral("http://journals.cambridge.org/action/displayAbstract?aid=1")
            << QByteArray("<a href=\"exportCitation?aid=1\">Export</a>\r\n<a href=\"displayFulltext?type=1&\r\n\tpdftype=1&aid=1\">PDF</a>")
            << QStringLiteral("http://journals.cambridge.org/action/displayFulltext?type=1&pdftype=1&aid=1")
            << QByteArray("POST http://journals.cambridge.org/action/exportCitation")
            << QByteArray("displayAbstract=No&format=RIS&Download=Export&componentIds=C1");
        // The form's doi and downloadFileName come from hidden inputs of the citation-formats
        // page; the doi is sent encoded, with "/" as %2F and the parentheses as %28 and %29.
        QTest::newRow("ACS") << QStringLiteral("http://pubs.acs.org/doi/abs/10.1021/ja1")
                             << QByteArray("<a title=\"View the Full Text PDF\" href=\"/doi/pdf/10.1021/ja1\">PDF</a>"
                                           "<a href=\"#\" />Add to Favorites</a> <a href=\"/action/showCitFormats?doi=10.1021%2Fja1\" title=\"Download\">")
                             << QStringLiteral("http://pubs.acs.org/doi/pdf/10.1021/ja1")
                             << QByteArray("POST http://pubs.acs.org/action/downloadCitation")
                             << QByteArray("doi=10.1021%2Fja1&downloadFileName=ja1&direct=true&format=ris&include=abs&submit=Download%20Citation%28s%29");
    }

    void sites()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, page);
        QFETCH(QString, pdf);
        QFETCH(QByteArray, citation);
        QFETCH(QByteArray, body);
        // IOP asks for its page without the address's query.
        FPages[address.contains(QStringLiteral("iop.org")) ? address.section(u'?', 0, 0).toUtf8() : address.toUtf8()] = Page(page);
        // Export pages of the form sites, and every citation answer.
        FPages["http://journals.cambridge.org/action/exportCitation?aid=1"] = Page("<a href=\"x;componentIds=C1\">");
        FPages["http://pubs.acs.org/action/showCitFormats?doi=10.1021%2Fja1"] =
            Page("<input type=\"hidden\" name=\"doi\" value=\"10.1021/ja1\"><input type=\"hidden\" name=\"downloadFileName\" value=\"ja1\">");
        // The citation answer is registered at the part of the citation column after the method
        // and its space.
        FPages[citation.mid(citation.indexOf(' ') + 1)] = {200, {{"Content-Type", "application/x-research-info-systems"}}, Ris};
        QString foundPdf;
        QStringList ris;
        Parser().GetInfo(address, foundPdf, &ris, false);
        QCOMPARE(foundPdf, pdf);
        QCOMPARE(ris.value(1), QStringLiteral("T1  - Friction of thin films"));
        // On failure, the message lists every recorded request.
        QVERIFY2(Targets().contains(citation), Targets().join('\n').constData());
        // The citation request is the last one made; its body is empty for the GET sites.
        QCOMPARE(FServer->Requests().last().Body, body);
    }

    // An address of two later sites runs both in table order: the later one's links and citation win. With
    // PdfOnly only the page steps run, and no list is needed.
    void twoSitesAndPdfOnly()
    {
        // The path holds the second site's host name, so the address matches both sites' tests.
        const QByteArray address = "http://prl.aps.org/abstract/x.iop.org/1";
        FPages[address] = Page("<a href=\"/pdf/aps.pdf\">x</a> <a id=\"ris_export\" href=\"/aps.ris\">r</a>"
                               "<a class=\"icon pdf\" href=\"/iop.pdf\" title><input type=\"hidden\" name=\"articleId\" value=\"9\">");
        FPages["http://prl.aps.org/aps.ris"] = Page("TY  - JOUR\r\nT1  - APS\r\n");
        FPages["http://iopscience.iop.org/export?articleId=9&exportFormat=iopexport_ris&exportType=abs&navsubmit=Export+Results&navsubmit="
               "Export+Results"] = Page("TY  - JOUR\r\nT1  - IOP\r\n");
        QString pdf;
        QStringList ris;
        Parser().GetInfo(QString::fromLatin1(address), pdf, &ris, false);
        // The second site's PDF link is completed with that site's own host, not the address's
        // host.
        QCOMPARE(pdf, QStringLiteral("http://iopscience.iop.org/iop.pdf"));
        QCOMPARE(ris.value(1), QStringLiteral("T1  - IOP"));
        // Each site fetches the page and then its citation, which makes four requests.
        QCOMPARE(Targets().size(), 4);

        QString pdfOnly;
        // With PdfOnly set, the list pointer may be null.
        Parser().GetInfo(QString::fromLatin1(address), pdfOnly, nullptr, true);
        QCOMPARE(pdfOnly, pdf);
        QCOMPARE(Targets().size(), 6); // the two pages again, no citation
    }

    // DOI links: the last redirect target, cut before "?", goes through the site table; a 403 at the target is
    // asked once more as a browser would; https links and bare DOIs are resolved too; a DOI whose site gives no
    // citation gets the resolver's own by content negotiation.
    void doiLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("forbiddenFirst");
        QTest::newRow("http resolver link") << QStringLiteral("http://dx.doi.org/10.1103/PhysRevLett.1") << false;
        QTest::newRow("403 on the first request") << QStringLiteral("http://dx.doi.org/10.1103/PhysRevLett.1") << true;
        QTest::newRow("https link of the new resolver name") << QStringLiteral("https://doi.org/10.1103/PhysRevLett.1") << false;
        QTest::newRow("bare DOI") << QStringLiteral("10.1103/PhysRevLett.1") << false;
    }

    void doiLinks()
    {
        QFETCH(QString, address);
        QFETCH(bool, forbiddenFirst);
        int visits = 0;
        // The handler answers only the http resolver address, so the https and bare-DOI rows pass
        // only if the parser sends those forms to that address.
        FServer = std::make_unique<TLoopbackHttpServer>([&](const TRequest &request) {
            if (request.Target == "http://dx.doi.org/10.1103/PhysRevLett.1")
                return Redirect("http://prl.aps.org/abstract/PRL/v1/e1?from=doi");
            // visits++ == 0 holds only on the first visit, so in the 403 row only the first
            // request is forbidden.
            if (request.Target == "http://prl.aps.org/abstract/PRL/v1/e1?from=doi" && forbiddenFirst && visits++ == 0)
                return TResponse{403, {}, "no robots"};
            if (request.Target == "http://prl.aps.org/abstract/PRL/v1/e1?from=doi")
                return Page("landing");
            // The address without its query serves the page with links, which is what the site
            // steps read after the redirect target is cut.
            if (request.Target == "http://prl.aps.org/abstract/PRL/v1/e1")
                return Page("<a href=\"/pdf/PRL/v1/e1\">PDF</a><a id=\"ris_export\" href=\"/export/PRL/v1/e1\">RIS</a>");
            if (request.Target == "http://prl.aps.org/export/PRL/v1/e1")
                return TResponse{200, {}, Ris};
            return TResponse{404, {}, {}};
        });
        QString pdf;
        QStringList ris;
        TWebParser parser = Parser();
        parser.GetInfo(address, pdf, &ris, false);
        QCOMPARE(pdf, QStringLiteral("http://prl.aps.org/pdf/PRL/v1/e1"));
        QCOMPARE(ris.value(1), QStringLiteral("T1  - Friction of thin films"));
        if (forbiddenFirst) {
            const TRequest *retry = nullptr;
            for (const TRequest &request : FServer->Requests())
                if (request.Target == "http://prl.aps.org/abstract/PRL/v1/e1?from=doi")
                    retry = &request;
            QVERIFY(retry);
            // The repeated request carries the fixed user agent and its own address as referer.
            QCOMPARE(retry->Headers.value("user-agent"), TWebParser::OperaUserAgent);
            QCOMPARE(retry->Headers.value("referer"), QByteArray("http://prl.aps.org/abstract/PRL/v1/e1?from=doi"));
        }
    }

    void doiContentNegotiation_data()
    {
        QTest::addColumn<bool>("resolverHasCitation");
        QTest::newRow("the resolver's citation") << true;
        QTest::newRow("no citation anywhere") << false;
    }

    void doiContentNegotiation()
    {
        QFETCH(bool, resolverHasCitation);
        FServer = std::make_unique<TLoopbackHttpServer>([resolverHasCitation](const TRequest &request) {
            // The Accept header tells the citation request apart from the plain resolution.
            const bool asksRis = request.Headers.value("accept") == "application/x-research-info-systems";
            if (request.Target == "http://dx.doi.org/10.5555/12345678")
                return asksRis && resolverHasCitation ? Redirect("http://data.crossref.org/10.5555/12345678")
                                                      : asksRis ? TResponse{404, {}, "unknown"} : Redirect("http://www.example.org/landing");
            if (request.Target == "http://data.crossref.org/10.5555/12345678")
                return TResponse{200, {{"Content-Type", "application/x-research-info-systems"}}, "\xEF\xBB\xBF" + Ris};
            if (request.Target == "http://www.example.org/landing")
                return Page("<html>a page of no known site</html>");
            return TResponse{404, {}, {}};
        });
        QString pdf;
        QStringList ris;
        Parser().GetInfo(QStringLiteral("https://dx.doi.org/10.5555/12345678"), pdf, &ris, false);
        // No site matched the landing page, so no PDF address is set.
        QVERIFY(pdf.isEmpty());
        // The first line is "TY  - JOUR": the bytes ahead of the RIS text in the answer do not
        // reach it.
        QCOMPARE(ris.value(0), resolverHasCitation ? QStringLiteral("TY  - JOUR") : QString());
        // With a citation there are four requests (the resolver twice, the landing page and the
        // data address); without one there are three.
        QCOMPARE(FServer->Requests().size(), resolverHasCitation ? 4 : 3);
    }

    // [Web] in varnel.ini puts another host in place of a site's: here the resolver is the loopback server,
    // reached directly.
    void sitesFromSettings()
    {
        // This server is reached directly, so it sees path-only targets.
        FServer = std::make_unique<TLoopbackHttpServer>([](const TRequest &request) {
            if (request.Target == "/10.5555/1" && request.Headers.value("accept") == "application/x-research-info-systems")
                return TResponse{200, {}, Ris};
            return TResponse{404, {}, {}};
        });
        // Sets DoiResolver in the Web section to the loopback server's host:port.
        FConfig->IniFile().WriteString(QStringLiteral("Web"), QStringLiteral("DoiResolver"),
                                       QStringLiteral("127.0.0.1:%1").arg(FServer->Port()));
        const TWebSites sites = TWebSites::FromIni(FConfig->IniFile());
        // Sites not set in the ini keep their default host.
        QCOMPARE(sites.ScienceDirect, QStringLiteral("www.sciencedirect.com"));
        // A null proxy makes the parser connect directly.
        TWebParser parser(nullptr, sites);
        QString pdf;
        QStringList ris;
        // A "doi:" prefix is accepted and dropped from the request.
        parser.GetInfo(QStringLiteral("doi:10.5555/1"), pdf, &ris, false);
        QCOMPARE(ris.value(1), QStringLiteral("T1  - Friction of thin films"));
    }

    // DOIs holding characters with a meaning in an address (older DOIs do) reach the resolver whole, encoded,
    // both when resolved and when their citation is asked for.
    void doisWithReservedCharacters_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("target");
        // "<" and ">" become %3C and %3E, while the parentheses, colons and semicolon stay as they
        // are.
        QTest::newRow("SICI with angle brackets") << QStringLiteral("10.1002/(SICI)1097-4636(199706)35:4<427::AID-JBM3>3.0.CO;2-H")
                                                  << QByteArray("/10.1002/(SICI)1097-4636(199706)35:4%3C427::AID-JBM3%3E3.0.CO;2-H");
        // "#" becomes %23.
        QTest::newRow("number sign") << QStringLiteral("10.1002/(SICI)1521-3773(20000103)39:1#159::AID-ANIE159#3.0.CO;2-Z")
                                     << QByteArray("/10.1002/(SICI)1521-3773(20000103)39:1%23159::AID-ANIE159%233.0.CO;2-Z");
        // "?" becomes %3F once the "doi:" prefix is dropped.
        QTest::newRow("question mark") << QStringLiteral("doi:10.5555/what?not") << QByteArray("/10.5555/what%3Fnot");
        // A DOI already encoded in a link is passed on as it is, not encoded twice.
        QTest::newRow("encoded in a link") << QStringLiteral("https://doi.org/10.5555/a%23b%3Fc")
                                           << QByteArray("/10.5555/a%23b%3Fc");
        // A literal percent sign becomes %25.
        QTest::newRow("percent sign") << QStringLiteral("10.5555/50%off") << QByteArray("/10.5555/50%25off");
    }

    void doisWithReservedCharacters()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, target);
        // Answers RIS only at the row's exact encoded target.
        FServer = std::make_unique<TLoopbackHttpServer>([&](const TRequest &request) {
            if (request.Target == target && request.Headers.value("accept") == "application/x-research-info-systems")
                return TResponse{200, {}, Ris};
            return TResponse{404, {}, {}};
        });
        FConfig->IniFile().WriteString(QStringLiteral("Web"), QStringLiteral("DoiResolver"),
                                       QStringLiteral("127.0.0.1:%1").arg(FServer->Port()));
        TWebParser parser(nullptr, TWebSites::FromIni(FConfig->IniFile()));
        QString pdf;
        QStringList ris;
        parser.GetInfo(address, pdf, &ris, false);
        QCOMPARE(ris.value(1), QStringLiteral("T1  - Friction of thin films"));
        // Two requests, the resolution and the citation, and both must carry the same encoded
        // target.
        QCOMPARE(FServer->Requests().size(), 2);
        for (const TRequest &request : FServer->Requests())
            QCOMPARE(request.Target, target);
    }

    // Failures of a site's page are raised with the HTTP status; a redirect loop ends with an error rather
    // than hanging; a page without markers gives nothing.
    void failures()
    {
        FPages["http://pubs.acs.org/doi/abs/broken"] = {500, {}, "oops"};
        FPages["http://pubs.acs.org/doi/abs/loop"] = Redirect("http://pubs.acs.org/doi/abs/loop");
        FPages["http://pubs.acs.org/doi/abs/plain"] = Page("<html>no markers</html>");
        QString pdf = QStringLiteral("kept");
        QStringList ris;
        TWebParser parser = Parser();
        try {
            parser.GetInfo(QStringLiteral("http://pubs.acs.org/doi/abs/broken"), pdf, &ris, false);
            QFAIL("no error raised");
        } catch (const EHttpError &error) {
            // The error keeps the page's HTTP status.
            QCOMPARE(error.Status(), 500);
        }
        // A redirect to itself ends in EHttpError.
        QVERIFY_THROWS_EXCEPTION(EHttpError, parser.GetInfo(QStringLiteral("http://pubs.acs.org/doi/abs/loop"), pdf, &ris, false));
        // A body announced far larger than what comes is a failure, not a page.
        FPages["http://pubs.acs.org/doi/abs/huge"] = {200, {}, "<html>", qint64(2) << 30};
        // The fourth TResponse value announces 2 << 30 bytes, that is 2147483648, while only six
        // come.
        QVERIFY_THROWS_EXCEPTION(EHttpError, parser.GetInfo(QStringLiteral("http://pubs.acs.org/doi/abs/huge"), pdf, &ris, false));
        // A page with no markers raises nothing.
        parser.GetInfo(QStringLiteral("http://pubs.acs.org/doi/abs/plain"), pdf, &ris, false);
        // pdf keeps its earlier value "kept", so GetInfo does not touch it when nothing is found;
        // ris ends empty.
        QCOMPARE(pdf, QStringLiteral("kept"));
        QVERIFY(ris.isEmpty());
        // An address of no known site sends no request: the last recorded target is still the
        // plain page.
        parser.GetInfo(QStringLiteral("http://www.example.org/unknown-site"), pdf, &ris, false);
        QCOMPARE(FServer->Requests().last().Target, QByteArray("http://pubs.acs.org/doi/abs/plain"));
    }
};

// Runs the tests under a QCoreApplication; the moc include supplies the meta-object code of the
// Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestWebParser)
#include "tst_webparser.moc"
