; Installer of the Windows program.
;   makensis -DVERSION=1.2.3 -DSTAGE=<folder with DaltraUpdate.exe and its DLLs>
;            -DFILES=<uninstall list> -DOUTFILE=<setup.exe> DaltraUpdate.nsi
; FILES names every installed file (written by scripts/package-windows), so the uninstaller
; removes only those: the program may have been installed into a suite's own folder.
Unicode true
; A 32-bit program (the shops' client libraries are 32-bit), in the 32-bit Program Files folder
; ("Program Files (x86)" on 64-bit Windows) and the 32-bit registry view.
Target x86-unicode
SetCompressor /SOLID lzma

Name "DaltraUpdate ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES32\DaltraUpdate"
InstallDirRegKey HKLM "Software\DaltraUpdate" "InstallDir"
RequestExecutionLevel admin
LoadLanguageFile "${NSISDIR}\Contrib\Language files\PortugueseBR.nlf"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1046 "ProductName" "DaltraUpdate"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador do DaltraUpdate"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "LegalCopyright" "DaltraUpdate"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\DaltraUpdate"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
    SetRegView 32
    SetOutPath "$INSTDIR"
    File /r "${STAGE}/*"
    WriteUninstaller "$INSTDIR\Desinstalar DaltraUpdate.exe"
    CreateShortCut "$SMPROGRAMS\DaltraUpdate.lnk" "$INSTDIR\DaltraUpdate.exe"
    WriteRegStr HKLM "Software\DaltraUpdate" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "DaltraUpdate"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\DaltraUpdate.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Desinstalar DaltraUpdate.exe"'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetRegView 32
    !include "${FILES}"
    Delete "$INSTDIR\Desinstalar DaltraUpdate.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\DaltraUpdate.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "Software\DaltraUpdate"
SectionEnd
