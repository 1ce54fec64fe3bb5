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
; running (silent, or the user chose Cancel); 6 no administrator rights for
; all users (refused, not given by the elevation, or a silent run without
; them); 7 installed the other way (for all users where this is for one user,
; or so), which the message names with its folder; 8 failed, and a file of
; the old installation could not be put back (it is left as NAME.old, which
; the message names); nothing changed but with 0 and 8. The uninstaller exits
; with 5 while the program runs and with 6 without the rights, and changes
; nothing then; with 2 where a file could not be removed (held open, say),
; the message naming it: the rest is removed, the entry kept for another try.
;
; Without the rights, the shown installer for all users starts itself again
; through UAC's consent (runas) with ELEVATED_SWITCH, and the uninstaller the
; one in the installation folder, in place (never a copy in a folder the user
; can write); each waits for that copy and ends with its exit status; a copy
; so started never asks again, and takes no HKCU for the asking user's.
;
; Built with -DTEST_SEAM (the test's builds only), it takes what Wine cannot
; do from its environment, which the copy inherits: BUKVOSDVIG_TEST_ACCOUNT=User
; makes a run without the switch a standard user's (Wine's limited token counts
; as an administrator's), BUKVOSDVIG_TEST_ELEVATED_ACCOUNT=User one with it (UAC
; off); BUKVOSDVIG_TEST_REFUSED=1 refuses the consent; BUKVOSDVIG_TEST_FAIL=
; registry or put-back fails the entry's writes or the moves of old files back.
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
; The rights of whoever starts it: for all users it asks for them for its work
; alone, so that what the last page starts runs as the user.
RequestExecutionLevel user
ManifestDPIAware true
; Windows' own look of the common controls, whose buttons can show the shield.
XPStyle on
; A file that cannot be written is retried or the install given up, never skipped.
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
!define MOVEFILE_DELAY_UNTIL_REBOOT 4
; Windows 7 with Service Pack 1.
!define MIN_BUILD 7601
!define EXIT_FAILED 2
!define EXIT_RUNNING 5
!define EXIT_NO_RIGHTS 6
!define EXIT_OTHER_MODE 7
!define EXIT_NOT_RESTORED 8
!define ELEVATED_SWITCH "/ELEVATED"
!define CLEANUP_SWITCH "/CLEANUP"
; SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI
!define ELEVATE_MASK 0x440
!define WAIT_FOREVER -1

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
; Drawn from the icon at twice their place's size, sharp up to 200 %; the
; uninstaller's header takes the installer's.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${HEADER}"

Var Mode          ; "all" or "user"
Var ModeGiven     ; 1 where the command line or an installation settled it
Var FolderGiven   ; the folder /D gave, or empty
Var Installed     ; the version installed in this mode, or empty
Var InstalledIn   ; where it is
Var AllUsersRadio
Var Admin         ; 1 where this process has administrator rights
Var Elevated      ; 1 where this process was started with ELEVATED_SWITCH
Var Failed        ; the file that could not be put in place, or removed
Var Lost          ; the files that could not be put back, or empty
Var Phase         ; how far the swap got: "aside" or "in"
Var OtherIn       ; the folder of the installation of the other mode, or empty
!ifdef TEST_SEAM
  Var FailSeam    ; the write to fail, or empty
!endif

