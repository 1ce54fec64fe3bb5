#!/usr/bin/env bash
# Screenshots of every page of the installer and the uninstaller, and of the
# box that Cancel asks, in English and in Russian at 100 % and 150 % (96 and
# 144 dpi), each in a Wine prefix of its own on a virtual X display, driven
# with real X input. Leaves WORKDIR/LANGUAGE-DPI/NN-page.png, to be looked at,
# and fails where a Russian page quotes with "…" (its own texts take «…»;
# the licence is shown in English, as it stands).
# Usage: installer_pages.sh SETUP.EXE PROBE.EXE WORKDIR
set -euo pipefail

for file in "$1" "$2"; do
  [[ -f $file ]] || { echo "${0##*/}: $file is not there; build it first" >&2; exit 1; }
done

if [[ -z ${BUKVOSDVIG_TEST_DISPLAY:-} ]]; then
  # shellcheck source-path=SCRIPTDIR source=../../tests/skip.sh
  source "$(dirname "$0")/../../tests/skip.sh"
  need_tools wine wineserver wineboot xvfb-run openbox xdotool wmctrl import localedef
  BUKVOSDVIG_TEST_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x960x24" "$0" "$@"
fi

# shellcheck source-path=SCRIPTDIR source=../../support/x_pointer.sh
source "$(dirname "$0")/../../support/x_pointer.sh"
setup=$(realpath "$1")
probe=$(realpath "$2")
licence_text=$(realpath "$(dirname "$0")/../../LICENSE")
work=$(realpath -m "$3")
patience=${BUKVOSDVIG_TEST_PATIENCE:-120}
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT

wait_for() {  # wait_for WHAT COMMAND...
  local what=$1 start=$SECONDS
  shift
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS - start >= patience)); then
      echo "timed out after $patience s waiting for $what" >&2
      return 1
    fi
    sleep 0.2
  done
}
texts() { wine "$probe" texts "$1" </dev/null 2>/dev/null | tr -d '\r'; }
shows() { texts "$1" | grep -q -- "$2"; }
press() {  # press TITLE CAPTION
  local where
  wait_for "the button \"$2\" in \"$1\"" wine "$probe" button "$1" "$2"
  where=$(wine "$probe" button "$1" "$2" </dev/null 2>/dev/null | tr -d '\r')
  # shellcheck disable=SC2086 # x and y
  pointer_to $where
  xdotool click 1
}
page=0
failures=0
shot() {  # shot NAME WINDOW_TITLE TEXT: once the window shows TEXT
  wait_for "$1 (\"$3\")" shows "$2" "$3" || {
    import -window root "$out/timed-out.png"
    echo "the screen then: $out/timed-out.png" >&2
    return 1
  }
  sleep 0.5
  page=$((page + 1))
  import -window root "$out/$(printf %02d "$page")-$1.png"
  echo "$out/$(printf %02d "$page")-$1.png"
  if [[ $language == ru ]] && texts "$2" | grep -vxF -f "$licence_text" | grep -F '"'; then
    echo "FAIL: the page $1 quotes with \"…\" (above)"
    failures=$((failures + 1))
  fi
  return 0
}

# BUKVOSDVIG_PAGES: the language-dpi pairs wanted, all four unless set.
for pair in ${BUKVOSDVIG_PAGES:-en-96 en-144 ru-96 ru-144}; do
  language=${pair%-*} dpi=${pair#*-}
  if [[ $language == ru ]]; then
    # Wine takes the user's language from the locale, made here where the
    # system has not got it (from the locales package's sources).
    if LANG=ru_RU.UTF-8 locale 2>&1 | grep -q 'Cannot set'; then
      mkdir -p "$work/locale"
      [[ -d $work/locale/ru_RU.UTF-8 ]] || localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8"
      export LOCPATH=$work/locale
    fi
    export LANG=ru_RU.UTF-8
    setup_title='Установка «Буквосдвиг»' uninstall_title='Удаление «Буквосдвиг»'
    next='Далее >' cancel='Отмена' no='Нет' install='Установить' finish='Готово' uninstall='Удалить' close='Закрыть'
    welcome='Вас приветствует' licence='Лицензионное' mode='Выбор пользователей' folder='Выбор папки'
    done_text='Завершение' confirm='Удаление' abort='Вы действительно'
  else
    export LANG=C.UTF-8
    unset LOCPATH
    setup_title='Буквосдвиг (Bukvosdvig) Setup' uninstall_title='Буквосдвиг (Bukvosdvig) Uninstall'
    next='Next >' cancel='Cancel' no='No' install='Install' finish='Finish' uninstall='Uninstall' close='Close'
    welcome='Welcome to' licence='License Agreement' mode='Choose Users' folder='Choose Install Location'
    done_text='Completing' confirm='Uninstall' abort='Are you sure'
  fi
  {
    out=$work/$language-$dpi
    export WINEPREFIX=$out/wineprefix
    wineserver -k 2>/dev/null || true
    rm -rf "$out"
    mkdir -p "$out"
    page=0
    wineboot -i </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
    wineserver -w
    # Every wait asks the probe: one that cannot run would wait out each patience.
    wine "$probe" texts "no such window" </dev/null >/dev/null 2>&1 || {
      echo "${0##*/}: $probe does not run under Wine" >&2
      exit 1
    }

    wine "$setup" </dev/null >/dev/null 2>&1 &
    installer=$!
    shot welcome "$setup_title" "$welcome"
    press "$setup_title" "$cancel"
    shot cancel-asks "$setup_title" "$abort"
    press "$setup_title" "$no"
    press "$setup_title" "$next"
    shot licence "$setup_title" "$licence"
    press "$setup_title" "$next"
    shot users "$setup_title" "$mode"
    press "$setup_title" "$next"
    shot folder "$setup_title" "$folder"
    press "$setup_title" "$install"
    shot finish "$setup_title" "$done_text"
    press "$setup_title" "$finish"
    wait "$installer" || true
    wait_for "the program started from the last page" xdotool search --name '^Буквосдвиг$'
    page=$((page + 1))
    sleep 1
    import -window root "$out/$(printf %02d "$page")-program.png"
    wait_for "the program to close" wmctrl -c 'Буквосдвиг' || true

    wine 'C:\Program Files\Bukvosdvig\uninstall.exe' </dev/null >/dev/null 2>&1 || true
    shot uninstall-confirm "$uninstall_title" "$confirm"
    press "$uninstall_title" "$uninstall"
    wait_for "the uninstall's last page" shows "$uninstall_title" "$close"
    shot uninstall-done "$uninstall_title" "$close"
    press "$uninstall_title" "$close"
    wineserver -k 2>/dev/null || true
  }
done
((failures == 0))
