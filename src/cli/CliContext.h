#pragma once

#include "TerminalPrompts.h"
#include "exchange/Exports.h"
#include "library/DataModule.h"
#include "shell/Config.h"
#include "shell/VarnelError.h"

#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>

#include <memory>

// A wrong command line: reported with the command's usage and exit status 2.
class TCslStyle;
class EUsageError : public EVarnelError
{
public:
    using EVarnelError::EVarnelError;
};

// What one run of the tool works with: its streams, the configuration of the chosen data folder and, once a
// command asks for it, the open library.
class TCliContext
{
public:
    TCliContext(QTextStream &out, QTextStream &err, QString dataDir, QString dbFile);
    ~TCliContext();
    Q_DISABLE_COPY_MOVE(TCliContext)

    QTextStream &Out;
    QTextStream &Err;

    TConfig &Config();
    // The prompts of the core: messages to stderr; questions are refused until AnswerYes.
    TTerminalPrompts &Prompts();
    void AnswerYes() { Prompts().SetPolicy(TTerminalPrompts::TAnswerPolicy::apYes); }
    // The library after the start-up sequence (connect, or create and seed; the update script when due).
    TdmMain &Library();
    // The library for a command that replaces it (restore, empty): a library that cannot be opened (a damaged
    // file) is given all the same, not connected, with the reason on stderr.
    TdmMain &LibraryToReplace();
    QString LibraryFolder() { return Config().LibraryFolder(); }
    // The bound .bib files rewritten when the command changed the library (a failure is a warning).
    void KeepBoundFilesCurrent();
    // Progress on stderr when it is a terminal, else nothing.
    TProgress Progress(const QString &label);
    void EndProgress();

private:
    QString FDataDir;
    QString FDbFile;
    QTextStream FIn;
    bool FTerminal;
    bool FProgressShown = false;
    std::unique_ptr<TConfig> FConfig;
    std::unique_ptr<TTerminalPrompts> FPrompts;
    std::unique_ptr<TdmMain> FDm;
    quint64 FOpenedAt = 0; // the library's change count once opened
};

// Parses a command's arguments with its options; unknown options and wrong counts are usage errors.
// positional receives the positional arguments, checked against minimum and maximum (-1: no maximum).
void ParseCommand(QCommandLineParser &parser, const QStringList &arguments, int minimum, int maximum);
int ParseId(const QString &text, const QString &what);

// The papers a command names: --all, --journal ID, --group ID (in group order; with groupByTitle a group's title
// or ID) or --id ID... (extra IDs may follow as positional arguments from idsFrom on). Exactly one choice must be
// given.
void AddSelectionOptions(QCommandLineParser &parser);
TPapers LoadSelection(TCliContext &context, const QCommandLineParser &parser, int idsFrom, bool groupByTitle = false);
// The papers of these IDs, in this order; an ID of no paper is a failure.
TPapers LoadPapersById(TdmMain &dm, const QStringList &ids);
// The CSL style a command formats with: --csl's (a name or a .csl file), else, unless --style names a template
// style, the one the window uses ([Last] LastCslStyle); none when neither is. Its terms in --locale's language,
// else the style's own, else [Options] CslLocale. A style that cannot be read is a failure.
std::unique_ptr<TCslStyle> ChosenCslStyle(TCliContext &context, const QString &csl, const QString &locale, bool templateStyleGiven);
// A group named by its title or, failing that, by its ID; a failure when there is none.
TGroupRecord FindGroup(TdmMain &dm, const QString &nameOrId);
