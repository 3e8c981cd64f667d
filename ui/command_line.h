#pragma once
// The command line: kvadrel [FILE], and --help and --version.
#include <QString>
#include <QStringList>
#include <optional>

// Answers --help or --version on the standard output before Qt starts, so
// that they need no display: the exit code, 0, when one was asked for.
// Nothing else on the line is judged yet, since Qt's own options (-platform,
// -style and the like) are still in it.
std::optional<int> AnswerHelpOrVersion(const QStringList& arguments);

struct TCommandLine {
    // The photo named, made absolute as the photo dialog gives a path.
    std::optional<QString> photo;
    // 2 when the line cannot be followed; its fault is on the error output.
    std::optional<int> exitCode;
};

// Reads the line once Qt has taken its own options out of it.
TCommandLine ReadCommandLine(const QStringList& arguments);