; Russian's stock texts quote with "…", the installer's own with «…», as
; Russian print does: every page's text is the installer's own in Russian (the
; stock one in English), so that one page never shows both.
!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShieldOff
!insertmacro MUI_PAGE_WELCOME
; MIT asks for nothing to be agreed to: the licence is shown, and Next goes on.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_TOP "$(LicenseTop)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenseBottom)"
; The button that starts the work (on an upgrade the licence page's Next, else
; the folder page's Install) shows the shield where it asks for the consent.
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShieldOnUpgrade
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
Page custom ModePage ModePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderOnUpgrade
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShieldWhereAsked
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(FolderText)"
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShieldOff
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN ""
!define MUI_FINISHPAGE_RUN_FUNCTION RunProgram
!define MUI_FINISHPAGE_TEXT "$(FinishText)"
!insertmacro MUI_PAGE_FINISH
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(UnconfirmText)"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The installer speaks the user's language, or English where it is neither;
; its own texts in both are in installer_texts.nsh.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"
!include installer_texts.nsh

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductName "${NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileDescription "${NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} LegalCopyright "Copyright (c) 2026 the bukvosdvig authors, MIT License"

; Says TEXT with the stop icon (no box where silent) and ends with STATUS:
; HOW is Quit, or, in a section, Abort, which ends it as a failed install.
!macro STOP status text how
  MessageBox MB_OK|MB_ICONSTOP "${text}" /SD IDOK
  SetErrorLevel ${status}
  ${how}
!macroend

; Of the installer and the uninstaller (un.); like all here, they change $0-$9.
!macro SHARED un
; Asks, while the program runs, for it to be closed: Retry looks again, Cancel
; (and a silent run) ends with EXIT_RUNNING before anything is changed. The
; mutex of another user's copy cannot be opened, but is there all the same.
Function ${un}WaitUntilClosed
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
FunctionEnd

; Sets $Mode ("user", "all", or empty without either switch) and $Elevated
; from the command line, $Admin from the account.
Function ${un}ReadCommandLine
  ${${un}GetParameters} $2
  StrCpy $Mode ""
  StrCpy $Elevated 0
  ClearErrors
  ${${un}GetOptions} $2 "/ALLUSERS" $1
  ${IfNotThen} ${Errors} ${|} StrCpy $Mode all ${|}
  ClearErrors
  ${${un}GetOptions} $2 "/CURRENTUSER" $1
  ${IfNotThen} ${Errors} ${|} StrCpy $Mode user ${|}
  ClearErrors
  ${${un}GetOptions} $2 "${ELEVATED_SWITCH}" $1
  ${IfNotThen} ${Errors} ${|} StrCpy $Elevated 1 ${|}
  UserInfo::GetAccountType
  Pop $0
  !ifdef TEST_SEAM
    ReadEnvStr $1 BUKVOSDVIG_TEST_ACCOUNT
    ${IfThen} $Elevated == 1 ${|} ReadEnvStr $1 BUKVOSDVIG_TEST_ELEVATED_ACCOUNT ${|}
    ${IfThen} $1 != "" ${|} StrCpy $0 $1 ${|}
    ReadEnvStr $FailSeam BUKVOSDVIG_TEST_FAIL
  !endif
  StrCpy $Admin 0
  ${IfThen} $0 == Admin ${|} StrCpy $Admin 1 ${|}
FunctionEnd

; Starts the program $1 with the rights (ELEVATED_SWITCH and the parameters
; $2), waits for it and sets $0 to its exit status (the copy's own, not what
; it left behind), or to -1 where Windows did not start it (the user said No,
; or the shell could not) or this run cannot ask: silent, or itself so started.
Function ${un}Elevate
  StrCpy $0 -1
  ${If} ${Silent}
  ${OrIf} $Elevated == 1
    Return
  ${EndIf}
  !ifdef TEST_SEAM
    ReadEnvStr $3 BUKVOSDVIG_TEST_REFUSED
    ${IfThen} $3 == 1 ${|} StrCpy $1 "$1.refused" ${|}
  !endif
  System::Call '*(&w8 "runas") p .r3'
  System::Call '*(&w${NSIS_MAX_STRLEN} "$1") p .r4'
  System::Call '*(&w${NSIS_MAX_STRLEN} "${ELEVATED_SWITCH} $2") p .r5'
  ; SHELLEXECUTEINFOW on 64-bit Windows, its padding written out: 112 bytes,
  ; hProcess last. No box of the shell's: the caller says what went wrong.
  System::Call '*(i 112, i ${ELEVATE_MASK}, p $HWNDPARENT, p r3, p r4, p r5, p 0, \
    i ${SW_SHOWNORMAL}, i 0, p 0, p 0, p 0, p 0, i 0, i 0, p 0, p 0) p .r6'
  System::Call 'shell32::ShellExecuteExW(p r6) i .r7'
  ${If} $7 <> 0
    System::Call '*$6(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .r8)'
    ${If} $8 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p r8, i ${WAIT_FOREVER})'
      System::Call 'kernel32::GetExitCodeProcess(p r8, *i .r0)'
      System::Call 'kernel32::CloseHandle(p r8)'
    ${EndIf}
  ${EndIf}
  System::Free $6
  System::Free $5
  System::Free $4
  System::Free $3
