; The Windows installer of Буквосдвиг, for all users (under Program Files,
; 64-bit) or for the one user who runs it (under %LOCALAPPDATA%\Programs, no
; administrator rights needed): the program, its licence and changelog, a
; Start-menu shortcut and an entry in "Apps and features".
;
; Command line: /S silent; /ALLUSERS or /CURRENTUSER instead of the page that
; asks; /D=FOLDER (last) for a new installation's folder. An installed version
; is upgraded where it is; an older one than installed is refused.
; Exit status: 0 installed; 1 cancelled; 2 failed, the old installation kept;
; 3 Windows older than 7 SP1; 4 a newer version installed; 5 Буквосдвиг is
; running (silent, or the user chose Cancel); nothing changed but with 0.
; The uninstaller exits with 5 while the program runs, and changes nothing.
;
; makensis -INPUTCHARSET UTF8 -DVERSION=1.2.3 -DEXE=bukvosdvig.exe -DICON=bukvosdvig.ico
;          -DLICENSE=LICENSE.txt -DCHANGELOG=CHANGELOG.txt -DWIZARD=wizard.bmp -DHEADER=header.bmp
;          -DHOMEPAGE=https://... -DOUTFILE=setup.exe bukvosdvig.nsi

!ifndef VERSION | EXE | ICON | LICENSE | CHANGELOG | WIZARD | HEADER | HOMEPAGE | OUTFILE
  !error "define VERSION, EXE, ICON, LICENSE, CHANGELOG, WIZARD, HEADER, HOMEPAGE and OUTFILE"
!endif

Unicode true
Target amd64-unicode
; The same sources give the same installer: no file dates inside it.
SetDateSave off
SetCompressor /SOLID lzma
; The installer runs with the rights of whoever starts it: an install for one
; user needs no more, and one for all users asks for them (runas) for its
; work alone, so that what the last page starts runs as the user, not as the
; administrator who allowed the install.
RequestExecutionLevel user
ManifestDPIAware true
; A file that cannot be written is retried or the install given up, never
; skipped: a skipped file would make an installation in part.
AllowSkipFiles off

!define NAME "Буквосдвиг"
!define LATIN_NAME "Bukvosdvig"
!define PUBLISHER "The bukvosdvig authors"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\bukvosdvig"
; Held by the running program (ui/win32/main.cpp).
!define RUNNING_MUTEX "Global\Bukvosdvig.Running"
!define SYNCHRONIZE 0x00100000
!define ERROR_ACCESS_DENIED 5
!define MOVEFILE_REPLACE_EXISTING 1
!define EXIT_RUNNING 5

Name "$(ProgramName)" "$(ProgramNameInText)"
; In Russian the name is quoted after the word it follows.
Caption "$(SetupCaption)"
UninstallCaption "$(UninstallCaption)"
OutFile "${OUTFILE}"
BrandingText "${NAME} ${VERSION}"

!include MUI2.nsh
!include LogicLib.nsh
!include WinVer.nsh
!include WordFunc.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "$(AbortWarning)"
!define MUI_UNABORTWARNING
!define MUI_UNABORTWARNING_TEXT "$(UnabortWarning)"
; Drawn from the icon at twice the size of their place, so that they stay
; sharp up to 200 %.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WIZARD}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${HEADER}"
!define MUI_HEADERIMAGE_UNBITMAP "${HEADER}"

Var Mode          ; "all" or "user"
Var ModeGiven     ; 1 where the command line or an installation settled it
Var FolderGiven   ; 1 where /D gave the folder
Var Installed     ; the version installed in this mode, or empty
Var InstalledIn   ; where it is
Var AllUsersRadio

!insertmacro MUI_PAGE_WELCOME
; MIT asks for nothing to be agreed to: the licence is shown, and Next goes on.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenseBottom)"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
Page custom ModePage ModePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderOnUpgrade
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN ""
!define MUI_FINISHPAGE_RUN_FUNCTION RunProgram
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The installer speaks the user's language, or English where it is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

