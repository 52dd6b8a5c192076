/*
 * Runs a headless compositor for a test, photographs its output and drives mutter's pointer and
 * keyboard over D-Bus. The Compositor constructor builds a command line for the kind, starts it in
 * a DesktopSession and waits for it in WaitUntilReady, which fills socket_; an empty socket_ is
 * how failure shows. The client environment, the started clients and the screenshots all rest on
 * that name. RemoteDesktop is separate: it needs only the bus address, and its input methods go
 * through Call on the session its constructor opened.
 */
#include "tests/e2e/e2e_wayland.h"

#include <dbus/dbus.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

constexpr double kPatience = 20;

std::string TextOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first file in `folder` whose name starts with `prefix` (and is no
// lock file).
std::string FileStarting(const std::string& folder, const std::string& prefix) {
  // With the error code, a folder that cannot be opened gives an empty walk instead of an
  // exception, and so an empty name. The order of entries is unspecified, so the prefix should
  // match one file.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename();
    if (name.starts_with(prefix) && !name.ends_with(".lock")) return name;
  }
  return "";
}

// Whether a client can connect to the socket at `path`: a compositor makes
// the socket's file a moment before it listens on it.
bool Listening(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its terminating zero, which the zeroed address supplies.
  if (path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const bool connected = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return connected;
}

// %g writes no trailing zeros, so 2.0 becomes "2" and 1.5 stays "1.5", the form the configuration,
// the command lines and the check of sway's answer share.
std::string ScaleText(double scale) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", scale);
  return text;
}

// The compositor's program, which kwin keeps in a file with a capability
// (to raise its own limits) that a process without that capability in its
// bounding set cannot run: a plain copy of it in the session's folder runs.
std::string KwinProgram(const std::string& folder) {
  // Asking for the help text shows whether the installed program can be executed here at all,
  // without starting a compositor.
  Program probe({"kwin_wayland", "--help"}, {}, "/dev/null");
  if (probe.Started() && probe.WaitForExit(kPatience) == 0) return "kwin_wayland";
  const std::string copy = folder + "/kwin_wayland";
  std::error_code error;
  // The capability is an extended attribute of the file, and copy_file carries over only contents
  // and permissions. If the copy fails, the plain name is used after all.
  std::filesystem::copy_file("/usr/bin/kwin_wayland", copy, error);
  return error ? "kwin_wayland" : copy;
}

}  // namespace

bool Compositor::Installed(Kind kind) {
  if (!HaveTool("dbus-daemon")) return false;
  switch (kind) {
    case Kind::Sway:
      // setpriv matters only to root, for whom the constructor starts sway as another user.
      return HaveTool("sway") && HaveTool("swaymsg") && HaveTool("grim") && HaveTool("wtype") &&
             (getuid() != 0 || HaveTool("setpriv"));
    case Kind::Weston:
      // convert is needed because the screenshooter writes PNG and ReadPpm reads only PPM.
      return HaveTool("weston") && HaveTool("weston-screenshooter") && HaveTool("convert");
    case Kind::Mutter:
      return HaveTool("mutter");
    case Kind::Kwin:
      return HaveTool("kwin_wayland");
  }
  return false;
}

const char* Compositor::Name(Kind kind) {
  switch (kind) {
    case Kind::Sway:
      return "sway";
    case Kind::Weston:
      return "weston";
    case Kind::Mutter:
      return "mutter";
    case Kind::Kwin:
      return "kwin_wayland";
  }
  return "";
}

