#!/bin/sh
# The program itself, as a user starts it.
#   real_binary_test.sh <quillon> <screenshot folder>
# 1. Without a display it ends at once with exit status 1 and one line on stderr.
# 2. On the display of this test run (Xvfb), with a fresh home directory, it writes
#    quillon.ini within 10 s and shows its main window; the screen is then saved as
#    quillon-start.png in the screenshot folder, and the program is ended. It has printed
#    nothing on stderr (no toolkit warning about the sizes of its controls).
# 3. Under a window manager (openbox, when installed), started with a saved main window size
#    of 960 x 720 and ended through File > Exit, it prints nothing on stderr and saves the
#    same size again: the decorations do not make the window grow from start to start. When the
#    corpus is there, a layout opened through File > Recent Files prints nothing either.
set -u
program=$1
shots=$2
recent_dir=${3:-}
recent_file=t10.gds

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

errors=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "without a display the exit status is $status, not 1"
lines=$(printf '%s\n' "$errors" | wc -l)
[ -n "$errors" ] && [ "$lines" -eq 1 ] || fail "without a display stderr holds $lines lines: $errors"
echo "without a display: exit 1, stderr: $errors"

[ -n "${DISPLAY:-}" ] || fail "this part needs the display of the test run (Xvfb)"
home=$(mktemp -d)
wm=
trap 'kill "$pid" $wm 2>/dev/null; rm -rf "$home"' EXIT
HOME=$home "$program" 2>"$home/stderr.txt" &
pid=$!

waited=0
while [ ! -s "$home/quillon.ini" ]; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended before writing quillon.ini"
  [ "$waited" -lt 100 ] || fail "no quillon.ini within 10 s"
  sleep 0.1
  waited=$((waited + 1))
done
echo "quillon.ini after about $((waited * 100)) ms"

# The window is mapped once the window system knows it by its title.
waited=0
until xwininfo -root -tree 2>/dev/null | grep -q '"Quillon"'; do
  [ "$waited" -lt 100 ] || fail "no window titled Quillon within 10 s"
  sleep 0.1
  waited=$((waited + 1))
done
# Time to paint the first frame.
sleep 0.5
mkdir -p "$shots"
import -window root "$shots/quillon-start.png" || fail "import could not take the screenshot"
kill -0 "$pid" 2>/dev/null || fail "the program ended while it should be running"
kill "$pid"
wait "$pid" 2>/dev/null
[ ! -s "$home/stderr.txt" ] || fail "the start printed on stderr: $(cat "$home/stderr.txt")"
echo "screenshot: $shots/quillon-start.png"

if ! command -v openbox >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
  echo "openbox or xdotool missing: the start under a window manager is not tried"
  exit 0
fi
rm -rf "$home"/*
if [ -n "$recent_dir" ] && [ -f "$recent_dir/$recent_file" ]; then
  printf 'Quillon; Settings file V.3\nMAIN_WINDOW_SIZE=960,720\nLAST_LOADED_FILES=1\n%s\n%s\nEND_OF_FILE\n' \
    "$recent_file" "$recent_dir" >"$home/quillon.ini"
else
  recent_file=
  printf 'Quillon; Settings file V.3\nMAIN_WINDOW_SIZE=960,720\nEND_OF_FILE\n' >"$home/quillon.ini"
fi
HOME=$home openbox >/dev/null 2>&1 &
wm=$!
sleep 1
(cd "$home" && HOME=$home exec "$program" 2>"$home/stderr.txt") &
pid=$!
waited=0
until window=$(xdotool search --onlyvisible --name '^Quillon$' 2>/dev/null | head -1) && [ -n "$window" ]; do
  [ "$waited" -lt 100 ] || fail "under openbox: no window titled Quillon within 10 s"
  sleep 0.1
  waited=$((waited + 1))
done
sleep 1
xdotool windowactivate "$window" >/dev/null 2>&1
if [ -n "$recent_file" ]; then
  # Document windows are tabs, not windows of their own: the open shows in the screenshot and,
  # after the exit, in the directory the settings remember.
  xdotool key --delay 150 alt+f f 1
  sleep 3
  import -window root "$shots/quillon-opened.png" || fail "import could not take the screenshot"
fi
xdotool key --delay 100 alt+f x
waited=0
while kill -0 "$pid" 2>/dev/null; do
  [ "$waited" -lt 100 ] || fail "under openbox: File > Exit did not end the program within 10 s"
  sleep 0.1
  waited=$((waited + 1))
done
[ ! -s "$home/stderr.txt" ] || fail "under openbox the start or the open printed on stderr: $(cat "$home/stderr.txt")"
tr -d '\r' <"$home/quillon.ini" | grep -q '^MAIN_WINDOW_SIZE=960,720$' ||
  fail "under openbox the saved size changed: $(grep MAIN_WINDOW_SIZE "$home/quillon.ini")"
if [ -n "$recent_file" ]; then
  tr -d '\r' <"$home/quillon.ini" | grep -qxF "LAST_FILE_PATH=$recent_dir" ||
    fail "under openbox $recent_file was not opened: $(grep LAST_FILE_PATH "$home/quillon.ini")"
fi
echo "under openbox: no warning${recent_file:+ (start and opening $recent_file)}, size 960 x 720 kept"
