#include "platform/ShellLinks.h"

#include "platform/FileSystem.h"
#include "platform/PlatformError.h"
#include "platform/WinSupport_p.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace platform {

using win::wide;

namespace {

// COM for the calling thread, for as long as the object lives.
struct ComScope {
    HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ~ComScope()
    {
        if (SUCCEEDED(hr))
            ::CoUninitialize();
    }
};

template <typename T> struct ComPtr {
    T *p = nullptr;
    ~ComPtr()
    {
        if (p)
            p->Release();
    }
    T *operator->() const { return p; }
};

// A shell link object, in-process or from a local server. A system that
// cannot make one is an error of the system's, told with its text.
void createLink(ComPtr<IShellLinkW> &link)
{
    const HRESULT hr =
        ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                           IID_IShellLinkW, reinterpret_cast<void **>(&link.p));
    if (FAILED(hr))
        throw PlatformError(SystemResult::fromNative(int(hr)));
}

QString workingDirectory(const QString &target)
{
    const QString parent = parentFolder(target);
    return parent.endsWith(pathSeparator()) ? parent : parent + pathSeparator();
}

} // namespace

QString sendToFolder(SystemResult *error)
{
    wchar_t path[MAX_PATH] = {};
    const HRESULT hr = ::SHGetFolderPathW(nullptr, CSIDL_SENDTO | CSIDL_FLAG_CREATE, nullptr,
                                          SHGFP_TYPE_CURRENT, path);
    if (FAILED(hr)) {
        if (error)
            *error = SystemResult::fromNative(int(HRESULT_CODE(hr)));
        return {};
    }
    return QString::fromWCharArray(path);
}

QString shortcutExtension()
{
    return QStringLiteral(".lnk");
}

bool CreateShortcut(const QString &Target, const QString &Folder, const QString &Name)
{
    // Written in the folder itself, never beside it.
    if (!Name.isEmpty() && !isShortcutName(Name))
        return false;
    const ComScope com;
    ComPtr<IShellLinkW> link;
    createLink(link);
    link->SetPath(wide(Target));
    link->SetWorkingDirectory(wide(workingDirectory(Target)));
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file.p))))
        return false;
    return SUCCEEDED(file->Save(wide(shortcutPath(Target, Folder, Name)), TRUE));
}

QString GetShortcutTarget(const QString &LinkFile)
{
    const ComScope com;
    ComPtr<IShellLinkW> link;
    createLink(link);
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file.p))) ||
        FAILED(file->Load(wide(LinkFile), STGM_READ)))
        return {};
    // The network form of the target where the link holds one.
    wchar_t path[MAX_PATH] = {};
    if (FAILED(link->GetPath(path, MAX_PATH, nullptr, SLGP_UNCPRIORITY)))
        return {};
    return QString::fromWCharArray(path);
}

} // namespace platform
