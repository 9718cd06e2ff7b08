; The Windows installer of Fanfile (NSIS 3, Unicode), built by
; scripts/build-installer.sh from the Windows build's folder. A per-user
; install: no administrator rights, the program in
; %LOCALAPPDATA%\Programs\Fanfile (/D= chooses another folder), an entry in
; the user's Start menu and in the system's program list, and an uninstaller
; that removes exactly what was installed.
;
; Defined on the makensis command line:
;   VERSION   the program's version (from CMake), e.g. 1.15
;   FILES     an include file of the program's files: the macros
;             InstallFiles and UninstallFiles, and the function IsShipped
;   MANIFEST  the list of those files, one path a line, installed as
;             InstalledFiles.txt: the next version's installer removes what
;             it lists and that version no longer ships
;   OUTFILE   the installer to write

; A 64-bit installer for the 64-bit program (Unicode).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include ${FILES}

!define PRODUCT "Fanfile"
!define PUBLISHER "Quillmere"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1041 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1041 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1041 "FileDescription" "${PRODUCT} セットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!define MUI_ICON "fanfile.ico"
!define MUI_UNICON "fanfile.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\fanfile.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\ReadMe.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

;; The mutex every running fanfile.exe holds (platform/RunningMark).
!define RUNNING_MARK "Local\Quillmere.Fanfile.Running"
!define MANIFEST_NAME "InstalledFiles.txt"

; Waits until no Fanfile runs: files of a running program cannot be replaced
; or removed, and a half-done install or uninstall must never be the result.
; The user closes it and retries, or cancels; a silent run ends at once
; with exit code 2 and changes nothing.
!macro WaitForNoFanfile UN
Function ${UN}WaitForNoFanfile
    ${Do}
        System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MARK}") p .r0'
        ${If} $0 P= 0
            ${Break}
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r0)'
        ${If} ${Silent}
            SetErrorLevel 2
            Quit
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Fanfile が実行中です。Fanfile を終了してから「再試行」を押してください。" \
            IDRETRY retry
        SetErrorLevel 2
        Quit
        retry:
    ${Loop}
FunctionEnd
!macroend
!insertmacro WaitForNoFanfile ""
!insertmacro WaitForNoFanfile "un."

Function .onInit
    SetShellVarContext current
    Call WaitForNoFanfile
FunctionEnd

Function un.onInit
    SetShellVarContext current
    Call un.WaitForNoFanfile
FunctionEnd

; Removes the files of the version this one replaces that this one does not
; ship, by the list that version installed, and then their folders if they
; are empty; the user's own files in the folder stay.
Function RemoveStaleFiles
    ClearErrors
    FileOpen $2 "$INSTDIR\${MANIFEST_NAME}" r
    ${If} ${Errors}
        Return
    ${EndIf}
    ${Do}
        ClearErrors
        FileRead $2 $0
        ${If} ${Errors}
            ${Break}
        ${EndIf}
        ; Without the line end.
        ${Do}
            StrCpy $3 $0 1 -1
            ${If} $3 == "$\n"
            ${OrIf} $3 == "$\r"
                StrCpy $0 $0 -1
            ${Else}
                ${Break}
            ${EndIf}
        ${Loop}
        ${If} $0 != ""
            Call IsShipped
            ${If} $1 != "1"
                Delete "$INSTDIR\$0"
                ; Its folders, deepest first, as far as they are empty.
                ${Do}
                    ${GetParent} $0 $0
                    ${If} $0 == ""
                        ${Break}
                    ${EndIf}
                    RMDir "$INSTDIR\$0"
                ${Loop}
            ${EndIf}
        ${EndIf}
    ${Loop}
    FileClose $2
FunctionEnd

Section "${PRODUCT}"
    SetOutPath "$INSTDIR"
    !insertmacro InstallFiles
    Call RemoveStaleFiles
    SetOutPath "$INSTDIR"
    File "/oname=${MANIFEST_NAME}" "${MANIFEST}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\fanfile.exe" "" "$INSTDIR\fanfile.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\fanfile.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Removes the files this installer put there, by name, and then the folders
; if they are empty: anything else the user keeps in the folder stays. The
; user's data folder (Documents\Quillmere\FanfileData) is the user's and
; stays too. A file that cannot be removed (in use by another program) keeps
; the uninstaller, the Start menu entry and the program-list entry, so that
; the uninstall can be run again; the run ends as failed (exit code 2).
Section "Uninstall"
    ClearErrors
    !insertmacro UninstallFiles
    Delete "$INSTDIR\${MANIFEST_NAME}"
    ${If} ${Errors}
        DetailPrint "削除できないファイルがあります。"
        MessageBox MB_OK|MB_ICONSTOP \
            "Fanfile のファイルの一部を削除できませんでした。Fanfile とそのファイルを使っているプログラムを終了してから、もう一度アンインストールしてください。" \
            /SD IDOK
        SetErrorLevel 2
        Abort
    ${EndIf}
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