; In English the Latin name comes too, for Start search to find it by.
LangString ProgramName ${LANG_ENGLISH} "${NAME} (${LATIN_NAME})"
LangString ProgramName ${LANG_RUSSIAN} "${NAME}"
LangString ProgramNameInText ${LANG_ENGLISH} "${NAME} (${LATIN_NAME})"
LangString ProgramNameInText ${LANG_RUSSIAN} "«${NAME}»"
LangString SetupCaption ${LANG_ENGLISH} "${NAME} (${LATIN_NAME}) Setup"
LangString SetupCaption ${LANG_RUSSIAN} "Установка «${NAME}»"
LangString UninstallCaption ${LANG_ENGLISH} "${NAME} (${LATIN_NAME}) Uninstall"
LangString UninstallCaption ${LANG_RUSSIAN} "Удаление «${NAME}»"
LangString AbortWarning ${LANG_ENGLISH} "Are you sure you want to quit ${NAME} (${LATIN_NAME}) Setup?"
LangString AbortWarning ${LANG_RUSSIAN} "Вы действительно хотите отменить установку «${NAME}»?"
LangString UnabortWarning ${LANG_ENGLISH} "Are you sure you want to quit ${NAME} (${LATIN_NAME}) Uninstall?"
LangString UnabortWarning ${LANG_RUSSIAN} "Вы действительно хотите отменить удаление «${NAME}»?"
LangString Comment ${LANG_ENGLISH} "Shifts the Russian letters of a text"
LangString Comment ${LANG_RUSSIAN} "Сдвигает русские буквы текста по алфавиту"
LangString LicenseBottom ${LANG_ENGLISH} "The program is free under the MIT License: there is nothing to agree to. Press Next to go on."
LangString LicenseBottom ${LANG_RUSSIAN} "Программа свободна по лицензии MIT, соглашаться ни с чем не нужно. Нажмите «Далее», чтобы продолжить."
LangString OldWindows ${LANG_ENGLISH} "${NAME} needs Windows 7 with Service Pack 1 or newer."
LangString OldWindows ${LANG_RUSSIAN} "Для программы «${NAME}» нужна Windows 7 с пакетом обновления 1 или новее."
LangString Downgrade ${LANG_ENGLISH} "${NAME} $Installed is installed, newer than this ${VERSION}. Uninstall it first to install an older version."
LangString Downgrade ${LANG_RUSSIAN} "Уже установлена программа «${NAME}» $Installed, она новее этой (${VERSION}). Чтобы поставить старую версию, сначала удалите новую."
LangString Running ${LANG_ENGLISH} "${NAME} is running. Close it and press Retry, or press Cancel to leave everything as it is."
LangString Running ${LANG_RUSSIAN} "Программа «${NAME}» запущена. Закройте её и нажмите «Повтор» или нажмите «Отмена», чтобы ничего не менять."
LangString ModeTitle ${LANG_ENGLISH} "Choose Users"
LangString ModeTitle ${LANG_RUSSIAN} "Выбор пользователей"
LangString ModeSubtitle ${LANG_ENGLISH} "Choose for whom to install ${NAME}."
LangString ModeSubtitle ${LANG_RUSSIAN} "Выберите, для кого установить программу «${NAME}»."
LangString ModeAll ${LANG_ENGLISH} "For &all users of this computer (needs administrator rights)"
LangString ModeAll ${LANG_RUSSIAN} "Для &всех пользователей компьютера (нужны права администратора)"
LangString ModeUser ${LANG_ENGLISH} "Only for &me (no administrator rights needed)"
LangString ModeUser ${LANG_RUSSIAN} "Только для &меня (права администратора не нужны)"
LangString NotElevated ${LANG_ENGLISH} "The installation for all users was not allowed or did not finish; nothing was changed."
LangString NotElevated ${LANG_RUSSIAN} "Установку для всех пользователей не разрешили, или она не завершилась; ничего не изменено."
LangString NotReplaced ${LANG_ENGLISH} "Cannot replace $INSTDIR\bukvosdvig.exe; the installed version is kept."
LangString NotReplaced ${LANG_RUSSIAN} "Не удаётся заменить $INSTDIR\bukvosdvig.exe; установленная версия оставлена."

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductName "${NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileDescription "${NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} LegalCopyright "Copyright (c) 2026 the bukvosdvig authors, MIT License"

; Asks, while the program runs, for it to be closed: Retry looks again, Cancel
; (and a silent run) ends with EXIT_RUNNING before anything is changed. The
; mutex of another user's copy cannot be opened, but is there all the same.
!macro WAIT_UNTIL_CLOSED un
Function ${un}WaitUntilClosed
  Push $0
  Push $1
  ${Do}
    System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${RUNNING_MUTEX}") p .r0 ?e'
    Pop $1
    ${If} $0 P<> 0
      System::Call 'kernel32::CloseHandle(p r0)'
    ${ElseIf} $1 <> ${ERROR_ACCESS_DENIED}
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(Running)" /SD IDCANCEL IDRETRY again
    SetErrorLevel ${EXIT_RUNNING}
    Quit
    again:
  ${Loop}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_CLOSED ""
