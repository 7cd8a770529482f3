// Keeps the toolkit from probing the display's OpenGL support while it opens the display.
//
// GTK asks for OpenGL as it opens an X display; that loads the system's GL driver, which with a software
// driver touches some 40 MiB of code, while Brelin draws nothing with OpenGL. GDK_GL=disable skips the
// probe. A value the user set is left alone, and the variable is taken away again once the toolkit has
// started, so programs Brelin starts see the environment it was given.
//
// Threads: the main thread, before the toolkit starts and while no other thread reads the environment.
#pragma once

namespace brelin {

// Sets GDK_GL=disable unless GDK_GL is set. Returns whether it set it.
bool skip_toolkit_gl_probe();

// Removes GDK_GL when `set_here`, the return of skip_toolkit_gl_probe; otherwise does nothing.
void end_toolkit_gl_probe_skip(bool set_here);

}  // namespace brelin
