#pragma once

// Windows only: a value of an INI file as the system's profile functions
// read it, to compare the program's reading and writing with Windows' own.
#include <QDir>
#include <QString>

#include <windows.h>

inline QString profileString(const QString &path, const QString &section, const QString &key)
{
    const QString native = QDir::toNativeSeparators(path);
    wchar_t buffer[4096];
    const DWORD length =
        ::GetPrivateProfileStringW(reinterpret_cast<const wchar_t *>(section.utf16()),
                                   reinterpret_cast<const wchar_t *>(key.utf16()), L"<none>",
                                   buffer, 4096, reinterpret_cast<const wchar_t *>(native.utf16()));
    return QString::fromWCharArray(buffer, int(length));
}
