#include "platform/RegularFile_p.h"

#include <algorithm>

namespace platform::regularfile {

RegularFileContent judged(RegularFileState state)
{
    RegularFileContent content;
    content.state = state;
    return content;
}

RegularFileContent failed(const SystemResult &error)
{
    RegularFileContent content;
    content.error = error;
    return content;
}

RegularFileContent readUpTo(qint64 told, qint64 limit, const ReadSome &readSome)
{
    // One byte more than the size told, to see the end; the buffer grows up
    // to limit + 1 for a file that grows meanwhile.
    QByteArray data(qsizetype(std::clamp<qint64>(told, 0, limit) + 1), Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == data.size()) {
            if (got > limit)
                return judged(RegularFileState::TooLarge);
            data.resize(qsizetype(std::min(got * 2, limit + 1)));
        }
        SystemResult error;
        const qint64 n = readSome(data.data() + got, data.size() - got, error);
        if (n < 0)
            return failed(error);
        if (n == 0)
            break;
        got += n;
    }
    data.truncate(qsizetype(got));
    RegularFileContent content = judged(RegularFileState::Read);
    content.data = std::move(data);
    return content;
}

} // namespace platform::regularfile
