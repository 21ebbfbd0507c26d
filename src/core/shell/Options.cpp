/*
 * Typed option groups, each over one INI section. Every getter reads its key through TIniFile on
 * each call and falls back to the property's default, and every setter rewrites the key at once.
 * Properties are found by index into the list each group's constructor passes, so the accessors'
 * indices in Options.h must follow that list's order. ParseIniInteger turns stored text into
 * integers and booleans. SubstitutePathMacro expands %PATH% in the string values read through
 * GetString.
 */
#include "Options.h"

#include "FileUtils.h"
#include "IniFile.h"
#include "TextUtils.h"
#include "VarnelError.h"

namespace {

// Builds one property from a Latin-1 key name, its type and its default. Str without a default
// gives an empty string.
TOptionProperty Int(const char *name, int value)
{
    return {QString::fromLatin1(name), TOptionType::otInteger, value};
}

TOptionProperty Bool(const char *name, bool value)
{
    return {QString::fromLatin1(name), TOptionType::otBoolean, value};
}

TOptionProperty Str(const char *name, const QString &value = {})
{
    return {QString::fromLatin1(name), TOptionType::otString, value};
}

} // namespace

std::optional<int> ParseIniInteger(const QString &text)
{
    // Outer blanks are ignored, then one sign, then a "$" or "0x" prefix in either case, so " -$1F
    // " gives -31.
    QStringView digits = QStringView(text).trimmed();
    bool negative = false;
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(u'$')) {
        base = 16;
        digits = digits.mid(1);
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    // toLongLong accepts a sign of its own, so a second sign such as "--5" or "0x-5" is refused
    // here.
    if (digits.isEmpty() || digits.front() == u'-' || digits.front() == u'+')
        return std::nullopt;
    bool ok = false;
    // Text that toLongLong cannot read, or that overflows a qlonglong, fails here.
    const qlonglong magnitude = digits.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    // The magnitude is negated before the range test, so "-2147483648" is accepted while
    // "2147483648" is refused.
    const qlonglong value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

QString SubstitutePathMacro(const QString &value, const QString &programFolder)
{
    static const QString macro = QStringLiteral("%PATH%");
    // A value without the macro keeps its backslashes and doubled slashes as stored.
    if (!value.contains(macro, Qt::CaseInsensitive))
        return value;
    QString result = value;
    // With programFolder "/opt/app/", the value "%PATH%\docs" becomes "/opt/app/\docs", then
    // "/opt/app//docs", then "/opt/app/docs".
    result.replace(macro, programFolder, Qt::CaseInsensitive);
    // Stored values may come from a system that writes "\" between folders.
    result.replace(u'\\', u'/');
    // The replacement repeats until no pair is left, because one pass turns "///" into "//".
    while (result.contains(QLatin1String("//")))
        result.replace(QLatin1String("//"), QLatin1String("/"));
    return result;
}

// Keeps a reference to iniFile, which must outlive the group. The order of properties fixes the
// index every accessor uses.
TBaseOptions::TBaseOptions(TIniFile &iniFile, QString section, QList<TOptionProperty> properties, QString programFolder)
    : FIni(iniFile)
    , FSection(std::move(section))
    , FProperties(std::move(properties))
    , FProgramFolder(std::move(programFolder))
{ }

const TOptionProperty &TBaseOptions::Property(int index) const
{
    // Indices out of range and properties without a name throw, rather than read a wrong key.
    if (index < 0 || index >= FProperties.size())
        throw EVarnelError(QStringLiteral("TVadiConfig. Property %1 does not exists").arg(index));
    const TOptionProperty &property = FProperties.at(index);
    if (property.Name.isEmpty())
        throw EVarnelError(QStringLiteral("Undefined property name"));
    return property;
}

bool TBaseOptions::IsStored(int index) const
{
    // A key that is present with an empty value counts as stored.
    return FIni.Read(FSection, Property(index).Name).has_value();
}

bool TBaseOptions::GetBoolean(int index) const
{
    const TOptionProperty &property = Property(index);
    const auto stored = FIni.Read(FSection, property.Name);
    const auto number = stored ? ParseIniInteger(*stored) : std::nullopt;
    // Any stored integer other than zero is true, so "2" or "$FF" read as true. Text that is not
    // an integer, such as "yes", falls back to the default, as does a missing key.
    return number ? *number != 0 : property.Default.toBool();
}

int TBaseOptions::GetInteger(int index) const
{
    const TOptionProperty &property = Property(index);
    const auto stored = FIni.Read(FSection, property.Name);
    const auto number = stored ? ParseIniInteger(*stored) : std::nullopt;
    // Stored text that ParseIniInteger refuses, such as "abc" or a number beyond the int range,
    // yields the default.
    return number ? *number : property.Default.toInt();
}

QString TBaseOptions::GetRawString(int index) const
{
    const TOptionProperty &property = Property(index);
    // A key stored with an empty value reads as empty, not as the default: "LastTemplateTitle="
    // gives "" rather than the default title.
    return FIni.Read(FSection, property.Name).value_or(property.Default.toString());
}

QString TBaseOptions::GetString(int index) const
{
    // Substitution applies to defaults as well as to stored values.
    return SubstitutePathMacro(GetRawString(index), FProgramFolder);
}

void TBaseOptions::SetBoolean(int index, bool value)
{
    // Written as "1" or "0", which GetBoolean reads back through ParseIniInteger.
    FIni.WriteString(FSection, Property(index).Name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TBaseOptions::SetInteger(int index, int value)
{
    FIni.WriteString(FSection, Property(index).Name, QString::number(value));
}

void TBaseOptions::SetString(int index, const QString &value)
{
    // A value holding a line break makes WriteString throw. A failed write either throws or goes
    // to the write-failure handler.
    FIni.WriteString(FSection, Property(index).Name, value);
}

// Indices follow this list: Proxy is 0, Port 1, User 2, Pass 3, and so on to TotalTimeOut at 7, as
// the accessors in Options.h use them.
TProxyOptions::TProxyOptions(TIniFile &iniFile, const QString &programFolder)
    : TBaseOptions(iniFile, QStringLiteral("Proxy"),
        {Str("Proxy"), Int("Port", 0), Str("User"), Str("Pass"), Bool("UseIESettings", false), Int("TimeOut", 30000),
            Int("ReadTimeOut", 30000), Int("TotalTimeOut", 600000)},
        programFolder)
{ }

QString TProxyOptions::Pass() const
{
    // A scrambled password is no path: "%PATH%" or "\\" in it must come back as stored.
    return UnscramblePassword(GetRawString(3));
}

void TProxyOptions::SetPass(const QString &value)
{
    // The scrambled text is stored through SetString as is, and Pass reads it back raw.
    SetString(3, ScramblePassword(value));
}

TLastOptions::TLastOptions(TIniFile &iniFile, const QString &programFolder)
    : TBaseOptions(iniFile, QStringLiteral("Last"),
        {Int("LastJournal", 0), Int("LastPaper", 0), Str("LastTemplateTitle", QStringLiteral("Thin Solid Films")),
            Int("ActivePage", 0), Int("LastGroup", 0), Int("LastGroupPaper", 0), Int("JInfoIndx", 0),
            Int("SInfoIndx", 0), Int("GInfoIndx", 0), Str("LastCslStyle")},
        programFolder)
{ }

// CheckForUpdates defaults to true, but UpdateCheckChosen asks IsStored, so the default alone
// never counts as a choice.
TOtherOptions::TOtherOptions(TIniFile &iniFile, const QString &programFolder)
    : TBaseOptions(iniFile, QStringLiteral("Options"),
        {Bool("CheckForUpdates", true),
            Str("UpdateInfoURL", QStringLiteral("https://www.varnel.org/update/varnel.info")),
            Bool("FastWordInsertion", true),
            Str("WriterConnection", QStringLiteral("socket,host=127.0.0.1,port=2002;urp")),
            Int("DownloadAttempts", 3), Int("AttachFileAction", 0),
            Str("CiteKeyPattern", QString::fromLatin1(DefaultCiteKeyPatternText)), Bool("BibLaTeX", false),
            Bool("BibFileField", true), Bool("CopyKeyAsCite", false), Str("LibraryBibFile"),
            Str("CslLocale", QStringLiteral("en-US")),
            Str("CslStyles", QStringLiteral("apa,chicago-author-date,harvard-cite-them-right,ieee,modern-language-association,nature,vancouver")),
            Str("SearchLanguage", QStringLiteral("english")), Bool("SearchIndex", true)},
        programFolder)
{ }

TPathOptions::TPathOptions(TIniFile &iniFile, const QString &programFolder)
    : TBaseOptions(iniFile, QStringLiteral("Path"),
        {Str("LibraryPath"), Str("LastAddPaperFolder"), Str("LastOpenRISFolder"), Str("LastSaveRISFolder"),
            Str("LastSavePDFFolder"), Str("LastSaveAllFolder"), Str("LastBackupFolder"), Str("DBFilePath")},
        programFolder)
{ }

QString TPathOptions::LibraryPath() const
{
    return IncludeTrailingDelimiter(GetString(0));
}

// The quotes in the default for Params are inside the value, not at both ends, so EncodeValue
// would write them as they are.
TViewerOptions::TViewerOptions(TIniFile &iniFile, const QString &programFolder)
    : TBaseOptions(iniFile, QStringLiteral("Viewer"),
        {Str("ExeName"), Str("Path"), Str("Params", QStringLiteral("-restrict -zoom \"fit width\""))}, programFolder)
{ }

// The integer and boolean defaults apply until each setting is stored.
TWindowOptions::TWindowOptions(TIniFile &iniFile, const QString &programFolder)
    : TBaseOptions(iniFile, QStringLiteral("Window"),
        {Int("State", 0), Int("FormTop", 100), Int("FormLeft", 100), Int("FormWidth", 900), Int("FormHeight", 780),
            Int("SplitterVJ", 20), Int("SplitterJ", 40), Int("SplitterS", 40), Int("SplitterVG", 20),
            Int("SplitterG", 40), Int("SplitterJH", 50), Int("SplitterSH", 50), Int("SplitterGH", 50),
            Bool("WideModeJ", false), Bool("WideModeS", false), Bool("WideModeG", false)},
        programFolder)
{ }
