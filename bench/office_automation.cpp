/*
 * Drives an external automation script over two pipes. Start spawns it with its stdin and stdout
 * redirected and waits for a first line "ready". Run then writes one command per line and reads
 * back one line, which must be the seconds taken. ReadLine reads byte by byte up to a newline, so
 * an empty string means the script ended. The destructor sends "quit", closes both streams and
 * waits for the child, so the script lives exactly as long as the object.
 */
#include "bench/office_automation.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace korva::bench {

namespace {

// Spawns `argv` with its stdin and stdout on two new pipes.
pid_t SpawnPiped(char* const argv[], int& toChild, int& fromChild) {
  int in[2], out[2];
  if (pipe(in) != 0) return -1;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // The pipe ends are closed in the child after the dup2 actions, which run in order, so the child
  // keeps only its stdin and stdout; a stray write end of the input pipe would stop it from ever
  // seeing end of file.
  for (int fd : {in[0], in[1], out[0], out[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes the child's ends; if it kept out[1] open, reading fromChild would never
  // reach EOF after the script exits.
  close(in[0]);
  close(out[1]);
  toChild = in[1];
  fromChild = out[0];
  return pid;
}

}  // namespace

OfficeAutomation::~OfficeAutomation() {
  if (to_) {
    std::fputs("quit\n", to_);
    std::fclose(to_);
  }
  if (from_) std::fclose(from_);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

bool OfficeAutomation::Start(const std::string& templates, const std::string& out) {
  const std::string python = KORVA_UNO_PYTHON, script = KORVA_UNO_SCRIPT;
  if (access(python.c_str(), X_OK) != 0) {
    why_ = python + " not found (install python3-uno)";
    return false;
  }
  std::string args[] = {python, script, templates, out};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
  int toChild = -1, fromChild = -1;
  pid_ = SpawnPiped(argv, toChild, fromChild);
  if (pid_ <= 0) {
    why_ = "cannot start " + python;
    return false;
  }
  to_ = fdopen(toChild, "w");
  from_ = fdopen(fromChild, "r");
  // The script must say "ready" first; any other first line, such as an error message, becomes
  // Why().
  const std::string first = ReadLine();
  if (first == "ready") return true;
  why_ = first.empty() ? "the automation script ended without a word" : first;
  return false;
}

double OfficeAutomation::Run(const std::string& command) {
  if (!to_ || std::fprintf(to_, "%s\n", command.c_str()) < 0 || std::fflush(to_) != 0) {
    why_ = "the automation script is gone";
    return -1;
  }
  const std::string line = ReadLine();
  char* end = nullptr;
  const double seconds = std::strtod(line.c_str(), &end);
  // A reply counts only when strtod consumes all of it, so "1.25" gives 1.25 while any other line
  // is kept as the failure reason.
  if (line.empty() || *end != '\0') {
    why_ = line.empty() ? "the automation script is gone" : line;
    return -1;
  }
  return seconds;
}

std::string OfficeAutomation::ReadLine() {
  std::string line;
  for (int c; from_ && (c = std::fgetc(from_)) != EOF && c != '\n';)
    line += static_cast<char>(c);
  return line;
}

}  // namespace korva::bench
