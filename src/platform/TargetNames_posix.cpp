#include "platform/TargetNames_p.h"

#include "platform/Folder_p.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::filecopy {

namespace {

constexpr int kNameMax = 255;

} // namespace

QByteArray temporaryName(const QByteArray &name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray suffix = QByteArrayLiteral(".fanfile-");
    qsizetype keep = qMin<qsizetype>(name.size(), kNameMax - 1 - suffix.size() - 6);
    while (keep > 0 && keep < name.size() && (uchar(name.at(keep)) & 0xC0) == 0x80)
        --keep;
    QByteArray temp = '.' + name.left(keep) + suffix;
    for (int i = 0; i < 6; ++i)
        temp += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return temp;
}

namespace {

// Whether the entry found under the target's name is the source although
// its identity differs: another spelling of the source's path on a file
// system that gives each spelling an identity of its own.
bool sourceByName(const TargetPlace &place)
{
    if (posix::stableIds(place.folder))
        return false;
    const auto source = [&](const NameRules &rules) {
        if (place.sourceFile >= 0)
            return posix::placeOf(place.sourceFile, rules);
        return place.sourceFolder >= 0 ? posix::placeOf(place.sourceFolder, rules, place.sourceName)
                                       : QString();
    };
    const auto target = [&](const NameRules &rules) {
        return posix::placeOf(place.folder, rules, place.name);
    };
    // How the file system folds names is asked only where it can matter.
    const NameRules loosest = NameRules::loosest();
    const QString loose = source(loosest);
    if (loose.isEmpty() || loose != target(loosest))
        return false;
    const NameRules rules = posix::nameRulesOf(place.folder);
    return source(rules) == target(rules);
}

} // namespace

void removeTemporary(const TargetPlace &place)
{
    ::unlinkat(place.folder, place.tempName.constData(), 0);
}

int checkTarget(TargetPlace &place, TargetRule rule, const struct stat &source,
                const KeepEntry &keep)
{
    struct stat st;
    place.replaced = {};
    if (::fstatat(place.folder, place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (st.st_dev == source.st_dev && (st.st_ino == source.st_ino || sourceByName(place)))
        return kSameFile;
    if (rule == TargetRule::FailIfExists)
        return EEXIST;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (keep && keep(idOf(st)))
        return kKept;
    place.replaced = idOf(st);
    // The rename would replace a file the user may not write; refuse it as
    // the system copy refuses a read-only target.
    if (S_ISREG(st.st_mode) &&
        ::faccessat(place.folder, place.name.constData(), W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM))
        return errno;
    return 0;
}

namespace {

// The first free name from candidate(n) on: nothing there (a dangling link
// takes its name); a folder there fails the copy.
int chooseCandidate(TargetPlace &place, const NameCandidate &candidate, quint64 &n)
{
    for (;; ++n) {
        place.name = candidate(n).native();
        struct stat st;
        if (::fstatat(place.folder, place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? 0 : errno;
        if (S_ISDIR(st.st_mode))
            return EISDIR;
    }
}

// Gives the finished temporary entry the target's name; `exclusive` never
// replaces an entry of that name.
int commit(const TargetPlace &place, bool exclusive)
{
    const int dir = place.folder;
    const char *temp = place.tempName.constData();
    const char *name = place.name.constData();
    if (!exclusive)
        return ::renameat(dir, temp, dir, name) == 0 ? 0 : errno;
    if (::renameat2(dir, temp, dir, name, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // No RENAME_NOREPLACE here: a hard link is just as exclusive.
    if (::linkat(dir, temp, dir, name, 0) == 0) {
        ::unlinkat(dir, temp, 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    // Nor hard links (FAT): test and rename, the best such a file system allows.
    struct stat st;
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(dir, temp, dir, name) == 0 ? 0 : errno;
}

} // namespace

CopyOutcome doneOutcome(const TargetPlace &place, const struct stat &source, const FileId &written)
{
    CopyOutcome done;
    done.source = stampOf(source);
    done.written = NativeName::fromNative(place.name);
    done.target = written;
    done.replaced = place.replaced;
    return done;
}

CopyOutcome commitOutcome(TargetPlace &place, TargetRule rule, const NameCandidate &candidate,
                          quint64 n, const struct stat &source, const FileId &written)
{
    for (;;) {
        const int error = commit(place, rule != TargetRule::Replace);
        if (error == 0)
            return doneOutcome(place, source, written);
        if (rule == TargetRule::Numbered && error == EEXIST) {
            ++n;
            if (const int chosen = chooseCandidate(place, candidate, n)) {
                removeTemporary(place);
                return failed(chosen);
            }
            continue;
        }
        removeTemporary(place);
        return rule == TargetRule::FailIfExists && error == EEXIST ? targetExists() : failed(error);
    }
}

int prepareTarget(TargetPlace &place, const Folder &to, const NativeName &target, TargetRule rule,
                  const NameCandidate &candidate, quint64 &n, const struct stat &source,
                  const KeepEntry &keep)
{
    place.folder = int(FolderPrivate::handle(to));
    place.name = target.native();
    if (place.folder < 0)
        return ENOENT;
    if (place.name.isEmpty())
        return EINVAL;
    // The target itself is checked first in every rule, so that the source
    // under another path is never copied onto itself.
    const int checked =
        checkTarget(place, rule == TargetRule::Numbered ? TargetRule::Replace : rule, source, keep);
    if (rule != TargetRule::Numbered || checked == kSameFile)
        return checked;
    place.replaced = {};
    n = 0;
    return chooseCandidate(place, candidate, n);
}

CopyOutcome refusal(int error)
{
    if (error == kSameFile)
        return withStatus(CopyStatus::SameFile);
    if (error == kKept)
        return withStatus(CopyStatus::Kept);
    return error == EEXIST ? targetExists() : failed(error);
}

} // namespace platform::filecopy
