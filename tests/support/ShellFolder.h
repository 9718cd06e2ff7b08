#pragma once

// Windows only: a folder of the user's profile (Documents, Send To) moved
// elsewhere for as long as the object lives, through its entry under "User
// Shell Folders", which the system's folder functions read on every call
// (Wine has no SHSetKnownFolderPath).
#include <QDir>
#include <QString>

#include <windows.h>

class ShellFolder {
public:
    // `name`: the entry's name ("Personal" for Documents, "SendTo").
    ShellFolder(const wchar_t *name, const QString &path) : m_name(name)
    {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, Key, 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &m_key,
                              nullptr) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        wchar_t old[1024];
        DWORD size = sizeof old;
        m_hadOld = ::RegQueryValueExW(m_key, m_name, nullptr, &m_oldType,
                                      reinterpret_cast<BYTE *>(old), &size) == ERROR_SUCCESS;
        if (m_hadOld)
            m_old = QByteArray(reinterpret_cast<const char *>(old), int(size));
        set(path);
    }
    ~ShellFolder()
    {
        if (!m_key)
            return;
        if (m_hadOld)
            ::RegSetValueExW(m_key, m_name, 0, m_oldType,
                             reinterpret_cast<const BYTE *>(m_old.constData()),
                             DWORD(m_old.size()));
        else
            ::RegDeleteValueW(m_key, m_name);
        ::RegCloseKey(m_key);
    }
    ShellFolder(const ShellFolder &) = delete;
    ShellFolder &operator=(const ShellFolder &) = delete;

    void set(const QString &path)
    {
        if (!m_key)
            return;
        const QString native = QDir::toNativeSeparators(path);
        ::RegSetValueExW(m_key, m_name, 0, REG_SZ, reinterpret_cast<const BYTE *>(native.utf16()),
                         DWORD((native.size() + 1) * sizeof(wchar_t)));
    }

private:
    static constexpr const wchar_t *Key =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    const wchar_t *m_name;
    HKEY m_key = nullptr;
    bool m_hadOld = false;
    DWORD m_oldType = REG_EXPAND_SZ;
    QByteArray m_old;
};
