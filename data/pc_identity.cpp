/*
 * Gives the name of this PC and of the user running the program, and passes both to a server
 * session. PcName looks, in order, at a name set through SetPcName (read under a mutex), then the
 * KORVA_PC_NAME environment variable, then the host name. TellSession stores the name and the user
 * as session settings and sets the application name "korva <PC>"; on a database that is not a
 * server it does nothing and returns true.
 */
#include "data/pc_identity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace korva {

namespace {

std::mutex& NameLock() {
  static std::mutex m;
  return m;
}

std::string& SetName() {
  static std::string name;
  return name;
}

std::string HostName() {
  char host[256] = {};
  // Passing one byte less than the buffer keeps its last byte zero from the initializer, so the
  // text stays terminated even when a long host name is cut short.
  if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "localhost";
  return host;
}

}  // namespace

std::string PcName() {
  {
    std::lock_guard<std::mutex> hold(NameLock());
    if (!SetName().empty()) return SetName();
  }
  if (const char* env = std::getenv("KORVA_PC_NAME"); env != nullptr && *env != '\0') return env;
  return HostName();
}

void SetPcName(const std::string& name) {
  std::lock_guard<std::mutex> hold(NameLock());
  SetName() = name;
}

std::string PcUserName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_name != nullptr)
    return pw->pw_name;
  if (const char* env = std::getenv("USER"); env != nullptr) return env;
  return {};
}

bool TellSession(engine::Database& db) {
  if (!db.IsServer()) return true;
  engine::Value ignored;
  return db.QueryValue(ignored,
                       "SELECT set_config('korva.pc', ?, false), set_config('korva.user', ?, "
                       "false)",
                       {PcName(), PcUserName()}) &&
         db.SetApplicationName("korva " + PcName());
}

}  // namespace korva