!insertmacro WAIT_UNTIL_CLOSED "un."

; Sets the shell folders and SHCTX to $Mode, and reads what is installed in it.
Function UseMode
  ${If} $Mode == user
    SetShellVarContext current
  ${Else}
    SetShellVarContext all
  ${EndIf}
  ReadRegStr $Installed SHCTX "${UNINSTALL_KEY}" DisplayVersion
  ReadRegStr $InstalledIn SHCTX "${UNINSTALL_KEY}" InstallLocation
  ${If} $Installed != ""
    ; 0 equal, 1 this one newer, 2 the installed one newer.
    ${VersionCompare} "${VERSION}" "$Installed" $0
    ${If} $0 == 2
      MessageBox MB_OK|MB_ICONSTOP "$(Downgrade)" /SD IDOK
      SetErrorLevel 4
      Quit
    ${EndIf}
  ${EndIf}
  ; An upgrade stays where the installed version is.
  ${If} $InstalledIn != ""
    StrCpy $INSTDIR $InstalledIn
  ${ElseIf} $FolderGiven != 1
    ${If} $Mode == user
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${LATIN_NAME}"
    ${Else}
      StrCpy $INSTDIR "$PROGRAMFILES64\${LATIN_NAME}"
    ${EndIf}
  ${EndIf}
FunctionEnd

Function .onInit
  SetRegView 64
  StrCpy $0 0
  ${IfNot} ${AtLeastWin7}
    StrCpy $0 1
  ${ElseIf} ${IsWin7}
  ${AndIfNot} ${AtLeastServicePack} 1
    StrCpy $0 1
  ${EndIf}
  ${If} $0 == 1
    MessageBox MB_OK|MB_ICONSTOP "$(OldWindows)" /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
  StrCpy $FolderGiven 0
  ${If} $INSTDIR != ""
    StrCpy $FolderGiven 1
  ${EndIf}
  ; An installation for this user is the one this user upgrades; otherwise
  ; all users, unless asked.
  StrCpy $ModeGiven 1
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/CURRENTUSER" $R1
  ${IfNot} ${Errors}
    StrCpy $Mode user
  ${Else}
    ClearErrors
    ${GetOptions} $R0 "/ALLUSERS" $R1
    ${IfNot} ${Errors}
      StrCpy $Mode all
    ${Else}
      ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" InstallLocation
      ReadRegStr $R2 HKLM "${UNINSTALL_KEY}" InstallLocation
      ${If} $R1 != ""
        StrCpy $Mode user
      ${ElseIf} $R2 != ""
        StrCpy $Mode all
      ${Else}
        StrCpy $Mode all
        StrCpy $ModeGiven 0
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Call UseMode
FunctionEnd

Function ModePage
  ${If} $ModeGiven == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "$(ModeTitle)" "$(ModeSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 20u 100% 14u "$(ModeAll)"
  Pop $AllUsersRadio
  ${NSD_CreateRadioButton} 0 44u 100% 14u "$(ModeUser)"
  Pop $1
  ${If} $Mode == user
    ${NSD_Check} $1
  ${Else}
    ${NSD_Check} $AllUsersRadio
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $AllUsersRadio $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $Mode all
  ${Else}
    StrCpy $Mode user
  ${EndIf}
  Call UseMode
FunctionEnd

Function SkipFolderOnUpgrade
  ${If} $InstalledIn != ""
    Abort
  ${EndIf}
FunctionEnd

Function RunProgram
  ; This process has the user's own rights (see RequestExecutionLevel).
  Exec '"$INSTDIR\bukvosdvig.exe"'
FunctionEnd

; Each new file is written beside the old one first; only when all are
; written do they take the old ones' places, each in one step. Failing before
; that leaves the old installation as it was (.onInstFailed takes the new
; files away).
!macro PUT_IN_PLACE name
  System::Call 'kernel32::MoveFileExW(w "$INSTDIR\${name}.new", w "$INSTDIR\${name}", i ${MOVEFILE_REPLACE_EXISTING}) i .r0'
!macroend

Function .onInstFailed
  Delete "$INSTDIR\bukvosdvig.exe.new"
  Delete "$INSTDIR\LICENSE.txt.new"
  Delete "$INSTDIR\CHANGELOG.txt.new"
  Delete "$INSTDIR\uninstall.exe.new"
  RMDir "$INSTDIR"
