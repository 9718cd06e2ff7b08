/*
 * Converts between plain text and the two layers of quoting in a desktop entry: the string escapes
 * of a value and, inside an Exec value, the quotes around each argument. For writing, execArgument
 * quotes each argument first and escapeValue then escapes the whole line. For reading, entryValue
 * finds the key and undoes the string escapes, and execArguments splits what it returns. The order
 * matters because both layers use the backslash. The functions share no state.
 */
#include "platform/DesktopEntry_p.h"

namespace platform::desktop {

namespace {

// Readers trim only blanks around keys and values; any other white space
// (an ideographic space at the end of a folder's name) is part of the value.
QString trimBlanks(const QString &text)
{
    qsizetype from = 0, to = text.size();
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
    };
    while (from < to && blank(text.at(from)))
        ++from;
    // Stopping at from makes a text of blanks alone come out empty.
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

} // namespace

QString escapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    qsizetype lead = 0;
    while (lead < value.size() && value.at(lead) == QLatin1Char(' '))
        ++lead;
    qsizetype trail = value.size();
    while (trail > lead && value.at(trail - 1) == QLatin1Char(' '))
        --trail;
    // Only spaces outside lead..trail become \s. For " a b " lead is 1 and trail is 4, which gives
    // "\sa b\s"; in a value of spaces alone lead reaches the end, so each one is escaped.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char(' ') && (i < lead || i >= trail))
            out += QLatin1String("\\s");
        else
            out += c;
    }
    return out;
}

QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // Taking both characters in one step keeps an escaped backslash from starting another
        // escape: \\n gives a backslash and an n, not a line feed.
        switch (value.at(++i).unicode()) {
        case u's':
            out += QLatin1Char(' ');
            break;
        case u'n':
            out += QLatin1Char('\n');
            break;
        case u't':
            out += QLatin1Char('\t');
            break;
        case u'r':
            out += QLatin1Char('\r');
            break;
        case u'\\':
            out += QLatin1Char('\\');
            break;
        default: // not a string escape: kept for the Exec quoting
            out += c;
            out += value.at(i);
        }
    }
    return out;
}

QString execArgument(const QString &argument)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        // For example, 50% $x becomes "50%% \$x", quotes included.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    return out + QLatin1Char('"');
}

QStringList execArguments(const QString &exec)
{
    QStringList arguments;
    QString current;
    // inArgument is kept apart from current so that "" counts as an empty argument, while a run of
    // blanks adds none.
    bool inArgument = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current += exec.at(++i);
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            inArgument = true;
            if (c == QLatin1Char('"'))
                quoted = true;
            else if (c == QLatin1Char('\\') && i + 1 < exec.size())
                current += exec.at(++i);
            else
                current += c;
        }
    }
    // An unclosed quote discards the arguments already split off too.
    if (quoted)
        return {};
    if (inArgument)
        arguments.append(current);
    // Done after the splitting, on each finished argument; %%%% becomes %%, and a single % stays.
    for (QString &argument : arguments)
        argument.replace(QLatin1String("%%"), QLatin1String("%"));
    return arguments;
}

QString entryValue(const QByteArray &content, const QString &key)
{
    bool inEntry = false;
    // Splitting the bytes before decoding is sound, since a line feed byte is never part of a
    // longer UTF-8 sequence.
    for (const QByteArray &rawLine : content.split('\n')) {
        const QString line = trimBlanks(QString::fromUtf8(rawLine));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The first match wins, and only the first "=" separates, so a value may contain more of
        // them. Blanks are trimmed before unescaping; the other way round, spaces written as \s
        // would be lost.
        if (inEntry && equals > 0 && trimBlanks(line.left(equals)) == key)
            return unescapeValue(trimBlanks(line.mid(equals + 1)));
    }
    return {};
}

} // namespace platform::desktop
