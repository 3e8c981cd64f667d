/*
 * Reads the program's own command line in two passes. AnswerHelpOrVersion answers -h/--help or
 * -v/--version on the standard output before Qt starts. ReadCommandLine runs later on what Qt
 * left, accepts at most one photo and turns each fault into exit code 2 with a message on the
 * error output. Each pass builds a fresh Parser over the same two options, so an unknown option is
 * refused only in the second.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QDir>
#include <cstdio>

namespace {

constexpr char kHelp[] =
    "Usage: kvadrel [FILE]\n"
    "Cutting measures for a mat, with a preview to scale.\n"
    "With FILE, Kvadrel loads that photo as \"Nyt billede\" does, once its window is shown.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this text.\n"
    "  -v, --version  Show Kvadrel's version.\n"
    "\n"
    "Qt's own options, such as -platform and -style, work as in every Qt program.\n";

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}};

    explicit Parser(const QStringList& arguments)
    {
        parser.addOption(help);
        parser.addOption(version);
        // parse() rather than process(): a fault stays in errorText() for ReadCommandLine to
        // report, instead of ending the program on the spot.
        parsed = parser.parse(arguments);
    }

    bool parsed = false;
};

void Write(std::FILE* output, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), output);
    std::fflush(output);
}

int Refuse(const QString& fault)
{
    Write(stderr, QStringLiteral("kvadrel: ") + fault + QLatin1Char('\n'));
    // 2 is the exit code that ReadCommandLine hands back for every line it refuses.
    return 2;
}

}  // namespace

std::optional<int> AnswerHelpOrVersion(const QStringList& arguments)
{
    const Parser line(arguments);
    // Help wins when both are given: "kvadrel -v -h" prints the usage text.
    if (line.parser.isSet(line.help)) {
        Write(stdout, QString::fromUtf8(kHelp));
        return 0;
    }
    if (line.parser.isSet(line.version)) {
        Write(stdout, QStringLiteral("Kvadrel " KVADREL_VERSION "\n"));
        return 0;
    }
    return std::nullopt;
}

TCommandLine ReadCommandLine(const QStringList& arguments)
{
    const Parser line(arguments);
    if (!line.parsed)
        return {std::nullopt, Refuse(line.parser.errorText() + QStringLiteral(" See kvadrel --help."))};
    const QStringList files = line.parser.positionalArguments();
    if (files.size() > 1)
        return {std::nullopt, Refuse(QStringLiteral("One photo at most, not %1. See kvadrel --help.").arg(files.size()))};
    if (files.isEmpty())
        return {};
    // An empty argument is refused here rather than made absolute.
    if (files.front().isEmpty())
        return {std::nullopt, Refuse(QStringLiteral("The photo's file name is empty."))};
    // Made absolute against the working folder, with "." and ".." folded: "a/../b.jpg" in /home/u
    // gives /home/u/b.jpg.
    return {QDir::cleanPath(QDir::current().absoluteFilePath(files.front())), std::nullopt};
}