FunctionEnd
!macroend
!insertmacro SHARED ""
!insertmacro SHARED "un."

; Sets $OtherIn to the folder of the installation of the mode that is not
; $Mode, or empty, and says where it is: one entry and one shortcut, never
; two. The copy with the rights may run in the administrator's account, whose
; HKCU is not the user's: the user's own copy has looked there.
Function FindOtherMode
  ${If} $Mode == user
    ReadRegStr $OtherIn HKLM "${UNINSTALL_KEY}" InstallLocation
    StrCpy $0 "$(OtherForAll)"
  ${ElseIf} $Elevated == 1
    StrCpy $OtherIn ""
  ${Else}
    ReadRegStr $OtherIn HKCU "${UNINSTALL_KEY}" InstallLocation
    StrCpy $0 "$(OtherForUser)"
  ${EndIf}
  ${IfThen} $OtherIn != "" ${|} MessageBox MB_OK|MB_ICONEXCLAMATION $0 /SD IDOK ${|}
FunctionEnd

; Sets the shell folders and SHCTX to $Mode, and reads what is installed in it.
Function UseMode
  SetShellVarContext all
  ${IfThen} $Mode == user ${|} SetShellVarContext current ${|}
  ReadRegStr $Installed SHCTX "${UNINSTALL_KEY}" DisplayVersion
  ReadRegStr $InstalledIn SHCTX "${UNINSTALL_KEY}" InstallLocation
  ${If} $Installed != ""
    ${VersionCompare} "${VERSION}" "$Installed" $0
    ; 2: the installed one is newer.
    ${If} $0 == 2
      !insertmacro STOP 4 "$(Downgrade)" Quit
    ${EndIf}
  ${EndIf}
  ; An upgrade stays where the installed version is.
  ${If} $InstalledIn != ""
    StrCpy $INSTDIR $InstalledIn
  ${ElseIf} $FolderGiven == ""
    StrCpy $INSTDIR "$PROGRAMFILES64\${LATIN_NAME}"
    ${IfThen} $Mode == user ${|} StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${LATIN_NAME}" ${|}
  ${EndIf}
FunctionEnd

Function .onInit
  SetRegView 64
  ${IfNot} ${AtLeastBuild} ${MIN_BUILD}
    !insertmacro STOP 3 "$(OldWindows)" Quit
  ${EndIf}
  ; Before the first page, not after the user has gone through them (and
  ; again where the work begins).
  ${IfNotThen} ${Silent} ${|} Call WaitUntilClosed ${|}
  Call ReadCommandLine
  StrCpy $FolderGiven $INSTDIR
  ; An installation for this user is the one this user upgrades; otherwise
  ; all users, unless asked.
  StrCpy $ModeGiven 1
  ${If} $Mode == ""
    ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" InstallLocation
    ReadRegStr $R2 HKLM "${UNINSTALL_KEY}" InstallLocation
    StrCpy $Mode all
    ${If} $R1 != ""
      StrCpy $Mode user
    ${ElseIf} $R2 == ""
      StrCpy $ModeGiven 0
    ${EndIf}
  ${EndIf}
  Call FindOtherMode
  ${If} $OtherIn != ""
    SetErrorLevel ${EXIT_OTHER_MODE}
    Quit
  ${EndIf}
  Call UseMode
FunctionEnd

Function ModePage
  ${IfThen} $ModeGiven == 1 ${|} Abort ${|}
  !insertmacro MUI_HEADER_TEXT "$(ModeTitle)" "$(ModeSubtitle)"
  Call ShieldOff
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 20u 100% 14u "$(ModeAll)"
  Pop $AllUsersRadio
  ${NSD_CreateRadioButton} 0 44u 100% 14u "$(ModeUser)"
  Pop $1
  ; A user who is no administrator is offered what needs no rights.
  ${If} $Mode == user
  ${OrIf} $Admin != 1
    ${NSD_Check} $1
  ${Else}
    ${NSD_Check} $AllUsersRadio
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $AllUsersRadio $0
  StrCpy $Mode user
  ${IfThen} $0 == ${BST_CHECKED} ${|} StrCpy $Mode all ${|}
  ; The page stays, for the other choice.
  Call FindOtherMode
  ${IfThen} $OtherIn != "" ${|} Abort ${|}
  Call UseMode