// Each early return leaves socket_ empty, so Ok() answers false and the caller can still read the
// log.
Compositor::Compositor(Kind kind, int physicalWidth, int physicalHeight, double scale, const std::string& socket)
    : kind_(kind), wanted_(socket) {
  session_ = std::make_unique<DesktopSession>(std::vector<std::string>{"DISPLAY="});
  if (!session_->Ok()) return;
  const std::string folder = session_->Folder();
  runtime_ = folder + "/runtime";
  log_ = folder + "/compositor.log";
  const std::string width = std::to_string(physicalWidth), height = std::to_string(physicalHeight);
  std::vector<std::string> argv;
  switch (kind) {
    case Kind::Sway: {
      // Its commands run once its outputs are set up: the last one tells
      // the test so.
      std::ofstream(folder + "/sway.conf")
          << "xwayland disable\n"
          << "output HEADLESS-1 resolution " << width << "x" << height << " scale " << ScaleText(scale) << "\n"
          << "exec touch " << runtime_ << "/outputs-ready\n";
      // sway may run as `nobody`, who must be able to read this file whatever the test's umask is.
      chmod((folder + "/sway.conf").c_str(), 0644);
      // env takes these settings first and then runs what follows, so setpriv and sway have to be
      // appended after them. The one headless output gets the name HEADLESS-1, which the
      // configuration refers to.
      argv = {"env", "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
              "WLR_HEADLESS_OUTPUTS=1"};
      if (getuid() == 0) {
        // Its runtime folder and home are its own; the session's folder
        // only lets it through.
        const passwd* nobody = getpwnam("nobody");
        const group* nogroup = getgrnam("nogroup");
        if (!nobody || !nogroup) return;
        chmod(folder.c_str(), 0711);
        for (const char* own : {"/runtime", "/home", "/config", "/cache", "/data"}) {
          // The folders must change hands before sway starts, since it makes its sockets and the
          // ready mark in the runtime folder as `nobody`.
          if (chown((folder + own).c_str(), nobody->pw_uid, nogroup->gr_gid) != 0) return;
        }
        // setpriv insists on being told what to do with the supplementary groups when it changes
        // the group; clearing them drops root's.
        argv.insert(argv.end(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
      }
      argv.insert(argv.end(), {"sway", "-c", folder + "/sway.conf"});
      break;
    }
    case Kind::Weston:
      // --debug lets an ordinary client such as the screenshooter capture the output, and an idle
      // time of 0 keeps the screen from blanking during a long test.
      argv = {"weston",           "--backend=headless-backend.so",
              "--use-pixman",     "--debug",
              "--width=" + width, "--height=" + height,
              "--idle-time=0",    "--socket=" + socket,
              "--log=" + log_};
      break;
    case Kind::Mutter:
      argv = {"mutter",
              "--wayland",
              "--headless",
              "--no-x11",
              "--virtual-monitor",
              width + "x" + height,
              "--wayland-display=" + socket};
      break;
    case Kind::Kwin:
      // kwin is given the size divided by the scale, cut to whole units: 1920 at 1.5 becomes 1280,
      // and 1000 at 1.5 becomes 666.
      argv = {KwinProgram(folder),
              "--virtual",
              "--width",
              std::to_string(static_cast<int>(physicalWidth / scale)),
              "--height",
              std::to_string(static_cast<int>(physicalHeight / scale)),
              "--scale",
              ScaleText(scale),
              "--no-lockscreen",
              "--no-global-shortcuts",
              "--no-kactivities",
              "--socket",
              socket};
      break;
  }
  // weston writes compositor.log itself through --log, so its standard output goes to another
  // file; for the others that output is the log.
  Program& started = session_->Start(argv, kind == Kind::Weston ? "compositor.out" : "compositor.log");
  if (!started.Started()) return;
  // WaitUntilReady sets socket_ as soon as the file appears, so a failure at a later step has to
  // clear it for Ok() to be false.
  if (!WaitUntilReady(physicalWidth, physicalHeight, scale)) socket_.clear();
}

Compositor::~Compositor() = default;

// Its socket is open, and (sway, whose output takes its size and scale from
// the configuration after the socket is open) its output is as asked: sway
// runs the configuration's commands once its outputs are set up, and the
// last one marks that in the runtime folder.
bool Compositor::WaitUntilReady(int physicalWidth, int physicalHeight, double scale) {
  std::string ipc;
  const bool up = WaitInFolder(
      runtime_,
      [&] {
        // sway chooses its own socket name, so any wayland- socket in this private folder is
        // taken; the others must show the name asked for.
        socket_ = FileStarting(runtime_, kind_ == Kind::Sway ? "wayland-" : wanted_);
        if (kind_ != Kind::Sway) return !socket_.empty();
        ipc = FileStarting(runtime_, "sway-ipc.");
        return !socket_.empty() && !ipc.empty() && std::filesystem::exists(runtime_ + "/outputs-ready");
      },
      kPatience);
  if (!up) return false;
  if (kind_ != Kind::Sway) {
    // Between the socket's file and its listening no file changes: asked
    // again each millisecond, for the moment that takes.
    return WaitUntil(
        [&] {
          if (Listening(SocketPath())) return true;
          poll(nullptr, 0, 1);
          return false;
        },
        kPatience);
  }
  const std::string outputs = Folder() + "/outputs.json";
  // sway prints a whole scale with one decimal: 2 is looked for as 2.0, while 1.5 stays as it is.
  const std::string scaleField = "\"scale\": " + ScaleText(scale) + (scale == static_cast<int>(scale) ? ".0" : "");
  // This is matched as text, so the line break and the six spaces must be just as swaymsg prints
  // them.
  const std::string modeField =
      "\"width\": " + std::to_string(physicalWidth) + ",\n      \"height\": " + std::to_string(physicalHeight);
  Program ask({"swaymsg", "-s", runtime_ + "/" + ipc, "-t", "get_outputs", "-r"}, ClientEnvironment(), outputs);
  if (ask.WaitForExit(kPatience) != 0) return false;
  const std::string said = TextOf(outputs);
  return said.find(scaleField) != std::string::npos && said.find(modeField) != std::string::npos;
}

std::string Compositor::Log() const { return TextOf(log_); }

// Useful only once socket_ is known; WaitUntilReady calls it for swaymsg after finding the name.
std::vector<std::string> Compositor::ClientEnvironment() const {
  std::vector<std::string> environment = session_->Environment();
  environment.insert(environment.end(), {"WAYLAND_DISPLAY=" + socket_, "DISPLAY="});
  return environment;
}

std::string Compositor::BusAddress() const {
  for (const std::string& entry : session_->Environment()) {
    // Cuts at the first equals sign only, because a bus address contains more of them.
    if (entry.starts_with("DBUS_SESSION_BUS_ADDRESS=")) return entry.substr(entry.find('=') + 1);
  }
  return "";
}

bool Compositor::Run(const std::vector<std::string>& argv, double seconds) {
  Program tool(argv, ClientEnvironment(), Folder() + "/tool.log");
  return tool.Started() && tool.WaitForExit(seconds) == 0;
}

bool Compositor::SwayCommand(const std::string& command) {
  const std::string ipc = FileStarting(runtime_, "sway-ipc.");
  // The socket is named outright because swaymsg is started by the test, not by sway, and so has
  // no SWAYSOCK to go by.
  return kind_ == Kind::Sway && !ipc.empty() && Run({"swaymsg", "-s", runtime_ + "/" + ipc, command});
}

Program& Compositor::Start(const std::vector<std::string>& argv, const std::string& log) {
  // The session was made before the socket had a name, so env adds the display in front of the
  // program.
  std::vector<std::string> withDisplay{"env", "WAYLAND_DISPLAY=" + socket_, "DISPLAY="};
  withDisplay.insert(withDisplay.end(), argv.begin(), argv.end());
  return session_->Start(withDisplay, log);
}

// A tool that fails, or a kind without a branch here, leaves `taken` as it was made, so callers
// get an empty screenshot rather than an error. The counter gives each shot its own file names.
Screenshot Compositor::Take() {
  const std::string shot = Folder() + "/shot-" + std::to_string(++shots_);
  Screenshot taken;
  if (kind_ == Kind::Sway) {
    if (Run({"grim", "-t", "ppm", shot + ".ppm"})) taken = ReadPpm(TextOf(shot + ".ppm"));
  } else if (kind_ == Kind::Weston) {
    // weston's screenshooter writes a PNG in the folder it runs in.
    std::filesystem::create_directory(shot);
    // exec puts the screenshooter in the shell's place, so the process waited for is the tool
    // itself.
    if (Run({"sh", "-c", "cd '" + shot + "' && exec weston-screenshooter"})) {
      const std::string png = FileStarting(shot, "wayland-screenshot");
      // Eight bits a colour and no alpha give the P6 file with a maximum of 255 that ReadPpm
      // insists on.
      if (!png.empty() && Run({"convert", shot + "/" + png, "-depth", "8", "-alpha", "off", shot + ".ppm"})) {
        taken = ReadPpm(TextOf(shot + ".ppm"));
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(shot, ignored);
  }
  std::remove((shot + ".ppm").c_str());
  return taken;
}

Screenshot ReadPpm(const std::string& bytes) {
  Screenshot shot;
  std::istringstream in(bytes);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  // The header must be four plain fields; one with a comment line fails to parse and gives the
  // empty screenshot.
  if (!(in >> magic >> width >> height >> maxValue) || magic != "P6" || maxValue != 255 || width <= 0 || height <= 0) {
    return shot;
  }
  in.get();  // the one whitespace before the pixels
  const std::size_t start = static_cast<std::size_t>(in.tellg());
  const std::size_t count = static_cast<std::size_t>(width) * height;
  if (bytes.size() < start + count * 3) return shot;
  shot.width = width;
  shot.height = height;
  shot.pixels.resize(count);
  const auto* rgb = reinterpret_cast<const unsigned char*>(bytes.data() + start);
  for (std::size_t i = 0; i < count; ++i) {
    // Packs a pixel as 0xRRGGBB: the bytes 255, 128, 0 become 0xFF8000.
    shot.pixels[i] = static_cast<std::uint32_t>(rgb[i * 3]) << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
  }
  return shot;
}

// --- RemoteDesktop ----------------------------------------------------------

namespace {
constexpr char kService[] = "org.gnome.Mutter.RemoteDesktop";
constexpr char kSessionInterface[] = "org.gnome.Mutter.RemoteDesktop.Session";
}  // namespace

RemoteDesktop::RemoteDesktop(const std::string& busAddress) {
  DBusError error;
  dbus_error_init(&error);
  // A private connection belongs to this object alone and may be closed by it, which libdbus
  // forbids for a shared one.
  bus_ = dbus_connection_open_private(busAddress.c_str(), &error);
  // The bus accepts no method calls from a connection until it has registered. A failure here
  // drops the connection, and the null bus_ then ends the constructor.
  if (bus_ && !dbus_bus_register(bus_, &error)) {
    dbus_connection_close(bus_);
    dbus_connection_unref(bus_);
    bus_ = nullptr;
  }
  dbus_error_free(&error);
  if (!bus_) return;
  DBusMessage* reply = Call("/org/gnome/Mutter/RemoteDesktop", kService, "CreateSession");
  const char* path = nullptr;
  // `path` points into the reply, so it is copied into session_ before the reply is released.
  if (reply && dbus_message_get_args(reply, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID)) session_ = path;
  if (reply) dbus_message_unref(reply);
  if (session_.empty()) return;
  if (DBusMessage* started = Call(session_, kSessionInterface, "Start")) {
    started_ = true;
    dbus_message_unref(started);
  }
}

RemoteDesktop::~RemoteDesktop() {
  // Stop needs the connection, so it is sent before closing, and only for a session that did
  // start.
  if (started_) {
    if (DBusMessage* reply = Call(session_, kSessionInterface, "Stop")) dbus_message_unref(reply);
  }
  if (bus_) {
    dbus_connection_close(bus_);
    dbus_connection_unref(bus_);
  }
}

// The arguments are pairs of a D-Bus type and a pointer to the value, ended by DBUS_TYPE_INVALID;
// a firstType of 0 means none. The caller owns the reply and must unref it. Null means failure,
// with the reason on stderr.
DBusMessage* RemoteDesktop::Call(const std::string& path, const char* interface, const char* method, int firstType,
                                 ...) {
  DBusMessage* message = dbus_message_new_method_call(kService, path.c_str(), interface, method);
  if (!message) return nullptr;
  if (firstType != 0) {
    va_list arguments;
    va_start(arguments, firstType);
    dbus_message_append_args_valist(message, firstType, arguments);
    va_end(arguments);
  }
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply =
      dbus_connection_send_with_reply_and_block(bus_, message, static_cast<int>(kPatience * 1000), &error);
  if (dbus_error_is_set(&error)) std::fprintf(stderr, "%s: %s\n", method, error.message);
  dbus_error_free(&error);
  dbus_message_unref(message);
  return reply;
}

bool RemoteDesktop::MoveBy(double dx, double dy) {
  // libdbus reads basic values through their addresses, hence &dx and &dy.
  DBusMessage* reply = Call(session_, kSessionInterface, "NotifyPointerMotionRelative", DBUS_TYPE_DOUBLE, &dx,
                            DBUS_TYPE_DOUBLE, &dy, DBUS_TYPE_INVALID);
  if (reply) dbus_message_unref(reply);
  return reply != nullptr;
}

bool RemoteDesktop::Click() {
  const std::int32_t left = 0x110;  // BTN_LEFT
  // Each call waits for its answer, so the release is sent only after mutter has taken the press;
  // a press without an answer ends the click with false.
  for (const dbus_bool_t down : {TRUE, FALSE}) {
    DBusMessage* reply = Call(session_, kSessionInterface, "NotifyPointerButton", DBUS_TYPE_INT32, &left,
                              DBUS_TYPE_BOOLEAN, &down, DBUS_TYPE_INVALID);
    if (!reply) return false;
    dbus_message_unref(reply);
  }
  return true;
}

// The code is the kernel's own number, without the offset of 8 that X keycodes carry: Enter is 28
// here and 36 in X. Which character it gives depends on the keyboard layout.
bool RemoteDesktop::PressCode(std::uint32_t evdevCode) {
  for (const dbus_bool_t down : {TRUE, FALSE}) {
    DBusMessage* reply = Call(session_, kSessionInterface, "NotifyKeyboardKeycode", DBUS_TYPE_UINT32, &evdevCode,
                              DBUS_TYPE_BOOLEAN, &down, DBUS_TYPE_INVALID);
    if (!reply) return false;
    dbus_message_unref(reply);
  }
  return true;
}

// A keysym names the symbol wanted instead of a key, so the caller need not know where the layout
// puts it.
bool RemoteDesktop::PressKeysym(std::uint32_t keysym) {
  for (const dbus_bool_t down : {TRUE, FALSE}) {
    DBusMessage* reply = Call(session_, kSessionInterface, "NotifyKeyboardKeysym", DBUS_TYPE_UINT32, &keysym,
                              DBUS_TYPE_BOOLEAN, &down, DBUS_TYPE_INVALID);
    if (!reply) return false;
    dbus_message_unref(reply);
  }
  return true;
}

}  // namespace e2e
