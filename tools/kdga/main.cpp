// kdga: inspect, configure and grab from GenTL cameras from the command line.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>

#include "Commands.h"
#include "LogForwarding.h"
#include "ModuleFeatures.h"
#include "PixelFormat.h"
#include "ProducerDiscovery.h"
#include "Text.h"
#include "ToolError.h"
#include "UsageErrors.h"
#include "ViewCommand.h"

namespace kdga {

// The caller owns the session. Save and load declare it before the features they open from it, so
// it is destroyed after them.
std::unique_ptr<Session> OpenSession(const CommonOptions& common) {
  return OpenFirstProducer(ProducerCandidates(common.producer, SearchProducers()), common.device);
}

namespace {

// `lines` brings its own indentation and line breaks. The closing reminder holds because commands
// pass options they do not know up to the top level.
std::string Example(const std::string& lines) {
  return "\nExample:\n" + lines +
         "\nThe options --producer, --device and --log of 'kdga --help' apply here too.";
}

// Gives the names as one string for the message about a missing command.
std::string CommandNames(CLI::App& app) {
  std::vector<std::string> names;
  for (const auto* command : app.get_subcommands({})) names.push_back(command->get_name());
  return Join(names, ", ");
}

// Output that did not reach its file (a full disk, a closed pipe) is a failure, not success.
void CheckStandardOutput() {
  // Cleared so that the reason reported below comes from the flushes here and not from some
  // earlier call.
  errno = 0;
  std::cout.flush();
  // Three places can hold the failure: bytes still buffered that are refused now, an earlier write
  // that left the error flag set, and the state of std::cout itself.
  bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout;
  if (failed) {
    // Copied at once, before later calls can change errno.
    int reason = errno;
    std::clearerr(stdout);
    // When only an earlier write failed, errno is still 0 from the reset above and strerror would
    // name no error, hence the general wording.
    throw ToolError(std::string("cannot write to standard output: ") +
                    (reason != 0 ? std::strerror(reason) : "write failed"));
  }
}

void AddModuleOption(CLI::App& command, std::string& module) {
  // The option keeps a reference to `module`, which must therefore outlive the parsing. The
  // default shown in the help is the value `module` holds at this moment.
  command.add_option("--module", module, "Module whose features to use")
      ->check(CLI::IsMember(ModuleNames()))
      ->capture_default_str();
}

// Whether --log was given, for the messages main prints.
bool logShown = false;

// Describes the whole command line, parses it, then runs the one command chosen. The parser and
// the lambdas below refer to the option variables in this function, so these have to stay in scope
// until the command returns.
int Run(int argc, char** argv) {
  CLI::App app{
      "kdga - inspect, configure and grab from GenICam GenTL cameras.\n"
      "The producer is --producer PATH, else the first .cti on GENICAM_GENTL64_PATH that opens,\n"
      "else (with the variable unset) the bundled simulated camera.",
      "kdga"};
  // At most one command; a missing one is reported below, after unknown words are.
  app.require_subcommand(0, 1);
  // Lets `kdga list --log` work like `kdga --log list`. Subcommands copy this setting when they
  // are created, so it has to come before the first add_subcommand.
  app.fallthrough();
  app.footer(
      "Exit status: 0 success, 1 error, 2 bad command line, 130 a grab interrupted (Ctrl-C)\n"
      "before its frame count.\n"
      "Run 'kdga COMMAND --help' for the options and an example of each command.");

  // Shared by the commands. It holds just defaults until app.parse has run, so nothing may act on
  // it earlier.
  CommonOptions common;
  app.add_option("--producer", common.producer, "GenTL producer (.cti) to load");
  app.add_option("--device", common.device,
                 "Device ID, serial number or user-defined name "
                 "(default: the first device)");
  app.add_flag("--log", common.log, "Print the library's log lines to standard error");
  // KDGA_VERSION is joined to the literal before it, so the build must define it as a quoted
  // string.
  app.set_version_flag("--version", "kdga " KDGA_VERSION);

  ProducersOptions producers;
  auto* producersCommand =
      app.add_subcommand("producers", "List the producers found and the one that is used");
  producersCommand->add_flag("--json", producers.json, "Print JSON");
  producersCommand->add_flag("--chosen", producers.chosenOnly,
                             "Print only the path of the producer that is used");
  producersCommand->footer(Example("  GENICAM_GENTL64_PATH=/opt/camera/lib kdga producers"));

  bool listJson = false;
  auto* listCommand = app.add_subcommand("list", "Show the interfaces and devices");
  listCommand->add_flag("--json", listJson, "Print JSON");
  listCommand->footer(Example("  kdga list --json"));

  InfoOptions info;
  auto* infoCommand = app.add_subcommand(
      "info", "Show system, interface, device and stream information of the chosen device");
  infoCommand->add_flag("--json", info.json, "Print JSON");
  infoCommand->add_flag("--all", info.all, "Every interface, device and data stream");
  infoCommand->footer(Example("  kdga info --device SimDev1\n  kdga info --all --json"));

  FeaturesOptions features;
  auto* featuresCommand =
      app.add_subcommand("features", "Show a module's features by category, with values");
  AddModuleOption(*featuresCommand, features.module);
  // Only these three lower-case words pass, and a wrong one ends as a bad command line before any
  // producer is loaded.
  featuresCommand->add_option("--visibility", features.visibility, "Deepest level shown")
      ->check(CLI::IsMember({"beginner", "expert", "guru"}))
      ->capture_default_str();
  featuresCommand->add_flag("--describe", features.describe,
                            "Show each feature's tooltip (else its description) under it");
  featuresCommand->add_flag("--json", features.json,
                            "Print JSON (with every tooltip and description)");
  featuresCommand->footer(
      Example("  kdga features --visibility guru --describe\n"
              "  kdga features --module stream --json"));

  // get, set and exec share this options type: `arguments` holds feature names for get and exec,
  // but NAME=VALUE texts for set.
  FeatureAccessOptions get;
  auto* getCommand = app.add_subcommand("get", "Print the values of features");
  // Required, so a bare `kdga get` is a usage error and exits with 2.
  getCommand->add_option("NAME", get.arguments, "Feature names")->required();
  AddModuleOption(*getCommand, get.module);
  getCommand->add_flag("--json", get.json, "Print JSON");
  getCommand->footer(Example("  kdga get Width Height PixelFormat"));

  FeatureAccessOptions set;
  auto* setCommand = app.add_subcommand(
      "set", "Write features (numbers, true/false, enumeration entries by name, text)");
  // The parser checks only that something was given. The NAME=VALUE form is not tested here;
  // ParseAssignment does that, with the same usage exit code.
  setCommand->add_option("NAME=VALUE", set.arguments, "Assignments, applied in order")->required();
  AddModuleOption(*setCommand, set.module);
  setCommand->footer(Example("  kdga set ExposureTime=5000 PixelFormat=Mono16") +
                     "\nA producer keeps settings only while it is loaded: to grab with them, "
                     "use 'kdga grab --set'.");

  FeatureAccessOptions exec;
  auto* execCommand = app.add_subcommand("exec", "Execute command features");
  execCommand->add_option("NAME", exec.arguments, "Command names")->required();
  AddModuleOption(*execCommand, exec.module);
  execCommand->footer(
      Example("  kdga exec AcquisitionStop") +
      "\nEach kdga run loads the producer anew, so a command acts only on this run's state:\n"
      "TriggerSoftware, say, makes a frame only during an acquisition in TriggerMode=On, which\n"
      "a separate run never sees.");

  SettingsOptions save;
  auto* saveCommand =
      app.add_subcommand("save", "Write a module's streamable features to a settings file");
  saveCommand->add_option("FILE", save.file, "Settings file (name<TAB>value lines)")->required();
  AddModuleOption(*saveCommand, save.module);
  // Without this flag RunSave throws when FILE is an existing regular file.
  saveCommand->add_flag("--overwrite", save.overwrite, "Replace an existing FILE");
  saveCommand->footer(Example("  kdga save camera.txt\n  kdga save --overwrite camera.txt") +
                      "\nThe file is replaced only once the new one is written whole.");

  SettingsOptions load;
  auto* loadCommand = app.add_subcommand("load", "Apply a settings file written by 'kdga save'");
  loadCommand->add_option("FILE", load.file, "Settings file")->required();
  AddModuleOption(*loadCommand, load.module);
  loadCommand->footer(Example("  kdga load camera.txt") +
                      "\nA producer keeps settings only while it is loaded: to grab with them, "
                      "use 'kdga grab --load'.");

  GrabOptions grab;
  auto* grabCommand =
      app.add_subcommand("grab", "Acquire frames and write them as PNG (point clouds as PLY)");
  // The check sees the text before it is converted to a number, so "-1" is refused while it is
  // still text. An empty string from the validator means accepted; other text becomes the error
  // message.
  grabCommand->add_option("-n,--frames", grab.frames, "Frames to grab (0: until Ctrl-C)")
      ->check(CLI::Validator([](std::string& text) { return CheckWholeCount(text); }, "COUNT"))
      ->capture_default_str();
  grabCommand->add_option("--buffers", grab.buffers, "Acquisition buffers")
      ->check(CLI::Range(1u, 1024u))
      ->capture_default_str();
  // The transform rewrites the text to a byte count before it is stored: 512MiB becomes 536870912.
  // With `false`, KB and KiB both count 1024. default_str changes only the help text, so it must
  // agree with the initial value of bufferMemoryLimit.
  grabCommand
      ->add_option("--buffer-memory", grab.bufferMemoryLimit,
                   "Most memory the buffers may take, in bytes or with a unit (512MiB, 8GiB)")
      ->transform(CLI::AsSizeValue(false))
      ->default_str("4GiB");
  // The upper bound is one hour, and 0 is refused, so a wait always has some length.
  grabCommand->add_option("--timeout", grab.timeoutMs, "Longest wait for one frame, in ms")
      ->check(CLI::Range(1u, 3600000u))
      ->capture_default_str();
  grabCommand->add_option("--set", grab.settings,
                          "NAME=VALUE on the remote device before acquisition (repeatable)");
  grabCommand->add_option("--load", grab.load,
                          "Settings file applied to the remote device before --set");
  grabCommand->add_option("--out", grab.out,
                          "FILE.png: the last frame; FILE.ply: its point cloud; DIR/: every "
                          "frame, a file per part (formats below)");
  grabCommand->add_flag("--overwrite", grab.overwrite,
                        "Replace an existing FILE.png, or frames an earlier grab left in DIR/ "
                        "(without it, grab refuses to start)");
  grabCommand->add_flag("--json", grab.json, "Print the summary as JSON");
  grabCommand->add_flag("--chunks", grab.chunks,
                        "Turn chunk mode on and print each frame's chunk values (with --json: "
                        "the summary's \"chunks\" list)");
  // The PNG list comes from PngFormatNames and follows the code, wrapped at 90 columns. The two
  // PLY formats are written out by hand and need editing here when that support changes.
  grabCommand->footer(
      "PNG files are written of these pixel formats (grey of more than 8 bits as 16-bit grey,\n"
      "colour, YCbCr and Bayer as RGB):\n" +
      WrapList(PngFormatNames(), 90, "  ") +
      "\nPLY files of the point-cloud formats Coord3D_C16 and Coord3D_ABC32f.\n" +
      Example("  kdga grab -n 100 --out frame.png\n"
              "  kdga grab -n 20 --set PixelFormat=Mono16 --out frames/"));

  ViewOptions view;
  auto* viewCommand =
      app.add_subcommand("view", "Serve the camera's live picture and features to a browser");
  // Port 0 is allowed on purpose and 65536 is a usage error.
  viewCommand->add_option("--port", view.port, "Port to listen on (0: any free port)")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  viewCommand->add_option("--bind", view.bind, "Address to listen on")->capture_default_str();
  viewCommand->add_flag("--read-only", view.readOnly,
                        "Refuse every write, command and settings file from the page");
  viewCommand->add_option("--buffers", view.buffers, "Acquisition buffers")
      ->check(CLI::Range(1u, 1024u))
      ->capture_default_str();
  viewCommand->footer(Example("  kdga view\n  kdga view --bind 0.0.0.0 --port 8080 --read-only") +
                      "\nOpen the printed address (it holds the access token); Ctrl-C stops.");

  // Help and version requests arrive as exceptions derived from ParseError, so their handlers must
  // stand before the general one, or `--help` would end as a bad command line.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    // app.exit prints the requested text and returns the exit code, 0 for help and version.
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    // The message is built while `app` still holds what was parsed, because it depends on the
    // command reached and the leftover words.
    throw ToolError(UsageErrorMessage(app, error), kExitUsage);
  }