FunctionEnd

; A folder chosen for a new installation that is not the program's own gets
; one in it: those an installer is pointed at (Program Files, say) hold other
; programs too, and the uninstall removes the folder. Called where the work
; begins, whichever way the folder came (a leave function's change is lost).
Function AppendProgramFolder
  ${If} $InstalledIn == ""
    StrCpy $0 $INSTDIR 1 -1
    ${IfThen} $0 == "\" ${|} StrCpy $INSTDIR $INSTDIR -1 ${|}
    ${GetFileName} $INSTDIR $0
    ${If} $0 != "${LATIN_NAME}"
    ${AndIf} $0 != "${NAME}"
      StrCpy $INSTDIR "$INSTDIR\${LATIN_NAME}"
    ${EndIf}
  ${EndIf}
FunctionEnd

Function SkipFolderOnUpgrade
  ${IfThen} $InstalledIn != "" ${|} Abort ${|}
FunctionEnd

; The shield on the button that goes on; ShieldOff leaves the button in $0.
Function ShieldOff
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${BCM_SETSHIELD} 0 0
FunctionEnd

Function ShieldWhereAsked
  Call ShieldOff
  ${If} $Mode == all
  ${AndIf} $Admin != 1
    SendMessage $0 ${BCM_SETSHIELD} 0 1
  ${EndIf}
FunctionEnd

Function ShieldOnUpgrade
  Call ShieldOff
  ${IfThen} $InstalledIn != "" ${|} Call ShieldWhereAsked ${|}
FunctionEnd

Function RunProgram
  ; This process has the user's own rights (see RequestExecutionLevel).
  Exec '"$INSTDIR\bukvosdvig.exe"'
FunctionEnd

; The installed files, named here alone, with what each is made of: each
; step over them expands FOR_EACH_FILE with its macro (the program first,
; the uninstaller, which WriteUninstaller makes, last).
!macro FOR_EACH_FILE step
  !insertmacro ${step} bukvosdvig.exe "${EXE}"
  !insertmacro ${step} LICENSE.txt "${LICENSE}"
  !insertmacro ${step} CHANGELOG.txt "${CHANGELOG}"
  !insertmacro ${step} uninstall.exe ""
!macroend

!macro WRITE_NEW name source
  !if "${source}" == ""
    WriteUninstaller "$INSTDIR\${name}.new"
  !else
    File "/oname=${name}.new" "${source}"
  !endif
!macroend
!macro DELETE_NEW name _
  Delete "$INSTDIR\${name}.new"
!macroend
; Each new file is written beside the old one first (NAME.new); only when all
; are written do they take the old ones' places: each old file set aside
; (NAME.old), then each new one moved in. Where a move fails, Swap stops with
; $Failed set to the file and $Phase to the step it was in.
!macro SET_ASIDE name _
  ${If} ${FileExists} "$INSTDIR\${name}"
    Delete "$INSTDIR\${name}.old"
    System::Call 'kernel32::MoveFileExW(w "$INSTDIR\${name}", w "$INSTDIR\${name}.old", i 0) i .r0'
    ${If} $0 == 0
      StrCpy $Failed "${name}"
      Return
    ${EndIf}
  ${EndIf}
!macroend
!macro MOVE_IN name _
  System::Call 'kernel32::MoveFileExW(w "$INSTDIR\${name}.new", w "$INSTDIR\${name}", i 0) i .r0'
  ${If} $0 == 0
    StrCpy $Failed "${name}"
    Return
  ${EndIf}
!macroend
; Every file back where it was: a NAME.old is the old file, set aside by
; this swap; a NAME without one, once the moves in have begun, a new file.
; $Lost lists the files that could not be put back.
!macro PUT_BACK name _
  ${If} ${FileExists} "$INSTDIR\${name}.old"
    StrCpy $1 "$INSTDIR\${name}.old"
    !ifdef TEST_SEAM
      ${IfThen} $FailSeam == put-back ${|} StrCpy $1 "$1.not-there" ${|}
    !endif
    System::Call 'kernel32::MoveFileExW(w r1, w "$INSTDIR\${name}", i ${MOVEFILE_REPLACE_EXISTING}) i .r0'
    ${IfThen} $0 == 0 ${|} StrCpy $Lost "$Lost$\r$\n$INSTDIR\${name}.old" ${|}
  ${ElseIf} $Phase == in
    Delete "$INSTDIR\${name}"
  ${EndIf}
  Delete "$INSTDIR\${name}.new"
!macroend
!macro DROP_OLD name _
  Delete "$INSTDIR\${name}.old"
!macroend

Function Swap
  StrCpy $Failed ""
  StrCpy $Phase aside
  ; The program first: where it cannot be set aside, nothing is.
  !insertmacro FOR_EACH_FILE SET_ASIDE
  StrCpy $Phase in
  !insertmacro FOR_EACH_FILE MOVE_IN
FunctionEnd

; Puts the old installation back and ends with the status that says how far
; that went; $0 is the message for where everything went back.
Function PutBack
  StrCpy $Lost ""
  !insertmacro FOR_EACH_FILE PUT_BACK
  ${If} $Lost != ""
    !insertmacro STOP ${EXIT_NOT_RESTORED} "$(NotRestored)" Abort
  ${EndIf}
  !insertmacro STOP ${EXIT_FAILED} $0 Abort
FunctionEnd

; The shortcut and the uninstall entry of $INSTDIR; sets the error flag where
; any write failed.
Function Record
  ; The names of earlier versions' shortcut in both languages go first.
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$SMPROGRAMS\${NAME} (${LATIN_NAME}).lnk"
  ClearErrors
  CreateShortcut "$SMPROGRAMS\$(ProgramName).lnk" "$INSTDIR\bukvosdvig.exe" "" "$INSTDIR\bukvosdvig.exe" 0 \
    SW_SHOWNORMAL "" "$(Comment)"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayName "$(ProgramName)"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" Comments "$(Comment)"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" URLInfoAbout "${HOMEPAGE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" HelpLink "${HOMEPAGE}#readme"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" URLUpdateInfo "${HOMEPAGE}/releases"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\bukvosdvig.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  ; Quiet, the uninstaller runs in place (_?=, last and unquoted): started
  ; otherwise it copies itself away, starts the copy and returns 0 at once,
  ; and a deployment tool would take that for the uninstall's status.
  StrCpy $1 /ALLUSERS
  ${IfThen} $Mode == user ${|} StrCpy $1 /CURRENTUSER ${|}
  WriteRegStr SHCTX "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe" $1'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" $1 /S _?=$INSTDIR'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoRepair 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" EstimatedSize $2
  ; The version last: where a write fails, the entry still names the old.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  !ifdef TEST_SEAM
    ${IfThen} $FailSeam == registry ${|} SetErrors ${|}
  !endif
FunctionEnd

Function .onInstFailed
  !insertmacro FOR_EACH_FILE DELETE_NEW
  RMDir "$INSTDIR"
FunctionEnd

Section
  ; The uninstaller, which no File counts, for the folder page's "Space
  ; required": about its size (as the entry's EstimatedSize measures it).
  AddSize 170
  Call WaitUntilClosed
  Call AppendProgramFolder
  ; For all users without the rights: this same installer does the work
  ; silently with them, and its exit status is this one's; the copy being
  ; silent, what went wrong is said here.
  ${If} $Mode == all
  ${AndIf} $Admin != 1
    StrCpy $1 $EXEPATH
    StrCpy $2 "/S /ALLUSERS /D=$INSTDIR"
    Call Elevate
    ${If} $0 == -1
    ${OrIf} $0 == ${EXIT_NO_RIGHTS}
      !insertmacro STOP ${EXIT_NO_RIGHTS} "$(NotAllowed)" Quit
    ${ElseIf} $0 == ${EXIT_NOT_RESTORED}
      !insertmacro STOP $0 "$(NotElevatedLost)" Quit
    ${ElseIf} $0 != 0
      !insertmacro STOP $0 "$(NotElevated)" Quit
    ${EndIf}
    Return
  ${EndIf}

  SetOutPath "$INSTDIR"
  !insertmacro FOR_EACH_FILE WRITE_NEW
  ${GetSize} "$INSTDIR" "/M=*.new /S=0K" $2 $3 $4
  Call Swap
  ${If} $Failed != ""
    StrCpy $0 "$(NotReplaced)"
    Call PutBack
  ${EndIf}
  Call Record
  ${If} ${Errors}
    ${If} $Installed == ""
      Delete "$SMPROGRAMS\$(ProgramName).lnk"
      DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ${Else}
      WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayVersion "$Installed"
    ${EndIf}
    StrCpy $0 "$(NotRecorded)"
    Call PutBack
  ${EndIf}
  !insertmacro FOR_EACH_FILE DROP_OLD
SectionEnd

Function un.onInit
  SetRegView 64
  ; The copy that removes what an uninstaller run in place left: it waits
  ; for that to end (10 s at most), and removes itself at the next start
  ; where the rights allow.
  ${un.GetParameters} $R0
  ClearErrors
  ${un.GetOptions} $R0 "${CLEANUP_SWITCH}" $R1
  ${IfNot} ${Errors}
    ${For} $R1 1 100
      Delete "$INSTDIR\uninstall.exe"
      ${IfNotThen} ${FileExists} "$INSTDIR\uninstall.exe" ${|} ${Break} ${|}
      Sleep 100
    ${Next}
    RMDir "$INSTDIR"
    System::Call 'kernel32::MoveFileExW(w "$EXEPATH", p 0, i ${MOVEFILE_DELAY_UNTIL_REBOOT})'
    Quit
  ${EndIf}
  ; The entry says which installation this is; an uninstaller started by
  ; hand finds it by its folder.
  Call un.ReadCommandLine
  ${If} $Mode == ""
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" InstallLocation
    StrCpy $Mode all
    ${IfThen} $0 == $INSTDIR ${|} StrCpy $Mode user ${|}
  ${EndIf}
  SetShellVarContext all
  ${IfThen} $Mode == user ${|} SetShellVarContext current ${|}
  ; For all users without the rights, the installation folder's uninstaller,
  ; which only administrators may write, again with them, in place (_?=), not
  ; this process, maybe a copy the user could replace. Its exit status is this
  ; one's, its pages and messages its own.
  ${If} $Mode == all
  ${AndIf} $Admin != 1
    StrCpy $1 "$INSTDIR\uninstall.exe"
    StrCpy $2 '/ALLUSERS _?=$INSTDIR'
    Call un.Elevate
    ${If} $0 == -1
      !insertmacro STOP ${EXIT_NO_RIGHTS} "$(UnNotAllowed)" Quit
    ${EndIf}
    SetErrorLevel $0
    Quit
  ${EndIf}
  Call un.WaitUntilClosed
FunctionEnd

; The program first: while it cannot go, everything else stays, and the
; entry can uninstall again (EXIT_RUNNING). Another file that cannot go is
; named in $Failed, and the uninstaller stays with the entry.
!macro REMOVE name _
  !if ${name} == uninstall.exe
    ${IfThen} $Failed == "" ${|} Delete "$INSTDIR\${name}" ${|}
  !else
    ClearErrors
    Delete "$INSTDIR\${name}"
    ${If} ${Errors}
      !if ${name} == bukvosdvig.exe
        SetErrorLevel ${EXIT_RUNNING}
        Abort
      !endif
      StrCpy $Failed "${name}"
    ${EndIf}
  !endif
!macroend

Section Uninstall
  Call un.WaitUntilClosed
  StrCpy $Failed ""
  !insertmacro FOR_EACH_FILE REMOVE
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$SMPROGRAMS\${NAME} (${LATIN_NAME}).lnk"
  ; What is left, and the entry to remove it with, stay for another try.
  ${If} $Failed != ""
    !insertmacro STOP ${EXIT_FAILED} "$(NotRemoved)" Abort
  ${EndIf}
  ; Run in place (_?=), this very file cannot go while it runs (nor be moved:
  ; the uninstaller reads itself): a copy of it in a temporary folder removes
  ; it and the folder once this process has ended. A copy with the rights goes
  ; into Windows' own, where only administrators may change what they wrote.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    StrCpy $2 $TEMP
    ${IfThen} $Mode == all ${|} StrCpy $2 "$WINDIR\Temp" ${|}
    GetTempFileName $1 $2
    CopyFiles /SILENT "$INSTDIR\uninstall.exe" $1
    Exec '"$1" ${CLEANUP_SWITCH} _?=$INSTDIR'
  ${EndIf}
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
