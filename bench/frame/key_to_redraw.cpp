// Presses one key in a window with real X input and reports when the window's pixels change after it: the
// moment a program has taken the key and drawn its answer. Used by startup_time.sh.
//
//   key_to_redraw <window id> <key> [timeout in ms]
//
// The key is an X key name ("Down", "3") or modifiers and a key joined by "+" ("alt+s"); several keys
// separated by spaces ("Tab Down") are pressed one after the other and timed from the first.
// Waits until the window's image has held still for 50 ms (at most the timeout), gives the window the input
// focus, presses and releases the key, then reads the window's image until it differs. Prints
// "<ms from the key to the change> <wall-clock seconds of the change>"; exits 1 when nothing changed in time.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A hash of the window's pixels; 0 when the image could not be read.
std::uint64_t image_hash(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return 0;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  std::uint64_t hash = 1469598103934665603ULL;
  const auto bytes = static_cast<std::size_t>(image->bytes_per_line) * image->height;
  for (std::size_t at = 0; at < bytes; ++at) {
    hash = (hash ^ static_cast<unsigned char>(image->data[at])) * 1099511628211ULL;
  }
  XDestroyImage(image);
  return hash;
}

// A window that is not (yet) viewable cannot be read; such errors only mean "no image".
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

long elapsed_ms(Clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// The image once it held still for 50 ms, or the last one read when `timeout_ms` ran out.
std::uint64_t still_image(Display* display, Window window, long timeout_ms) {
  const Clock::time_point start = Clock::now();
  std::uint64_t last = image_hash(display, window);
  Clock::time_point same_since = Clock::now();
  while (elapsed_ms(start) < timeout_ms && elapsed_ms(same_since) < 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::uint64_t now = image_hash(display, window);
    if (now != last) {
      last = now;
      same_since = Clock::now();
    }
  }
  return last;
}

// The key codes of "alt+s" and the like, modifiers first; empty when a name is unknown.
std::vector<KeyCode> key_codes(Display* display, std::string_view keys) {
  std::vector<KeyCode> codes;
  while (!keys.empty()) {
    const std::size_t plus = keys.find('+');
    std::string name(keys.substr(0, plus));
    keys = plus == std::string_view::npos ? std::string_view() : keys.substr(plus + 1);
    if (name == "alt") name = "Alt_L";
    if (name == "ctrl") name = "Control_L";
    if (name == "shift") name = "Shift_L";
    const KeySym symbol = XStringToKeysym(name.c_str());
    if (symbol == NoSymbol) return {};
    codes.push_back(XKeysymToKeycode(display, symbol));
  }
  return codes;
}

void press(Display* display, const std::vector<KeyCode>& codes) {
  for (KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code)
    XTestFakeKeyEvent(display, *code, False, CurrentTime);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: key_to_redraw <window id> <key> [timeout ms]\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const long timeout_ms = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 20000;
  Display* display = XOpenDisplay(nullptr);
  std::vector<std::vector<KeyCode>> keys;
  for (std::string_view names = argv[2]; display != nullptr && !names.empty();) {
    const std::size_t space = names.find(' ');
    keys.push_back(key_codes(display, names.substr(0, space)));
    if (keys.back().empty()) keys.clear();
    names = space == std::string_view::npos || keys.empty() ? std::string_view() : names.substr(space + 1);
  }
  if (keys.empty()) {
    std::fprintf(stderr, "key_to_redraw: no display or unknown key %s\n", argv[2]);
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  const std::uint64_t before = still_image(display, window, timeout_ms);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  const Clock::time_point pressed = Clock::now();
  for (const std::vector<KeyCode>& codes : keys) press(display, codes);
  while (elapsed_ms(pressed) < timeout_ms) {
    if (image_hash(display, window) != before) {
      const double wall =
          std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
      std::printf("%ld %.3f\n", elapsed_ms(pressed), wall);
      XCloseDisplay(display);
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::printf("none\n");
  XCloseDisplay(display);
  return 1;
}
