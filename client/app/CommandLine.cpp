/*
 * Turns the program's argument list into one result: run with these options, or show a text and
 * stop. Parse hands the list to Qt's parser and then judges it in a fixed order: language, help,
 * version, parser errors, stray arguments, server, profile. ParseServer reports a bad address by
 * returning an invalid one, which Parse turns into an error text. Nothing here prints or exits, so
 * the caller has to act on the result's action.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

namespace CommandLine {

namespace {

// No QObject supplies a translation context here, so it is named by hand; catalogue entries must
// stand under the same name to be found.
QString tr(const char* text)
{
    return QCoreApplication::translate("CommandLine", text);
}

const char* const kVersionLine = "Quorvantis 3.00";

} // namespace

// Without a colon the whole trimmed text is the host and portWhenOmitted is the port. That port
// passes the same range check as a typed one, so a default of 0 would make every bare host
// invalid.
ServerAddress ParseServer(const QString& text, int portWhenOmitted)
{
    const QString value = text.trimmed();
    QString host = value;
    int port = portWhenOmitted;
    // Splitting at the last colon leaves an earlier one in the host, where the check below refuses
    // it: "::1" gives the host ":" and port 1, and so no address.
    const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        host = value.left(colon);
        const QString digits = value.mid(colon + 1);
        // "host:" is refused, not given the default port. Five digits are enough for 65535 and
        // keep toInt from overflowing.
        if (digits.isEmpty() || digits.size() > 5)
            return {};
        // toInt alone would also take a sign, as in "+80", so each character is checked first.
        for (const QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
        }
        port = digits.toInt();
    }
    // A host name or an IPv4 address: nothing that would need quoting or another colon.
    if (host.isEmpty() || host.contains(QLatin1Char(':')) || port < 1 || port > 65535)
        return {};
    for (const QChar c : host) {
        if (c.isSpace() || c.unicode() < 0x20 || c == QLatin1Char('/'))
            return {};
    }
    return ServerAddress(host, port);
}

QString ProfileSettingsFile(const QString& profileDir)
{
    return QDir(profileDir).filePath(QStringLiteral("Quorvantis/Quorvantis.ini"));
}

Result Parse(const QStringList& arguments, int portWhenOmitted)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(tr("Quorvantis - an instant messenger."));
    // "-platform" and the other options of Qt itself read as words, never as a row of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  tr("Show this help and quit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     tr("Show the version and quit."));
    const QCommandLineOption server(
        QStringLiteral("server"),
        tr("Use this server for this run only (port %1 when none is given), without looking "
           "for one; the settings are left as they are.")
            .arg(portWhenOmitted),
        tr("host[:port]"));
    const QCommandLineOption profile(
        QStringLiteral("profile"),
        tr("Keep the settings (and the remembered password's entry) in this folder instead of "
           "the usual one."),
        tr("dir"));
    const QCommandLineOption lang(
        QStringLiteral("lang"),
        tr("Show the program in this language (such as de or pt_BR; pseudo shows every text "
           "bracketed and longer) instead of the desktop's."),
        tr("language"));
    parser.addOptions({help, version, server, profile, lang});

    Result result;
    // parse only reports failure, whereas process would print the message and end the program by
    // itself.
    const bool parsed = parser.parse(arguments);
    // Known before the line is judged, so that the help and the mistakes are told in it.
    if (parser.isSet(lang))
        result.options.language = parser.value(lang).trimmed();
    // Asking for help or the version wins over any mistake elsewhere on the line.
    if (parser.isSet(help)) {
        result.action = Action::ShowHelp;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.action = Action::ShowVersion;
        result.text = QLatin1String(kVersionLine) + QLatin1Char('\n');
        return result;
    }
    // Works on the shared result, so options read before the mistake, such as the language, are
    // still in what the caller gets.
    const auto fail = [&result](const QString& text) {
        result.action = Action::Fail;
        result.text = text;
        return result;
    };
    if (!parsed)
        return fail(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return fail(tr("Unexpected argument: %1").arg(parser.positionalArguments().first()));
    if (parser.isSet(server)) {
        result.options.server = ParseServer(parser.value(server), portWhenOmitted);
        if (!result.options.server.IsValid())
            return fail(tr("Not a server address: \"%1\" (expected host or host:port)")
                            .arg(parser.value(server)));
    }
    if (parser.isSet(profile)) {
        const QString dir = parser.value(profile).trimmed();
        if (dir.isEmpty())
            return fail(tr("The profile folder is empty."));
        // A relative folder is resolved against the current directory now, so a later change of
        // directory does not move the profile. From /home/a/b, "../p" becomes /home/a/p.
        result.options.profileDir = QDir::cleanPath(QDir(dir).absolutePath());
    }
    return result;
}

} // namespace CommandLine
