#!/bin/sh
# The OpenGL calls of a plain window's web process, recorded by apitrace (Debian: apitrace,
# apitrace-tracers; not needed by the build or the tests). Runs bench/layers/run.mjs with the
# arguments given, in private network and mount namespaces, with a wrapper mounted over the
# engine's web process that preloads the tracer into it alone, and writes OUT (default
# /tmp/web.trace). Summarise a composite with gl_frame.py.
#
#   bench/layers/gl_trace.sh [-o OUT] -- --page dashboard --moving --wait 12 --seconds 4 --rounds 1 --css ' '
set -eu
out=/tmp/web.trace
if [ "${1:-}" = -o ]; then out=$2; shift 2; fi
[ "${1:-}" = -- ] && shift
here=$(cd "$(dirname "$0")" && pwd)
engine=/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitWebProcess
tracer=/usr/lib/x86_64-linux-gnu/apitrace/wrappers/egltrace.so
[ -e "$tracer" ] || { echo "needs apitrace-tracers ($tracer)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$engine" "$work/WebKitWebProcess.real"
# libepoxy asks a loaded libGL for glXGetCurrentContext; apitrace hands it its EGL wrapper,
# which has none, and the process aborts. The web process draws with EGL only: hide libGL.
cat > "$work/noglx.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <string.h>
void *dlopen(const char *name, int flags) {
  static void *(*next)(const char *, int);
  if (!next) next = dlsym(RTLD_NEXT, "dlopen");
  if (name && strstr(name, "libGL.so")) return NULL;
  return next(name, flags);
}
C
cc -shared -fPIC -O2 -o "$work/noglx.so" "$work/noglx.c" -ldl
cat > "$work/wrapper" <<W
#!/bin/sh
LD_PRELOAD="$work/noglx.so $tracer" TRACE_FILE="$out" exec "$work/WebKitWebProcess.real" "\$@"
W
chmod +x "$work/wrapper"
rm -f "$out"
WEBKIT_SKIA_ENABLE_CPU_RENDERING=${WEBKIT_SKIA_ENABLE_CPU_RENDERING:-1} unshare -n -m sh -c \
  'ip link set lo up && mount --bind "$0" "$1" && shift && exec node "$@"' \
  "$work/wrapper" "$engine" "$here/run.mjs" "$@"
echo "trace: $out" >&2
