#pragma once

// The program's command line: --help, --version, --server HOST[:PORT] (this run talks to that
// server and to no other, with no discovery and nothing written to the settings) and
// --profile DIR (another settings folder: the settings file, and with it the keyring entry,
// live under DIR) and --lang LANGUAGE (the catalogue the texts are shown in). Parsing is a pure
// function so the rules are tested without a program.

#include "net/ServerAddress.h"

#include <QString>
#include <QStringList>

namespace CommandLine {

struct Options
{
    ServerAddress server; // valid when --server was given
    QString profileDir;   // absolute; empty when --profile was not given
    QString language;     // --lang: a locale name or "pseudo"; empty: not given
};

enum class Action
{
    Run,
    ShowHelp,    // text: the usage
    ShowVersion, // text: the version line
    Fail,        // text: what is wrong, for standard error
};

struct Result
{
    Action action = Action::Run;
    Options options;
    QString text;
};

// arguments[0] is the program, as QCoreApplication::arguments() gives them. portWhenOmitted is
// the port of "--server HOST".
Result Parse(const QStringList& arguments, int portWhenOmitted);

// "HOST" or "HOST:PORT" (PORT 1..65535); an invalid address when the text is neither.
ServerAddress ParseServer(const QString& text, int portWhenOmitted);

// The settings file a profile folder holds (QSettings' INI layout under that folder).
QString ProfileSettingsFile(const QString& profileDir);

} // namespace CommandLine