FunctionEnd

Section
  Call WaitUntilClosed
  ; For all users without the rights: this same installer does the work
  ; silently with them, and what it did is read back from the entry it wrote.
  UserInfo::GetAccountType
  Pop $0
  ${If} $Mode == all
  ${AndIfNot} ${Silent}
  ${AndIf} $0 != Admin
    ClearErrors
    ExecShellWait runas "$EXEPATH" "/S /ALLUSERS /D=$INSTDIR"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" DisplayVersion
    ReadRegStr $2 HKLM "${UNINSTALL_KEY}" InstallLocation
    ${If} ${Errors}
    ${OrIf} $1 != "${VERSION}"
    ${OrIf} $2 != $INSTDIR
      MessageBox MB_OK|MB_ICONSTOP "$(NotElevated)"
      Abort
    ${EndIf}
    Return
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "/oname=bukvosdvig.exe.new" "${EXE}"
  File "/oname=LICENSE.txt.new" "${LICENSE}"
  File "/oname=CHANGELOG.txt.new" "${CHANGELOG}"
  WriteUninstaller "$INSTDIR\uninstall.exe.new"
  ; The program first: where it cannot be replaced, nothing is.
  !insertmacro PUT_IN_PLACE bukvosdvig.exe
  ${If} $0 == 0
    MessageBox MB_OK|MB_ICONSTOP "$(NotReplaced)" /SD IDOK
    Abort
  ${EndIf}
  !insertmacro PUT_IN_PLACE LICENSE.txt
  !insertmacro PUT_IN_PLACE CHANGELOG.txt
  !insertmacro PUT_IN_PLACE uninstall.exe

  ; The names of earlier versions' shortcut in both languages go first.
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$SMPROGRAMS\${NAME} (${LATIN_NAME}).lnk"
  CreateShortcut "$SMPROGRAMS\$(ProgramName).lnk" "$INSTDIR\bukvosdvig.exe" "" "$INSTDIR\bukvosdvig.exe" 0 \
    SW_SHOWNORMAL "" "$(Comment)"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayName "$(ProgramName)"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" Comments "$(Comment)"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" URLInfoAbout "${HOMEPAGE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" HelpLink "${HOMEPAGE}#readme"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" URLUpdateInfo "${HOMEPAGE}/releases"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\bukvosdvig.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  ${If} $Mode == user
    WriteRegStr SHCTX "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe" /CURRENTUSER'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /CURRENTUSER /S'
  ${Else}
    WriteRegStr SHCTX "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe" /ALLUSERS'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /ALLUSERS /S'
  ${EndIf}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoRepair 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" EstimatedSize $0
SectionEnd

Function un.onInit
  SetRegView 64
  ; The entry says which installation this is; an uninstaller started by
  ; hand finds it by its folder.
  ${un.GetParameters} $R0
  ClearErrors
  ${un.GetOptions} $R0 "/CURRENTUSER" $R1
  ${IfNot} ${Errors}
    StrCpy $Mode user
  ${Else}
    ClearErrors
    ${un.GetOptions} $R0 "/ALLUSERS" $R1
    ${IfNot} ${Errors}
      StrCpy $Mode all
    ${Else}
      ReadRegStr $R2 HKCU "${UNINSTALL_KEY}" InstallLocation
      StrCpy $Mode all
      ${If} $R2 == $INSTDIR
        StrCpy $Mode user
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $Mode == user
    SetShellVarContext current
  ${Else}
    SetShellVarContext all
    ; Without the rights, the same uninstaller again with them.
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != Admin
    ${AndIfNot} ${Silent}
      ; This is the copy the uninstaller made of itself, which has lost its
      ; _?= argument: given again, the copy runs in place, on this folder,
      ; and is waited for.
      ExecShellWait runas "$EXEPATH" '$R0 _?=$INSTDIR'
      Quit
    ${EndIf}
  ${EndIf}
  Call un.WaitUntilClosed
FunctionEnd

Section Uninstall
  Call un.WaitUntilClosed
  ; The program first: while it cannot go, everything else stays, and the
  ; entry can uninstall again.
  ClearErrors
  Delete "$INSTDIR\bukvosdvig.exe"
  ${If} ${Errors}
    SetErrorLevel ${EXIT_RUNNING}
    Abort
  ${EndIf}
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$SMPROGRAMS\${NAME} (${LATIN_NAME}).lnk"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\CHANGELOG.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
