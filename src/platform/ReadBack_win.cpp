// A copy read back from its device: its buffers flushed, then read with
// FILE_FLAG_NO_BUFFERING, which bypasses the system's cache, into a buffer
// aligned to a page (a multiple of every sector size) in chunks of whole
// pages.
#include "platform/ReadBack.h"

#include "platform/WinSupport_p.h"

namespace platform {

namespace {

using win::Handle;

struct FreeVirtual {
    void operator()(void *p) const { ::VirtualFree(p, 0, MEM_RELEASE); }
};

} // namespace

ReadBackResult readBack(const Folder &folder, const NativeName &name, const FileId &expected,
                        const ReadBackProgress &progress, bool)
{
    ReadBackResult result;
    const QString path = win::joined(FolderPrivate::path(folder), name.native());
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Whatever the system still holds of the file's writes goes to the disk
    // first; a read-only file, which this process cannot open for writing,
    // was flushed by its copy before it took its name.
    {
        Handle flush(::CreateFileW(win::wide(path), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (flush.valid())
            ::FlushFileBuffers(flush.get());
    }
    Handle in(::CreateFileW(win::wide(path), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                            FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN |
                                FILE_FLAG_OPEN_REPARSE_POINT,
                            nullptr));
    if (!in.valid()) {
        result.error = SystemResult::fromNative(int(::GetLastError()));
        return result;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(in.get(), &info)) {
        result.error = SystemResult::fromNative(int(::GetLastError()));
        return result;
    }
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        (expected.valid && !(win::stampOf(in.get()).id == expected))) {
        result.otherFile = true;
        return result;
    }
    const std::unique_ptr<void, FreeVirtual> buffer(
        ::VirtualAlloc(nullptr, SIZE_T(kReadBackChunk), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!buffer) {
        result.error = SystemResult::fromNative(int(::GetLastError()));
        return result;
    }
    result.method = ReadBackMethod::Direct;
    ContentHasher hasher;
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(in.get(), buffer.get(), DWORD(kReadBackChunk), &read, nullptr)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF)
                break;
            result.error = SystemResult::fromNative(int(error));
            return result;
        }
        if (read == 0)
            break;
        hasher.add(buffer.get(), read);
        result.size += read;
        if (progress && !progress(read)) {
            result.cancelled = true;
            return result;
        }
    }
    result.hash = hasher.result();
    return result;
}

bool writeOutFileSystem(const Folder &)
{
    return false; // each copy is flushed on its own, read-only ones by their copy
}

} // namespace platform
