// A stand-in for the voice program, driven by the scenario file that BRELIN_TEST_VOICE_SCENARIO names.
//
// One command per line; TEXT takes the escapes \n \r \t \\ and \xHH, and no line end is added:
//   out TEXT            write TEXT to standard output
//   err TEXT            write TEXT to standard error
//   flood out|err N     write N bytes "x" without a line end
//   sleep MS            wait MS milliseconds
//   args FILE           write the arguments, one per line, to FILE
//   touch FILE          create FILE (for "files written")
//   close out|err       close standard output or standard error
//   exit CODE           end with CODE
//   kill                end by SIGKILL
//   @ENGINE COMMAND     run COMMAND only when "--engine ENGINE" is on the command line
// Without an exit command the program ends with 0.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    if (next == 'n')
      out += '\n';
    else if (next == 'r')
      out += '\r';
    else if (next == 't')
      out += '\t';
    else if (next == 'x' && i + 2 < text.size() + 1) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else
      out += next;
  }
  return out;
}

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written <= 0) std::_Exit(3);
    done += static_cast<std::size_t>(written);
  }
}

std::string engine_of(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--engine") return args[i + 1];
  }
  return {};
}

// Runs one command; gives the exit code when the command ends the program.
int run(const std::string& line, const std::vector<std::string>& args) {
  const std::size_t space = line.find(' ');
  const std::string command = line.substr(0, space);
  const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
  if (command.starts_with("@")) return command.substr(1) == engine_of(args) ? run(rest, args) : -1;
  if (command == "out") write_all(1, unescape(rest));
  if (command == "err") write_all(2, unescape(rest));
  if (command == "flood") {
    const std::size_t blank = rest.find(' ');
    const std::string chunk(65536, 'x');
    for (long long left = std::stoll(rest.substr(blank + 1)); left > 0;
         left -= static_cast<long long>(chunk.size())) {
      write_all(rest.substr(0, blank) == "err" ? 2 : 1,
                chunk.substr(0, static_cast<std::size_t>(std::min<long long>(left, 65536))));
    }
  }
  if (command == "sleep") std::this_thread::sleep_for(std::chrono::milliseconds(std::stoll(rest)));
  if (command == "args") {
    std::ofstream file(rest);
    for (const auto& argument : args) file << argument << '\n';
  }
  if (command == "touch") std::ofstream(rest).put('x');
  if (command == "close") ::close(rest == "err" ? 2 : 1);
  if (command == "exit") return std::stoi(rest);
  if (command == "kill") ::raise(SIGKILL);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const char* scenario = std::getenv("BRELIN_TEST_VOICE_SCENARIO");
  if (scenario == nullptr) return 0;
  std::ifstream file(scenario);
  std::string line;
  while (std::getline(file, line)) {
    const int code = run(line, args);
    if (code >= 0) return code;
  }
  return 0;
}
