#!/usr/bin/python3
"""One composite of a web process's GL trace (gl_trace.sh): its clears, uploads and draws.

usage: gl_frame.py TRACE [N]   (N: the composite N from the end, default 2)
A composite is the calls up to a glReadPixels of the window into shared memory; each draw is
printed with its program, texture, framebuffer, quad size and scissor, then the pixels drawn.
"""
import re, subprocess, sys

lines = subprocess.run(["apitrace", "dump", "--color=never", sys.argv[1]], capture_output=True, text=True).stdout.split("\n")
back = int(sys.argv[2]) if len(sys.argv) > 2 else 2
ends = [i for i, line in enumerate(lines) if "glReadPixels" in line]
if len(ends) <= back:
    sys.exit(f"only {len(ends)} composites in the trace")
state = {"program": None, "texture": None, "framebuffer": None, "scissor": None, "viewport": None}
model = [0.0] * 16
pixels = 0
PATTERNS = {
    "program": r"glUseProgram\(program = (\d+)",
    "texture": r"glBindTexture\(target = GL_TEXTURE_2D, texture = (\d+)",
    "framebuffer": r"glBindFramebuffer\(target = GL_FRAMEBUFFER, framebuffer = (\d+)",
    "viewport": r"glViewport\((x = .*)\)",
    "scissor": r"glScissor\((x = .*)\)",
}
for line in lines[ends[-back - 1] + 1:ends[-back] + 1]:
    for key, pattern in PATTERNS.items():
        m = re.search(pattern, line)
        if m:
            state[key] = m.group(1)
    m = re.search(r"location = 0, count = 1, transpose = GL_FALSE, value = \{([^}]*)\}", line)
    if m:
        model = [float(v) for v in m.group(1).split(",")]
    if "glClear(" in line:
        print(f"  clear framebuffer {state['framebuffer']} ({state['viewport']})")
    if "glTexSubImage2D" in line:
        m = re.search(r"width = (\d+), height = (\d+)", line)
        print(f"  upload {m.group(1)}x{m.group(2)}")
    if "glDrawArrays" in line:
        w, h = abs(model[0]), abs(model[5])
        pixels += int(w * h)
        print(f"draw program {state['program']} texture {state['texture']} framebuffer {state['framebuffer']} "
              f"quad {w:.0f}x{h:.0f} at ({model[12]:.0f},{model[13]:.0f}) scissor ({state['scissor']})")
print(f"{pixels} pixels drawn; {len(ends)} composites in the trace")
