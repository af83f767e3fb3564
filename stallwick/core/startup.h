#pragma once

// The program's start: what happens before and after the application object
// is created, and the run of the core controller.
namespace Startup {

// The process's own settings, first of all: a write past the file size limit
// (ulimit -f) fails, and is handled as any failed write, instead of ending
// the program.
void prepareProcess();

// Plug-ins are looked for in the program's own folder, its "platforms" and
// "imageformats" subfolders, then Qt's default folders; never relative to
// the working folder. Call before the application object exists.
void setLibraryPaths();

// Names and version of the program, its resources and its look. Windows are
// never closed implicitly: every end of the program is an explicit quit.
void prepareApplication();

// Creates and starts the core controller and runs the event loop; the loop's
// exit code.
int run();

} // namespace Startup