  // Copied to namespace scope because `common` no longer exists when main handles an exception
  // from a command.
  logShown = common.log;
  // Created before any command runs and kept until this function is left, so it spans the opening
  // and closing of the session.
  LogForwarder log(common.log);
  // Pairs each subcommand with its function. A new command needs a row here too; without one it
  // would parse but end in the error about a missing command.
  const std::pair<CLI::App*, std::function<int()>> commands[] = {
      {producersCommand, [&] { return RunProducers(common, producers); }},
      {listCommand, [&] { return RunList(common, listJson); }},
      {infoCommand, [&] { return RunInfo(common, info); }},
      {featuresCommand, [&] { return RunFeatures(common, features); }},
      {getCommand, [&] { return RunGet(common, get); }},
      {setCommand, [&] { return RunSet(common, set); }},
      {execCommand, [&] { return RunExec(common, exec); }},
      {grabCommand, [&] { return RunGrab(common, grab); }},
      {saveCommand, [&] { return RunSave(common, save); }},
      {loadCommand, [&] { return RunLoad(common, load); }},
      {viewCommand, [&] { return RunView(common, view); }},
  };
  // The parser allows at most one command, so the first match is the only one.
  for (const auto& [command, run] : commands) {
    if (command->parsed()) {
      int code = run();
      // Runs after the command has printed its last line. If it throws, the exit code becomes 1
      // whatever the command returned, even 130 for an interrupted grab.
      CheckStandardOutput();
      return code;
    }
  }
  // Reached when the command line was valid but named no command, since the minimum is set to 0
  // above.
  throw ToolError("a command is required: " + CommandNames(app) + " (see 'kdga --help')",
                  kExitUsage);
}

}  // namespace
}  // namespace kdga

int main(int argc, char** argv) {
  // Past a file-size limit (ulimit -f) a write then fails with its reason instead of ending
  // the tool before it can say so.
  std::signal(SIGXFSZ, SIG_IGN);
  // ToolError is itself a std::exception, so it is caught first; the second handler would lose its
  // exit code.
  try {
    return kdga::Run(argc, argv);
  } catch (const kdga::ToolError& error) {
    // Lines already printed leave the buffer first, so they appear above the error when both
    // streams go to one terminal.
    std::cout.flush();
    std::fprintf(stderr, "kdga: %s\n", kdga::ShownMessage(error.what(), kdga::logShown).c_str());
    return error.ExitCode();
  } catch (const std::exception& error) {
    std::cout.flush();
    std::fprintf(stderr, "kdga: %s\n", error.what());
    // Failures from the standard library or others carry no exit code of their own, so they count
    // as a general error.
    return kdga::kExitError;
  }
}
