#pragma once
// The names a copy takes on POSIX systems: a hidden temporary entry in the
// target's folder, checked against the rule before anything is written and
// given the target's name once complete. Private to the POSIX side of the
// platform layer.

#include "platform/FileCopy_p.h"
#include "platform/PosixSupport_p.h"

#include <QByteArray>

#include <cerrno>
#include <sys/stat.h>

namespace platform::filecopy {

inline CopyOutcome failed(int error)
{
    return failed(SystemResult::fromErrno(error));
}

inline CopyOutcome targetExists()
{
    CopyOutcome outcome = failed(EEXIST);
    outcome.status = CopyStatus::TargetExists;
    return outcome;
}

// Answers of the target checks that are no errors of the system's.
constexpr int kSameFile = -1; // the target is the source itself
constexpr int kKept = -2;     // the target is an entry the caller keeps

inline CopyOutcome withStatus(CopyStatus status)
{
    CopyOutcome outcome;
    outcome.status = status;
    return outcome;
}

inline FileId idOf(const struct stat &st)
{
    return {quint64(st.st_dev), quint64(st.st_ino), true};
}

inline FileStamp stampOf(const struct stat &st)
{
    return {idOf(st), qint64(st.st_size), posix::nanoseconds(st.st_mtim),
            posix::nanoseconds(st.st_ctim), quint64(st.st_nlink)};
}

// The target's folder, held open so that the temporary file and the final
// name are resolved in the same folder even if its path changes meanwhile.
struct TargetPlace {
    int folder = -1;
    QByteArray name;
    QByteArray tempName;
    FileId replaced; // the entry of the target's name that a replace replaces
    // The source, to tell it by its path where its file system has no
    // stable identities: its open file, or else its folder and name.
    int sourceFile = -1;
    int sourceFolder = -1;
    QByteArray sourceName;
};

// ".<name>.fanfile-XXXXXX", the name shortened (at a character boundary)
// where the whole would exceed the file system's name limit.
QByteArray temporaryName(const QByteArray &name);

// Creates the temporary entry with `create`, which must fail with EEXIST
// rather than reuse an existing name.
template <typename Create> int createTemporary(TargetPlace &place, Create create)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        place.tempName = temporaryName(place.name);
        const int error = create(place.tempName.constData());
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

void removeTemporary(const TargetPlace &place);

// Refuses early what the final rename would refuse, before any data moves:
// EEXIST for fail-if-exists with an existing entry, kSameFile for the source
// itself under the target's name, kKept for an entry that `keep` protects.
// Notes in `place` what a replace would replace.
int checkTarget(TargetPlace &place, TargetRule rule, const struct stat &source,
                const KeepEntry &keep = {});

CopyOutcome doneOutcome(const TargetPlace &place, const struct stat &source, const FileId &written);

// Commits under the rule; a numbered copy whose name was taken meanwhile
// goes on to the next free candidate. `written` is the copy's identity.
CopyOutcome commitOutcome(TargetPlace &place, TargetRule rule, const NameCandidate &candidate,
                          quint64 n, const struct stat &source, const FileId &written);

// Settles the target's name under the rule before anything is written.
// Returns 0, an errno (EEXIST: target exists) or an answer of checkTarget.
int prepareTarget(TargetPlace &place, const Folder &to, const NativeName &target, TargetRule rule,
                  const NameCandidate &candidate, quint64 &n, const struct stat &source,
                  const KeepEntry &keep);

// The outcome of a refusal of checkTarget or prepareTarget.
CopyOutcome refusal(int error);

} // namespace platform::filecopy
