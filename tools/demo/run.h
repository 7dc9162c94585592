// How the demo runs: in a window for a person, or, without a display or when asked for a
// picture or a saved form, on its own: it shows the sample (or the form it loaded), answers its message boxes
// itself, writes the window and each box to PNG files and says what they show.
#pragma once

#include <QString>

#include <cstdio>

namespace demo {

struct Options {
  QString form;        // a form file to load at start
  QString screenshot;  // where the window's picture goes; the boxes' pictures go beside it
  QString saveForm;    // where the form shown is saved before the demo quits
  bool trace = false;  // the host's low-level trace joins the event log
  bool quitAfterShow = false;
  bool quick = false;  // the window on Qt Quick instead of Qt Widgets
};

// Whether the environment names a display to open windows on (X11 or Wayland).
bool HasDisplay();

// Runs the demo on the application already made; gives the exit code. What the demo wrote
// goes to `out`, failures, each naming its cause and its file, to `err`.
int Run(const Options& options, std::FILE* out, std::FILE* err);

}  // namespace demo
