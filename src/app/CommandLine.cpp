/*
 * Reads the command line in two stages. First wantsConsole walks the raw arguments, stepping over
 * the toolkit's options and their values, to tell a window start from a console one. Once an
 * application object exists, readCommandLine parses the arguments into a CommandLine: one action
 * and the fields that go with it. Paths for the window pass through fullPath on the way.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include <cstring>

namespace {

// The toolkit's own options of a window program, and whether each takes a
// value: the application object takes them off the command line.
struct ToolkitOption {
    const char *name;
    bool value;
};
// Names stand without dashes. The flag matters to wantsConsole, which must skip a value given as a
// separate argument.
constexpr ToolkitOption ToolkitOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"geometry", true},
    {"qwindowtitle", true},    {"qwindowicon", true},
    {"style", true},           {"stylesheet", true},
    {"session", true},         {"display", true},
    {"reverse", false},        {"widgetcount", false},
    {"nograb", false},         {"dograb", false},
    {"sync", false},
};

// Finds the table entry for an argument, or null. The caller makes sure that it starts with a dash
// and has at least one more character. One or two dashes are accepted, and the name ends at an
// equals sign: --style=fusion is compared as the 5 characters of style. Equal length is required,
// so style does not match stylesheet.
const ToolkitOption *toolkitOption(const char *argument)
{
    const char *name = argument + 1;
    if (*name == '-')
        ++name;
    const char *equals = std::strchr(name, '=');
    const size_t length = equals ? size_t(equals - name) : std::strlen(name);
    for (const ToolkitOption &option : ToolkitOptions) {
        if (std::strlen(option.name) == length && std::strncmp(option.name, name, length) == 0)
            return &option;
    }
    return nullptr;
}

// A path as a drop gives it: full, with the system's separators, a folder
// without a trailing separator (the root keeps its own).
QString fullPath(const QString &argument)
{
    QString path = argument;
    const QUrl url(argument);
    if (argument.startsWith(QStringLiteral("file:")) && url.isLocalFile())
        path = url.toLocalFile();
    // Only a relative path is resolved and cleaned: ../a given in /home/x/b becomes /home/x/a.
    if (QDir::isRelativePath(path))
        path = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    path = QDir::toNativeSeparators(path);
    while (path.size() > 1 && path.endsWith(QDir::separator()) &&
           !(path.size() == 3 && path.at(1) == QLatin1Char(':')))
        path.chop(1);
    return path;
}

} // namespace

bool wantsConsole(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (std::strcmp(argument, "--") == 0)
            return false;
        // A plain path or a lone dash is no option and does not decide anything.
        if (argument[0] != '-' || argument[1] == '\0')
            continue;
        const ToolkitOption *option = toolkitOption(argument);
        if (!option)
            return true;
        // In -platform offscreen a.txt the value is stepped over here; in -platform=offscreen it
        // is part of the same argument, and nothing more may be skipped.
        if (option->value && !std::strchr(argument, '='))
            ++i;
    }
    return false;
}

// The order of the checks sets which answer wins: a parse error comes before help, help before the
// version, and both before the rules for runs. So --help together with --copy and --move still
// shows the help.
CommandLine readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "たくさんのファイル・フォルダを、たくさんのフォルダへ一度にコピー・移動します。\n"
        "PATH を指定するとウィンドウを開き、コピー元として追加します。\n"
        "--copy、--move はウィンドウを出さずに設定ファイルの操作を実行し、"
        "結果を標準出力に書きます。\n"
        "上書きするか確認する設定では、上書きせずに[いいえ]と答えます。\n"
        "終了コード: 0 すべてコピー/移動した、1 コピー/移動しなかったものがある、"
        "2 引数が正しくないか、設定ファイルを実行できない"));
    const QCommandLineOption copy(QStringLiteral("copy"),
                                  QStringLiteral("設定ファイル FILE のコピーを実行します。"),
                                  QStringLiteral("FILE"));
    const QCommandLineOption move(QStringLiteral("move"),
                                  QStringLiteral("設定ファイル FILE の移動を実行します。"),
                                  QStringLiteral("FILE"));
    const QCommandLineOption verify(
        QStringLiteral("verify"),
        QStringLiteral("コピーしたファイルを読み戻して、元のファイルと同じか確かめます。"));
    parser.addOption(copy);
    parser.addOption(move);
    parser.addOption(verify);
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
        QStringLiteral("この説明を表示します。"));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("コピー元に追加するファイル・フォルダ"),
                                 QStringLiteral("[PATH...]"));

    CommandLine line;
    // Fills in the Wrong action and returns the line, so that each failed check can leave in one
    // statement.
    const auto wrong = [&](const QString &text) {
        line.action = CommandLine::Action::Wrong;
        line.text =
            text + QLatin1Char('\n') + QStringLiteral("使い方は fanfile --help で表示できます。");
        return line;
    };
    // parse() only reports an error, where process() would print it and end the program itself;
    // the caller decides where the text goes.
    if (!parser.parse(arguments))
        return wrong(parser.errorText());
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        line.text = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        line.text = QCoreApplication::applicationName() + QLatin1Char(' ') +
                    QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return line;
    }
    const bool copying = parser.isSet(copy), moving = parser.isSet(move);
    const QStringList positional = parser.positionalArguments();
    if (copying && moving)
        return wrong(QStringLiteral("--copy と --move は一緒に指定できません。"));
    // values() has one entry for each time the option was given, so --copy a --copy b gives two
    // and is refused; value() would quietly take the last.
    if ((copying && parser.values(copy).size() > 1) || (moving && parser.values(move).size() > 1))
        return wrong(QStringLiteral("設定ファイルはひとつだけ指定してください。"));
    if (copying || moving) {
        if (!positional.isEmpty())
            return wrong(QStringLiteral("--copy、--move のほかにパスは指定できません: ") +
                         positional.join(QLatin1Char(' ')));
        line.action = copying ? CommandLine::Action::Copy : CommandLine::Action::Move;
        line.operationFile = parser.value(copying ? copy : move);
        line.verify = parser.isSet(verify);
        return line;
    }
    // Reached only without --copy and --move, when there is no run for --verify to act on.
    if (parser.isSet(verify))
        return wrong(QStringLiteral("--verify は --copy か --move と一緒に指定してください。"));
    // The action is still the initial Window here, with an empty list when no path was given.
    for (const QString &argument : positional)
        line.paths.append(fullPath(argument));
    return line;
}
