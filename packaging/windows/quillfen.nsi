; The Windows installer: makensis -DVERSION=... -DBUILD=<build-win folder> -DOUTFILE=... quillfen.nsi
; (cmake/WindowsInstaller.cmake passes them). Runs with /S for a silent install; the
; uninstaller too.
; A 64-bit installer for a 64-bit plug-in: it writes the 64-bit registry and folders.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh

!define PRODUCT "Quillfen"
!define MAKER "Harlowe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define ARTEFACTS "${BUILD}/Quillfen_artefacts/Release"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Quillfen"
    SetShellVarContext all

    ; The VST3 bundle goes where every VST3 host looks.
    SetOutPath "$COMMONFILES64\VST3"
    File /r "${ARTEFACTS}/VST3/Quillfen.vst3"

    ; The Standalone and the renderer, each beside the presets and manual they read.
    SetOutPath "$INSTDIR"
    File "${ARTEFACTS}/Standalone/Quillfen.exe"
    File "${BUILD}/quillfen-render.exe"
    File /r "${ARTEFACTS}/Standalone/Resources"

    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Quillfen.exe"

    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Quillfen.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put there and nothing else: the user's presets and
; preferences in %APPDATA%\Quillfen stay.
Section "Uninstall"
    SetShellVarContext all
    RMDir /r "$COMMONFILES64\VST3\Quillfen.vst3"
    RMDir "$COMMONFILES64\VST3"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$INSTDIR\Quillfen.exe"
    Delete "$INSTDIR\quillfen-render.exe"
    RMDir /r "$INSTDIR\Resources"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
